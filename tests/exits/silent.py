# SPDX-License-Identifier: MIT
"""Servers that accept a connection and never answer: the game must not wait for ever.

    python3 -m tests.exits.silent PROGRAM

- an X display whose socket accepts and is never read: status 1 within seconds
  and one line naming the display;
- a Wayland socket alike (QT_QPA_PLATFORM=wayland): the same, naming it;
- a session bus that accepts and never answers, and a dbus-daemon stopped with
  SIGSTOP: the window opens within seconds, without the screen reader's bridge,
  and one line names the bus;
- an accessibility bus that never answers, named by a session bus that works
  (its org.a11y.Bus a stand-in of the check's): the same, naming that bus.
The accessibility bridge is asked for (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), as a
desktop with a screen reader does. Every socket is in the check's scratch folder
(the X one in the abstract namespace, where no file is made); every process the
check starts is ended again.
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

from tests.harness.checking import CheckFailed, check, wait_for
from tests.harness.session import Session
from tests.exits.xwindows import Game, sanitizer_options

WITHIN = 15.0  # seconds: the game's bound is a few, this one leaves room for a loaded machine

A11Y_STAND_IN = r'''
import sys
from gi.repository import Gio, GLib
address = sys.argv[1]
XML = """<node><interface name="org.a11y.Bus"><method name="GetAddress">
<arg type="s" direction="out"/></method></interface></node>"""
def call(conn, sender, path, iface, method, params, invocation):
    invocation.return_value(GLib.Variant("(s)", (address,)))
bus = Gio.DBusConnection.new_for_address_sync(sys.argv[2],
    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
bus.register_object("/org/a11y/bus", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call, None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.a11y.Bus", 4)), None, Gio.DBusCallFlags.NONE, -1, None)
print("ready", flush=True)
GLib.MainLoop().run()
'''


def silent_socket(path):
    """A listening socket nobody reads (a leading NUL: in the abstract namespace)."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(8)
    return listener


def free_abstract_x_display():
    for number in range(99990, 99000, -1):
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(f"\0/tmp/.X11-unix/X{number}")
        except OSError:
            if not os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return number
        finally:
            probe.close()
    raise CheckFailed("no free X display number")


def expect_end(what, program, env, named, cwd):
    started = time.monotonic()
    try:
        result = subprocess.run([program], env=env, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=WITHIN)
    except subprocess.TimeoutExpired as expired:
        raise CheckFailed(f"{what}: still waiting after {WITHIN:.0f} s:\n"
                          + (expired.stderr or b"").decode(errors="replace")) from None
    lines = result.stderr.decode(errors="replace").splitlines()
    name = os.path.basename(program)
    check(result.returncode == 1, f"{what}: status {result.returncode}, not 1: {lines}")
    check(len(lines) == 1 and lines[0].startswith(f"{name}: ") and named in lines[0],
          f"{what}: stderr is not one line naming {named!r}: {lines}")
    print(f"{what}: status 1 after {time.monotonic() - started:.1f} s: {lines[0]}")


def expect_window(what, session, program, env, named):
    started = time.monotonic()
    game = Game.__new__(Game)
    try:
        Game.__init__(game, session, program, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", **env})
    except CheckFailed as failure:
        raise CheckFailed(f"{what}: {failure}\n{session.procs.log(os.path.basename(program))}") from None
    try:
        took = time.monotonic() - started
        check(took < WITHIN, f"{what}: the window took {took:.1f} s")
        time.sleep(0.5)
        lines = [line for line in game.output().splitlines() if line.strip()]
        check(len(lines) == 1 and named in lines[0], f"{what}: stderr is not one line naming {named!r}: {lines}")
        game.close_window(game.main)
        game.expect_clean_exit()
        print(f"{what}: the window after {took:.1f} s, closed with status 0: {lines[0]}")
    finally:
        game.close()
        session.procs.stop(game.process)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: silent.py PROGRAM")
    program = sys.argv[1]
    try:
        with tempfile.TemporaryDirectory(prefix="games-silent-") as scratch:
            base = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": scratch, **sanitizer_options()}
            number = free_abstract_x_display()
            x = silent_socket(f"\0/tmp/.X11-unix/X{number}")
            try:
                expect_end("an X display that never answers", program, {**base, "DISPLAY": f":{number}"},
                           f'X display ":{number}" does not answer', scratch)
            finally:
                x.close()
            runtime = os.path.join(scratch, "run")
            os.mkdir(runtime, 0o700)
            wayland = silent_socket(os.path.join(runtime, "silent"))
            try:
                expect_end("a Wayland display that never answers", program,
                           {**base, "QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": runtime,
                            "WAYLAND_DISPLAY": "silent"}, "Wayland display", scratch)
            finally:
                wayland.close()
            check_buses(program)
    except CheckFailed as failure:
        print(failure, file=sys.stderr)
        sys.exit(1)


def check_buses(program):
    with Session(buses=False, prefix="games-silent-") as session:
        desktop = session.desktop
        path = desktop.scratch / "silent-bus"
        bus = silent_socket(str(path))
        try:
            expect_window("a session bus that never answers", session, program,
                          {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={path}"}, "session bus")
        finally:
            bus.close()
        daemon, address = session.procs.start_reporting("dbus-daemon", lambda fd: [
            "dbus-daemon", "--session", "--nofork", "--nosyslog", f"--print-address={fd}",
            f"--address=unix:path={desktop.runtime}/bus"], desktop.env())
        os.kill(daemon.pid, signal.SIGSTOP)
        try:
            expect_window("a stopped dbus-daemon", session, program, {"DBUS_SESSION_BUS_ADDRESS": address},
                          "session bus")
        finally:
            os.kill(daemon.pid, signal.SIGCONT)
        a11y_path = desktop.scratch / "silent-a11y"
        a11y = silent_socket(str(a11y_path))
        try:
            stand_in = session.procs.start("a11y-stand-in", [sys.executable, "-c", A11Y_STAND_IN,
                                                             f"unix:path={a11y_path}", address], desktop.env())
            wait_for("the stand-in for org.a11y.Bus", lambda: "ready" in session.procs.log("a11y-stand-in")
                     or check(stand_in.poll() is None, session.procs.log("a11y-stand-in")), timeout=15)
            expect_window("an accessibility bus that never answers", session, program,
                          {"DBUS_SESSION_BUS_ADDRESS": address}, "accessibility bus")
        finally:
            a11y.close()


if __name__ == "__main__":
    main()
