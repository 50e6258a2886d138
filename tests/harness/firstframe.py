# SPDX-License-Identifier: MIT
"""A program's first frame as the X server sees it: the moment something is first
drawn into one of its top-level windows (the DAMAGE extension), and that
window's pixels then.

One program at a time on the display: every top-level window created after
watch() is taken to be the program's. A window's damage is asked for as soon as
the window is created, before it can be mapped and drawn into.
"""

import os
import select
import signal
import subprocess
import time

from Xlib import X, display as xdisplay
from Xlib.ext import damage

from tests.harness.checking import CheckFailed


class FrameWatch:
    """The top-level windows of one X display and the first drawing into them."""

    def __init__(self, display_name):
        self.display = xdisplay.Display(display_name)
        if not self.display.has_extension("DAMAGE"):
            raise CheckFailed(f"the X server of {display_name} has no DAMAGE extension")
        self.display.damage_query_version()
        self._damage_event = self.display.extension_event.DamageNotify
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()

    def close(self):
        self.display.close()

    def drain(self):
        """Forgets the events of earlier programs."""
        self.display.sync()
        while self.display.pending_events():
            self.display.next_event()

    def first_damage(self, proc, timeout=20.0):
        """Waits until the program proc draws into a top-level window; returns that
        window and the time (time.monotonic_ns) its first damage was read."""
        deadline = time.monotonic() + timeout
        watched = set()
        while True:
            while self.display.pending_events():
                event = self.display.next_event()
                if event.type == X.CreateNotify and event.parent == self.root and not event.override:
                    event.window.damage_create(damage.DamageReportNonEmpty)
                    watched.add(event.window.id)
                    self.display.flush()
                elif event.type == self._damage_event and event.drawable.id in watched:
                    return event.drawable, time.monotonic_ns()
            if proc.poll() is not None:
                raise CheckFailed(f"the program ended with status {proc.returncode} before it drew a window")
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckFailed(f"no window was drawn in {timeout:.0f} s")
            self.display.flush()
            select.select([self.display.fileno()], [], [], min(left, 0.05))

    def pixels(self, window):
        """The window's pixels as (width, height, RGB bytes), read from the server."""
        geometry = window.get_geometry()
        width, height = geometry.width, geometry.height
        image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        if geometry.depth not in (24, 32) or len(image.data) != width * height * 4:
            raise CheckFailed(f"a window of depth {geometry.depth} cannot be read as 32-bit pixels")
        data = image.data
        rgb = bytearray(width * height * 3)
        rgb[0::3] = data[2::4]  # the server's order is B, G, R, X
        rgb[1::3] = data[1::4]
        rgb[2::3] = data[0::4]
        return width, height, bytes(rgb)


def frozen_first_frame(watch, proc, timeout=20.0, settle=0.2):
    """The first frame of proc's window: the program is stopped at once when the
    window is first drawn into, so that it draws no second frame; what it had
    already sent is given settle seconds to reach the screen. Returns
    (width, height, RGB bytes); the program is let go on again."""
    window, _ = watch.first_damage(proc, timeout)
    os.kill(proc.pid, signal.SIGSTOP)
    try:
        time.sleep(settle)
        watch.display.sync()
        return watch.pixels(window)
    finally:
        os.kill(proc.pid, signal.SIGCONT)


def write_png(path, width, height, rgb):
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", f"PNG24:{path}"],
                   input=rgb, check=True, timeout=30)


def read_png(path):
    """(width, height, RGB bytes) of a PNG file."""
    size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, check=True,
                          timeout=30).stdout.split()
    rgb = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True, check=True,
                         timeout=30).stdout
    return int(size[0]), int(size[1]), rgb
