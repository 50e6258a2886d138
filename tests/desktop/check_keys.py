# SPDX-License-Identifier: MIT
"""Plays a game from the keyboard alone, with real key events (xdotool on Xvfb),
and reads what each key did through AT-SPI: the Tab order and the focus ring,
Return and Space on buttons, the arrows in Pelkora's bet group and the
paytable's Escape, dido's S, arrows and space bar.
    python3 -m tests.desktop.check_keys GAME PROGRAM

QtTest's key events go straight to a widget; an X server's go through Qt's
platform layer, focus events and all. Only these prove a keyboard promise.
"""

import argparse
import time

from tests.desktop import tables
from tests.harness.accessible import App, Atspi
from tests.harness.checking import check, run_check, wait_for
from tests.harness.player import Player
from tests.harness.session import Session
from tests.desktop.windowcheck import ROLES, wait_table


def focused(app, window):
    """The (role, name) of the control that holds the keyboard focus, or None."""
    for node in app.read(window).walk():
        if node.acc.get_state_set().contains(Atspi.StateType.FOCUSED) and node.acc is not window:
            return node.role, node.name
    return None


def has_focus(app, window, roles, name):
    now = focused(app, window)
    return now is not None and now[0] in roles and now[1] == name


def await_focus(app, window, roles, name, after):
    return wait_for(f"the focus on {name!r} after {after} (last seen {focused(app, window)})",
                    lambda: has_focus(app, window, roles, name), timeout=5)


def checked_bet(app, window):
    """The caption of the selected bet option."""
    frame = next(n for n in app.read(window).walk() if n.role in ROLES[tables.FRAME] and n.name == "掛け金")
    chosen = [n.name for n in frame.walk() if n.role in ROLES[tables.OPTION] and n.checked]
    return chosen[0] if len(chosen) == 1 else None


def stops_showing(app, window):
    return sum(1 for n in app.read(window).walk() if n.role in ROLES[tables.BUTTON] and n.name == "停" and n.showing)


def showing(app, window, role, name):
    return any(n.showing for n in app.read(window).walk() if n.role in role and n.name == name)


def press_until_focused(app, window, player, key, role, name, tries=12):
    """Presses a key until the focus lands on a shown control with that role and name."""
    for _ in range(tries):
        if has_focus(app, window, role, name):
            return
        player.key(key)
    await_focus(app, window, role, name, f"{tries} × {key}")


# ---------------------------------------------------------------- Pelkora

# Each key in the bet group and the bet it leaves: the arrows walk the group in
# its focus order (4, 5, 1, 2, 3) and wrap; the keypad's arrows do the same.
BET_KEYS = (("Left", "4"), ("Left", "3"), ("Right", "4"), ("Down", "5"), ("Up", "4"), ("Right", "5"),
            ("Right", "1"), ("KP_Left", "5"), ("KP_Up", "4"), ("KP_Right", "5"), ("KP_Down", "1"),
            ("Down", "2"), ("Down", "3"))


def walk_bet_group(app, window, player):
    """The bet group is one Tab stop, entered at the bet chosen (5); each of BET_KEYS there,
    then Shift+Tab out of it to スタート."""
    button, option = ROLES[tables.BUTTON], ROLES[tables.OPTION]
    player.key("Tab")
    await_focus(app, window, option, "5", "Tab")
    for key, bet in BET_KEYS:
        player.key(key)
        wait_for(f"bet {bet} after {key}", lambda: checked_bet(app, window) == bet, timeout=5)
        await_focus(app, window, option, bet, key)
    player.key("shift+Tab")
    await_focus(app, window, button, "スタート", "Shift+Tab out of the bet group")


def opened(session, program, game, table):
    """The game started, its window read against its table and given the focus; returns the
    game, its player, its window and the window's controls matched to the table."""
    app = App(session.desktop, program, game)
    player = Player(session.desktop)
    window = app.window(table.caption)
    match = wait_table(app, window, table, "as it opens")
    player.focus(table.caption)
    return app, player, window, match


def check_pelkora(session, program):
    app, player, window, _ = opened(session, program, "Pelkora", tables.PELKORA)
    button = ROLES[tables.BUTTON]
    await_focus(app, window, button, "スタート", "the window opened")
    walk_bet_group(app, window, player)

    # Return on スタート charges bet 3; the first 停 is reached with Shift+Tab, and each stop
    # hands the focus to the next 停 (pressed with Space, then Return), the third to スタート.
    player.key("Return")
    wait_for("the money after スタート with bet 3", lambda: showing(app, window, ROLES[tables.LABEL], "97"), timeout=5)
    player.key("shift+Tab")
    await_focus(app, window, button, "停", "Shift+Tab from スタート during the spin")
    for stop, key in ((1, "space"), (2, "Return"), (3, "space")):
        player.key(key)
        # Each stop hides its button; the next one shows, until the third.
        wait_for(f"stop {stop} taken", lambda: stops_showing(app, window) == (0 if stop == 3 else 1), timeout=5)
        await_focus(app, window, button, "スタート" if stop == 3 else "停", f"stop {stop}")
    wait_for("the bets shown again after the third stop",
             lambda: all(showing(app, window, ROLES[tables.OPTION], str(k)) for k in range(1, 6)), timeout=5)
    check(checked_bet(app, window) == "3", "the bet changed during the spin")

    # The paytable, opened from the menu, closes on Escape; the slot window stays.
    menu_item = next(i for m in app.read(window).children if m.role == Atspi.Role.MENU_BAR for i in m.children)
    player.click(menu_item)
    app.window(tables.PELKORA_PAYTABLE.caption, timeout=10)
    player.focus(tables.PELKORA_PAYTABLE.caption)
    player.key("Escape")
    wait_for("the paytable closed by Escape", lambda: not session.desktop.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{tables.PELKORA_PAYTABLE.caption}$"], may_fail=True).split(),
        timeout=5)
    check(app.proc.poll() is None, "Pelkora ended on Escape in its paytable")
    app.window(tables.PELKORA.caption, timeout=2)


def steady_grab(session, rect, timeout=5):
    """The screen's pixels in a rectangle once two grabs 0.2 s apart agree (8 bits a colour)."""
    last = [None]

    def same():
        now = session.desktop.grab(rect)
        agreed, last[0] = now == last[0], now
        if not agreed:
            time.sleep(0.2)
        return agreed
    wait_for("the screen at rest", same, timeout=timeout)
    return last[0]


def windows_of(app):
    acc_app = app.accessible_app()
    acc_app.clear_cache()
    return [w for w in (acc_app.get_child_at_index(i) for i in range(acc_app.get_child_count())) if w is not None]


# ---------------------------------------------------------------- dozi

def check_dozi(session, program):
    app, player, window, match = opened(session, program, "dozi", tables.DOZI)
    # The playfield has the focus first; Tab goes on to スタート, and Space there starts the 30 seconds.
    await_focus(app, window, ROLES[tables.PICTURE], tables.DOZI.row("Picture1").caption, "the window opened")
    # The playfield shows its focus ring while it has the focus, and only then: its
    # pixels focused, after Tab and after Shift+Tab back (before the start nothing moves).
    field = match["Picture1"].screen
    picture = (ROLES[tables.PICTURE], tables.DOZI.row("Picture1").caption)
    focused_field = steady_grab(session, field)
    player.key("Tab")
    await_focus(app, window, ROLES[tables.BUTTON], "スタート", "Tab")
    plain_field = steady_grab(session, field)
    player.key("shift+Tab")
    await_focus(app, window, *picture, "Shift+Tab")
    check(steady_grab(session, field) == focused_field, "the playfield focused again looks other than at first")
    size = len(plain_field) // (field[2] * field[3])  # bytes a pixel
    changed = sum(focused_field[i:i + size] != plain_field[i:i + size] for i in range(0, len(plain_field), size))
    check(changed >= 100, f"the playfield focused and not differ in {changed} pixels")
    print(f"dozi: the playfield focused and not differ in {changed} pixels")
    start_dozi_from_keys(app, window, match, player)


def start_dozi_from_keys(app, window, match, player):
    """From the playfield, Tab to スタート and Space there: the 30 seconds count down."""
    player.key("Tab")
    await_focus(app, window, ROLES[tables.BUTTON], "スタート", "Tab")
    player.key("space")
    wait_for("the countdown after Space on スタート",
             lambda: match["Label6"].acc.get_name() in {str(t) for t in range(25, 31)} and app.read(window),
             timeout=5)


# ---------------------------------------------------------------- dido

def x_windows(session, app):
    return set(session.desktop.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.proc.pid)],
                                   may_fail=True).split())


def type_dido_answer(app, window, player):
    """From the title screen with the focus in Lv.: level 0 and S, the four arrows shown and typed
    back with the arrow keys; returns a reader of the level's rows by name, and the sequence."""
    player.key("ctrl+a", "0", "s")
    match = wait_table(app, window, tables.DIDO_LEVEL0, "after 0 and S")

    def row(name):
        app.read(window)
        return match[name].acc.get_name()

    sequence = wait_for("four arrows", lambda: len(row("yajirusi")) == 4 and row("yajirusi"), timeout=8)
    keys = {"↑": "Up", "↓": "Down", "→": "Right", "←": "Left"}

    # The answer opens three seconds after the last arrow; until then an arrow key does nothing.
    def first_arrow_taken():
        player.key(keys[sequence[0]])
        answer = row("nyuryoku")
        check(answer in ("", sequence[0]), f"the answer row shows {answer!r} after one key")
        return answer == sequence[0]
    wait_for("the answer row taking arrows", first_arrow_taken, timeout=8, interval=0.3)
    player.key(*(keys[a] for a in sequence[1:]))
    wait_for("the whole answer typed", lambda: row("nyuryoku") == sequence, timeout=5)
    return row, sequence


def check_dido(session, program):
    app, player, window, _ = opened(session, program, "dido", tables.DIDO)
    await_focus(app, window, ROLES[tables.TEXT], tables.DIDO.row("Text1").caption, "the window opened")
    row, _ = type_dido_answer(app, window, player)

    before = x_windows(session, app)
    player.key("space")
    box = wait_for("the Next! box's X window", lambda: x_windows(session, app) - before, timeout=5)
    check(any(w.get_role() == Atspi.Role.ALERT for w in windows_of(app)), "no message box after Space")
    # Return presses the box's OK, as Space would.
    player.focus_window(next(iter(box)))
    player.key("Return")
    wait_for("the level raised after Next!", lambda: row("lv") == "1", timeout=5)


GAMES = {"Pelkora": check_pelkora, "dozi": check_dozi, "dido": check_dido}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("game", choices=sorted(GAMES))
    parser.add_argument("program")
    args = parser.parse_args()
    with Session() as session:
        GAMES[args.game](session, args.program)
    print(f"{args.game}: every key did what the README promises")


if __name__ == "__main__":
    run_check(main)
