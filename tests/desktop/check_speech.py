# SPDX-License-Identifier: MIT
"""Plays a game from the keyboard with the Orca screen reader listening, and
checks from Orca's own log that what the game announces is spoken, in order,
beside what Orca says of the focused controls and the message boxes.

    python3 -m tests.desktop.check_speech PROGRAM GAME

Orca speaks through speech-dispatcher into ALSA's null device. Started by
root, the check runs itself again as an account of its own: one Orca runs per
user, so every run of this check has its own.
"""

import argparse
import os
import sys
import time

from tests.desktop import tables
from tests.desktop.romaji import READINGS
from tests.harness.accessible import App, Atspi
from tests.harness.account import rerun_as_account
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.player import Player
from tests.harness.screenreader import Orca
from tests.harness.session import Session
from tests.desktop.windowcheck import names_of, wait_table

# Every key goes to Orca before it reaches the program, and Orca answers it after
# what it is busy with: on a busy machine a key's effect can take seconds.
KEY_TIMEOUT = 20

ARROW_WORDS = {"↑": "うえ", "↓": "した", "→": "みぎ", "←": "ひだり"}
ARROW_KEYS = {"↑": "Up", "↓": "Down", "→": "Right", "←": "Left"}


def utterance(line):
    """What Orca said, without the full stop it ends a phrase with."""
    return line[:-1] if line.endswith(".") else line


def says(utterance_, phrase):
    """Whether an utterance is the phrase, or holds it whole among phrases said together
    (the games join what waited for the voice with commas)."""
    parts, wanted = utterance_.split("、"), phrase.split("、")
    return any(parts[i:i + len(wanted)] == wanted for i in range(len(parts) - len(wanted) + 1))


def check_no_role_named(spoken, game):
    """The games' phrases come without a role before them: Orca names a notification's
    role ("notification", in Japanese 通知, which Debian's voice cannot read) except in a
    status bar, where the games keep theirs (Qt before 6.8)."""
    named = [line for line in spoken if line.startswith(("notification ", "通知 "))]
    check(not named, f"{game}: Orca named the role before {named}")


def check_spoken_in_order(spoken, expected, game):
    """Each expected phrase is spoken whole, after the one before it."""
    check_no_role_named(spoken, game)
    said = [utterance(line) for line in spoken]
    at = 0
    for phrase in expected:
        found = next((i for i in range(at, len(said)) if says(said[i], phrase)), None)
        if found is None:
            before = any(says(s, phrase) for s in said[:at])
            raise CheckFailed(f"{game}: Orca did not say {phrase!r}" + (" in its place" if before else "")
                              + "; it said:\n  " + "\n  ".join(said))
        at = found + 1


def check_spoken_somewhere(spoken, phrases, game):
    """Each phrase is within something Orca said (what it says of a focused control)."""
    said = [utterance(line) for line in spoken]
    missing = [p for p in phrases if not any(p in s for s in said)]
    check(not missing, f"{game}: Orca never said {missing}; it said:\n  " + "\n  ".join(said))


def focused(app, window):
    for node in app.read(window).walk():
        if node.acc.get_state_set().contains(Atspi.StateType.FOCUSED) and node.acc is not window:
            return node
    return None


def message_box(app):
    """The program's alert window while one is shown."""
    acc_app = app.accessible_app()
    acc_app.clear_cache()
    for i in range(acc_app.get_child_count()):
        child = acc_app.get_child_at_index(i)
        if child is not None and child.get_role() == Atspi.Role.ALERT and \
                child.get_state_set().contains(Atspi.StateType.SHOWING):
            return child
    return None


def paste(session, player, text, what, until):
    """Japanese text into the focused box as an input method commits it, in one change:
    through the clipboard and Ctrl+V. (xdotool typing kana makes Orca 43 fail on the
    key events that carry no text, and then every key waits for its answer.)"""
    source = session.scratch / f"clip-{len(text)}-{time.monotonic_ns()}"
    source.write_text(text, encoding="utf-8")
    clip = session.procs.start("xclip", ["xclip", "-quiet", "-selection", "clipboard", "-i", str(source)],
                               session.desktop.env())
    try:
        wait_for("the clipboard holding the text", lambda: session.desktop.run(
            ["xclip", "-o", "-selection", "clipboard"], may_fail=True) == text, timeout=KEY_TIMEOUT)
        player.key("ctrl+v")
        # The clipboard's owner stays until the program has the text.
        wait_for(what, until, timeout=KEY_TIMEOUT)
    finally:
        session.procs.stop(clip)


def x_windows(session, app):
    return set(session.desktop.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.proc.pid)],
                                   may_fail=True).split())


def dismiss(session, app, player, orca, what, before, timeout=KEY_TIMEOUT):
    """Presses OK of the message box that comes up, from the keyboard, once Orca has
    said it; returns its X window. The box is the program's window not among before."""
    wait_for(f"the message box {what}", lambda: message_box(app), timeout=timeout)
    box = next(iter(wait_for(f"the X window of the message box {what}",
                             lambda: x_windows(session, app) - before, timeout=KEY_TIMEOUT)))
    orca.wait_quiet()
    player.focus_window(box)
    player.key("Return")
    wait_for(f"the message box {what} closed", lambda: box not in x_windows(session, app), timeout=KEY_TIMEOUT)
    return box


# ---------------------------------------------------------------- Pelkora

def play_pelkora(session, program, orca):
    app = App(session.desktop, program, "Pelkora")
    player = Player(session.desktop)
    window = app.window(tables.PELKORA.caption)
    match = wait_table(app, window, tables.PELKORA, "as it opens")
    player.focus(tables.PELKORA.caption)
    wait_for("スタート focused", lambda: (focused(app, window) or match["Label1"]).name == "スタート", timeout=KEY_TIMEOUT)
    player.key("Return")
    wait_for("the money after スタート", lambda: names_of(app, window, match, ["Label4"])[0] == "95", timeout=KEY_TIMEOUT)
    digits = []
    for stop in ("Command1", "Command2", "Command3"):
        # Each 停 is reached with Shift+Tab and pressed with Space.
        for _ in range(12):
            node = focused(app, window)
            if node is not None and node.name == "停" and node.showing:
                break
            player.key("shift+Tab")
        player.key("space")
        reel = {"Command1": "Label1", "Command2": "Label2", "Command3": "Label3"}[stop]
        wait_for(f"{stop} taken", lambda: not app.read(window) or not match[stop].acc.get_state_set().contains(
            Atspi.StateType.SHOWING), timeout=KEY_TIMEOUT)
        digits.append(names_of(app, window, match, [reel])[0])
    paid = names_of(app, window, match, ["Label5"])[0]
    menu_item = next(i for m in app.read(window).children if m.role == Atspi.Role.MENU_BAR for i in m.children)
    player.click(menu_item)
    app.window(tables.PELKORA_PAYTABLE.caption, timeout=10)
    player.focus(tables.PELKORA_PAYTABLE.caption)
    orca.wait_quiet()
    spoken = orca.stop()
    result = "、".join(digits) + ("、はずれ" if paid == "0" else "")
    check_spoken_in_order(spoken, ["しょじきん 95、かけきん 5", digits[0], digits[1]], "Pelkora")
    said = [utterance(s) for s in spoken]
    check(any(s.startswith(result) and (paid == "0" or s.endswith(f"しはらい {paid}")) for s in said),
          f"Pelkora: the third stop's {result!r} (paid {paid}) was not said; Orca said:\n  " + "\n  ".join(said))
    check_spoken_somewhere(spoken, ["左のリールを止める", "真ん中のリールを止める", "右のリールを止める",
                                    "ぞろ目 ×50、スリーセブン ×70、数字続き ×60"], "Pelkora")
    return f"the start, the stops {', '.join(digits)} and the payout {paid}, the three 停 apart, the paytable"


# ---------------------------------------------------------------- roded

def play_roded(session, program, orca):
    app = App(session.desktop, program, "roded")
    player = Player(session.desktop)
    window = app.window(tables.RODED.caption)
    match = wait_table(app, window, tables.RODED, "as it opens")
    player.focus(tables.RODED.caption)
    # To the playfield and back to the box: Orca says what each is. One key at a time,
    # each once its focus has moved: a reader busy with the first may pass over a
    # focus that has already moved on.
    for key, row in (("Tab", "Picture1"), ("shift+Tab", "Text1")):
        player.key(key)
        wait_for(f"the focus on {row} after {key}", lambda: (focused(app, window) or match["Label3"]).name ==
                 tables.RODED.row(row).caption, timeout=KEY_TIMEOUT)
    # Romaji with no input method brings the tip, which is said.
    player.type("suta-to")
    wait_for("suta-to in the box", lambda: app.read(window) and match["Text1"].text == "suta-to", timeout=KEY_TIMEOUT)
    player.key("ctrl+a", "BackSpace")
    paste(session, player, "スタート", "the start", lambda: names_of(app, window, match, ["hp"])[0] == "★" * 6)
    playing = wait_table(app, window, tables.RODED_PLAYING, "after スタート", timeout=10)
    words = names_of(app, window, playing, list(tables.ROWS))
    # The first row's word typed: a match, its points and the new word.
    paste(session, player, words[0], "the match scored",
          lambda: names_of(app, window, playing, ["Label3"])[0] != "0")
    score = names_of(app, window, playing, ["Label3"])[0]
    # Every row that showed the word matched it, each with a new word.
    matched = [row for row, word in zip(tables.ROWS, words) if word == words[0]]
    new_words = "、".join(names_of(app, window, playing, matched))
    # Then the rows run out: a row near the end, six misses, the two closing boxes.
    before = x_windows(session, app)
    first = dismiss(session, app, player, orca, "げ～む　　糸冬り～", before, timeout=90)
    dismiss(session, app, player, orca, "with the score", before | {first})
    wait_for("roded ended", lambda: app.proc.poll() is not None, timeout=10)
    orca.wait_quiet()
    spoken = orca.stop()
    shown = "、".join(READINGS[w] for w in words)
    new_said = "、".join(READINGS[w] for w in new_words.split("、"))
    check_spoken_in_order(spoken, [f"すたーと。{shown}", new_said, "みす 0"], "roded")
    check_spoken_somewhere(spoken, ["にほんごにゅうりょくが おふです", "みす ",
                                    "げ～む\u3000\u3000糸冬り～", "げーむしゅうりょう", f"{score}点とった～",
                                    tables.RODED.row("Text1").caption],
                           "roded")
    return f"the tip, the start with {shown}, the match of {words[0]}, the misses, the end"


# ---------------------------------------------------------------- dozi

def play_dozi(session, program, orca):
    app = App(session.desktop, program, "dozi")
    player = Player(session.desktop)
    window = app.window(tables.DOZI.caption)
    match = wait_table(app, window, tables.DOZI, "as it opens")
    player.focus(tables.DOZI.caption)
    wait_for("the playfield focused", lambda: (focused(app, window) or match["Label4"]).name == "虫の場", timeout=KEY_TIMEOUT)
    # Back to the playfield from スタート (Orca says what it is and its keys), and to スタート again.
    player.key("Tab", "shift+Tab", "Tab")
    wait_for("スタート focused", lambda: (focused(app, window) or match["Label4"]).name == "スタート", timeout=KEY_TIMEOUT)
    player.key("space")
    running = {name: {"hidden": False, "rect": None} for name in tables.TARGETS}
    playing = tables.DOZI.with_rows(Label6={"caption": None}, Label4={"caption": None}, **running)
    wait_table(app, window, playing, "once all three targets have jumped", timeout=KEY_TIMEOUT)
    # The bee's key swats it where it is.
    player.key("3")
    wait_for("the bee swatted", lambda: names_of(app, window, match, ["Label4"])[0] == "500", timeout=KEY_TIMEOUT)
    wait_for("the game over", lambda: names_of(app, window, match, ["Label6"])[0] == "0", timeout=40)
    best = names_of(app, window, match, ["Label4"])[0]
    orca.wait_quiet()
    spoken = orca.stop()
    check_spoken_in_order(spoken, ["すたーと", "のこり 20 びょう", "のこり 10 びょう", "のこり 5 びょう",
                                   f"しゅうりょう。とくてん {best}、はいすこあ {best}"], "dozi")
    check_spoken_somewhere(spoken, ["はえ", "はち", "1 で蝿、2 で蚊、3 で蜂をたたく"], "dozi")
    return f"the start, the targets, the bee swatted with 3 (the bell alone), the time at 20, 10, 5 and 0, the end with {best}"


# ---------------------------------------------------------------- dido

def play_dido(session, program, orca):
    app = App(session.desktop, program, "dido")
    player = Player(session.desktop)
    window = app.window(tables.DIDO.caption)
    match_none = wait_table(app, window, tables.DIDO, "as it opens")["title"]
    player.focus(tables.DIDO.caption)
    wait_for("the level box focused", lambda: (focused(app, window) or match_none).name == "Lv.", timeout=KEY_TIMEOUT)
    box_description = focused(app, window).acc.get_description()
    player.key("ctrl+a", "0", "s")
    playing = tables.DIDO.with_rows(
        Text1={"hidden": True, "text": None}, Label1={"hidden": True}, title={"hidden": True},
        lvlabel={"hidden": False}, lv={"hidden": False, "caption": "0"},
        nyuryoku={"hidden": False}, yajirusi={"hidden": False, "caption": None})
    match = wait_table(app, window, playing, "after 0 and S")

    def row(name):
        app.read(window)
        return match[name].acc.get_name()
    sequence = wait_for("four arrows", lambda: len(row("yajirusi")) == 4 and row("yajirusi"), timeout=KEY_TIMEOUT)
    # The answer opens three seconds after the last arrow; until then an arrow key does nothing.
    def first_arrow_taken():
        player.key(ARROW_KEYS[sequence[0]])
        return row("nyuryoku") == sequence[0]
    wait_for("the answer row taking arrows", first_arrow_taken, timeout=KEY_TIMEOUT, interval=0.3)
    player.key(*(ARROW_KEYS[a] for a in sequence[1:]), delay_ms=400)
    wait_for("the whole answer typed", lambda: row("nyuryoku") == sequence, timeout=KEY_TIMEOUT)
    before = x_windows(session, app)
    player.key("space")
    dismiss(session, app, player, orca, "Next!", before)
    wait_for("the level raised", lambda: row("lv") == "1", timeout=KEY_TIMEOUT)
    orca.wait_quiet()
    spoken = orca.stop()
    typed = [f"{ARROW_WORDS[a]} {i + 1}" for i, a in enumerate(sequence)]
    check_spoken_in_order(spoken, ["れべる 0", *(ARROW_WORDS[a] for a in sequence), "にゅうりょく 4こ", *typed,
                                   "Next!", "れべる 1"], "dido")
    # The box's keys are in its description (Orca says it with the focus, when it
    # comes to the window's first focus in time).
    check("レベルを入れて S で始める" in box_description, f"dido: the level box is described as {box_description!r}")
    return f"the level, the arrows {sequence}, the answer opening, each arrow typed, Next! and the next level"


GAMES = {"Pelkora": play_pelkora, "roded": play_roded, "dozi": play_dozi, "dido": play_dido}


def run(program, game):
    with Session() as session:
        orca = Orca(session.desktop)
        orca.start()
        told = GAMES[game](session, program, orca)
    print(f"{game}: Orca said {told}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("game", choices=sorted(GAMES))
    args = parser.parse_args()
    if os.geteuid() == 0:
        sys.exit(rerun_as_account(__spec__.name, args.program, arguments=[args.game]))
    run(args.program, args.game)


if __name__ == "__main__":
    run_check(main)
