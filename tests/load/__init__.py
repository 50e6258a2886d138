# SPDX-License-Identifier: MIT
"""The window tests and programs ended on Wayland under load."""
