# SPDX-License-Identifier: MIT
"""Steps of play that more than one check takes, read from outside.

roded's rows as they start moving; dozi started and a target swatted.
"""

import time

from tests.desktop import tables
from tests.harness.accessible import Atspi
from tests.harness.checking import CheckFailed, check, wait_for
from tests.desktop.romaji import ROMAJI
from tests.harness.twips import twips_rect
from tests.desktop.windowcheck import names_of, wait_table


# ---------------------------------------------------------------- roded

def check_rows_playing(app, window, match):
    """Each row shows a word of the table on its own line and moves to the right."""
    words = [match[r].name for r in tables.ROWS]
    unknown = [w for w in words if w not in ROMAJI]
    check(not unknown, f"rows show {words}: {unknown} not in the word table")
    for i, row in enumerate(tables.ROWS):
        top = match.rect_px(row)[1]
        check(top == twips_rect(0, tables.RODED.row(row).rect[1], 0, 0)[1], f"{row} on line {top} px")
    start = [match.rect_px(r)[0] for r in tables.ROWS]

    def moved():
        app.read(window)
        now = [m.acc.get_extents(Atspi.CoordType.SCREEN).x for m in (match[r] for r in tables.ROWS)]
        return all(n > s + match.origin["Picture1"].screen[0] + 5 for n, s in zip(now, start)) and now
    wait_for("all four rows moving right", moved, timeout=5)


# ---------------------------------------------------------------- dozi

def start_dozi(app, player):
    window = app.window(tables.DOZI.caption)
    match = wait_table(app, window, tables.DOZI, "as it opens")
    player.click(match["Command1"])
    running = {name: {"hidden": False, "rect": None} for name in tables.TARGETS}
    playing = tables.DOZI.with_rows(Label6={"caption": None}, Label4={"caption": None}, **running)
    return window, playing, wait_table(app, window, playing, "once all three targets have jumped", timeout=5)


def swat(app, window, player, playing):
    """Clicks a target that is up; returns (click time, whether it scored)."""
    match = wait_table(app, window, playing, "with the targets up", timeout=5)
    picture = match.origin["Picture1"].screen
    for name in tables.TARGETS:
        x, y = match[name].centre()
        if picture[0] + 2 < x < picture[0] + picture[2] - 2 and picture[1] + 2 < y < picture[1] + picture[3] - 2:
            before = match["Label4"].name
            clicked = time.monotonic()
            player.click(match[name])
            try:
                wait_for("a hit", lambda: names_of(app, window, match, ["Label4"])[0] != before, timeout=0.6)
                return clicked, True
            except CheckFailed:
                return clicked, False  # it jumped away before the click landed
    return None, False
