# SPDX-License-Identifier: MIT
"""Types into roded through a real input method, fcitx5 or ibus with Mozc, and
reads the window from outside: the start word typed in romaji, converted and
committed starts the game; a composition still open changes nothing; a row's word
typed the same way scores.

    python3 -m tests.desktop.check_input_method PROGRAM [--im fcitx5|ibus] [--screenshot FILE] [--hint-screenshot FILE]

fcitx5 is set up as on a plain X session, ibus as GNOME sets it up.

Started by root, it runs itself again as an ordinary account (Mozc refuses root).
"""

import argparse
import os
import signal
import sys
import time

from tests.desktop import tables
from tests.harness.accessible import App, Atspi
from tests.harness.account import rerun_as_account
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.desktop.ibus import IBus
from tests.desktop.inputmethod import Fcitx
from tests.harness.player import Player
from tests.desktop.plays import check_rows_playing
from tests.desktop.romaji import ROMAJI
from tests.harness.session import Session, pixels_differing
from tests.desktop.windowcheck import names_of, wait_table

START_ROMAJI = "suta-to"
# In a fresh Mozc profile these come second for their readings; every other word of
# the table comes first, so a row with one of those is typed. Should Mozc's order
# change, type_word walks on through the candidates.
NOT_FIRST = {"焼却", "殺陣"}
MAX_CANDIDATE = 5
INPUT_METHODS = {"fcitx5": Fcitx, "ibus": IBus}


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


def candidate_window(desktop, window_class):
    """The input method's candidate window, when it is shown: its x, y, width, height."""
    found = desktop.run(["xdotool", "search", "--onlyvisible", "--class", window_class], may_fail=True).split()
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


def shown_tip(app, window):
    """The program's other showing window, the tip at the box: its name and place."""
    acc_app = app.accessible_app()
    acc_app.clear_cache()
    for i in range(acc_app.get_child_count()):
        child = acc_app.get_child_at_index(i)
        if child is None or child.get_name() == tables.RODED.caption:
            continue
        if child.get_state_set().contains(Atspi.StateType.SHOWING):
            ext = child.get_extents(Atspi.CoordType.SCREEN)
            return child.get_name(), (ext.x, ext.y, ext.width, ext.height)
    return None


def check_hint_with_input_method_off(session, im, app, window, player, match, screenshot):
    """With the input method off the start word arrives as romaji: a tip just below the box
    names the key that switches it on, the window stays as its table has it, and the tip
    goes at the next change of the box."""
    im.switch_off()
    player.type(START_ROMAJI)
    typed = tables.RODED.with_rows(Text1={"text": START_ROMAJI})
    wait_table(app, window, typed, f"with {START_ROMAJI} typed with the input method off", timeout=5)
    text, rect = wait_for("the tip at the box", lambda: shown_tip(app, window), timeout=5)
    check(text == f"日本語入力がオフです。{im.switch_key} でオンにしてね", f"the tip says {text!r}")
    bx, by, bw, bh = match["Text1"].screen
    check(rect[0] == bx and by + bh <= rect[1] <= by + bh + 6, f"the tip is at {rect}, the box at {match['Text1'].screen}")
    wait_table(app, window, typed, "with the tip shown", timeout=2)
    if screenshot:
        session.desktop.screenshot(screenshot, union(app.read(window).screen, rect))
    player.key("BackSpace")
    wait_for("the tip gone after the next change", lambda: shown_tip(app, window) is None or None, timeout=5)
    player.key("ctrl+a", "BackSpace")
    wait_table(app, window, tables.RODED, "with the box emptied again", timeout=5)
    im.switch_on()
    im.wait_active()


def check_start(session, im, app, window, player, box, screenshot):
    waiting = tables.RODED
    empty = box.empty = box.grab()

    # Composing: the reading shows in the box with the candidate window beside it,
    # and the game takes no notice.
    player.type(START_ROMAJI)
    composing = box.wait_drawn_unlike(empty, "the composition drawn in the box")
    beside = wait_for("the candidate window", lambda: candidate_window(session.desktop, im.candidate_class), timeout=5)
    wait_table(app, window, waiting, "while the start word is being composed", timeout=2)
    if screenshot:
        session.desktop.screenshot(screenshot, union(app.read(window).screen, beside))

    # Converted but not committed: スタート shows in the box, still no start.
    player.key("space")
    box.wait_drawn_unlike(composing, "the converted start word drawn in the box")
    wait_table(app, window, waiting, "while the converted start word is not committed", timeout=2)

    # The commit starts the game: six lives, four words, the box empty.
    player.key("Return")
    match = wait_table(app, window, tables.RODED_PLAYING, "after the start word was committed", timeout=5)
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


def check_miss_while_composing(app, window, player, box, match, empty):
    """A miss empties the box also while the player is composing: whatever the input
    method commits as the game writes the box is judged and goes with it."""
    score, lives = names_of(app, window, match, ["Label3", "hp"])
    shown = {match[r].acc.get_name() for r in tables.ROWS}
    # にほん is no word of the table, in kana or converted (日本 is not 日本語).
    reading = "nihonn"
    check(not shown & {"日本", "にほん"}, f"rows {shown} show the word that was to match none")
    before = box.grab()
    player.type(reading)
    box.wait_drawn_unlike(before, f"{reading} composed")
    wait_for("a row reaching the end line", lambda: names_of(app, window, match, ["hp"])[0] != lives, timeout=30)
    # An input method that commits late does so as soon as the tick is over: give it time.
    time.sleep(1.0)
    text = app.read(window) and match["Text1"].text
    now_score, now_lives = names_of(app, window, match, ["Label3", "hp"])
    # Rows that started together may miss one after the other: one life or more.
    check(text == "" and now_score == score and len(now_lives) < len(lives),
          f"after a miss with {reading} composed: box {text!r}, score {now_score} (was {score}), lives {now_lives!r}")
    # Nothing is left composing either: the box is drawn as empty as at the start,
    # but for the caret, which may blink.
    differing = pixels_differing(box.grab(), empty)
    check(differing <= 150, f"after the miss the box still shows a composition ({differing} pixels unlike the empty box)")


def check_input_method_dies(session, program, player, im):
    """fcitx5 killed mid-composition: the reading it drew must not stay in the box.
    Keys then reach the box straight from the keyboard, as Latin letters. In a game
    that waits for its start, so that no miss empties the box meanwhile."""
    app = App(session.desktop, program, "roded", **im.app_env())
    window = app.window(tables.RODED.caption)
    match = wait_table(app, window, tables.RODED, "as it opens again")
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
    # The caret may blink in one or both of the two, each a column of the box's
    # height: up to about 60 pixels (seen at exactly 60 in the Debian 13 root).
    # The dead reading left drawn is thousands (2,610 seen before the fix).
    check(differing <= 150, f"after fcitx5 died the box holding abc was drawn unlike abc alone "
                          f"({differing} pixels differ): the dead composition is still drawn")


def run(program, im_name, screenshot, hint_screenshot):
    with Session() as session:
        im = INPUT_METHODS[im_name](session.desktop)
        im.start()
        app = App(session.desktop, program, "roded", **im.app_env())
        player = Player(session.desktop)
        window = app.window(tables.RODED.caption)
        match = wait_table(app, window, tables.RODED, "as it opens")
        player.focus("roded")
        im.wait_active()
        check_hint_with_input_method_off(session, im, app, window, player, match, hint_screenshot)
        box = Box(session, match)
        match = check_start(session, im, app, window, player, box, screenshot)
        check_scoring(app, window, player, box, match)
        check_miss_while_composing(app, window, player, box, match, box.empty)
        if im_name == "fcitx5":
            session.procs.stop(app.proc)
            check_input_method_dies(session, program, player, im)
        im.stop()
    print(f"roded: with {im_name} off, romaji brings the tip naming {im.switch_key}; with Mozc on, the start word and "
          "a row's word start the game and score; a miss empties the box while composing"
          + ("; a composition fcitx5 left when it died is no longer drawn" if im_name == "fcitx5" else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--im", choices=sorted(INPUT_METHODS), default="fcitx5")
    parser.add_argument("--screenshot", help="where to save the window with a composition open")
    parser.add_argument("--hint-screenshot", help="where to save the window with the tip at the box")
    args = parser.parse_args()
    if os.geteuid() == 0:
        # Run again as an account, with the same input method.
        outputs = [(option, file) for option, file in (("--screenshot", args.screenshot),
                                                      ("--hint-screenshot", args.hint_screenshot)) if file]
        sys.exit(rerun_as_account(__spec__.name, args.program, outputs, ["--im", args.im]))
    run(args.program, args.im, args.screenshot, args.hint_screenshot)


if __name__ == "__main__":
    run_check(main)
