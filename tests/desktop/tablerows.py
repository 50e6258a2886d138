# SPDX-License-Identifier: MIT
"""The shape of a window table: its rows (controls) and the table itself.

Plain data with no reader behind it, so that the unit tests' build can read
the tables too (tables_header.py) on a machine without the AT-SPI bindings.
"""

from dataclasses import dataclass, replace

# The kinds of control a table names; windowcheck.ROLES reads each as AT-SPI roles.
LABEL = "label"
BUTTON = "button"
OPTION = "option"
FRAME = "frame"
TEXT = "text"
PICTURE = "picture"


@dataclass(frozen=True)
class Row:
    """One control of a window table."""
    name: str
    kind: str  # LABEL, BUTTON, ...: how a reader finds it
    caption: str = None     # the accessible name; None: not compared
    rect: tuple = None      # left, top, width, height in twips; None: anywhere
    container: str = None   # the table name of the frame or picture area that holds it
    hidden: bool = False
    auto_size: bool = False
    checked: bool = None
    text: str = None        # a text box's text
    font: tuple = None      # points, bold, italic of the gothic; None: not compared (the unit tests read it)


@dataclass(frozen=True)
class Table:
    caption: str
    client: tuple           # width, height in twips
    rows: tuple
    menu: tuple = ()        # captions of the menu bar's items
    maximize_box: bool = True  # whether the frame offers to maximise the window

    def row(self, name):
        for r in self.rows:
            if r.name == name:
                return r
        raise KeyError(name)

    def with_rows(self, **changes):
        """The table in another state: changes maps a control's name to the fields that differ."""
        unknown = set(changes) - {r.name for r in self.rows}
        if unknown:
            raise KeyError(f"no such controls: {sorted(unknown)}")
        return replace(self, rows=tuple(replace(r, **changes[r.name]) if r.name in changes else r
                                        for r in self.rows))
