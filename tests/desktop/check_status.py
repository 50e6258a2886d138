# SPDX-License-Identifier: MIT
"""Asks a game for its state with the status key (F2) while Orca listens, in
the states a player is in, and checks from Orca's own log that Orca said each
answer, in kana that Debian's voice reads (espeak-ng finds no kanji in it).

    python3 -m tests.desktop.check_status PROGRAM GAME [--late]

With --late the game starts before Orca: a screen reader that starts after
the game still hears it.

Orca speaks through speech-dispatcher into ALSA's null device. Started by
root, the check runs itself again as an account of its own (one Orca per user).
"""

import argparse
import os
import re
import subprocess
import sys
import time

from tests.desktop import tables
from tests.harness.accessible import App
from tests.harness.account import rerun_as_account
from tests.desktop.check_speech import KEY_TIMEOUT, focused, paste, utterance
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.player import Player
from tests.harness.screenreader import Orca
from tests.harness.session import Session
from tests.desktop.windowcheck import names_of, wait_table

STATUS_KEY = "F2"
KANA = re.compile(r"^[\u3041-\u309f\u30a0-\u30ff0-9 、]+$")


def press_status(player, orca, wait=True):
    """The status key; then, unless something on the screen moves on, until Orca is done."""
    player.key(STATUS_KEY)
    if wait:
        orca.wait_quiet()
    else:
        time.sleep(2)  # the reels or the rows keep Orca's log growing


def check_heard(said, wanted, game):
    """Each wanted answer (a text, or a pattern that must match whole) is something Orca said."""
    for want in wanted:
        hit = any(s == want for s in said) if isinstance(want, str) else any(want.fullmatch(s) for s in said)
        if not hit:
            shown = want if isinstance(want, str) else want.pattern
            raise CheckFailed(f"{game}: Orca did not say {shown!r}; it said:\n  " + "\n  ".join(said))


def check_voice_reads(phrases, game):
    """espeak-ng's Japanese voice reads every phrase without a "Chinese letter"."""
    for phrase in phrases:
        ipa = subprocess.run(["espeak-ng", "-v", "ja", "-q", "--ipa", phrase], capture_output=True, text=True,
                             check=True, timeout=30).stdout
        check("tʃaɪniːz" not in ipa, f"{game}: the voice reads {phrase!r} with a kanji it cannot read: {ipa!r}")


def heard_status(spoken, prefixes):
    """What Orca said of the status answers: the utterances that start with one of the prefixes."""
    said = [utterance(line) for line in spoken]
    return said, [s for s in said if s.startswith(prefixes)]


# ---------------------------------------------------------------- the games

def status_pelkora(session, app, player, orca):
    window = app.window(tables.PELKORA.caption)
    match = wait_table(app, window, tables.PELKORA, "as it opens")
    player.focus(tables.PELKORA.caption)
    wait_for("スタート focused", lambda: (focused(app, window) or match["Label1"]).name == "スタート", timeout=KEY_TIMEOUT)
    press_status(player, orca)
    player.key("Return")
    wait_for("the money after スタート", lambda: names_of(app, window, match, ["Label4"])[0] == "95", timeout=KEY_TIMEOUT)
    press_status(player, orca, wait=False)
    # The first 停 by Shift+Tab; each stop hands the focus to the next.
    player.key("shift+Tab")
    wait_for("停 focused", lambda: (focused(app, window) or match["Label1"]).name == "停", timeout=KEY_TIMEOUT)
    for _ in range(3):
        player.key("Return", delay_ms=300)
    wait_for("the reels stopped", lambda: names_of(app, window, match, ["Command4"]) and not any(
        n.showing for n in app.read(window).walk() if n.name == "停"), timeout=KEY_TIMEOUT)
    paid = names_of(app, window, match, ["Label5"])[0]
    press_status(player, orca)
    said, answers = heard_status(orca.stop(), ("しょじきん",))
    check_heard(said, ["しょじきん 100、かけきん 5、しはらい 0、つぎは スタート",
                       "しょじきん 95、かけきん 5、しはらい 0、つぎは ひだりの リール",
                       f"しょじきん 95、かけきん 5、しはらい {paid}、つぎは スタート"], "Pelkora")
    return answers


def status_roded(session, app, player, orca):
    window = app.window(tables.RODED.caption)
    match = wait_table(app, window, tables.RODED, "as it opens")
    player.focus(tables.RODED.caption)
    wait_for("the box focused", lambda: (focused(app, window) or match["Label3"]).name ==
             tables.RODED.row("Text1").caption, timeout=KEY_TIMEOUT)
    press_status(player, orca)
    paste(session, player, "スタート", "the start", lambda: names_of(app, window, match, ["hp"])[0] == "★" * 6)
    press_status(player, orca, wait=False)
    app.read(window)
    typed = match["Text1"].text
    check(typed == "", f"roded: the box holds {typed!r} after the status key")
    said, answers = heard_status(orca.stop(), ("スタートを", "ほし"))
    # During play: the four words by their readings (kana), then the stars and the score.
    playing = [s.split("、") for s in said if s.endswith("、ほし 6、とくてん 0") and not s.startswith("スタート")]
    check(any(len(parts) == 6 and all(KANA.match(p) for p in parts[:4]) for parts in playing),
          "roded: the status during play was not the four words in kana, the stars and the score; Orca said:\n  "
          + "\n  ".join(said))
    check_heard(said, ["スタートを いれてね、ほし 6、とくてん 0"], "roded")
    return answers + [s for s in said if s.endswith("、ほし 6、とくてん 0")]


def status_dozi(session, app, player, orca):
    window = app.window(tables.DOZI.caption)
    match = wait_table(app, window, tables.DOZI, "as it opens")
    player.focus(tables.DOZI.caption)
    wait_for("the playfield focused", lambda: (focused(app, window) or match["Label4"]).name == "虫の場",
             timeout=KEY_TIMEOUT)
    press_status(player, orca)
    player.key("Tab")
    wait_for("スタート focused", lambda: (focused(app, window) or match["Label4"]).name == "スタート", timeout=KEY_TIMEOUT)
    player.key("space")
    wait_for("the countdown", lambda: names_of(app, window, match, ["Label6"])[0] in {"30", "29", "28"},
             timeout=KEY_TIMEOUT)
    press_status(player, orca, wait=False)
    left = int(names_of(app, window, match, ["Label6"])[0])
    said, answers = heard_status(orca.stop(), ("スタート まち", "のこり"))
    during = [int(m.group(1)) for m in (re.fullmatch(r"のこり (\d+) びょう、とくてん 0", s) for s in said) if m]
    check(any(left <= n <= 30 for n in during),
          f"dozi: no status with the time left ({left} to 30) and the score 0; Orca said:\n  " + "\n  ".join(said))
    check_heard(said, ["スタート まち、とくてん 0、ハイスコア 0"], "dozi")
    return answers


def status_dido(session, app, player, orca):
    window = app.window(tables.DIDO.caption)
    title = wait_table(app, window, tables.DIDO, "as it opens")["title"]
    player.focus(tables.DIDO.caption)
    wait_for("the level box focused", lambda: (focused(app, window) or title).name == "Lv.", timeout=KEY_TIMEOUT)
    press_status(player, orca)
    player.key("ctrl+a", "0", "s")
    wait_table(app, window, tables.DIDO_LEVEL0, "after 0 and S")
    press_status(player, orca)
    said, answers = heard_status(orca.stop(), ("エスで", "レベル 0、"))
    check_heard(said, ["エスで スタート、レベル 1",
                       re.compile(r"レベル 0、(みせています、4 こ ちゅう [0-4] こ|4 こ でました、もうすぐ にゅうりょく)")],
                "dido")
    return answers


GAMES = {"Pelkora": status_pelkora, "roded": status_roded, "dozi": status_dozi, "dido": status_dido}


def run(program, game, late):
    with Session() as session:
        orca = Orca(session.desktop)
        if late:
            # Started as a player starts it, with no screen reader yet and nothing forcing
            # the accessibility bridge on.
            app = App(session.desktop, program, game, bridge_on=False)
            wait_for(f"the window of {game}", lambda: session.desktop.run(
                ["xdotool", "search", "--onlyvisible", "--pid", str(app.proc.pid)], may_fail=True).split(),
                timeout=30)
            orca.start()
        else:
            orca.start()
            app = App(session.desktop, program, game)
        answers = GAMES[game](session, app, Player(session.desktop), orca)
        check_voice_reads(answers, game)
    print(f"{game}: Orca said " + " | ".join(answers) + (" (Orca started after the game)" if late else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("game", choices=sorted(GAMES))
    parser.add_argument("--late", action="store_true", help="start the game before Orca")
    args = parser.parse_args()
    if os.geteuid() == 0:
        sys.exit(rerun_as_account(__spec__.name, args.program, arguments=[args.game] + (["--late"] if args.late else [])))
    run(args.program, args.game, args.late)


if __name__ == "__main__":
    run_check(main)
