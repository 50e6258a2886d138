# SPDX-License-Identifier: MIT
"""A private desktop for one check: an X server (Xvfb) and, for a reader of
windows, a D-Bus session bus and the accessibility bus, all of its own.

Session gives a check its scratch folder, its processes and its desktop, and
ends everything again on leaving, also when the check fails. The same desktop,
its X server alone, serves the shell scripts:

    python3 -m tests.harness.session [--screen WxHxD] -- COMMAND...

runs COMMAND there (DISPLAY and XAUTHORITY set, the rest of the environment as
given) and ends the desktop with it; its status is the command's. The GObject
bindings are imported only where the buses are started.
"""

import argparse
import os
import re
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
from pathlib import Path

from tests.harness.account import NSS_WRAPPER_VARS, write_new
from tests.harness.checking import CheckFailed, run_check, wait_for
from tests.harness.processes import MARKER_VAR, Processes, raise_interrupt

SCREEN = "1280x1024x24"


class Desktop:
    """Xvfb and, unless told otherwise, a session bus and the accessibility bus, private to one check."""

    def __init__(self, scratch: Path, procs: Processes, screen=SCREEN):
        self.scratch = scratch
        self.procs = procs
        self.screen = screen  # width x height x depth
        self.home = scratch / "home"
        self.runtime = scratch / "run"
        self.xauthority = scratch / "Xauthority"
        self.display = None
        self.bus_address = None
        self.a11y_address = None
        self.session = None

    def env(self, **extra):
        """A clean environment for a process on this desktop."""
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "LANG": "C.UTF-8",
        }
        env.update({key: os.environ[key] for key in NSS_WRAPPER_VARS if key in os.environ})
        if self.display:
            env["DISPLAY"] = self.display
            env["XAUTHORITY"] = str(self.xauthority)
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra)
        return env

    def start(self, buses=True):
        """The X server, and with buses the session and accessibility buses that this process reads through."""
        self.home.mkdir(mode=0o700, exist_ok=True)
        self.runtime.mkdir(mode=0o700, exist_ok=True)
        self.display = self._start_x_server()
        # This process is a client of the desktop too (xdpyinfo, Xlib, the accessibility library).
        for key in ("DISPLAY", "XAUTHORITY"):
            os.environ[key] = self.env()[key]
        if buses:
            self._start_buses()

    def _start_buses(self):
        start_session_bus(self)
        self.a11y_address = read_through_accessibility_bus(self)

    def _start_x_server(self, attempts=3):
        """Starts Xvfb and returns its display, once it is sure the display is this Xvfb.

        -displayfd can name a display that another server already serves. The
        server takes only the cookie written here for it: a connection with the
        cookie must work and one without must be refused, else it is not ours."""
        write_cookie(self.xauthority)
        no_cookie = self.scratch / "no-Xauthority"
        no_cookie.touch(mode=0o600)
        for attempt in range(attempts):
            name = f"Xvfb-{attempt}" if attempt else "Xvfb"
            server, display = start_xvfb(self.procs, name, self.env(), self.screen, "-auth", str(self.xauthority))
            if x_server_is_ours(display, self.xauthority, no_cookie):
                return display
            self.procs.stop(server)
        raise CheckFailed(f"Xvfb was given displays that other servers serve, {attempts} times")

    def grab(self, rect):
        """The screen's pixels in a rectangle (x, y, width, height), as raw RGB bytes."""
        x, y, w, h = rect
        return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "rgb:-"],
                              env=self.env(), capture_output=True, check=True, timeout=10).stdout

    def screenshot(self, path, rect):
        x, y, w, h = rect
        self.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", str(path)])

    def bus_has_name(self, name):
        from gi.repository import Gio, GLib
        reply = self.session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                                       Gio.DBusCallFlags.NONE, 1000, None)
        return reply.unpack()[0]

    def run(self, argv, timeout=10.0, may_fail=False, **env_extra):
        """Runs a short client command on this desktop (xdotool, import) and returns its output."""
        result = subprocess.run(argv, env={**self.env(**env_extra), MARKER_VAR: self.procs.marker},
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        if result.returncode != 0 and not may_fail:
            raise CheckFailed(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")


def start_session_bus(desktop, name="dbus-daemon"):
    """Starts a desktop's session bus (a socket in its runtime folder) and the accessibility
    bus's launcher on it; sets desktop.bus_address and desktop.session, a connection to it."""
    from gi.repository import Gio
    _, desktop.bus_address = desktop.procs.start_reporting(name, lambda fd: [
        "dbus-daemon", "--session", "--nofork", "--nosyslog", f"--print-address={fd}",
        f"--address=unix:path={desktop.runtime}/bus"], desktop.env())
    desktop.procs.start("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                        desktop.env())
    desktop.session = Gio.DBusConnection.new_for_address_sync(
        desktop.bus_address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def read_through_accessibility_bus(desktop, *keys):
    """Makes this process a reader of the desktop's windows, on the same buses (and with these
    keys of the desktop's environment too); returns the accessibility bus's address. The
    programs find that bus through the session bus (Qt 6.4 given AT_SPI_BUS_ADDRESS never registers)."""
    from gi.repository import Atspi, Gio, GLib

    def a11y_address():
        try:
            reply = desktop.session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 500, None)
        except GLib.Error:  # the launcher has not taken its name yet
            return None
        return reply.unpack()[0]

    address = wait_for("the accessibility bus", a11y_address, timeout=15)
    for key in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", *keys):
        os.environ[key] = desktop.env()[key]
    os.environ["AT_SPI_BUS_ADDRESS"] = address
    Atspi.init()
    return address


def start_xvfb(procs, name, env, screen, *options):
    """Starts an Xvfb among procs, on the display it chooses itself; returns the process and the display."""
    server, number = procs.start_reporting(name, lambda fd: [
        "Xvfb", "-displayfd", str(fd), *options, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"], env)
    return server, ":" + number


def write_cookie(path):
    """A new Xauthority file with one random cookie for any display of this host."""
    def field(data):
        return len(data).to_bytes(2, "big") + data
    family_local = 256
    entry = (family_local.to_bytes(2, "big") + field(socket.gethostname().encode()) + field(b"")
             + field(b"MIT-MAGIC-COOKIE-1") + field(secrets.token_bytes(16)))
    write_new(path, entry)


def x_server_answers(display, xauthority):
    """Whether a client with this Xauthority file may connect to the display."""
    result = subprocess.run(["xdpyinfo", "-display", display], stdin=subprocess.DEVNULL, capture_output=True,
                            env={"PATH": "/usr/bin:/bin", "XAUTHORITY": str(xauthority)}, timeout=10)
    return result.returncode == 0


def x_server_is_ours(display, xauthority, no_cookie):
    """A server that takes our cookie and refuses a client without one is the one we started."""
    return x_server_answers(display, xauthority) and not x_server_answers(display, no_cookie)


def pixels_differing(a, b):
    """How many pixels differ between two grabs of the same size."""
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3]) + abs(len(a) - len(b)) // 3


# ------------------------------------------------------------------ window managers

# Each as it starts with no settings of its own.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
}


def start_window_manager(desktop, name, timeout=15):
    """Starts a window manager on the desktop and waits until it manages the screen."""
    desktop.procs.start(name, WINDOW_MANAGERS[name], desktop.env())
    wait_for(f"{name} managing the screen", lambda: "window id #" in desktop.run(
        ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], may_fail=True), timeout=timeout)


def frame_extents(desktop, wid):
    """Left, right, top and bottom of the frame the window manager gave the window; None before it has."""
    out = desktop.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], may_fail=True)
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
    return tuple(int(v) for v in m.groups()) if m else None


# ------------------------------------------------------------------ running a check

class Session:
    """Scratch folder, processes and desktop of one check; ends everything on leaving.

    With buses False the desktop is the X server alone: for checks that read the
    screen through X rather than through the accessibility bus. screen gives the X
    server's screen as WIDTHxHEIGHTxDEPTH."""

    def __init__(self, keep=False, buses=True, prefix="desktop-check-", screen=SCREEN):
        self._scratch_and_processes(keep, prefix)
        self.buses = buses
        self.desktop = Desktop(self.scratch, self.procs, screen)

    def _scratch_and_processes(self, keep, prefix):
        # A check re-run as another account keeps the marker its caller sweeps for.
        self.marker = os.environ.get(MARKER_VAR) or secrets.token_hex(8)
        self.scratch = Path(tempfile.mkdtemp(prefix=prefix))
        self.keep = keep or bool(os.environ.get("DESKTOP_CHECK_KEEP"))
        logs = self.scratch / "logs"
        logs.mkdir()
        self.procs = Processes(logs, self.marker)

    def _start_desktop(self):
        self.desktop.start(buses=self.buses)

    def _stop_desktop(self):
        """What must end before the processes are ended by their groups (nothing here)."""

    def __enter__(self):
        self._old_term = signal.signal(signal.SIGTERM, raise_interrupt)
        try:
            self._start_desktop()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and issubclass(kind, Exception):
            print(self.procs.tails(), file=sys.stderr)
        self._stop_desktop()
        self.procs.stop_all()
        signal.signal(signal.SIGTERM, self._old_term)
        if not self.keep:
            shutil.rmtree(self.scratch, ignore_errors=True)
        else:
            print(f"scratch kept in {self.scratch}", file=sys.stderr)
        return False


def main():
    parser = argparse.ArgumentParser(prog="python3 -m tests.harness.session",
                                     description="Runs a command on a private X server, ended with it.")
    parser.add_argument("--screen", default=SCREEN, help="the screen as WIDTHxHEIGHTxDEPTH")
    parser.add_argument("command", nargs="+", help="the command and its arguments, after --")
    args = parser.parse_args()
    with Session(buses=False, prefix="private-desktop-", screen=args.screen) as session:
        # In a process group of its own, ended with whatever it left running there.
        command = subprocess.Popen(args.command, start_new_session=True)
        try:
            status = command.wait()
        finally:
            session.procs.stop(command)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    run_check(main)
