# SPDX-License-Identifier: MIT
"""The window keeps its table's places and order in a right-to-left language.

    python3 -m tests.exits.direction PROGRAM

The program is started on an X server of the check's own three times: in
C.UTF-8, in Arabic (LANG=ar_EG.UTF-8, whose Qt translation asks for right to
left) and with Qt's -reverse. The window must look the same, pixel for pixel,
each time: the menu on the left, option buttons and frame titles unmirrored.
Pixels that change by themselves within one run (a caret blinking, a title's
colours cycling) are left out of the comparison; they are found by grabbing the
left-to-right window several times over a second and a half.
"""

import sys
import tempfile
import time

from tests.harness.checking import CheckFailed, check
from tests.harness.session import Session
from tests.exits.xwindows import Game

GRABS = 8
SPREAD = 1.5  # seconds over which the grabs are spread


def grabs(program, env, arguments=()):
    """The window's size and several grabs of it, once it has settled."""
    with Session(buses=False, prefix="games-direction-") as session:
        game = Game(session, program, {"LANG": "C.UTF-8", **env}, arguments)
        try:
            time.sleep(1.0)  # the first frames drawn and the icon set
            shots = []
            for _ in range(GRABS):
                shots.append(game.grab(0, 0, game.width, game.height))
                time.sleep(SPREAD / GRABS)
            check(game.running(), f"the game ended: {game.output()}")
            return (game.width, game.height), shots
        finally:
            game.close()


def pixels(data):
    return [data[i:i + 4] for i in range(0, len(data), 4)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: direction.py PROGRAM")
    program = sys.argv[1]
    try:
        with tempfile.TemporaryDirectory(prefix="games-direction-"):
            size, reference = grabs(program, {})
            base = [pixels(shot) for shot in reference]
            moving = {i for i in range(len(base[0])) if any(shot[i] != base[0][i] for shot in base[1:])}
            check(len(moving) < len(base[0]) // 4, f"{len(moving)} of {len(base[0])} pixels change by themselves")
            for what, env, arguments in (("LANG=ar_EG.UTF-8", {"LANG": "ar_EG.UTF-8"}, ()),
                                         ("-reverse", {}, ("-reverse",))):
                other_size, shots = grabs(program, env, arguments)
                check(other_size == size, f"{what}: the window is {other_size}, left to right {size}")
                got = pixels(shots[-1])
                differing = [i for i in range(len(got)) if i not in moving and got[i] != base[0][i]]
                if differing:
                    width = size[0]
                    xs = [i % width for i in differing]
                    ys = [i // width for i in differing]
                    raise CheckFailed(f"{what}: {len(differing)} pixels differ from the left-to-right window, "
                                      f"within x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)}")
                print(f"{what}: the window is the same as left to right ({size[0]}x{size[1]}, "
                      f"{len(moving)} pixels that change by themselves left out)")
    except CheckFailed as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
