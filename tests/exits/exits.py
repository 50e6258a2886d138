# SPDX-License-Identifier: MIT
"""Closes a game's real window in one state of play and checks how the program ends.

Each run gets an X server of its own (Xvfb, no window manager), starts the game
as an ordinary program on it, brings it into the state the scenario names with
clicks and keys (xdotool), and closes the window as a window manager does when
the player clicks its close button: a WM_DELETE_WINDOW message. The program
must then exit with status 0 and print no sanitizer report.

    python3 -m tests.exits.exits SCENARIO PROGRAM

The desktop, the processes and the waiting are the harness's (tests/harness),
as the desktop checks have them: every process the run starts is ended again,
also when a check fails.
"""

import sys

from tests.desktop import tables
from tests.harness.checking import CheckFailed, wait_for
from tests.harness.session import Session
from tests.harness.twips import centre, px, twips_rect
from tests.exits.xwindows import Game

# Waits for the game's windows and screen allow this long unless a step says otherwise.
WAIT = 15.0


# ---------------------------------------------------------------- scenarios
# Places are the window tables' twips (tests/desktop/tables.py), as pixels the way
# the toolkit rounds them; the client area starts below the menu bar.

def client_top(game, client_height_twips):
    return game.height - px(client_height_twips)


def placed(top, *rect_twips):
    """A control's rectangle in the window's pixels, its client area starting at top."""
    x, y, w, h = twips_rect(*rect_twips)
    return x, top + y, w, h


def pelkora_ready(game):
    game.close_window(game.main)


def pelkora_spinning(game):
    top = client_top(game, tables.PELKORA.client[1])
    left, reel_top, _, height = tables.PELKORA.row("Label1").rect
    right_left, _, right_width, _ = tables.PELKORA.row("Label3").rect
    reels = placed(top, left, reel_top, right_left + right_width - left, height)
    start = centre(placed(top, *tables.PELKORA.row("Command4").rect))
    # The start button; clicking it again while the reels spin changes nothing.
    wait_for("the reels to spin", lambda: game.click(*start) or game.changing(*reels), timeout=WAIT)
    game.close_window(game.main)


def pelkora_paytable(game):
    top = client_top(game, tables.PELKORA.client[1])
    wait_for("the paytable", lambda: game.second_windows() or game.click(20, top // 2), timeout=WAIT)
    game.close_window(game.main)


def dozi_between_games(game):
    game.close_window(game.main)


def dozi_playing(game):
    time_box = twips_rect(*tables.DOZI.row("Label6").rect)
    start = centre(twips_rect(*tables.DOZI.row("Command1").rect))
    wait_for("the countdown", lambda: game.click(*start) or game.changing(*time_box), timeout=WAIT)
    game.close_window(game.main)


def roded_waiting(game):
    game.close_window(game.main)


def roded_playing(game):
    playfield = (0, 0, game.width, px(tables.RODED.row("Picture1").rect[3]))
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
                      lambda: [w for w in game.second_windows() if w.id != first.id] or None, timeout=WAIT)[0]
    game.expect_main_shown("while the closing messages are up")
    # OK on the score: the program ends itself.
    game.keys("Return", window=second)


def dido_title(game):
    game.close_window(game.main)


def dido_playing(game):
    game.keys("s")
    wait_for("the play screen", lambda: game.pixel(2, 2) == (100, 100, 100), timeout=WAIT)
    game.close_window(game.main)


def dido_judgement(game):
    # Level -3: one arrow, then three seconds, then the answer opens.
    answer_left, answer_top, _, _ = tables.DIDO.row("nyuryoku").rect
    answer_row = (px(answer_left) + 4, px(answer_top) + 4)
    game.keys("End", "BackSpace", "BackSpace", "BackSpace", "minus", "3", "s")
    wait_for("the answer to open", lambda: game.pixel(*answer_row) == (255, 255, 255), timeout=20)
    game.keys("space")
    box = wait_for("the judgement's message", game.second_windows, timeout=WAIT)[0]
    # The message box is modal: the main window's close button does nothing now.
    game.close_window(game.main)
    game.close_window(box)
    wait_for("the next turn", lambda: game.expect_main_shown("after the judgement's message")
             or game.pixel(*answer_row) == (0, 0, 0), timeout=WAIT)
    game.close_window(game.main)


SCENARIOS = {f.__name__: f for f in [
    pelkora_ready, pelkora_spinning, pelkora_paytable, dozi_between_games, dozi_playing,
    roded_waiting, roded_playing, roded_game_over, dido_title, dido_playing, dido_judgement]}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SCENARIOS:
        sys.exit(f"usage: exits.py {{{','.join(SCENARIOS)}}} PROGRAM")
    scenario, program = SCENARIOS[sys.argv[1]], sys.argv[2]
    try:
        with Session(buses=False, prefix="games-exit-") as session:
            game = Game(session, program)
            try:
                scenario(game)
                game.expect_clean_exit()
            finally:
                game.close()
    except CheckFailed as failure:
        print(f"{sys.argv[1]}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"{sys.argv[1]}: exited with status 0, no sanitizer report")


if __name__ == "__main__":
    main()
