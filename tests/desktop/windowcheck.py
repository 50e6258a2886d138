# SPDX-License-Identifier: MIT
"""Compares a window read through AT-SPI with its window table.

A table lists each control with its role, the name a screen reader hears (its
caption), its place and size in twips and its settings. A check finds each
control in the tree by role and by place (hidden ones, which have no place on
the screen, by role and name), then compares name, showing state, checked
state, text, place and size. A state after an action is the table with a few
rows changed.
"""

from collections import Counter

from tests.harness.accessible import Atspi
from tests.harness.checking import CheckFailed, wait_for
from tests.desktop.tablerows import BUTTON, FRAME, LABEL, OPTION, PICTURE, TEXT, Table
from tests.harness.twips import twips_rect

# The roles a table's kinds of control are read with, as sets of AT-SPI roles.
# They are compared by value: the names change between at-spi versions (a push
# button reads "button" from 2.56 on). A picture area is a frame up to Qt 6.7 and
# a panel from Qt 6.8 on.
ROLES = {
    LABEL: frozenset({Atspi.Role.LABEL}),
    BUTTON: frozenset({Atspi.Role.PUSH_BUTTON}),
    OPTION: frozenset({Atspi.Role.RADIO_BUTTON}),
    FRAME: frozenset({Atspi.Role.PANEL}),
    TEXT: frozenset({Atspi.Role.TEXT, Atspi.Role.ENTRY}),
    PICTURE: frozenset({Atspi.Role.FRAME, Atspi.Role.PANEL}),
}


def role_names(kind):
    return "/".join(sorted(Atspi.role_get_name(r) for r in ROLES[kind]))


PLACE_TOLERANCE = 1  # pixels: twips round to whole pixels


def _approx(actual, expected):
    """Auto-size labels take the size of their caption in our font: close to the table, not equal."""
    return abs(actual - expected) <= max(8, round(expected * 0.25))


def client_area(window):
    """The window's client area: its child that is neither the menu bar nor a dialog."""
    fillers = [c for c in window.children if c.role == Atspi.Role.FILLER]
    if len(fillers) != 1:
        raise CheckFailed(f"window {window.name!r}: expected one client area, found {fillers}")
    return fillers[0]


def inner_area(container):
    """Where a container's controls are placed from: a picture area's inner area, a frame itself."""
    if container.role in ROLES[PICTURE] and len(container.children) == 1 and container.children[0].role == Atspi.Role.FILLER:
        return container.children[0]
    return container


class Match:
    """The controls of a table found in one reading of its window."""

    def __init__(self, window, table: Table):
        self.window = window
        self.table = table
        self.client = client_area(window)
        self.nodes = {}
        self.origin = {None: self.client}
        self.problems = []
        # Containers first, so that what they hold can be placed from them.
        containers = {r.container for r in table.rows if r.container}
        ordered = [r for r in table.rows if r.name in containers] + \
                  [r for r in table.rows if r.name not in containers]
        for level in (None, *sorted(containers)):
            rows = [r for r in ordered if r.container == level]
            parent = self.origin.get(level)
            if parent is None:
                self.problems.append(f"container {level} not found")
                continue
            self._match(rows, parent)
            for r in rows:
                if r.name in containers and r.name in self.nodes:
                    self.origin[r.name] = inner_area(self.nodes[r.name])

    def _match(self, rows, parent):
        free = list(parent.children)

        def take(node):
            free.remove(node)

        # Shown controls at a given place: nearest of their role.
        for r in rows:
            if r.hidden or r.rect is None:
                continue
            want = twips_rect(*(0 if v is None else v for v in r.rect))
            candidates = [n for n in free if n.role in ROLES[r.kind] and n.showing]
            if not candidates:
                self.problems.append(f"{r.name}: no showing {role_names(r.kind)} left in {parent.role_name} {parent.name!r}")
                continue
            best = min(candidates, key=lambda n: _distance(n.rect_in(parent), want))
            got = best.rect_in(parent)
            if _distance(got, want) > PLACE_TOLERANCE:
                self.problems.append(f"{r.name}: no showing {role_names(r.kind)} at {want[:2]} px; nearest is "
                                     f"{best.name!r} at {got[:2]}")
                continue
            self.nodes[r.name] = best
            take(best)
        # Shown controls anywhere, then hidden ones: by role and name.
        for want_showing in (True, False):
            for r in rows:
                if r.hidden == want_showing or (want_showing and r.rect is not None):
                    continue
                candidates = [n for n in free if n.role in ROLES[r.kind] and n.showing == want_showing
                              and (r.caption is None or n.name == r.caption)]
                if not candidates:
                    state = "showing" if want_showing else "hidden"
                    self.problems.append(f"{r.name}: no {state} {role_names(r.kind)} named {r.caption!r} in "
                                         f"{parent.role_name} {parent.name!r}; there are "
                                         f"{[n for n in parent.children if n.role in ROLES[r.kind]]}")
                    continue
                self.nodes[r.name] = candidates[0]
                take(candidates[0])
        extra = [n for n in free if n is not inner_area(parent)]
        if extra:
            self.problems.append(f"controls in {parent.role_name} {parent.name!r} that the table does not list: {extra}")

    def __getitem__(self, name):
        return self.nodes[name]

    def rect_px(self, name):
        """A control's place and size in pixels, from the corner its table measures from."""
        return self.nodes[name].rect_in(self.origin[self.table.row(name).container])


def _distance(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]))


def compare(window, table: Table):
    """Every difference between the window as read and its table; empty when they agree."""
    problems = []
    if window.name != table.caption:
        problems.append(f"window caption {window.name!r}, table {table.caption!r}")
    try:
        match = Match(window, table)
    except CheckFailed as failed:
        # A reading taken while the window's children changed (an announcement box
        # shown anew) can miss the client area: read again rather than fail.
        return problems + [str(failed)], None
    problems += match.problems
    client = match.client.screen[2:]
    if client != twips_rect(0, 0, *table.client)[2:]:
        problems.append(f"client area {client} px, table {twips_rect(0, 0, *table.client)[2:]}")
    menu = [c for c in window.children if c.role == Atspi.Role.MENU_BAR]
    items = tuple(i.name for m in menu for i in m.children)
    if items != table.menu:
        problems.append(f"menu bar items {items}, table {table.menu}")
    for r in table.rows:
        node = match.nodes.get(r.name)
        if node is None:
            continue
        if r.caption is not None and node.name != r.caption:
            problems.append(f"{r.name}: name {node.name!r}, table {r.caption!r}")
        if node.showing == r.hidden:
            problems.append(f"{r.name}: {'showing' if node.showing else 'not showing'}, table says "
                            f"{'hidden' if r.hidden else 'shown'}")
        if r.checked is not None and node.checked != r.checked:
            problems.append(f"{r.name}: checked {node.checked}, table {r.checked}")
        if r.text is not None and node.text != r.text:
            problems.append(f"{r.name}: text {node.text!r}, table {r.text!r}")
        if r.hidden or r.rect is None:  # a hidden control has no place on the screen
            continue
        got, want = match.rect_px(r.name), twips_rect(*(0 if v is None else v for v in r.rect))
        if _distance(got, want) > PLACE_TOLERANCE:
            problems.append(f"{r.name}: at {got[:2]} px, table {want[:2]}")
        if r.rect[2] is None:  # a caption the table gives no size for
            continue
        if r.auto_size:
            if not (_approx(got[2], want[2]) and _approx(got[3], want[3])):
                problems.append(f"{r.name}: auto-sized to {got[2:]} px, table {want[2:]}")
        elif abs(got[2] - want[2]) > PLACE_TOLERANCE or abs(got[3] - want[3]) > PLACE_TOLERANCE:
            problems.append(f"{r.name}: size {got[2:]} px, table {want[2:]}")
    return problems, match


# How often a window agreed with a table, per (window caption, control): what a
# check has compared, so that a play that compared nothing can be told from one that did.
AGREED = Counter()


def wait_table(app, window, table: Table, when, timeout=10.0):
    """Reads the window until it agrees with the table; fails with the differences at the deadline."""
    last = []

    def agrees():
        nonlocal last
        problems, match = compare(app.read(window), table)
        last = problems
        return None if problems else match

    try:
        match = wait_for(f"{table.caption} {when}", agrees, timeout=timeout)
        AGREED.update((table.caption, r.name) for r in table.rows)
        return match
    except CheckFailed as failed:
        raise CheckFailed(f"{failed.args[0].split(' (last seen')[0]}; differences:\n  " + "\n  ".join(last)) from None


def names_of(app, window, match, controls):
    """The accessible names of some controls, read afresh."""
    app.read(window)
    return tuple(match[c].acc.get_name() for c in controls)
