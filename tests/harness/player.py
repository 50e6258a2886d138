# SPDX-License-Identifier: MIT
"""Mouse and keyboard on a private desktop, as xdotool sends them to the X server."""


class Player:
    """Clicks and keys through xdotool, on the desktop's X server (session.Desktop)."""

    scale = 1  # the games' scale factor: accessible places are in their own pixels, the pointer in the screen's

    def __init__(self, desktop):
        self.desktop = desktop

    def click(self, node):
        """A click on the middle of an accessible control (accessible.Node)."""
        x, y = (v * self.scale for v in node.centre())
        # No --sync: a move to where the pointer already is would wait for a motion that never comes.
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])

    def click_in(self, window, x, y):
        """A click at a place in an X window, in the window's pixels."""
        self.desktop.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"])

    def focus(self, window_caption):
        # Without a window manager nothing gives a new window the keyboard.
        self.desktop.run(["xdotool", "search", "--onlyvisible", "--name", f"^{window_caption}$",
                          "windowfocus", "--sync"])

    def focus_window(self, window):
        """The keyboard to an X window, by its id."""
        self.desktop.run(["xdotool", "windowfocus", str(window)])

    def type(self, text, delay_ms=150):
        self.desktop.run(["xdotool", "type", "--delay", str(delay_ms), "--", text], timeout=60)

    def key(self, *keys, delay_ms=100):
        self.desktop.run(["xdotool", "key", "--delay", str(delay_ms), *keys])
