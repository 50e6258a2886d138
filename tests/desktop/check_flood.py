# SPDX-License-Identifier: MIT
"""Floods roded's box with letters, a key every millisecond, while the rows move,
and reads the window from outside: the rows must keep moving (at least 50 ticks
a second) and the window must answer a key within half a second of the flood's
end.

    python3 -m tests.desktop.check_flood PROGRAM [--letters N]

A row moves its speed in twips every tick of its 10 ms timer, so the ticks are
counted from how far the rows went between two readings. A row that reaches the
end line costs a life and a pause of one second: no stretch of readings that is
counted holds one (the lives shown change, and the row goes back to the start).
xdotool's "--delay 1" sends a key about every 1.7 ms here.
"""

import argparse
import random
import string
import time

from tests.desktop import tables
from tests.harness.accessible import App, Atspi, GLib
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.player import Player
from tests.harness.session import Session
from tests.harness.twips import TWIPS_PER_PIXEL
from tests.desktop.windowcheck import wait_table

MIN_TICKS_PER_SECOND = 50
ANSWER_WITHIN = 0.5
START_SPEED = 10  # twips a tick, until a row is matched


def read_rows(match):
    """When, where the rows are and the lives shown; None when a life was lost while the
    rows were read (the window may have paused for the miss halfway through)."""
    lives = match["hp"].acc.get_name()
    began = time.monotonic()
    lefts = [match[r].acc.get_extents(Atspi.CoordType.SCREEN).x for r in tables.ROWS]
    ended = time.monotonic()
    return ((began + ended) / 2, lefts, lives) if match["hp"].acc.get_name() == lives else None


def run(program, letters):
    with Session() as session:
        app = App(session.desktop, program, "roded")
        player = Player(session.desktop)
        window = app.window(tables.RODED.caption)
        match = wait_table(app, window, tables.RODED, "as it opens")
        player.focus("roded")
        player.type("スタート")
        match = wait_table(app, window, tables.RODED_PLAYING, "after the start word")
        box = match["Text1"]

        flood = "".join(random.choice(string.ascii_lowercase) for _ in range(letters))
        typist = session.procs.start("xdotool", ["xdotool", "type", "--delay", "1", flood], session.desktop.env())
        began = time.monotonic()
        # (time, lefts, lives) readings while the flood lasts; the rows' speed stays that of the start,
        # since no letters match a word.
        readings = []
        while typist.poll() is None:
            try:
                reading = read_rows(match)
            except GLib.Error as error:
                # Once the lives are gone, the letter O answers the closing messages (&OK).
                check(app.proc.poll() is None, f"roded ended during the flood (status {app.proc.returncode}): "
                                               "its six lives went before the flood did; flood with fewer letters")
                raise CheckFailed(f"the rows could not be read during the flood: {error}") from None
            if reading:
                readings.append(reading)
            time.sleep(0.25)
        ended = time.monotonic()
        check(typist.returncode == 0, f"xdotool ended with status {typist.returncode}")
        check(app.window(tables.RODED.caption, timeout=120) and window.get_child_count() > 0,
              "the window is gone after the flood")
        check(len(session.desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^roded$"]).split()) == 1,
              "the game ended before the flood did (a closing message is up): flood with fewer letters")

        # The window answers: a key typed now shows in the box at once. Letters fill the box,
        # so make room first; a digit is no letter of the flood.
        player.key("BackSpace", "9", delay_ms=10)
        wait_for("the key after the flood in the box", lambda: box.text.endswith("9"), timeout=120,
                 interval=0.01)
        answered = time.monotonic() - ended

        # Ticks a second over each second of the flood (or the longest stretch there is)
        # that no miss breaks: a life lost, or a row back at the start, shows a miss and its pause.
        rates = []
        for i, (t0, before, lives) in enumerate(readings):
            for t1, after, lives_then in readings[i + 1:]:
                steps = [a - b for a, b in zip(after, before)]
                if min(steps) < 0 or lives_then != lives:
                    break
                if t1 - t0 >= 1.0 or t1 == readings[-1][0]:
                    ticks = max(steps) * TWIPS_PER_PIXEL / START_SPEED
                    rates.append((round(t0 - began, 2), ticks / (t1 - t0)))
                    break
        check(rates, f"no two readings of the rows without a miss between them: {readings}")
        slowest = min(r for _, r in rates)
        print(f"{letters} letters in {ended - began:.1f} s; the box holds {len(box.text)} characters; "
              f"ticks a second over each second: slowest {slowest:.0f}, "
              f"median {sorted(r for _, r in rates)[len(rates) // 2]:.0f} over {len(rates)} one-second windows; "
              f"answered {answered:.2f} s after the flood")
        check(slowest >= MIN_TICKS_PER_SECOND,
              f"the rows slowed to {slowest:.0f} ticks a second under the flood: {rates}")
        check(answered <= ANSWER_WITHIN, f"the window answered {answered:.2f} s after the flood ended")
    print("roded: under a flood of keys the rows keep moving and the window answers at once")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    # About 14 s of keys here: the flood must end before the rows have taken the six lives
    # (about 20 s in), since the closing messages would take the keys from then on.
    parser.add_argument("--letters", type=int, default=8000)
    args = parser.parse_args()
    run(args.program, args.letters)


if __name__ == "__main__":
    run_check(main)
