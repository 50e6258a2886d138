# SPDX-License-Identifier: MIT
"""How each program ends and starts where the machine is unusual."""
