# SPDX-License-Identifier: MIT
"""The games' real windows checked from outside, and their tables."""
