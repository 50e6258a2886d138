# SPDX-License-Identifier: MIT
"""Games played under a limit the machine sets: a small address space
(ulimit -v) or few processes (ulimit -u), with a session bus, the accessibility
bus and a sound server, as on a desktop.

    python3 -m tests.exits.limits address PROGRAM     ulimit -v from 100000 KiB up (as root)
    python3 -m tests.exits.limits processes PROGRAM   ulimit -u a few above what the account runs
                                  already (as an account of the check's own:
                                  root's processes know no such limit)

Under each limit the game either ends at start, with status 1 and one line on
stderr, or opens its window and plays: dozi a whole 30-second game swatting
from the keyboard (a beep at every hit), roded matching words (a beep at each;
with the address limit, where the accessibility bus tells the check its words),
Pelkora and dido a few seconds of play. A game that plays must still run after
it, with at most one line on stderr (the bell that cannot sound says so once).
Every process the run starts is ended again; what it writes is in its scratch
folder.
"""

import os
import sys
import time
from pathlib import Path

from tests.desktop import tables
from tests.desktop.check_sound import KeyboardTyping, start_roded
from tests.desktop.windowcheck import names_of
from tests.exits.xwindows import Game, sanitizer_options
from tests.harness.accessible import App
from tests.harness.account import rerun_as_account
from tests.harness.checking import CheckFailed, check, wait_for
from tests.harness.player import Player
from tests.harness.session import Session

ADDRESS_LIMITS_KIB = (100000, 131072, 150000, 250000, 400000, 600000)  # 131072: the least a game starts with
PROCESS_HEADROOM = (1, 2, 3, 4, 5, 6, 8, 10, 12)  # processes above what the account runs already
DOZI_GAME = 31.0  # seconds: the 30-second game and its end


def start_sound_server(session):
    """PulseAudio with a null sink on a socket of the session's own; the clients' environment."""
    desktop = session.desktop
    pulse = desktop.runtime / "pulse"
    pulse.mkdir(mode=0o700, exist_ok=True)
    socket = pulse / "native"
    config = desktop.scratch / "pulse.pa"
    config.write_text("load-module module-null-sink sink_name=S\nset-default-sink S\n"
                      f"load-module module-native-protocol-unix socket={socket} auth-anonymous=1\n")
    env = desktop.env()
    env.pop("DISPLAY", None)
    server = session.procs.start("pulseaudio", ["pulseaudio", "-n", "-F", str(config), "--daemonize=no",
                                                "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
                                                "--log-target=stderr"], env)
    client = {"PULSE_SERVER": f"unix:{socket}"}

    def listening():
        check(server.poll() is None, f"pulseaudio ended:\n{session.procs.log('pulseaudio')}")
        return socket.is_socket() and desktop.run(["pactl", "info"], may_fail=True, **client) != ""
    wait_for("pulseaudio listening", listening, timeout=15)
    return client


def game_env(client):
    return {**client, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **sanitizer_options()}


class Limited:
    """A game started through a shell that sets the limit first (the pid stays the game's)."""

    def __init__(self, session, program, limit, env):
        self.session = session
        self.name = os.path.basename(program)
        full = session.desktop.env(QT_QPA_PLATFORM="xcb", **env)
        full.pop("LD_PRELOAD", None)  # the account's name is not the game's business
        self.proc = session.procs.start(self.name, ["/bin/bash", "-c", f'ulimit {limit} && exec "$0"', program],
                                        full)

    def lines(self):
        return [line for line in self.session.procs.log(self.name).splitlines() if line.strip()]


def opened_or_ended(session, game, what):
    """True once the window shows; False when the game ended at start as it must (status 1, one line)."""
    finder = Game.__new__(Game)
    finder.desktop, finder.procs, finder.process = session.desktop, session.procs, game.proc
    from Xlib import display
    finder.x = display.Display(session.desktop.display)
    finder.root = finder.x.screen().root
    try:
        def state():
            if game.proc.poll() is not None:
                return "ended"
            finder.main = finder.main_window()
            return "opened" if finder.main else None
        result = wait_for(f"{what}: the window or the end", state, timeout=60)
        if result == "opened":
            return finder
        lines = game.lines()
        check(game.proc.returncode == 1 and len(lines) == 1 and lines[0].startswith(f"{game.name}: "),
              f"{what}: ended at start with status {game.proc.returncode} and not one line:\n" + "\n".join(lines))
        print(f"{what}: ends at start, status 1: {lines[0]}")
        return None
    except BaseException:
        finder.close()
        raise


def play_dozi_keys(session, window):
    """A whole game from the keyboard: Tab to スタート, Space, then 1, 2 and 3 swat wherever the targets are."""
    player = Player(session.desktop)
    player.focus_window(window.main.id)
    player.key("Tab", "space")
    end = time.monotonic() + DOZI_GAME
    while time.monotonic() < end and window.running():
        player.key("1", "2", "3", delay_ms=40)
        time.sleep(0.15)


def play_roded_words(session, game):
    """Matches words in roded as the accessibility bus names them; returns the score."""
    app = App.__new__(App)
    app.desktop, app.name, app.proc = session.desktop, game.name, game.proc
    player = Player(session.desktop)
    window, match = start_roded(app, player, KeyboardTyping(player))
    for row in tables.ROWS[:3]:
        word, score = names_of(app, window, match, [row, "Label3"])
        player.type(word, delay_ms=60)
        try:
            wait_for(f"{word} matched", lambda: names_of(app, window, match, ["Label3"])[0] != score, timeout=4)
        except CheckFailed:
            pass  # a key lost by xdotool (see start_roded) or the row gone meanwhile: the next row
    return names_of(app, window, match, ["Label3"])[0]


def play(session, program, limit, client, what):
    game = Limited(session, program, limit, game_env(client))
    try:
        window = opened_or_ended(session, game, what)
        if window is None:
            return
        try:
            name = game.name
            if name == "dozi":
                play_dozi_keys(session, window)
                played = "a whole game swatted from the keyboard"
            elif name == "roded" and limit.startswith("-v"):
                # The words are read from the accessibility bus, which the process limit may starve.
                played = f"words matched, score {play_roded_words(session, game)}"
            else:
                player = Player(session.desktop)
                player.focus_window(window.main.id)
                player.key("Tab", "space", "Tab", "space", delay_ms=300)
                time.sleep(3)
                played = "a few seconds of play"
            time.sleep(0.5)
            lines = game.lines()
            check(game.proc.poll() is None, f"{what}: {name} ended (status {game.proc.returncode}) in play:\n"
                  + "\n".join(lines[-30:]))
            check(len(lines) <= 1, f"{what}: {len(lines)} lines on stderr, not at most one:\n" + "\n".join(lines))
            threads = Path(f"/proc/{game.proc.pid}/status").read_text().split("Threads:")[1].split()[0]
            print(f"{what}: {played}, still running with {threads} threads; {lines[0] if lines else 'nothing said'}")
        finally:
            window.close()
    finally:
        session.procs.stop(game.proc)


def check_address(program):
    with Session(prefix="games-limits-") as session:
        client = start_sound_server(session)
        for kib in ADDRESS_LIMITS_KIB:
            play(session, program, f"-v {kib}", client, f"ulimit -v {kib}")


def tasks_of(uid):
    """The threads that the account's processes run now: what RLIMIT_NPROC counts."""
    count = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            status = Path(f"/proc/{entry}/status").read_text()
        except OSError:
            continue
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        if int(fields["Uid"].split()[1]) == uid:
            count += int(fields["Threads"])
    return count


def check_processes(program):
    if os.geteuid() == 0:
        sys.exit(rerun_as_account(__spec__.name, program, arguments=["processes-as-account"]))
    with Session(prefix="games-limits-") as session:
        client = start_sound_server(session)
        for headroom in PROCESS_HEADROOM:
            limit = tasks_of(os.getuid()) + 1 + headroom  # the shell that sets it counts as it starts
            play(session, program, f"-u {limit}", client, f"ulimit -u {limit} ({headroom} above the account's)")


CHECKS = {"address": check_address, "processes": check_processes}


def main():
    if len(sys.argv) == 3 and sys.argv[2] == "processes-as-account":
        sys.argv[1:] = ["processes", sys.argv[1]]
    if len(sys.argv) != 3 or sys.argv[1] not in CHECKS:
        sys.exit(f"usage: limits.py {{{','.join(CHECKS)}}} PROGRAM")
    try:
        CHECKS[sys.argv[1]](sys.argv[2])
    except CheckFailed as failure:
        print(f"{sys.argv[1]}: {failure}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
