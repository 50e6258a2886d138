# SPDX-License-Identifier: MIT
"""The layers and the pieces of a game, as the build keeps them."""
