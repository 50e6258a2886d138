#!/usr/bin/env python3
"""Types into roded through a real input method, fcitx5 with Mozc, and reads the
window from outside: the start word typed in romaji, converted and committed
starts the game; a composition still open changes nothing; a row's word typed
the same way scores.

    check_input_method.py PROGRAM [--screenshot FILE]

Started by root, it runs itself again as an ordinary account (Mozc refuses root).
"""

import argparse
import os
import signal
import sys

import tables
from check_windows import check_rows_playing, names_of
from desktop import (App, Atspi, CheckFailed, Player, Session, check, pixels_differing, rerun_as_account, run_check, wait_for)
from inputmethod import Fcitx
from romaji import ROMAJI
from windowcheck import wait_table

START_ROMAJI = "suta-to"
# In a fresh Mozc profile these come second for their readings; every other word of
# the table comes first, so a row with one of those is typed. Should Mozc's order
# change, type_word walks on through the candidates.
NOT_FIRST = {"焼却", "殺陣"}
MAX_CANDIDATE = 5


class Box:
    """The text box as drawn on the screen: a composition shows there before it is text."""

    def __init__(self, session, match):
        self.desktop = session.desktop
        self.rect = match["Text1"].screen

    def grab(self):
        return self.desktop.grab(self.rect)

    def wait_drawn_unlike(self, before, what):
        """Until the box shows something else than `before`, drawn to the end (the caret may blink)."""
        last = [None]

        def drawn():
            now = self.grab()
            settled = last[0] is not None and pixels_differing(now, last[0]) < 60
            last[0] = now
            return settled and pixels_differing(now, before) > 150 and now
        return wait_for(what, drawn, timeout=5, interval=0.1)


def candidate_window(desktop):
    """The input method's candidate window, when it is shown: its x, y, width, height."""
    found = desktop.run(["xdotool", "search", "--onlyvisible", "--class", "fcitx"], may_fail=True).split()
    for window in found:
        geometry = dict(line.split("=", 1) for line in desktop.run(
            ["xdotool", "getwindowgeometry", "--shell", window]).split())
        rect = tuple(int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if rect[2] > 10 and rect[3] > 10:
            return rect
    return None


def union(a, b):
    x, y = min(a[0], b[0]), min(a[1], b[1])
    return (x, y, max(a[0] + a[2], b[0] + b[2]) - x, max(a[1] + a[3], b[1] + b[3]) - y)


def check_start(session, app, window, player, box, screenshot):
    waiting = tables.TYPING
    empty = box.grab()

    # Composing: the reading shows in the box with the candidate window beside it,
    # and the game takes no notice.
    player.type(START_ROMAJI)
    composing = box.wait_drawn_unlike(empty, "the composition drawn in the box")
    beside = wait_for("the candidate window", lambda: candidate_window(session.desktop), timeout=5)
    wait_table(app, window, waiting, "while the start word is being composed", timeout=2)
    if screenshot:
        session.desktop.screenshot(screenshot, union(app.read(window).screen, beside))

    # Converted but not committed: スタート shows in the box, still no start.
    player.key("space")
    box.wait_drawn_unlike(composing, "the converted start word drawn in the box")
    wait_table(app, window, waiting, "while the converted start word is not committed", timeout=2)

    # The commit starts the game: six lives, four words, the box empty.
    player.key("Return")
    match = wait_table(app, window, tables.TYPING_PLAYING, "after the start word was committed", timeout=5)
    check_rows_playing(app, window, match)
    return match


def type_word(app, window, player, box, match, row):
    """Types the row's word in romaji, converts and commits it; returns the score then.

    Mozc need not give the table's kanji first for a reading: when the committed text
    is another word, it is cleared and the reading typed again with one more press of
    the space bar, which moves on to the next candidate."""
    word = match[row].name
    others = [r for r in tables.ROWS if r != row]
    for presses in range(1, MAX_CANDIDATE + 1):
        before = box.grab()
        player.type(ROMAJI[word])
        composed = box.wait_drawn_unlike(before, f"{ROMAJI[word]} composed")
        player.key(*["space"] * presses)
        box.wait_drawn_unlike(composed, f"{ROMAJI[word]} converted")
        # An open composition scores nothing and changes no row.
        score, *words = names_of(app, window, match, ["Label3", row, *others])
        check(score == "0" and words == [word] + [match[r].name for r in others],
              f"with {word} composed but not committed: score {score}, rows {words}")
        lefts = {r: match[r].acc.get_extents(Atspi.CoordType.SCREEN).x for r in tables.ROWS}
        player.key("Return")

        def committed():
            text = app.read(window) and match["Text1"].text
            score = match["Label3"].acc.get_name()
            return (text, score) if text or score != "0" else None
        text, score = wait_for(f"{word} committed", committed, timeout=5)
        if score != "0":
            check(text == "", f"{word} scored but the box still holds {text!r}")
            return score, lefts
        # Another candidate was committed: it stays in the box and matches nothing.
        check(text != word, f"{word} committed but nothing scored")
        player.key("ctrl+a", "BackSpace")
        wait_for("the box cleared", lambda: app.read(window) and match["Text1"].text == "", timeout=5)
    raise CheckFailed(f"Mozc offered no {word} for {ROMAJI[word]} in its first {MAX_CANDIDATE} candidates")


def check_scoring(app, window, player, box, match):
    # The rows all started at the left edge together: take the first whose word Mozc gives first.
    row = sorted(tables.ROWS, key=lambda r: match[r].name in NOT_FIRST)[0]
    word = match[row].name
    # Every row that shows the word scores, 100 each at the speed of the start.
    matching = [r for r in tables.ROWS if match[r].name == word]
    score, lefts = type_word(app, window, player, box, match, row)
    check(score == str(100 * len(matching)), f"{word} typed with {len(matching)} row(s) showing it scored {score}")
    now = {r: match[r].acc.get_extents(Atspi.CoordType.SCREEN).x for r in matching}
    check(all(now[r] < lefts[r] for r in matching),
          f"the rows matched by {word} are at {now}, not back from {lefts} to the left edge")


def check_input_method_dies(session, program, player, im):
    """fcitx5 killed mid-composition: the reading it drew must not stay in the box.
    Keys then reach the box straight from the keyboard, as Latin letters. In a game
    that waits for its start, so that no miss empties the box meanwhile."""
    app = App(session.desktop, program, "roded", QT_IM_MODULE="fcitx")
    window = app.window(tables.TYPING.caption)
    match = wait_table(app, window, tables.TYPING, "as it opens again")
    player.focus("roded")
    im.wait_active()
    box = Box(session, match)
    empty = box.grab()
    player.type("nihon")
    box.wait_drawn_unlike(empty, "the composition drawn in the box")
    os.killpg(im.fcitx.pid, signal.SIGKILL)
    im.fcitx.wait()
    wait_for("fcitx5 gone from the bus", lambda: not session.desktop.bus_has_name("org.fcitx.Fcitx5"), timeout=5)
    player.type("abc")
    wait_for("abc in the box", lambda: app.read(window) and match["Text1"].text == "abc", timeout=5)
    typed = box.wait_drawn_unlike(empty, "abc drawn in the box")
    # The same text typed again into an emptied box, where no composition was ever open.
    player.key("ctrl+a", "BackSpace")
    wait_for("the box emptied", lambda: app.read(window) and match["Text1"].text == "", timeout=5)
    player.type("abc")
    wait_for("abc in the box again", lambda: app.read(window) and match["Text1"].text == "abc", timeout=5)
    again = box.wait_drawn_unlike(empty, "abc drawn in the box again")
    differing = pixels_differing(typed, again)
    # The caret may blink in one of the two: that is a few dozen pixels; a reading is hundreds.
    check(differing < 60, f"after fcitx5 died the box holding abc was drawn unlike abc alone "
                          f"({differing} pixels differ): the dead composition is still drawn")


def run(program, screenshot):
    with Session() as session:
        im = Fcitx(session.desktop)
        im.start()
        app = App(session.desktop, program, "roded", QT_IM_MODULE="fcitx")
        player = Player(session.desktop)
        window = app.window(tables.TYPING.caption)
        match = wait_table(app, window, tables.TYPING, "as it opens")
        player.focus("roded")
        im.wait_active()
        box = Box(session, match)
        match = check_start(session, app, window, player, box, screenshot)
        check_scoring(app, window, player, box, match)
        session.procs.stop(app.proc)
        check_input_method_dies(session, program, player, im)
    print("roded: the start word and a row's word typed through fcitx5 and Mozc start the game and score; "
          "a composition fcitx5 left when it died is no longer drawn")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--screenshot", help="where to save the window with a composition open")
    args = parser.parse_args()
    if os.geteuid() == 0:
        outputs = [("--screenshot", args.screenshot)] if args.screenshot else []
        sys.exit(rerun_as_account(__file__, args.program, outputs))
    run(args.program, args.screenshot)


if __name__ == "__main__":
    run_check(main)
