# SPDX-License-Identifier: MIT
"""A game's windows read through AT-SPI, as a screen reader reads them.

App starts a game as an ordinary program on a private desktop (session.py)
and finds its windows on the accessibility bus; read_tree takes one reading of
a window as a tree of Nodes.
"""

from dataclasses import dataclass, field

from gi.repository import Atspi, GLib

from tests.harness import checking
from tests.harness.checking import CheckFailed, wait_for
from tests.harness.twips import centre


def pump_events():
    """Lets the accessibility library take in the events that keep its cache right."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


# Every wait takes in the events first, and a tree that changed under a probe is read again.
checking.poll_with(pump_events, GLib.Error)


@dataclass
class Node:
    """One accessible object of a window as read at one moment."""
    acc: object
    role: object        # an Atspi.Role: compare by value, the names differ between at-spi versions
    role_name: str
    name: str
    showing: bool
    checked: bool
    screen: tuple  # x, y, width, height in pixels on the screen
    parent: "Node" = None
    children: list = field(default_factory=list)

    @property
    def text(self):
        """The text of a text box (the Text interface)."""
        # Through the interface's functions: at-spi 2.56 gives the accessible a
        # get_text() of its own that hides the Text interface's.
        if self.acc.get_text_iface() is None:
            return None
        return Atspi.Text.get_text(self.acc, 0, Atspi.Text.get_character_count(self.acc))

    def rect_in(self, container):
        """Place and size in pixels from the container's top-left corner."""
        x, y, w, h = self.screen
        cx, cy, _, _ = container.screen
        return (x - cx, y - cy, w, h)

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def centre(self):
        return centre(self.screen)

    def __repr__(self):
        return f"<{self.role_name} {self.name!r} {'showing' if self.showing else 'hidden'} {self.screen}>"


def read_tree(acc, parent=None):
    states = acc.get_state_set()
    ext = acc.get_extents(Atspi.CoordType.SCREEN)
    node = Node(acc=acc, role=acc.get_role(), role_name=acc.get_role_name(), name=acc.get_name() or "",
                showing=states.contains(Atspi.StateType.SHOWING),
                checked=states.contains(Atspi.StateType.CHECKED),
                screen=(ext.x, ext.y, ext.width, ext.height), parent=parent)
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            node.children.append(read_tree(child, node))
    return node


class App:
    """A game started as an ordinary program on the desktop."""

    def __init__(self, desktop, program: str, name: str, bridge_on=True, **env_extra):
        """bridge_on: Qt's accessibility bridge forced on, as a reader of windows with no
        screen reader needs it; off, the program is started as a player starts it."""
        self.desktop = desktop
        self.name = name
        env = desktop.env(**({"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"} if bridge_on else {}), **env_extra)
        # The game needs no account name; and a sanitizer build must come first in its own process.
        env.pop("LD_PRELOAD", None)
        self.proc = desktop.procs.start(name, [program], env)

    def accessible_app(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.proc.pid:
                return app
        return None

    def window(self, caption, timeout=30.0):
        """Waits for the program's showing window with this caption; returns its accessible."""
        def find():
            if self.proc.poll() is not None:
                raise CheckFailed(f"{self.name} ended with status {self.proc.returncode}:\n"
                                  f"{self.desktop.procs.log(self.name)}")
            app = self.accessible_app()
            if app is None:
                return None
            app.clear_cache()
            for i in range(app.get_child_count()):
                w = app.get_child_at_index(i)
                if w is not None and w.get_name() == caption and \
                        w.get_state_set().contains(Atspi.StateType.SHOWING):
                    return w
            return None
        return wait_for(f"the window {caption!r} of {self.name}", find, timeout=timeout)

    def read(self, window):
        """The window's tree as it is now."""
        pump_events()
        window.clear_cache()
        return read_tree(window)
