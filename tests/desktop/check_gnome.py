# SPDX-License-Identifier: MIT
"""Plays a game on GNOME: a headless GNOME Shell on Wayland, the game started as
a player's program would be (no platform chosen for it), keys and clicks sent
through mutter, windows and frames read through the shell, controls through
AT-SPI.
    python3 -m tests.desktop.check_gnome PROGRAM GAME [--platform wayland]

Every game: its keys, its frame (no maximise where its table has no maximise
box, the frame still sizable) and the name the top bar gives it; dido: its
Next! box over its window; roded: keys typed into its box, and with --im ibus
GNOME's ibus and Mozc as they ship (direct input): each key the tip names is
pressed until the romaji compose, the candidate list stands under the box, and
スタート starts the game.
Run as root, the check runs itself again as an account of its own.
"""

import argparse
import os
import shutil
import sys
import time

from tests.desktop import tables
from tests.harness.account import rerun_as_account
from tests.harness.accessible import App, Atspi
from tests.desktop.check_keys import (BET_KEYS, await_focus, checked_bet, press_until_focused, showing,
                                      start_dozi_from_keys, stops_showing, type_dido_answer, walk_bet_group)
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.gnome import GnomePlayer, GnomeSession, made_x11_socket_folder, remove_x11_socket_folder
from tests.harness.twips import TWIPS_PER_PIXEL
from tests.desktop.windowcheck import ROLES, wait_table

TABLES = {"Pelkora": tables.PELKORA, "roded": tables.RODED, "dozi": tables.DOZI, "dido": tables.DIDO}
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these checks
# A message box is centred on its window, to within the rounding of its frame.
CENTRED = 40


def start(session, program, game, env):
    app = App(session.desktop, program, game, **env)
    table = TABLES[game]
    window = app.window(table.caption)
    shell_window = session.desktop.window(app.proc.pid, table.caption)
    session.desktop.activate(shell_window["id"])
    shell_window = settled(session.desktop, shell_window)
    if game == "roded":
        # The end line is the window's outer width, frame and all, as the shell frames it.
        outer = shell_window["frame"][2] * TWIPS_PER_PIXEL
        session.typing = tables.RODED.with_rows(Picture1={"rect": (0, 0, outer, 3615)})
        session.typing_playing = tables.RODED_PLAYING.with_rows(Picture1={"rect": (0, 0, outer, 3615)})
        table = session.typing
    wait_table(app, window, table, "as it opens")
    return app, window, shell_window


def settled(desktop, shell_window, still=0.5):
    """The window once the shell has placed it: its frame the same for a while."""
    last, since = None, time.monotonic()

    def placed():
        nonlocal last, since
        now = window_now(desktop, shell_window)
        if last is None or now["frame"] != last["frame"]:
            last, since = now, time.monotonic()
        return now if time.monotonic() - since >= still else None
    return wait_for("the window placed by the shell", placed, timeout=10)


def hold_frame(desktop, shell_window, what, duration=1.0):
    """The window keeps its frame and is not maximised for a while after what was done
    (and the shell took it as meant: a Super alone would have opened the overview)."""
    check(not desktop.eval("Main.overview.visible"), f"after {what} the shell shows its overview")
    end = time.monotonic() + duration
    while time.monotonic() < end:
        now = window_now(desktop, shell_window)
        check(not now["maximized"] and now["frame"] == shell_window["frame"],
              f"after {what} the window is {'maximised' if now['maximized'] else 'framed'} at {now['frame']}, "
              f"was {shell_window['frame']}")
        time.sleep(0.05)


def check_frame(session, app, window, game, shell_window):
    """No maximise where the table has no maximise box (neither Super+Up nor a double-click
    on the title); where it has one, both maximise. The top bar's name; the frame sizable."""
    desktop = session.desktop
    table = TABLES[game]
    print(f"{game}: {'XWayland' if shell_window['x11'] else 'Wayland'}, frame {shell_window['frame']}, "
          f"top bar {shell_window['app']!r}")
    check(shell_window["resizable"], f"{game}'s frame cannot be resized")
    check(shell_window["app"] == game, f"the top bar names {game} {shell_window['app']!r}")
    check(shell_window["can_maximize"] == table.maximize_box,
          f"{game}'s frame {'offers' if shell_window['can_maximize'] else 'does not offer'} to maximise it, "
          f"its table has {'a' if table.maximize_box else 'no'} maximise box")
    x, y, w, _ = shell_window["frame"]
    # The title bar: from the frame's top to the window's own (on Wayland Qt draws it inside the window).
    top = app.read(window).screen[1]
    title = (y + top) // 2 if top > y + 8 else y + 15
    for what, act in (("Super+Up", lambda: GnomePlayer(desktop).key("super+Up")),
                      ("a double-click on the title", lambda: desktop.click_at(x + w // 2, title, count=2))):
        act()
        if not table.maximize_box:
            hold_frame(desktop, shell_window, what)
            continue
        # Where the table allows it, the same action maximises: the check's proof that such
        # an action arrives. (On GNOME 48 under load a double-click was once taken as two
        # clicks: the action is tried up to three times.)
        for attempt in range(3):
            try:
                wait_for(f"{game} maximised by {what}", lambda: window_now(desktop, shell_window)["maximized"],
                         timeout=5)
                break
            except CheckFailed:
                if attempt == 2:
                    raise
                act()
        desktop.eval(f"""global.get_window_actors().map(a => a.meta_window)
            .filter(w => w.get_id() === {shell_window['id']}).forEach(w => w.unmaximize(3)); true""")
        wait_for(f"{game} back to its size", lambda: window_now(desktop, shell_window)["frame"] == shell_window["frame"],
                 timeout=5)


def window_now(desktop, shell_window):
    return next(w for w in desktop.windows() if w["id"] == shell_window["id"])


# ---------------------------------------------------------------- each game's keys

def keys_pelkora(session, app, window, shell_window):
    player = GnomePlayer(session.desktop)
    button, option = ROLES[tables.BUTTON], ROLES[tables.OPTION]
    await_focus(app, window, button, "スタート", "the window opened")
    walk_bet_group(app, window, player)
    player.key("Return")
    wait_for("the money after スタート with bet 3", lambda: showing(app, window, ROLES[tables.LABEL], "97"), timeout=5)
    for stop in range(1, 4):
        press_until_focused(app, window, player, "shift+Tab", button, "停")
        player.key("space")
        wait_for(f"stop {stop} taken", lambda: stops_showing(app, window) == (0 if stop == 3 else 1), timeout=5)
    wait_for("the bets shown again after the third stop",
             lambda: all(showing(app, window, option, str(k)) for k in range(1, 6)), timeout=5)
    check(checked_bet(app, window) == "3", "the bet changed during the spin")

    # The paytable from the menu with the pointer, closed by Escape.
    menu_item = next(i for m in app.read(window).children if m.role == Atspi.Role.MENU_BAR for i in m.children)
    player.click(menu_item)
    app.window(tables.PELKORA_PAYTABLE.caption, timeout=10)
    paytable = session.desktop.window(app.proc.pid, tables.PELKORA_PAYTABLE.caption)
    session.desktop.activate(paytable["id"])
    player.key("Escape")
    wait_for("the paytable closed by Escape", lambda: not any(
        w["title"] == tables.PELKORA_PAYTABLE.caption for w in session.desktop.windows(app.proc.pid)), timeout=5)
    check(app.proc.poll() is None, "Pelkora ended on Escape in its paytable")
    return 2 + len(BET_KEYS) + 1 + 6 + 1


def keys_dozi(session, app, window, shell_window):
    player = GnomePlayer(session.desktop)
    match = wait_table(app, window, tables.DOZI, "focused")
    await_focus(app, window, ROLES[tables.PICTURE], tables.DOZI.row("Picture1").caption, "the window opened")
    start_dozi_from_keys(app, window, match, player)
    # 1, 2 and 3 swat the targets wherever they are: the score grows by their points.
    before = int(match["Label4"].acc.get_name())
    for key in ("1", "2", "3"):
        wait_for("the targets up", lambda: all(showing(app, window, ROLES[tables.LABEL], c)
                                                for c, _ in tables.TARGETS.values()), timeout=5)
        player.key(key)
    score = wait_for("the three swats scored", lambda: (lambda s: s >= before + 1200 and s)(
        int(match["Label4"].acc.get_name()) if app.read(window) else 0), timeout=5)
    check(score - before == 1200, f"1, 2, 3 scored {score - before}, not 400 + 300 + 500")
    return 5


def keys_dido(session, app, window, shell_window):
    player = GnomePlayer(session.desktop)
    desktop = session.desktop
    await_focus(app, window, ROLES[tables.TEXT], tables.DIDO.row("Text1").caption, "the window opened")
    row, sequence = type_dido_answer(app, window, player)

    # Next! over dido's window, tied to it, and with the keyboard.
    player.key("space")
    box = wait_for("the Next! box", lambda: next((w for w in desktop.windows(app.proc.pid)
                                                   if w["id"] != shell_window["id"] and w["shown"]), None), timeout=5)
    owner = next(w for w in desktop.windows() if w["id"] == shell_window["id"])
    print(f"dido: Next! box {box['frame']} ({'modal' if box['modal'] else 'not modal'}), window {owner['frame']}")
    check(box["transient_for"] == owner["id"], "the Next! box is not tied to dido's window")
    centre = [v + s / 2 for v, s in (box["frame"][0::2], box["frame"][1::2])]
    want = [v + s / 2 for v, s in (owner["frame"][0::2], owner["frame"][1::2])]
    check(all(abs(a - b) <= CENTRED for a, b in zip(centre, want)),
          f"the Next! box is centred at {centre}, dido's window at {want}")
    check(box["focus"], "the Next! box does not have the keyboard")
    check(not box["can_maximize"], "the Next! box offers to maximise")
    player.key("Return")
    wait_for("the level raised after Next!", lambda: row("lv") == "1", timeout=5)
    return 3 + len(sequence) + 2


def keys_roded(session, app, window, shell_window):
    """With no input method the keys reach the box as they are, BackSpace too."""
    player = GnomePlayer(session.desktop)
    await_focus(app, window, ROLES[tables.TEXT], tables.RODED.row("Text1").caption, "the window opened")
    romaji = "suta-to"
    player.key(*romaji)
    wait_table(app, window, session.typing.with_rows(Text1={"text": romaji}), f"with {romaji} typed", timeout=5)
    player.key("BackSpace")
    wait_table(app, window, session.typing.with_rows(Text1={"text": romaji[:-1]}), "after BackSpace", timeout=5)
    return len(romaji) + 1


# ---------------------------------------------------------------- roded with ibus and Mozc

# GNOME's own input method as a new Japanese player sets it up: the US keyboard, then
# Mozc, switched by the shell (its panel); Mozc as it ships starts in direct input.
IBUS_SETTINGS = """
[org/gnome/desktop/input-sources]
sources=[('xkb', 'us'), ('ibus', 'mozc-jp')]
"""
# What each name in the tip is on the keyboard.
TIP_KEYS = {"Super+Space": "super+space", "ひらがなキー": "Hiragana_Katakana"}
START_ROMAJI = "suta-to"
# The candidate list stands under the box it belongs to.
NEAR_BOX = 80


def tip_of(app, window):
    """The program's other showing window, the tip at the box: its name."""
    acc_app = app.accessible_app()
    acc_app.clear_cache()
    for i in range(acc_app.get_child_count()):
        child = acc_app.get_child_at_index(i)
        if child is not None and child.get_name() != tables.RODED.caption and \
                child.get_state_set().contains(Atspi.StateType.SHOWING):
            return child.get_name()
    return None


def ibus_roded(session, app, window, shell_window):
    """The start word typed while the input method is off brings the tip; each key the tip
    names is pressed, until the romaji composes; then スタート is converted, its candidate
    list under the box, and committed: the game starts."""
    desktop = session.desktop
    player = GnomePlayer(desktop)
    match = wait_table(app, window, session.typing, "focused")
    await_focus(app, window, ROLES[tables.TEXT], tables.RODED.row("Text1").caption, "the window opened")
    tips = []
    for _ in range(len(TIP_KEYS) + 1):
        player.key(*START_ROMAJI)
        typed = wait_for("the romaji in the box or composing", lambda: (
            app.read(window) and (match["Text1"].text == START_ROMAJI and "romaji"
                                  or desktop.candidate_popup() and "composing")), timeout=5)
        if typed == "composing":
            break
        tip = wait_for("the tip at the box", lambda: tip_of(app, window), timeout=5)
        keys = [key for name, key in TIP_KEYS.items() if name in tip]
        print(f"roded: the tip says {tip!r}: {keys}")
        check(keys, f"the tip {tip!r} names no key this check knows")
        check(tip not in tips, f"the tip {tip!r} came again after its keys were pressed")
        tips.append(tip)
        player.key("ctrl+a", "BackSpace")
        wait_for("the box emptied", lambda: app.read(window) and match["Text1"].text == "", timeout=5)
        player.key(*keys)
        time.sleep(0.5)  # the shell switches the input source on the key's release
    else:
        raise CheckFailed(f"after the tips {tips} the romaji still do not compose")
    # Composing, Mozc's list of suggestions under the box; converted and committed, the game starts.
    box = match["Text1"].screen
    popup = wait_for("the candidate list", desktop.candidate_popup, timeout=5)
    print(f"roded: candidate list at {popup}, box at {box}")
    check(box[0] - NEAR_BOX <= popup[0] <= box[0] + box[2] and box[1] <= popup[1] <= box[1] + box[3] + NEAR_BOX,
          f"the candidate list is at {popup[:2]}, the box at {box[:2]} (bottom {box[1] + box[3]})")
    wait_table(app, window, session.typing, "while the start word is composed", timeout=2)
    player.key("space")
    time.sleep(0.3)
    wait_table(app, window, session.typing, "while the start word is converted", timeout=2)
    player.key("Return")
    wait_table(app, window, session.typing_playing, "after スタート was committed", timeout=5)
    return len(tips) * (len(START_ROMAJI) + 3) + len(START_ROMAJI) + 2


KEYS = {"Pelkora": keys_pelkora, "roded": keys_roded, "dozi": keys_dozi, "dido": keys_dido}


def run(program, game, platform, im):
    env = {"QT_QPA_PLATFORM": platform} if platform else {}
    if im:
        env["QT_IM_MODULE"] = im
    with GnomeSession(settings=IBUS_SETTINGS if im else "") as session:
        print(f"GNOME Shell ready in {session.desktop.started_in:.2f} s")
        began = time.monotonic()
        app, window, shell_window = start(session, program, game, env)
        print(f"{game}: window matched its table {time.monotonic() - began:.2f} s after the start")
        try:
            check_frame(session, app, window, game, shell_window)
        except CheckFailed as failed:
            raise CheckFailed(f"{failed} (the shell: {session.desktop.state()})") from None
        # The pointer off the title bar, where the double-click left it, into the client area.
        x, y, w, h = shell_window["frame"]
        session.desktop.move_pointer(x + w // 2, y + h - 4)
        session.desktop.activate(shell_window["id"])
        try:
            keys = (ibus_roded if im else KEYS[game])(session, app, window, shell_window)
        except CheckFailed as failed:
            raise CheckFailed(f"{failed} (the shell: {session.desktop.state()})") from None
    where = f"QT_QPA_PLATFORM={platform}" if platform else "the platform it chose"
    print(f"{game} on GNOME ({where}): {keys} keys did what the README promises, the frame as its table has it")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("game", choices=sorted(KEYS))
    parser.add_argument("--platform", help="QT_QPA_PLATFORM for the game (unset unless given)")
    parser.add_argument("--im", choices=["ibus"], help="roded typed through GNOME's ibus with Mozc")
    args = parser.parse_args()
    if args.im and args.game != "roded":
        parser.error("--im is for roded")
    if shutil.which("gnome-shell") is None or shutil.which("Xwayland") is None:
        print("SKIPPED: GNOME Shell or XWayland is not installed (scripts/setup.sh --for-tests installs them)")
        sys.exit(SKIPPED)
    if os.getuid() == 0:
        extra = (["--platform", args.platform] if args.platform else []) + (["--im", args.im] if args.im else [])
        made = made_x11_socket_folder()
        try:
            status = rerun_as_account(__spec__.name, args.program, arguments=[args.game, *extra])
        finally:
            if made:
                remove_x11_socket_folder()
        sys.exit(status)
    run(args.program, args.game, args.platform, args.im)


if __name__ == "__main__":
    run_check(main)
