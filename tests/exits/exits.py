"""Closes a game's real window in one state of play and checks how the program ends.

Each run gets an X server of its own (Xvfb, no window manager), starts the game
as an ordinary program on it, brings it into the state the scenario names with
clicks and keys (xdotool), and closes the window as a window manager does when
the player clicks its close button: a WM_DELETE_WINDOW message. The program
must then exit with status 0 and print no sanitizer report.

    exits.py SCENARIO PROGRAM

Waiting is always polling against a deadline, never a fixed pause. Every
process the run starts is ended again, also when a check fails.
"""

import os
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, Xatom, display, error, protocol
except ImportError:
    sys.exit("the Python Xlib bindings are missing: scripts/setup.sh --for-tests installs python3-xlib")

TWIPS_PER_PIXEL = 15
SANITIZER_REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: \w+Sanitizer")


class CheckFailed(AssertionError):
    pass


def wait_for(what, probe, timeout=15.0, interval=0.02):
    """Calls probe until it returns something true and returns that; fails at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed(f"gave up waiting for {what} after {timeout:.0f} s")
        time.sleep(interval)


def px(twips):
    return twips // TWIPS_PER_PIXEL


class Desktop:
    """An Xvfb of the run's own and a connection to it."""

    def __init__(self, scratch):
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                raise CheckFailed(f"{tool} is missing: scripts/setup.sh --for-tests installs it")
        # -displayfd can name a display another server already serves: the server
        # takes only a cookie of this run's, and a display counts as ours once a
        # client with that cookie gets in and one with another cookie is refused.
        self.xauthority = os.path.join(scratch, "Xauthority")
        wrong = os.path.join(scratch, "wrong-Xauthority")
        write_cookie(self.xauthority)
        write_cookie(wrong)
        self.server = None
        for attempt in range(3):
            self.server, number = self.start_server(scratch, attempt)
            self.name = f":{number}"
            os.environ["XAUTHORITY"] = wrong
            intruder = self.connect()
            os.environ["XAUTHORITY"] = self.xauthority
            self.x = self.connect()
            if self.x is not None and intruder is None:
                break
            for connection in (self.x, intruder):
                if connection is not None:
                    connection.close()
            end_group(self.server)
        else:
            raise CheckFailed("Xvfb was given displays that other servers serve, 3 times")
        self.root = self.x.screen().root
        self.atom = lambda name: self.x.intern_atom(name)

    def start_server(self, scratch, attempt):
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", self.xauthority, "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(scratch, f"xvfb-{attempt}.log"), "w"), start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            end_group(server)
            raise CheckFailed("Xvfb did not start")
        return server, number

    def connect(self):
        try:
            return display.Display(self.name)
        except error.DisplayError:
            return None

    def close(self):
        try:
            self.x.close()
        except Exception:
            pass
        end_group(self.server)


def write_cookie(path):
    """A new Xauthority file with one random cookie for any display of this host."""
    def field(data):
        return len(data).to_bytes(2, "big") + data
    family_local = 256
    entry = (family_local.to_bytes(2, "big") + field(socket.gethostname().encode()) + field(b"")
             + field(b"MIT-MAGIC-COOKIE-1") + field(secrets.token_bytes(16)))
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(entry)


def end_group(process):
    """Ends a process this run started, and whatever it started in its session."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class Game:
    """The program under test and its windows."""

    def __init__(self, desktop, program, scratch, env_extra=None):
        self.desk = desktop
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        env = {key: value for key, value in os.environ.items()
               if key.startswith(("ASAN_", "UBSAN_", "LSAN_", "PATH", "HOME", "LANG"))}
        env.update(DISPLAY=desktop.name, XAUTHORITY=desktop.xauthority, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
        env.update(env_extra or {})
        self.stderr_path = os.path.join(scratch, "stderr.log")
        self.process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(self.stderr_path, "w"), start_new_session=True)
        self.main = wait_for("the main window", lambda: self.main_window(), timeout=60)
        geometry = self.main.get_geometry()
        self.width, self.height = geometry.width, geometry.height

    # ------------------------------------------------------------ windows

    def windows(self):
        """The program's shown top-level windows, oldest first."""
        pid_atom = self.desk.atom("_NET_WM_PID")
        found = []
        for window in self.desk.root.query_tree().children:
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
        protocols = window.get_full_property(self.desk.atom("WM_PROTOCOLS"), Xatom.ATOM)
        delete = self.desk.atom("WM_DELETE_WINDOW")
        if not protocols or delete not in protocols.value:
            raise CheckFailed("the window does not take WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=window, client_type=self.desk.atom("WM_PROTOCOLS"),
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.desk.x.flush()

    # ------------------------------------------------------------ input

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, env={**os.environ, "DISPLAY": self.desk.name},
                       stdout=subprocess.DEVNULL, timeout=30)

    def click(self, x, y, window=None):
        self.xdotool("mousemove", "--window", (window or self.main).id, x, y, "click", 1)

    def keys(self, *names, window=None):
        self.xdotool("windowfocus", (window or self.main).id)
        self.xdotool("key", "--delay", 60, *names)

    def type(self, text, window=None):
        self.xdotool("windowfocus", (window or self.main).id)
        self.xdotool("type", "--delay", 120, "--", text)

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
            wait_for("a change", lambda: self.grab(x, y, width, height) != first, timeout=3)
            return True
        except CheckFailed:
            return False

    # ------------------------------------------------------------ the end

    def running(self):
        return self.process.poll() is None

    def expect_clean_exit(self, timeout=30):
        wait_for("the program to exit", lambda: not self.running(), timeout=timeout)
        with open(self.stderr_path, errors="replace") as log:
            output = log.read()
        if SANITIZER_REPORT.search(output):
            raise CheckFailed("sanitizer report:\n" + output[-20000:])
        if self.process.returncode != 0:
            raise CheckFailed(f"exit status {self.process.returncode}\n" + output[-5000:])


# ---------------------------------------------------------------- scenarios
# Places are the window tables' twips; the client area starts below the menu bar.

def client_top(game, client_height_twips):
    return game.height - px(client_height_twips)


def pelkora_ready(game):
    game.close_window(game.main)


def pelkora_spinning(game):
    top = client_top(game, 4755)
    reels = (px(840), top + px(240), px(3720 - 840), px(1455))
    # The start button; clicking it again while the reels spin changes nothing.
    wait_for("the reels to spin", lambda: game.click(px(1200 + 2175 // 2), top + px(2520 + 495 // 2))
             or game.changing(*reels))
    game.close_window(game.main)


def pelkora_paytable(game):
    top = client_top(game, 4755)
    wait_for("the paytable", lambda: game.second_windows() or game.click(20, top // 2))
    game.close_window(game.main)


def dozi_between_games(game):
    game.close_window(game.main)


def dozi_playing(game):
    time_box = (px(2520), px(600), px(960), px(960))
    wait_for("the countdown", lambda: game.click(px(4320 + 1455 // 2), px(1080 + 375 // 2))
             or game.changing(*time_box))
    game.close_window(game.main)


def roded_waiting(game):
    game.close_window(game.main)


def roded_playing(game):
    playfield = (0, 0, game.width, px(3615))
    game.type("スタート")
    wait_for("the rows to move", lambda: game.changing(*playfield), timeout=10)
    game.close_window(game.main)


def roded_game_over(game):
    # The seven hyphens match all four rows before the start: they move faster.
    game.type("-------")
    game.type("スタート")
    first = wait_for("the first closing message", game.second_windows, timeout=90)[0]
    # The message box is modal: the main window's close button does nothing now.
    game.close_window(game.main)
    game.close_window(first)
    second = wait_for("the score message",
                      lambda: [w for w in game.second_windows() if w.id != first.id] or None)[0]
    game.expect_main_shown("while the closing messages are up")
    # OK on the score: the program ends itself.
    game.keys("Return", window=second)


def dido_title(game):
    game.close_window(game.main)


def dido_playing(game):
    game.keys("s")
    wait_for("the play screen", lambda: game.pixel(2, 2) == (100, 100, 100))
    game.close_window(game.main)


def dido_judgement(game):
    # Level -3: one arrow, then three seconds, then the answer opens.
    answer_row = (px(120) + 4, px(4200) + 4)
    game.keys("End", "BackSpace", "BackSpace", "BackSpace", "minus", "3", "s")
    wait_for("the answer to open", lambda: game.pixel(*answer_row) == (255, 255, 255), timeout=20)
    game.keys("space")
    box = wait_for("the judgement's message", game.second_windows)[0]
    # The message box is modal: the main window's close button does nothing now.
    game.close_window(game.main)
    game.close_window(box)
    wait_for("the next turn", lambda: game.expect_main_shown("after the judgement's message")
             or game.pixel(*answer_row) == (0, 0, 0))
    game.close_window(game.main)


SCENARIOS = {f.__name__: f for f in [
    pelkora_ready, pelkora_spinning, pelkora_paytable, dozi_between_games, dozi_playing,
    roded_waiting, roded_playing, roded_game_over, dido_title, dido_playing, dido_judgement]}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SCENARIOS:
        sys.exit(f"usage: exits.py {{{','.join(SCENARIOS)}}} PROGRAM")
    scenario, program = SCENARIOS[sys.argv[1]], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="games-exit-") as scratch:
        desktop = game = None
        try:
            desktop = Desktop(scratch)
            game = Game(desktop, program, scratch)
            scenario(game)
            game.expect_clean_exit()
        except CheckFailed as failure:
            print(f"{sys.argv[1]}: {failure}", file=sys.stderr)
            sys.exit(1)
        finally:
            if game:
                end_group(game.process)
            if desktop:
                desktop.close()
    print(f"{sys.argv[1]}: exited with status 0, no sanitizer report")


if __name__ == "__main__":
    main()
