# SPDX-License-Identifier: MIT
"""The benchmarks written in Python, run as modules from the top of the tree (python3 -m bench.startup)."""
