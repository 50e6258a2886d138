# SPDX-License-Identifier: MIT
"""Prints a game's window as a screen reader reads it, on a private desktop.
    python3 -m tests.desktop.dump_window PROGRAM CAPTION"""

import sys

from tests.harness.accessible import App
from tests.harness.session import Session


def show(node, depth=0):
    extra = []
    if node.checked:
        extra.append("checked")
    text = node.text
    if text is not None:
        extra.append(f"text={text!r}")
    print(f"{'  ' * depth}{node.role_name} {node.name!r} {'showing' if node.showing else 'hidden'} "
          f"{node.screen} {' '.join(extra)}")
    for child in node.children:
        show(child, depth + 1)


def main():
    program, caption = sys.argv[1], sys.argv[2]
    with Session() as session:
        app = App(session.desktop, program, "program")
        show(app.read(app.window(caption)))


if __name__ == "__main__":
    main()
