# SPDX-License-Identifier: MIT
"""What a player sees on a real X server, measured from outside.

  check_feel.py title PROGRAM        dido's title: its colour, sampled on the screen
  check_feel.py title-minimised PROGRAM
                                     dido minimised under openbox: no wake-ups to speak
                                     of and no CPU; restored, its title animates again
  check_feel.py message-box PROGRAM [openbox|xfwm4]
                                     dido's "Next!" box under a window manager: wide
                                     enough for the manager to show its title
  check_feel.py shot NAME PROGRAM OUT_DIR
                                     a picture of play for docs/screenshots:
                                     dido-level30, dido-level99, dido-message-box,
                                     Pelkora-444, Pelkora-888, dozi-playing
"""

import argparse
import os
import re
import subprocess
import time
from pathlib import Path

from Xlib import X, display as xdisplay

from tests.desktop import tables
from tests.harness.accessible import App, Atspi
from tests.harness.checking import CheckFailed, check, run_check, wait_for
from tests.harness.player import Player
from tests.harness.session import Session, frame_extents, start_window_manager
from tests.harness.twips import twips_rect
from tests.desktop.windowcheck import wait_table

TITLE = 'push "S"key!!'
TITLE_COLOURS = [(s, s, 255 - s) for s in range(5, 255, 5)]


def find_node(app, window, name):
    node = next((n for n in app.read(window).walk() if n.name == name and n.showing), None)
    check(node is not None, f"no showing control named {name!r}")
    return node


# ------------------------------------------------------------------ dido's title

def sample_title(session, program, seconds=3.0, app=None):
    """The colour of one pixel inside a stroke of the title, read as fast as the X server
    answers, as (time, colour) pairs; dido is started unless it runs (app)."""
    app = app or App(session.desktop, program, "dido")
    window = app.window("dido")
    find_node(app, window, TITLE)
    # The whole window as the X server has it (the accessibility extents are logical
    # pixels, not the screen's when the program is scaled): only the title takes these colours.
    geometry = session.desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^dido$", "getwindowgeometry"])
    x, y = (int(v) for v in geometry.split("Position:")[1].split()[0].split(","))
    w, h = (int(v) for v in geometry.split("Geometry:")[1].split()[0].split("x"))
    screen = xdisplay.Display(session.desktop.display)
    root = screen.screen().root
    # Only what lies on the screen can be read.
    w = min(w, screen.screen().width_in_pixels - x)
    h = min(h, screen.screen().height_in_pixels - y)

    def grab(rx, ry, rw, rh):
        data = root.get_image(rx, ry, rw, rh, X.ZPixmap, 0xFFFFFFFF).data
        return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]

    def stroke_pixel():
        # A pixel drawn in exactly one of the title's colours lies inside a stroke, not on its soft edge.
        pixels = grab(x, y, w, h)
        for i, colour in enumerate(pixels):
            if colour in TITLE_COLOURS:
                return x + i % w, y + i // w
        return None

    px, py = wait_for("a stroke of the title in one of its colours", stroke_pixel, timeout=10, interval=0.02)
    samples = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        samples.append((time.monotonic(), grab(px, py, 1, 1)[0]))
    screen.close()
    return samples


def title_runs(samples):
    """The changes of colour: (time of change, index among the 50 colours or None)."""
    changes = []
    for t, colour in samples:
        index = TITLE_COLOURS.index(colour) if colour in TITLE_COLOURS else None
        if not changes or changes[-1][1] != index:
            changes.append((t, index))
    return changes


def check_title(session, program):
    samples = sample_title(session, program)
    changes = title_runs(samples)
    check(all(i is not None for _, i in changes),
          f"the stroke showed colours outside the title's 50: {sorted({c for _, c in samples} - set(TITLE_COLOURS))[:5]}")
    steps = [(b[1] - a[1]) % 50 for a, b in zip(changes, changes[1:])]
    skipped = [s for s in steps if s != 1]
    check(not skipped, f"the title skipped colours: steps of {sorted(set(skipped))[:10]} among {len(steps)} changes "
                       f"({len(skipped)} not to the next colour)")
    starts = [t for t, i in changes if i == 0]
    check(len(starts) >= 2, f"fewer than two whole runs in {samples[-1][0] - samples[0][0]:.1f} s")
    runs = [b - a for a, b in zip(starts, starts[1:])]
    check(all(0.5 <= r <= 1.0 for r in runs), f"a run of the 50 colours took {', '.join(f'{r:.3f}' for r in runs)} s")
    # A jump between distant colours: from the yellow end back to the blue one, once a run.
    span = samples[-1][0] - samples[0][0]
    jumps = sum(1 for a, b in zip(changes, changes[1:]) if abs(b[1] - a[1]) > 10)
    check(jumps / span <= 3, f"{jumps} jumps between distant colours in {span:.1f} s")
    print(f"title: {len(changes)} changes in {span:.2f} s, every step to the next colour, "
          f"runs of {min(runs):.3f} to {max(runs):.3f} s, {jumps} wrap-arounds")


def wake_ups(pid):
    """Context switches of all the process's threads (each one a wake-up) and its CPU time in clock ticks."""
    switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            switches += sum(int(line.split()[1]) for line in status
                            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return switches, int(fields[11]) + int(fields[12])


def window_place(session, wid):
    out = session.desktop.run(["xwininfo", "-id", wid])
    return tuple(int(v) for v in re.findall(r"Absolute upper-left [XY]:\s+(-?\d+)", out))


def check_title_animates(samples, when):
    changes = title_runs(samples)
    check(len(changes) >= 10 and all(i is not None for _, i in changes),
          f"{when}, the title showed {len(changes)} colours in {samples[-1][0] - samples[0][0]:.1f} s")
    steps = {(b[1] - a[1]) % 50 for a, b in zip(changes, changes[1:])}
    check(steps == {1}, f"{when}, the title stepped by {sorted(steps)} colours")
    return changes


# At most this many wake-ups a second while nobody can see the window.
MINIMISED_WAKE_UPS = 2.0


def check_title_minimised(session, program, seconds=4.0):
    start_window_manager(session.desktop, "openbox")
    app = App(session.desktop, program, "dido")
    app_pid = app.proc.pid
    check_title_animates(sample_title(session, program, 1.0, app), "on screen")
    wid = session.desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^dido$"]).split()[0]
    placed = window_place(session, wid)
    session.desktop.run(["xdotool", "windowminimize", "--sync", wid])
    # What the minimising itself sets off (the unmap, the focus leaving) settles first.
    time.sleep(1.0)
    switches0, cpu0 = wake_ups(app_pid)
    time.sleep(seconds)
    switches1, cpu1 = wake_ups(app_pid)
    rate = (switches1 - switches0) / seconds
    ticks_per_second = os.sysconf("SC_CLK_TCK")
    check(rate <= MINIMISED_WAKE_UPS,
          f"minimised, dido woke {rate:.1f} times a second (at most {MINIMISED_WAKE_UPS:.0f})")
    check(cpu1 - cpu0 <= 1, f"minimised, dido used {(cpu1 - cpu0) / ticks_per_second * 1000:.0f} ms of CPU "
                            f"in {seconds:.0f} s")
    session.desktop.run(["xdotool", "windowactivate", "--sync", wid])
    # openbox draws the window back from its place in the task list: once it is home.
    wait_for("the restored window back in its place", lambda: window_place(session, wid) == placed, timeout=5)
    changes = check_title_animates(sample_title(session, program, 1.0, app), "restored")
    print(f"minimised: {rate:.2f} wake-ups a second, {cpu1 - cpu0} clock ticks of CPU in {seconds:.0f} s; "
          f"restored: {len(changes)} colours in a second, each the next")


# ------------------------------------------------------------------ the message box under a window manager

# The size of each window manager's title face, as it starts with no settings of its own.
TITLE_POINTS = {"openbox": 8, "xfwm4": 9}


def title_text_width(title, points):
    """The width of a title in a bold sans face at this size (96 dpi), as window managers draw titles."""
    out = subprocess.run(["convert", "-font", "DejaVu-Sans-Bold", "-pointsize", str(points * 96 / 72), f"label:{title}",
                          "-format", "%w", "info:"], capture_output=True, text=True, check=True, timeout=10).stdout
    return int(out)


def play_to_next(session, program):
    """dido at level -3: one arrow, typed back; returns the app with its "Next!" box up."""
    app = App(session.desktop, program, "dido")
    player = Player(session.desktop)
    window = app.window("dido")
    match = wait_table(app, window, tables.DIDO, "as it opens")
    player.focus("dido")
    player.key("ctrl+a", "minus", "3", "s")
    keys = {"↑": "Up", "↓": "Down", "→": "Right", "←": "Left"}
    arrow = wait_for("one arrow", lambda: (lambda t: len(t) == 1 and t)(
        (app.read(window), match["yajirusi"].acc.get_name())[1]), timeout=8)

    def answered():
        player.key(keys[arrow])
        app.read(window)
        return match["nyuryoku"].acc.get_name() == arrow
    wait_for("the answer row taking the arrow", answered, timeout=8, interval=0.3)
    player.key("space")
    wait_for("the message box", lambda: len(session.desktop.run(
        ["xdotool", "search", "--onlyvisible", "--name", "^dido$"], may_fail=True).split()) >= 2, timeout=5)
    return app


def message_box_window(session):
    ids = session.desktop.run(["xdotool", "search", "--onlyvisible", "--name", "^dido$"]).split()
    sizes = {}
    for wid in ids:
        geometry = session.desktop.run(["xdotool", "getwindowgeometry", wid])
        w, h = (int(v) for v in geometry.split("Geometry:")[1].split()[0].split("x"))
        sizes[wid] = (w, h)
    # The box is the smaller of dido's two windows.
    wid = min(sizes, key=lambda k: sizes[k][0] * sizes[k][1])
    return wid, sizes[wid]


def check_message_box(session, program, screenshot=None, manager="openbox"):
    start_window_manager(session.desktop, manager)
    play_to_next(session, program)
    wid, (width, height) = message_box_window(session)
    extents = frame_extents(session.desktop, wid)
    check(extents is not None, f"{manager} gave the box no frame")
    left, right, top, bottom = extents
    # The title bar: an icon, the title and three buttons of about the bar's height, with padding.
    needed = title_text_width("dido", TITLE_POINTS[manager]) + 4 * top + 2 * 8
    check(width + left + right >= needed,
          f"the box is {width} x {height} px ({width + left + right} px with its frame); "
          f"its title needs {needed} px beside the frame's buttons")
    if screenshot:
        # With the window manager's frame around it.
        session.desktop.run(["import", "-frame", "-window", wid, str(screenshot)])
    print(f"message box under {manager}: {width} x {height} px, frame {left + right + width} px wide, title needs {needed} px")


# ------------------------------------------------------------------ pictures of play

def shoot_window(session, caption, path):
    wid = session.desktop.run(["xdotool", "search", "--onlyvisible", "--name", f"^{caption}$"]).split()[0]
    session.desktop.run(["import", "-window", wid, str(path)])


def dido_at(session, program, level, path):
    """dido at a level, once the whole sequence is shown."""
    app = App(session.desktop, program, "dido")
    player = Player(session.desktop)
    window = app.window("dido")
    match = wait_table(app, window, tables.DIDO, "as it opens")
    player.focus("dido")
    player.key("ctrl+a", *str(level), "s")
    count = level + 4
    wait_for(f"{count} arrows", lambda: len((app.read(window), match["yajirusi"].acc.get_name())[1]) == count,
             timeout=count + 15, interval=0.5)
    shoot_window(session, "dido", path)


def pelkora_showing(session, program, digit, path, tries=30):
    """Pelkora with all three reels stopped on one digit: each stop clicked as its reel turns to it."""
    app = App(session.desktop, program, "Pelkora")
    player = Player(session.desktop)
    window = app.window(tables.PELKORA.caption)
    match = wait_table(app, window, tables.PELKORA, "as it opens")
    reels = ["Label1", "Label2", "Label3"]
    # The stop buttons are hidden until their turn: their places come from the table.
    origin = match["Label1"].screen
    table = {r.name: r.rect for r in tables.PELKORA.rows}

    def centre(name):
        x, y, w, h = twips_rect(*table[name])
        lx, ly, _, _ = twips_rect(*table["Label1"])
        return origin[0] - lx + x + w // 2, origin[1] - ly + y + h // 2
    for _ in range(tries):
        player.click(match["Command4"])
        for reel, stop in zip(reels, ["Command1", "Command2", "Command3"]):
            x, y = centre(stop)
            session.desktop.run(["xdotool", "mousemove", str(x), str(y)])
            acc = match[reel].acc
            last = acc.get_name()
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline:
                acc.clear_cache()
                now = acc.get_name()
                if now != last and now == str(digit):
                    break
                last = now
            session.desktop.run(["xdotool", "click", "1"])
        time.sleep(0.3)
        got = [(match[r].acc.clear_cache(), match[r].acc.get_name())[1] for r in reels]
        if got == [str(digit)] * 3:
            shoot_window(session, tables.PELKORA.caption, path)
            return
    raise CheckFailed(f"could not stop the reels on {digit} {digit} {digit} in {tries} spins")


def dozi_playing(session, program, path):
    """dozi during a game, once all three targets are in the field and none covers another."""
    app = App(session.desktop, program, "dozi")
    window = app.window(tables.DOZI.caption)
    match = wait_table(app, window, tables.DOZI, "as it opens")
    Player(session.desktop).click(match["Command1"])

    def apart():
        app.read(window)
        places = [match[name] for name in tables.TARGETS]
        if not all(n.acc.get_state_set().contains(Atspi.StateType.SHOWING) for n in places):
            return False
        rects = [n.acc.get_extents(Atspi.CoordType.SCREEN) for n in places]
        field = match["Picture1"].acc.get_extents(Atspi.CoordType.SCREEN)
        inside = all(r.x >= field.x and r.y >= field.y and r.x + r.width <= field.x + field.width
                     and r.y + r.height <= field.y + field.height for r in rects)
        clear = all(a.x + a.width <= b.x or b.x + b.width <= a.x or a.y + a.height <= b.y or b.y + b.height <= a.y
                    for i, a in enumerate(rects) for b in rects[i + 1:])
        return inside and clear
    wait_for("the three targets in the field, apart", apart, timeout=25, interval=0.05)
    shoot_window(session, tables.DOZI.caption, path)


SHOTS = {
    "dozi-playing": dozi_playing,
    "dido-level30": lambda session, program, path: dido_at(session, program, 30, path),
    "dido-level99": lambda session, program, path: dido_at(session, program, 99, path),
    "dido-message-box": lambda session, program, path: check_message_box(session, program, path),
    "Pelkora-444": lambda session, program, path: pelkora_showing(session, program, 4, path),
    "Pelkora-888": lambda session, program, path: pelkora_showing(session, program, 8, path),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["title", "title-minimised", "message-box", "shot"])
    parser.add_argument("args", nargs="+")
    args = parser.parse_args()
    # One desktop a process: the accessibility library keeps the first bus it met.
    with Session() as session:
        if args.what == "shot":
            name, program, out = args.args
            SHOTS[name](session, program, Path(out) / f"{name}.png")
        elif args.what == "title":
            check_title(session, args.args[0])
        elif args.what == "title-minimised":
            check_title_minimised(session, args.args[0])
        else:
            check_message_box(session, args.args[0], manager=args.args[1] if len(args.args) > 1 else "openbox")


if __name__ == "__main__":
    run_check(main)
