# SPDX-License-Identifier: MIT
"""The checks from outside the programs, one package run from the top of the tree:

    python3 -m tests.desktop.check_windows dido build/arrows/dido

ctest runs each so (games_python_check in cmake/Games.cmake); the shell scripts
set PYTHONPATH to the top of the tree. The harness they share is tests.harness.
"""
