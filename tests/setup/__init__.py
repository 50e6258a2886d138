# SPDX-License-Identifier: MIT
"""The set-up on unusual machines and the README's soak command."""
