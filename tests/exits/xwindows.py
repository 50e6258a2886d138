# SPDX-License-Identifier: MIT
"""A game under test as the X server sees it: its top-level windows, found by
the program's pid, read and closed as a window manager would, and how its
program ends.

The game runs on a private desktop without buses (session.Session(buses=False));
clicks and keys go through the harness's player (xdotool).
"""

import os
import re
import sys

try:
    from Xlib import X, Xatom, display, error, protocol
except ImportError:
    sys.exit("the Python Xlib bindings are missing: scripts/setup.sh --for-tests installs python3-xlib")

from tests.harness.checking import CheckFailed, wait_for
from tests.harness.player import Player

SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: \w+Sanitizer")


def sanitizer_options():
    """The sanitizers' settings the test was given (its leak suppressions among them), for the program."""
    return {key: value for key, value in os.environ.items() if key.startswith(("ASAN_", "UBSAN_", "LSAN_"))}


class Game:
    """The program under test and its windows."""

    def __init__(self, session, program, env_extra=None, arguments=(), prefix=()):
        self.desktop = session.desktop
        self.procs = session.procs
        self.name = os.path.basename(program)
        env = self.desktop.env(QT_QPA_PLATFORM="xcb", **sanitizer_options(), **(env_extra or {}))
        # prefix: a command that execs the program (a shell setting a limit first).
        self.process = self.procs.start(self.name, [*prefix, program, *arguments], env)
        self.player = Player(self.desktop)
        # The desktop has given this process its display and cookie.
        self.x = display.Display(self.desktop.display)
        try:
            self.root = self.x.screen().root
            self.main = wait_for("the main window", lambda: self.main_window(), timeout=60)
        except BaseException:
            self.close()
            raise
        geometry = self.main.get_geometry()
        self.width, self.height = geometry.width, geometry.height

    def atom(self, name):
        return self.x.intern_atom(name)

    def close(self):
        """Lets go of the X server (the program is the session's to end)."""
        try:
            self.x.close()
        except Exception:
            pass

    # ------------------------------------------------------------ windows

    def windows(self):
        """The program's shown top-level windows, oldest first."""
        pid_atom = self.atom("_NET_WM_PID")
        found = []
        for window in self.root.query_tree().children:
            try:
                pid = window.get_full_property(pid_atom, Xatom.CARDINAL)
                if pid and pid.value[0] == self.process.pid and \
                        window.get_attributes().map_state == X.IsViewable:
                    found.append(window)
            except error.XError:
                pass  # gone meanwhile
        return found

    def main_window(self):
        """The one window the program opens at start."""
        shown = self.windows()
        return shown[0] if len(shown) == 1 else None

    def expect_main_shown(self, when):
        if self.main.id not in [w.id for w in self.windows()]:
            raise CheckFailed(f"the main window is gone {when}")

    def second_windows(self):
        """Windows opened since: the paytable, a message box."""
        return [w for w in self.windows() if w.id != self.main.id]

    def close_window(self, window):
        """What a window manager sends when the player clicks the close button."""
        protocols = window.get_full_property(self.atom("WM_PROTOCOLS"), Xatom.ATOM)
        delete = self.atom("WM_DELETE_WINDOW")
        if not protocols or delete not in protocols.value:
            raise CheckFailed("the window does not take WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=window, client_type=self.atom("WM_PROTOCOLS"),
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.x.flush()

    # ------------------------------------------------------------ input

    def click(self, x, y, window=None):
        self.player.click_in((window or self.main).id, x, y)

    def keys(self, *names, window=None):
        self.player.focus_window((window or self.main).id)
        self.player.key(*names, delay_ms=60)

    def type(self, text, window=None):
        self.player.focus_window((window or self.main).id)
        self.player.type(text, delay_ms=120)

    # ------------------------------------------------------------ what it shows

    def grab(self, x, y, width, height, window=None):
        return (window or self.main).get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def pixel(self, x, y, window=None):
        blue, green, red = self.grab(x, y, 1, 1, window)[:3]
        return red, green, blue

    def changing(self, x, y, width, height):
        """Whether the area shows something else a moment later."""
        first = self.grab(x, y, width, height)
        try:
            wait_for("a change", lambda: self.grab(x, y, width, height) != first, timeout=3, interval=0.02)
            return True
        except CheckFailed:
            return False

    # ------------------------------------------------------------ the end

    def running(self):
        return self.process.poll() is None

    def output(self):
        """What the program wrote on stdout and stderr so far."""
        return self.procs.log(self.name)

    def expect_clean_exit(self, timeout=30):
        wait_for("the program to exit", lambda: not self.running(), timeout=timeout, interval=0.02)
        output = self.output()
        if SANITIZER_REPORT.search(output):
            raise CheckFailed("sanitizer report:\n" + output[-20000:])
        if self.process.returncode != 0:
            raise CheckFailed(f"exit status {self.process.returncode}\n" + output[-5000:])
