# SPDX-License-Identifier: MIT
"""A private GNOME desktop for one check: a headless GNOME Shell on Wayland
(with XWayland) on buses of its own, read through the shell and through AT-SPI,
played through mutter's remote-desktop interface.

The shell runs as the check's own account (account.rerun_as_account): its
session bus takes only its own user. Its settings are a key file in the scratch
home (the machine's dconf is never read or written), the system bus it is given
is an empty one of the check's, and a small extension turns on the shell's
unsafe mode so that the check may ask it about its windows (org.gnome.Shell.Eval).
"""

import json
import os
import re
import shutil
import subprocess
import time
from pathlib import Path

from gi.repository import Gio, GLib

from tests.harness.account import NSS_WRAPPER_VARS
from tests.harness.checking import CheckFailed, wait_for
from tests.harness.session import Session, read_through_accessibility_bus, start_session_bus

EXTENSION = "formkit-unsafe-mode@checks"
# The check reads the shell's windows through Eval, which answers only in unsafe mode.
# GNOME Shell 45 and later load an extension as a module, earlier ones as a script.
EXTENSION_SCRIPT = """\
function init() {
    return { enable() { global.context.unsafe_mode = true; }, disable() { global.context.unsafe_mode = false; } };
}
"""
EXTENSION_MODULE = """\
export default class {
    enable() { global.context.unsafe_mode = true; }
    disable() { global.context.unsafe_mode = false; }
}
"""
SETTINGS = f"""\
[org/gnome/shell]
enabled-extensions=['{EXTENSION}']
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/interface]
enable-animations=false
enable-hot-corners=false

[org/gnome/desktop/notifications]
show-banners=false
"""

# Keysyms of the key names the checks use (xdotool's names); a letter or digit is its own code.
KEYSYMS = {
    "Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B, "space": 0x20, "BackSpace": 0xFF08,
    "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54,
    "KP_Left": 0xFF96, "KP_Up": 0xFF97, "KP_Right": 0xFF98, "KP_Down": 0xFF99,
    "shift": 0xFFE1, "ctrl": 0xFFE3, "alt": 0xFFE9, "super": 0xFFEB,
    "Hiragana_Katakana": 0xFF27,
}
BTN_LEFT = 0x110  # the evdev code of the left button


def shell_version():
    """GNOME Shell's major version."""
    out = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True, timeout=30).stdout
    m = re.search(r"(\d+)\.", out)
    if not m:
        raise CheckFailed(f"gnome-shell --version says {out!r}")
    return int(m.group(1))


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and name.isascii():
        return ord(name)
    raise CheckFailed(f"no keysym known for the key {name!r}")


class GnomeDesktop:
    """GNOME Shell headless, its buses and the accessibility bus; the same env() face as session.Desktop."""

    def __init__(self, scratch, procs, size=(1280, 1024), scale=1, settings=""):
        self.settings = settings
        self.scratch = scratch
        self.procs = procs
        self.size = size
        self.scale = scale
        self.home = scratch / "home"
        self.runtime = scratch / "run"
        self.wayland_display = "wayland-formkit"
        self.display = None
        self.xauthority = None
        self.bus_address = None
        self.system_bus_address = None
        self.session = None
        self.remote = None
        self.started_in = None

    def env(self, **extra):
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "LANG": "C.UTF-8",
            "GSETTINGS_BACKEND": "keyfile",
            "XDG_SESSION_TYPE": "wayland",
            "XDG_CURRENT_DESKTOP": "GNOME",
            "WAYLAND_DISPLAY": self.wayland_display,
        }
        env.update({key: os.environ[key] for key in NSS_WRAPPER_VARS if key in os.environ})
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if self.system_bus_address:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_bus_address
        if self.display:
            env["DISPLAY"] = self.display
            env["XAUTHORITY"] = self.xauthority
        env.update(extra)
        return env

    # ------------------------------------------------------------ start

    def start(self):
        for folder in (self.home, self.runtime):
            folder.mkdir(mode=0o700, exist_ok=True)
        extension = self.home / ".local/share/gnome-shell/extensions" / EXTENSION
        extension.mkdir(parents=True)
        (extension / "metadata.json").write_text(json.dumps({
            "uuid": EXTENSION, "name": "Unsafe mode for the checks", "description": "Lets the checks call Eval.",
            "shell-version": [str(v) for v in range(40, 60)]}))
        (extension / "extension.js").write_text(EXTENSION_MODULE if shell_version() >= 45 else EXTENSION_SCRIPT)
        settings = self.home / ".config/glib-2.0/settings"
        settings.mkdir(parents=True)
        (settings / "keyfile").write_text(SETTINGS + self.settings)

        # Where /run/systemd/seats exists the shell asks logind on the system bus, and
        # ends when none answers: an empty bus of the check's own stands in for it.
        _, self.system_bus_address = self.procs.start_reporting("dbus-system", lambda fd: [
            "dbus-daemon", "--session", "--nofork", "--nosyslog", f"--print-address={fd}",
            f"--address=unix:path={self.runtime}/system-bus"], self.env())
        start_session_bus(self, "dbus-session")

        width, height = self.size
        argv = ["gnome-shell", "--headless", "--wayland", f"--wayland-display={self.wayland_display}",
                "--virtual-monitor", f"{width}x{height}"]
        began = time.monotonic()
        self.shell = self.procs.start("gnome-shell", argv, self.env())
        wait_for("GNOME Shell answering Eval", lambda: self._shell_alive() and self._eval_or_none("true"),
                 timeout=60)
        wait_for("GNOME Shell's start-up done", lambda: self.eval("!Main.layoutManager._startingUp"), timeout=30)
        self.started_in = time.monotonic() - began
        # The shell opens the overview as it starts; keys would go to its search field.
        self.eval("Main.overview.hide(); true")
        wait_for("the overview hidden", lambda: self.eval("!Main.overview.visible"), timeout=10)

        # XWayland: where the games' windows go unless told otherwise. Its display and
        # cookie are in the shell's environment.
        self.display = wait_for("XWayland's display", lambda: self.eval("GLib.getenv('DISPLAY')"), timeout=20)
        self.xauthority = self.eval("GLib.getenv('XAUTHORITY')") or ""
        # Once XWayland is up the shell starts ibus again, for X11 programs too; keys sent
        # meanwhile were seen lost (Super+Up, a Tab). The new daemon has --xim.
        if shutil.which("ibus-daemon"):
            wait_for("the shell's ibus for X11 programs", lambda: self._ibus_for_x11(), timeout=20)
            try:
                self._await_ibus_ready()
            except CheckFailed as failure:
                # Without a systemd user manager (a player's session has one, this desktop
                # has not) the shell spawns ibus-daemon itself and spawns it again once
                # XWayland is up; once in a while its ibus client then stays unconnected
                # and the shell never gets ready (seen with GNOME Shell 48: "Unable to
                # connect to ibus: Operation was cancelled"). The desktop is ours, not the
                # game under test: the shell is asked once to start ibus anew.
                print(f"GNOME: {failure}; the shell's ibus is started once more")
                self.eval("Main.panel.statusArea.keyboard._inputSourceManager._ibusManager"
                          ".restartDaemon(['--xim']); true")
                wait_for("the shell's ibus for X11 programs", lambda: self._ibus_for_x11(), timeout=20)
                self._await_ibus_ready()

        self._start_remote_desktop()
        read_through_accessibility_bus(self, "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY")

    def _await_ibus_ready(self):
        wait_for("the shell's ibus ready", lambda: self.eval(
            "Main.panel.statusArea.keyboard._inputSourceManager._ibusManager._ready === true"), timeout=20)

    def stop_shell(self, timeout=10.0):
        """Ends the shell alone first: it then ends XWayland and removes its lock files in /tmp.
        (Ended with its group, XWayland dies under it and the shell leaves them behind.)"""
        shell = getattr(self, "shell", None)
        if shell is None:
            return
        if shell.poll() is None:
            shell.terminate()
            try:
                shell.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
        remove_x_locks(shell.pid)

    def state(self):
        """What the shell shows and where its keyboard goes, for a failure's message."""
        try:
            return self.eval("""({overview: Main.overview.visible, modal: Main.modalCount,
                keyFocus: String(global.stage.get_key_focus()),
                focusWindow: global.display.focus_window ? global.display.focus_window.get_title() : null,
                ibusReady: Main.panel.statusArea.keyboard._inputSourceManager._ibusManager._ready,
                engine: Main.panel.statusArea.keyboard._inputSourceManager._ibusManager._currentEngineName || null})""")
        except (CheckFailed, GLib.Error) as error:
            return str(error)

    def _ibus_for_x11(self):
        """Whether an ibus-daemon started by the shell with --xim runs."""
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv = f.read().split(b"\0")
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            if parent == self.shell.pid and argv[0].endswith(b"ibus-daemon") and b"--xim" in argv:
                return True
        return False

    def _shell_alive(self):
        if self.shell.poll() is not None:
            raise CheckFailed(f"gnome-shell ended with status {self.shell.returncode}:\n{self.procs.log('gnome-shell')}")
        return True

    # ------------------------------------------------------------ the shell

    def _eval_or_none(self, script):
        try:
            reply = self.session.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                           GLib.Variant("(s)", (script,)), GLib.VariantType("(bs)"),
                                           Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
        except GLib.Error:
            return None
        ok, result = reply.unpack()
        if not ok:
            return None
        return json.loads(result) if result else None

    def eval(self, script):
        """Runs JavaScript in the shell and returns its result, read as JSON."""
        reply = self.session.call_sync("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                                       GLib.Variant("(s)", (script,)), GLib.VariantType("(bs)"),
                                       Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
        ok, result = reply.unpack()
        if not ok:
            raise CheckFailed(f"the shell could not run {script!r}: {result}")
        return json.loads(result) if result else None

    def windows(self, pid=None):
        """The shell's windows (of one process): title, frame, focus and what the frame offers."""
        found = self.eval("""
            global.get_window_actors().map(a => a.meta_window).map(w => {
                const r = w.get_frame_rect();
                const t = w.get_transient_for();
                const app = imports.gi.Shell.WindowTracker.get_default().get_window_app(w);
                return {id: w.get_id(), title: w.get_title(), pid: w.get_pid(),
                        frame: [r.x, r.y, r.width, r.height], focus: w.has_focus(),
                        maximized: w.get_maximized() !== 0, can_maximize: w.can_maximize(),
                        resizable: w.resizeable, modal: w.is_attached_dialog() || w.get_window_type() === 3,
                        transient_for: t ? t.get_id() : null, x11: w.get_client_type() === 1,
                        app: app ? app.get_name() : null, shown: w.showing_on_its_workspace()};
            })""")
        return [w for w in found if pid is None or w["pid"] == pid]

    def window(self, pid, title, timeout=10):
        return wait_for(f"the shell's window {title!r}", lambda: next(
            (w for w in self.windows(pid) if w["title"] == title and w["shown"]), None), timeout=timeout)

    def activate(self, window_id):
        """Gives the window the keyboard, as a click on it in the overview would."""
        self.eval("Main.overview.hide(); true")
        wait_for("the overview hidden", lambda: self.eval("!Main.overview.visible"), timeout=10)
        self.eval(f"""global.get_window_actors().map(a => a.meta_window).filter(w => w.get_id() === {window_id})
                      .forEach(w => w.activate(global.get_current_time())); true""")
        wait_for("the window focused", lambda: any(w["focus"] for w in self.windows() if w["id"] == window_id),
                 timeout=5)
        # XWayland takes the keymap with the first key to a newly focused client, and that
        # key was seen lost (1 run in 3): a Shift tap goes first.
        self.press_keysym(KEYSYMS["shift"])

    # ------------------------------------------------------------ keys and pointer

    def _start_remote_desktop(self):
        reply = self.session.call_sync("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                       "org.gnome.Mutter.RemoteDesktop", "CreateSession", None,
                                       GLib.VariantType("(o)"), Gio.DBusCallFlags.NONE, 5000, None)
        self.remote = reply.unpack()[0]
        self._remote("Start")
        # The shell counts the key presses its stage sees (while no window has the keyboard).
        self.eval("""global._formkitKeys = 0;
            global.stage.connect('captured-event', (actor, event) => {
                if (event.type() === imports.gi.Clutter.EventType.KEY_PRESS) global._formkitKeys++;
                return imports.gi.Clutter.EVENT_PROPAGATE;
            }); true""")
        # The first key of a session is lost (Shift taps until one arrives); the first
        # press of its new pointer too.
        wait_for("the remote keyboard", lambda: self._tap_seen(KEYSYMS["shift"]), timeout=10, interval=0)
        self._remote("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, True)))
        self._remote("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, False)))
        self.eval("Main.overview.hide(); true")

    def _remote(self, method, args=None):
        self.session.call_sync("org.gnome.Mutter.RemoteDesktop", self.remote,
                               "org.gnome.Mutter.RemoteDesktop.Session", method, args, None,
                               Gio.DBusCallFlags.NONE, 5000, None)

    def _keys_seen(self):
        return self.eval("global._formkitKeys")

    def _tap_seen(self, code):
        before = self._keys_seen()
        self._remote("NotifyKeyboardKeysym", GLib.Variant("(ub)", (code, True)))
        self._remote("NotifyKeyboardKeysym", GLib.Variant("(ub)", (code, False)))
        try:
            return wait_for("the key seen", lambda: self._keys_seen() > before, timeout=0.5)
        except CheckFailed:
            return False

    def press_keysym(self, code, modifiers=()):
        """A key, with modifiers held: each step a moment apart, as a hand would (events
        of one instant were seen lost on a busy machine)."""
        steps = [(m, True) for m in modifiers] + [(code, True), (code, False)] + \
                [(m, False) for m in reversed(modifiers)]
        for keysym_code, pressed in steps:
            self._remote("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym_code, pressed)))
            time.sleep(0.02)

    def candidate_popup(self):
        """The shell's candidate list of the input method (GNOME Shell is ibus's panel): its place, or None."""
        return self.eval("""(() => {
            const popup = Main.panel.statusArea.keyboard._inputSourceManager._ibusManager._candidatePopup;
            if (!popup || !popup.visible) return null;
            const [x, y] = popup.get_transformed_position();
            const [w, h] = popup.get_transformed_size();
            return [Math.round(x), Math.round(y), Math.round(w), Math.round(h)];
        })()""")

    def pointer(self):
        return tuple(self.eval("global.get_pointer().slice(0, 2)"))

    def move_pointer(self, x, y, timeout=5):
        """Steps the pointer to a place on the stage (relative motion is all a session without a stream has)."""
        deadline = time.monotonic() + timeout
        while True:
            px, py = self.pointer()
            if (px, py) == (x, y):
                return
            if time.monotonic() > deadline:
                raise CheckFailed(f"the pointer stays at {px, py}, not {x, y}")
            # A step moves the pointer by the monitor's scale: aim at half way when far.
            dx, dy = (x - px) / self.scale, (y - py) / self.scale
            self._remote("NotifyPointerMotionRelative", GLib.Variant("(dd)", (dx, dy)))
            time.sleep(0.02)

    def click_at(self, x, y, count=1):
        """count clicks at a place, one straight after the other (a double-click within its time)."""
        self.move_pointer(x, y)
        for _ in range(count):
            self._remote("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, True)))
            self._remote("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, False)))


X11_SOCKETS = Path("/tmp/.X11-unix")


def made_x11_socket_folder():
    """As root: /tmp/.X11-unix as every booted Debian has it (root's, mode 1777), made when it
    is missing (a fresh root without systemd-tmpfiles); returns whether it was made here.
    Made by the shell itself as an account it is that account's alone, mode 1755: every
    later XWayland of another account then fails on it."""
    try:
        os.mkdir(X11_SOCKETS, 0o1777)
    except FileExistsError:
        return False
    os.chmod(X11_SOCKETS, 0o1777)
    return True


def remove_x11_socket_folder():
    """Removes the folder made_x11_socket_folder made, when nothing is left in it."""
    try:
        os.rmdir(X11_SOCKETS)
    except OSError:
        pass


def remove_x_locks(pid):
    """Removes the X display lock files (and sockets) that name this process, when they are ours."""
    for lock in Path("/tmp").glob(".X*-lock"):
        try:
            if lock.stat().st_uid != os.getuid() or lock.read_text().strip() != str(pid):
                continue
            lock.unlink()
            socket_path = Path("/tmp/.X11-unix") / ("X" + lock.name[2:-5])
            if socket_path.is_socket() and socket_path.stat().st_uid == os.getuid():
                socket_path.unlink()
        except OSError:
            continue


class GnomePlayer:
    """Keys and clicks through mutter, with the same face as player.Player."""

    def __init__(self, desktop):
        self.desktop = desktop

    def key(self, *keys, delay_ms=100):
        for combo in keys:
            *mods, name = combo.split("+")
            self.desktop.press_keysym(keysym(name), [keysym(m.lower()) for m in mods])
            time.sleep(delay_ms / 1000)

    def click(self, node):
        """A click on the middle of an accessible control read on XWayland (stage and X places agree)."""
        x, y = node.centre()
        self.desktop.click_at(int(x), int(y))


class GnomeSession(Session):
    """Scratch folder, processes and a GNOME desktop of one check; ends everything on leaving
    (session.Session, with GnomeDesktop for its desktop)."""

    def __init__(self, keep=False, size=(1280, 1024), settings=""):
        self._scratch_and_processes(keep, "gnome-check-")
        self.desktop = GnomeDesktop(self.scratch, self.procs, size, settings=settings)

    def _start_desktop(self):
        self.desktop.start()

    def _stop_desktop(self):
        self.desktop.stop_shell()
