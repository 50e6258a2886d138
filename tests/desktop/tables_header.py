# SPDX-License-Identifier: MIT
"""Writes one game's window tables of tables.py as a C++ header for that game's
layout tests, so that the tables are written down once outside the programs:
    python3 -m tests.desktop.tables_header PROGRAM OUT.h

Every Table of tables.py named after the program (DOZI, DOZI_...) becomes a
constant of the same name in formkit::testing::tables; a row keeps its name, container, place and size in
twips, auto-size and hidden flags, and its font where the table gives one. A row without a whole place is left out of
the header's rows' places (placed = false).
"""

import sys
from pathlib import Path

from tests.desktop import tables


def cpp_string(text):
    """A C++ string literal of the text in UTF-8, as the sources are written."""
    if text is None:
        return "nullptr"
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def row_line(row):
    placed = row.rect is not None and all(v is not None for v in row.rect)
    rect = ", ".join(str(v) for v in row.rect) if placed else "0, 0, 0, 0"
    flags = ", ".join("true" if f else "false" for f in (placed, row.auto_size, row.hidden))
    points, bold, italic = row.font or (0, False, False)
    font = f"{points}, {'true' if bold else 'false'}, {'true' if italic else 'false'}"
    return f"    {{{cpp_string(row.name)}, {cpp_string(row.container)}, {{{rect}}}, {flags}, {font}}},"


def header(program):
    out = ["// Written by tests/desktop/tables_header.py from tests/desktop/tables.py: edit the tables there.",
           "#pragma once", "", '#include "testing/windowtable.h"', "", "namespace formkit::testing::tables {", ""]
    for name, table in tables.of_game(program).items():
        out.append(f"inline constexpr WindowTable::Row {name}_ROWS[] = {{")
        out.extend(row_line(r) for r in table.rows)
        out.append("};")
        out.append(f"inline constexpr WindowTable {name}{{{cpp_string(table.caption)}, "
                   f"{table.client[0]}, {table.client[1]}, {name}_ROWS}};")
        out.append("")
    out.append("}  // namespace formkit::testing::tables")
    return "\n".join(out) + "\n"


def main():
    program, target = sys.argv[1], Path(sys.argv[2])
    if not tables.of_game(program):
        sys.exit(f"tests/desktop/tables.py has no window table named {program.upper()} for {program}")
    text = header(program)
    # Unchanged tables leave the header alone, so nothing that includes it is rebuilt.
    if not target.exists() or target.read_text(encoding="utf-8") != text:
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
