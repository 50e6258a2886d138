# SPDX-License-Identifier: MIT
"""Checks a game's real window from outside against its window table, before
and after one action a player takes.
    python3 -m tests.desktop.check_windows GAME PROGRAM [--wm openbox|xfwm4] [--lang LANG]"""

import argparse
import math
import re
import time

from tests.desktop import tables
from tests.harness.accessible import App, Atspi, read_tree
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.player import Player
from tests.desktop.plays import check_rows_playing
from tests.harness.session import WINDOW_MANAGERS, Session, frame_extents, start_window_manager
from tests.harness.twips import TWIPS_PER_PIXEL
from tests.desktop.windowcheck import AGREED, names_of, wait_table


def watch(what, app, window, match, moving, still, changes=2, timeout=10.0):
    """Waits until each control in moving has changed its name `changes` times, failing
    as soon as one in still changes: shows that some reels run and others stand."""
    first = names_of(app, window, match, still)
    seen = {c: [match[c].acc.get_name()] for c in moving}

    def progressed():
        now = dict(zip(moving + still, names_of(app, window, match, moving + still)))
        for c in still:
            check(now[c] == first[still.index(c)], f"{what}: {c} changed from {first[still.index(c)]!r} "
                                                   f"to {now[c]!r} while it should stand still")
        for c in moving:
            if now[c] != seen[c][-1]:
                seen[c].append(now[c])
        return all(len(seen[c]) > changes for c in moving)

    wait_for(f"{what}: {', '.join(moving)} changing", progressed, timeout=timeout)


def hold_still(what, app, window, match, controls, duration):
    """Reads the controls again and again for a while and fails at the first change."""
    first = names_of(app, window, match, controls)
    end = time.monotonic() + duration
    while time.monotonic() < end:
        now = names_of(app, window, match, controls)
        check(now == first, f"{what}: {controls} went from {first} to {now}")
        time.sleep(0.02)
    return first


def slot_payout(reels, bet):
    a, b, c = (int(r) for r in reels)
    if a == b == c:
        return (70 if a == 7 else 50) * bet
    if a + 1 == b and b + 1 == c:
        return 60 * bet
    return 0


# ---------------------------------------------------------------- the X windows

def x_window(session, app, caption):
    """The X window of the program's shown window with this caption (its _NET_WM_NAME)."""
    def find():
        ids = session.desktop.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.proc.pid)],
                                  may_fail=True).split()
        for wid in ids:
            if titles(session, wid).get("_NET_WM_NAME", (None, None))[1] == caption:
                return wid
        return None
    return wait_for(f"the X window {caption!r}", find, timeout=10)


def titles(session, wid):
    """The window's title properties as xprop decodes them in a UTF-8 locale: name -> (type, text)."""
    out = session.desktop.run(["xprop", "-id", wid, "WM_NAME", "_NET_WM_NAME"], may_fail=True, LANG="C.UTF-8")
    found = {}
    for line in out.splitlines():
        m = re.match(r'(\w+)\((\w+)\) = "(.*)"$', line)
        if m:
            found[m.group(1)] = (m.group(2), m.group(3))
    return found


def check_titles(session, app, caption):
    """Both title properties hold the caption: the legacy one in a type that can carry it."""
    wid = x_window(session, app, caption)
    got = titles(session, wid)
    legacy = got.get("WM_NAME")
    check(legacy is not None and legacy[0] in ("COMPOUND_TEXT", "UTF8_STRING") and legacy[1] == caption,
          f"WM_NAME of {caption!r} reads {legacy}")
    return wid


# ---------------------------------------------------------------- Pelkora

def corner(table, name):
    """A row's place as its table gives it, its size left open (an auto-size label's follows its caption)."""
    left, top, _, _ = table.row(name).rect
    return (left, top, None, None)


def check_pelkora(session, program, env):
    app = App(session.desktop, program, "Pelkora", **env)
    player = Player(session.desktop)
    window = app.window(tables.PELKORA.caption)
    match = wait_table(app, window, tables.PELKORA, "as it opens")
    wid = check_titles(session, app, tables.PELKORA.caption)

    # A spin with the bet left at 5, started with Return on the focused スタート:
    # the stop buttons come one at a time.
    reels = ("Label1", "Label2", "Label3")
    spinning = {r: {"caption": None} for r in reels}
    hidden_bets = {f"Option{k}": {"hidden": True} for k in range(1, 5)}
    session.desktop.run(["xdotool", "windowfocus", "--sync", wid])
    player.key("Return")
    match = wait_table(app, window, tables.PELKORA.with_rows(
        Label4={"caption": "95", "rect": corner(tables.PELKORA, "Label4")},
        Command1={"hidden": False}, **spinning, **hidden_bets), "after スタート")
    watch("all three reels spin", app, window, match, moving=list(reels), still=[])

    for stop, shown_next, stopped in (("Command1", "Command2", 1), ("Command2", "Command3", 2)):
        player.click(match[stop])
        match = wait_table(app, window, tables.PELKORA.with_rows(
            Label4={"caption": "95", "rect": corner(tables.PELKORA, "Label4")},
            **{shown_next: {"hidden": False}}, **spinning, **hidden_bets), f"after {stop}")
        watch(f"after {stop}", app, window, match, moving=list(reels[stopped:]), still=list(reels[:stopped]))

    player.click(match["Command3"])
    match = wait_table(app, window, tables.PELKORA.with_rows(
        Label4={"caption": "95", "rect": corner(tables.PELKORA, "Label4")},
        Label5={"caption": None, "rect": corner(tables.PELKORA, "Label5")}, **spinning),
        "after the third stop")
    # Several reel steps of 65 ms: the stopped reels stay, and the payout is the rules' one.
    final = hold_still("the stopped reels", app, window, match, list(reels) + ["Label5"], duration=0.4)
    check(final[3] == str(slot_payout(final[:3], 5)),
          f"reels {final[:3]} with bet 5 show the payout {final[3]!r}, expected {slot_payout(final[:3], 5)}")

    # The menu item opens the paytable.
    menu_item = next(i for m in app.read(window).children if m.role == Atspi.Role.MENU_BAR for i in m.children)
    player.click(menu_item)
    paytable = app.window(tables.PELKORA_PAYTABLE.caption, timeout=10)
    wait_table(app, paytable, tables.PELKORA_PAYTABLE, "as it opens")
    check_titles(session, app, tables.PELKORA_PAYTABLE.caption)


# ---------------------------------------------------------------- roded

def check_roded(session, program, env):
    app = App(session.desktop, program, "roded", **env)
    player = Player(session.desktop)
    window = app.window(tables.RODED.caption)
    # The end line is the outer width: the client's, plus the sides of the frame once
    # a window manager has given one (none without a window manager).
    wid = x_window(session, app, tables.RODED.caption)
    extents = (0, 0, 0, 0)
    if session.wm:
        extents = wait_for("the frame's extents", lambda: frame_extents(session.desktop, wid), timeout=10)
    # The frame in the window's own pixels: the screen's divided by the scale, each side rounded as Qt does.
    sides = sum((2 * e + session.scale) // (2 * session.scale) for e in extents[:2])
    outer = tables.RODED.client[0] + sides * TWIPS_PER_PIXEL
    playfield = {"Picture1": {"rect": (0, 0, outer, tables.RODED.row("Picture1").rect[3])}}
    match = wait_table(app, window, tables.RODED.with_rows(**playfield), "as it opens")
    client = match.client.screen[2]
    check(match.rect_px("Picture1")[2] == client + sides,
          f"the playfield is {match.rect_px('Picture1')[2]} px wide, the window {client} px inside a frame "
          f"of {extents[0]} + {extents[1]} screen px")
    print(f"roded: end line {outer} twips, frame {extents[0]} + {extents[1]} screen px")

    # The start word typed straight into the box, as a keyboard with kana would.
    player.focus("roded")
    player.type("スタート")
    match = wait_table(app, window, tables.RODED_PLAYING.with_rows(**playfield), "after the start word")
    check_rows_playing(app, window, match)


# ---------------------------------------------------------------- dozi

# A jump draws 1 to 5400 twips from the left and 1 to 3500 from the top (the rules'
# kJumpWidth and kJumpHeight).
JUMP_TWIPS = (5400, 3500)


def check_dozi(session, program, env):
    app = App(session.desktop, program, "dozi", **env)
    player = Player(session.desktop)
    window = app.window(tables.DOZI.caption)
    match = wait_table(app, window, tables.DOZI, "as it opens")

    player.click(match["Command1"])
    # The countdown starts at 30; each target shows up one interval after the start.
    running = {name: {"hidden": False, "rect": None} for name in tables.TARGETS}
    match = wait_table(app, window, tables.DOZI.with_rows(Label6={"caption": None}, **running),
                       "once all three targets have jumped", timeout=5)
    time_left = int(match["Label6"].name)
    check(27 <= time_left <= 30, f"time shows {time_left} right after the start")
    for name in tables.TARGETS:
        left, top, _, _ = match.rect_px(name)
        check(0 <= left <= math.ceil(JUMP_TWIPS[0] / TWIPS_PER_PIXEL) and
              0 <= top <= math.ceil(JUMP_TWIPS[1] / TWIPS_PER_PIXEL),
              f"{name} jumped to {left, top} px, outside 1..{JUMP_TWIPS[0]} x 1..{JUMP_TWIPS[1]} twips")
    wait_for("the countdown", lambda: int(names_of(app, window, match, ["Label6"])[0]) < time_left, timeout=3)

    # A hit: the target vanishes and its points are scored. A target may jump away
    # between reading its place and the click landing, so try again on a miss.
    def hit():
        tree_match = wait_table(app, window, tables.DOZI.with_rows(
            Label6={"caption": None}, Label4={"caption": None}, **running), "with the targets up", timeout=5)
        picture = tree_match.origin["Picture1"].screen
        for name, (caption, points) in tables.TARGETS.items():
            x, y = tree_match[name].centre()
            if picture[0] + 2 < x < picture[0] + picture[2] - 2 and picture[1] + 2 < y < picture[1] + picture[3] - 2:
                before = int(tree_match["Label4"].name)
                player.click(tree_match[name])
                try:
                    return wait_for(f"a hit on {caption}", lambda: int(names_of(
                        app, window, tree_match, ["Label4"])[0]) != before and (name, before), timeout=0.6)
                except CheckFailed:
                    return None
        return None

    name, before = wait_for("a hit on a target", hit, timeout=15, interval=0)
    score = int(names_of(app, window, match, ["Label4"])[0])
    gained = score - before
    check(gained in {p for _, p in tables.TARGETS.values()},
          f"the score went from {before} to {score}: {gained} is no target's points")


# ---------------------------------------------------------------- dido

def check_dido(session, program, env):
    app = App(session.desktop, program, "dido", **env)
    player = Player(session.desktop)
    window = app.window(tables.DIDO.caption)
    match = wait_table(app, window, tables.DIDO, "as it opens")

    # Level 0 in the box, then S.
    player.focus("dido")
    player.key("ctrl+a", "0")
    wait_table(app, window, tables.DIDO.with_rows(Text1={"text": "0"}), "with level 0 typed")
    player.key("s")
    playing = tables.DIDO_LEVEL0
    match = wait_table(app, window, playing, "after S")

    # Level 0: four arrows, one a second.
    sequence = wait_for("four arrows", lambda: (lambda t: len(t) == 4 and t)(
        names_of(app, window, match, ["yajirusi"])[0]), timeout=8)
    check(set(sequence) <= set("↑↓→←"), f"the arrow row shows {sequence!r}")
    keys = {"↑": "Up", "↓": "Down", "→": "Right", "←": "Left"}

    # The answer opens three seconds after the last arrow; until then an arrow key does nothing.
    def first_arrow_taken():
        player.key(keys[sequence[0]])
        answer = names_of(app, window, match, ["nyuryoku"])[0]
        check(answer in ("", sequence[0]), f"the answer row shows {answer!r} after one key")
        return answer == sequence[0]
    wait_for("the answer row taking arrows", first_arrow_taken, timeout=8, interval=0.3)
    check(names_of(app, window, match, ["yajirusi"])[0] == sequence, "the sequence changed while hidden")
    player.key(*(keys[a] for a in sequence[1:]))
    wait_for("the whole answer", lambda: names_of(app, window, match, ["nyuryoku"])[0] == sequence, timeout=5)

    player.key("space")
    alert = wait_for("the message box", lambda: find_alert(app), timeout=5)
    check("Next!" in alert_text(alert), f"a right answer shows {alert_text(alert)!r}")
    ok = next(n for n in alert.walk() if n.role == Atspi.Role.PUSH_BUTTON)
    player.click(ok)
    wait_table(app, window, playing.with_rows(lv={"caption": "1"}, nyuryoku={"caption": ""}), "after Next!")


def find_alert(app):
    acc_app = app.accessible_app()
    acc_app.clear_cache()
    for i in range(acc_app.get_child_count()):
        w = acc_app.get_child_at_index(i)
        if w is not None and w.get_role() == Atspi.Role.ALERT and w.get_state_set().contains(Atspi.StateType.SHOWING):
            return read_tree(w)
    return None


def alert_text(alert):
    return " ".join(n.name for n in alert.walk() if n.name)


def check_play_compared(game):
    """A play compares every control of each of its game's tables, and its main
    window before and after its action: a play that checks nothing fails here."""
    game_tables = tables.of_game(game)
    check(game_tables, f"tests/desktop/tables.py has no table named {game.upper()}")
    unchecked = [f"{t.caption}: {r.name}" for t in game_tables.values() for r in t.rows if not AGREED[(t.caption, r.name)]]
    check(not unchecked, f"{game}'s play compared no window with these controls of its tables: {unchecked}")
    main = next(iter(game_tables.values()))
    times = min(AGREED[(main.caption, r.name)] for r in main.rows)
    check(times >= 2, f"{game}'s play compared its window {main.caption!r} with its table {times} time(s), "
                      "not before and after its action")


GAMES = {"Pelkora": check_pelkora, "roded": check_roded, "dozi": check_dozi, "dido": check_dido}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("game", choices=sorted(GAMES))
    parser.add_argument("program")
    parser.add_argument("--wm", choices=sorted(WINDOW_MANAGERS), help="a window manager to frame the windows")
    parser.add_argument("--lang", help="the game's LANG (C.UTF-8 unless given)")
    parser.add_argument("--scale", type=int, default=1, help="Qt's scale factor for the game")
    args = parser.parse_args()
    env = {"LANG": args.lang} if args.lang else {}
    if args.scale != 1:
        # The accessible places stay in the window's own (logical) pixels.
        env["QT_SCALE_FACTOR"] = str(args.scale)
    # A screen that holds the window at its scale: a game ignores a scale at which it would not fit.
    with Session(screen=f"{1280 * args.scale}x{1024 * args.scale}x24") as session:
        session.wm, session.scale = args.wm, args.scale
        Player.scale = args.scale
        if args.wm:
            start_window_manager(session.desktop, args.wm)
        GAMES[args.game](session, args.program, env)
    check_play_compared(args.game)
    extra = "".join(f", {what} {value}" for what, value in (("under", args.wm), ("LANG", args.lang),
                                                           ("scale", args.scale if args.scale != 1 else None)) if value)
    print(f"{args.game}: the window agrees with its table before and after the scripted action{extra}")


if __name__ == "__main__":
    run_check(main)
