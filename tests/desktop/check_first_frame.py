# SPDX-License-Identifier: MIT
"""A game's first frame, pixel for pixel, against the picture kept for it.

    python3 -m tests.desktop.check_first_frame GAME PROGRAM REFERENCES [--write] [--actual FILE]

The program is started on an Xvfb of its own with a fixed screen and stopped as
soon as its window is first drawn into; the window's pixels are read from the X
server and must equal REFERENCES/<Qt version>/GAME.png exactly. Start-up work
that moves, reorders or defers anything must leave that frame as it was.
--write makes the picture instead (from a build known to draw right). The
pictures hold for one Qt version (its drawing of text and of the style changes
between versions), chosen by the Qt the program loads when the check runs: with
none for this Qt, the check says so and is skipped. first-frames/debian13.sh
makes those of Debian 13's Qt from a given commit.
--actual keeps what was seen when it differs.
"""

import argparse
import re
import subprocess
import sys
from pathlib import Path


from tests.harness.checking import CheckFailed, run_check
from tests.harness.firstframe import FrameWatch, frozen_first_frame, read_png, write_png
from tests.harness.session import Session
from tests.harness.twips import twips_rect
from tests.desktop import tables

# The screen every picture was taken on; a screen of another size or depth
# could change the DPI Qt takes and so every text.
SCREEN = "1280x1024x24"
SKIP = 77  # ctest's SKIP_RETURN_CODE for this check
# A game whose window starts animating could, on a very busy machine, have drawn
# a second frame before it is stopped: what differs is looked at again, up to this
# many starts in all. A change in the drawing differs every time.
STARTS = 3
# Controls whose colour steps from the moment the window opens (dido's title, on
# its own timer): on a busy machine the window may have drawn the next step, or
# first drawn a later one, before it is stopped. A frame that differs from the
# kept one only there, and there only in the colour of the ink (the same letters
# in the same place on the same ground), is that first frame a little later.
RECOLOURED = {"dido": "title"}
GROWTH_PX = 16  # an auto-size label fits its caption: a little wider or taller than its table
EDGE_SHARE = 0.02  # anti-aliased edge pixels that a new ink turns to the ground or from it


def qt_version(program):
    """major.minor of the Qt the program runs with, from the libraries it loads."""
    out = subprocess.run(["ldd", program], capture_output=True, text=True, check=True, timeout=30).stdout
    for line in out.splitlines():
        match = re.search(r"libQt6Core\.so\.6 => (\S+)", line)
        if match:
            real = Path(match.group(1)).resolve().name  # libQt6Core.so.6.4.2
            version = re.search(r"\.so\.(\d+)\.(\d+)", real)
            if version:
                return f"{version.group(1)}.{version.group(2)}"
    raise CheckFailed(f"{program} does not load Qt 6 Core")


def differing(expected, seen):
    """How many pixels differ, and the box around them (left, top, right, bottom)."""
    ew, eh, erg = expected
    sw, sh, srg = seen
    if (ew, eh) != (sw, sh):
        return None
    count, box = 0, None
    for i in range(0, len(erg), 3):
        if erg[i:i + 3] != srg[i:i + 3]:
            count += 1
            x, y = (i // 3) % ew, (i // 3) // ew
            box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return count, box


def recoloured_only(game, expected, seen):
    """Whether seen is expected with only the ink of the game's recoloured control
    changed (see RECOLOURED): True, or a reason why not."""
    name = RECOLOURED.get(game)
    if name is None:
        return "no control of this window changes colour by itself"
    width, height, erg = expected
    left, top, w, h = twips_rect(*tables.of_game(game)[game.upper()].row(name).rect)
    left, top = max(0, left - GROWTH_PX), max(0, top - GROWTH_PX)
    right, bottom = min(width, left + w + 2 * GROWTH_PX), min(height, top + h + 2 * GROWTH_PX)
    srg = seen[2]
    inside = [(y * width + x) * 3 for y in range(top, bottom) for x in range(left, right)]
    region = set(inside)
    for i in range(0, len(erg), 3):
        if i not in region and erg[i:i + 3] != srg[i:i + 3]:
            return f"a pixel outside {name} differs ({(i // 3) % width}, {(i // 3) // width})"
    colours = {}
    for i in inside:
        colours[erg[i:i + 3]] = colours.get(erg[i:i + 3], 0) + 1
    ground = max(colours, key=colours.get)
    kept_ink = {i for i in inside if erg[i:i + 3] != ground}
    seen_ink = {i for i in inside if srg[i:i + 3] != ground}
    if not kept_ink or not seen_ink:
        return f"{name} is not drawn in one of the frames"
    moved = len(kept_ink ^ seen_ink)
    if moved > EDGE_SHARE * len(kept_ink):
        return f"{moved} of {name}'s {len(kept_ink)} ink pixels are not where the kept frame has them"
    return True


def first_frame(program):
    with Session(buses=False, prefix="first-frame-", screen=SCREEN) as session:
        desktop = session.desktop
        watch = FrameWatch(desktop.display)
        try:
            watch.drain()
            proc = session.procs.start("game", [program], desktop.env())
            frame = frozen_first_frame(watch, proc)
            session.procs.stop(proc)
            return frame
        finally:
            watch.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("program")
    parser.add_argument("references", type=Path)
    parser.add_argument("--write", action="store_true")
    parser.add_argument("--actual", type=Path)
    args = parser.parse_args()
    reference = args.references / qt_version(args.program) / f"{args.game}.png"
    if args.write:
        reference.parent.mkdir(parents=True, exist_ok=True)
        write_png(reference, *first_frame(args.program))
        print(f"wrote {reference}")
        return
    if not reference.exists():
        print(f"SKIPPED: no first frame of {args.game} kept for Qt {qt_version(args.program)} ({reference})")
        sys.exit(SKIP)
    expected = read_png(reference)
    for start in range(1, STARTS + 1):
        seen = first_frame(args.program)
        diff = differing(expected, seen)
        if diff is not None and diff[0] == 0:
            print(f"{args.game}: the first frame, {seen[0]}x{seen[1]}, is the kept one pixel for pixel"
                  + (f" (start {start})" if start > 1 else ""))
            return
        if diff is not None and recoloured_only(args.game, expected, seen) is True:
            print(f"{args.game}: the first frame, {seen[0]}x{seen[1]}, is the kept one pixel for pixel but for "
                  f"the ink of {RECOLOURED[args.game]}, which steps by itself (start {start})")
            return
    if args.actual:
        write_png(args.actual, *seen)
    where = f", kept in {args.actual}" if args.actual else ""
    if diff is None:
        raise CheckFailed(f"{args.game}: the first frame is {seen[0]}x{seen[1]}, the kept one "
                          f"{expected[0]}x{expected[1]}{where}")
    why = recoloured_only(args.game, expected, seen)
    raise CheckFailed(f"{args.game}: {diff[0]} pixels of the first frame differ from the kept one, "
                      f"within x {diff[1][0]}-{diff[1][2]}, y {diff[1][1]}-{diff[1][3]}{where} ({why})")


if __name__ == "__main__":
    run_check(main)
