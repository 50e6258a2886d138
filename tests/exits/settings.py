# SPDX-License-Identifier: MIT
"""Qt's settings that cannot make a window: the program says so in one line and
then ignores the setting, or ends with status 1 where it cannot start at all.

    python3 -m tests.exits.settings PROGRAM

On an X server of the check's own (1280x1024):
- a scale or DPI setting Qt cannot draw at (0, negative, not a number, not
  finite, above what a screen can show) is said in one line naming it and
  ignored: the window opens at its own size;
- a valid scale at which the window is larger than the screen is said in one
  line and ignored alike;
- a platform Qt has no plugin for, or one the games cannot play on (linuxfb,
  minimal), ends the start with status 1 and one line naming it; -visual, on
  which Qt's X11 platform crashes, is refused with status 2;
- a stack limit too small for the fonts (ulimit -s 64) ends it with one line,
  while a small soft limit under a larger hard one is raised and the game plays.
"""

import os
import resource
import subprocess
import sys
import tempfile
import time

from tests.harness.checking import CheckFailed, check
from tests.harness.session import Session
from tests.exits.xwindows import Game, sanitizer_options

# variable, value, what the one line must hold
IGNORED = [
    ("QT_SCALE_FACTOR", "0", 'QT_SCALE_FACTOR="0" is ignored'),
    ("QT_SCALE_FACTOR", "-1", 'QT_SCALE_FACTOR="-1" is ignored'),
    ("QT_SCALE_FACTOR", "nan", 'QT_SCALE_FACTOR="nan" is ignored'),
    ("QT_SCALE_FACTOR", "1e308", 'QT_SCALE_FACTOR="1e308" is ignored'),
    ("QT_SCALE_FACTOR", "1000", 'QT_SCALE_FACTOR="1000" is ignored'),
    ("QT_SCALE_FACTOR", "two", 'QT_SCALE_FACTOR="two" is ignored'),
    ("QT_SCREEN_SCALE_FACTORS", "screen=0", 'QT_SCREEN_SCALE_FACTORS="screen=0" is ignored'),
    ("QT_FONT_DPI", "10000", 'QT_FONT_DPI="10000" is ignored'),
    ("QT_FONT_DPI", "-96", 'QT_FONT_DPI="-96" is ignored'),
    ("QT_SCALE_FACTOR", "8", "QT_SCALE_FACTOR=8 is ignored: the window"),
]

# environment, arguments, status, what the one line must hold
REFUSED = [
    ({"QT_QPA_PLATFORM": "nonsense"}, [], 1, 'Qt has no platform "nonsense"'),
    ({}, ["-platform", "linuxfb"], 1, 'not on "linuxfb"'),
    ({}, ["-platform", "minimal"], 1, 'not on "minimal"'),
    ({}, ["-visual", "0x99"], 2, "'-visual' is not taken"),
]


def lines_of(game):
    return [line for line in game.output().splitlines() if line.strip()]


def started(session, program, env, prefix=()):
    game = Game(session, program, env, prefix=prefix)
    time.sleep(0.5)  # a program that starts itself afresh does so before its window shows
    game.main = game.main_window() or game.main
    geometry = game.main.get_geometry()
    return game, (geometry.width, geometry.height)


def ended(session, game):
    game.close()
    session.procs.stop(game.process)


def check_settings(program, session):
    name = os.path.basename(program)
    game, size = started(session, program, {})
    ended(session, game)
    for variable, value, named in IGNORED:
        what = f"{variable}={value}"
        game, got = started(session, program, {variable: value})
        try:
            check(game.running(), f"{what}: the game ended: {game.output()}")
            check(got == size, f"{what}: the window is {got[0]}x{got[1]}, not {size[0]}x{size[1]}")
            lines = lines_of(game)
            check(len(lines) == 1 and lines[0].startswith(f"{name}: ") and named in lines[0],
                  f"{what}: stderr is not one line naming {named!r}: {lines}")
            print(f"{what}: the window at {got[0]}x{got[1]}; {lines[0]}")
        finally:
            ended(session, game)
    for env, arguments, status, named in REFUSED:
        what = " ".join([*(f"{k}={v}" for k, v in env.items()), *arguments])
        result = subprocess.run([program, *arguments], env=session.desktop.env(**sanitizer_options(), **env),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        lines = result.stderr.decode(errors="replace").splitlines()
        check(result.returncode == status, f"{what}: status {result.returncode}, not {status}: {lines}")
        check(len(lines) >= 1 and lines[0].startswith(f"{name}: ") and named in lines[0]
              and len(lines) == (1 if status == 1 else 2), f"{what}: stderr is not one line naming {named!r}: {lines}")
        print(f"{what}: status {status}; {lines[0]}")


def check_stack(program, session):
    name = os.path.basename(program)

    def small_stack():
        resource.setrlimit(resource.RLIMIT_STACK, (64 * 1024, 64 * 1024))
    result = subprocess.run([program], env=session.desktop.env(**sanitizer_options()), stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=30, preexec_fn=small_stack)
    lines = result.stderr.decode(errors="replace").splitlines()
    check(result.returncode == 1 and len(lines) == 1 and lines[0].startswith(f"{name}: ") and "ulimit -s" in lines[0],
          f"ulimit -s 64: status {result.returncode} and not one line naming the limit: {lines}")
    print(f"ulimit -s 64: status 1; {lines[0]}")
    game, _ = started(session, program, {}, prefix=("/bin/sh", "-c", 'ulimit -S -s 64 && exec "$0"'))
    try:
        time.sleep(1.0)
        check(game.running(), f"ulimit -S -s 64: the game ended: {game.output()}")
        print("ulimit -S -s 64 (a larger hard limit): the window shows and the game runs")
    finally:
        ended(session, game)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: settings.py PROGRAM")
    with tempfile.TemporaryDirectory(prefix="games-settings-"):
        try:
            with Session(buses=False, prefix="games-settings-") as session:
                check_settings(sys.argv[1], session)
                # Under the sanitizers the program needs more stack than any such limit gives.
                if not sanitizer_options().get("ASAN_OPTIONS"):
                    check_stack(sys.argv[1], session)
        except CheckFailed as failure:
            print(failure, file=sys.stderr)
            sys.exit(1)


if __name__ == "__main__":
    main()
