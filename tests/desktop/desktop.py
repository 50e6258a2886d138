"""A private desktop for checking the games' real windows from outside.

Each check gets an X server (Xvfb), a D-Bus session bus and the accessibility
bus of its own, starts a game as an ordinary program on them, and reads the
window through AT-SPI as a screen reader would. Every process it starts is
ended again, also when a check fails: each runs in a process group of its own,
and anything they started in turn carries a marker in its environment that the
last sweep looks for.

Waiting is always polling against a deadline, never a fixed pause.
"""

import ctypes
import os
import secrets
import select
import shutil
import signal
import stat
import socket
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

import gi

gi.require_version("Atspi", "2.0")
gi.require_version("Gio", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

MARKER_VAR = "FORMKIT_DESKTOP_RUN"
# The account a check re-run by root runs as is known only to libnss_wrapper:
# every process of its desktop gets these.
NSS_WRAPPER_VARS = ("LD_PRELOAD", "NSS_WRAPPER_PASSWD", "NSS_WRAPPER_GROUP")
TWIPS_PER_PIXEL = 15
SCREEN = "1280x1024x24"


class CheckFailed(AssertionError):
    pass


def run_check(main):
    """Runs a check's main(): a failed check prints why and exits 1."""
    try:
        main()
    except CheckFailed as failed:
        print(f"FAILED: {failed}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt:
        sys.exit(130)


# ------------------------------------------------------------------ waiting

def pump_events():
    """Lets the accessibility library take in the events that keep its cache right."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, timeout=10.0, interval=0.05):
    """Calls probe until it returns something true and returns that; fails at the deadline."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        pump_events()
        try:
            value = probe()
        except GLib.Error as error:  # the tree changed under us: read again
            value, last = None, error
        if value:
            return value
        if value is not None:
            last = value
        if time.monotonic() >= deadline:
            raise CheckFailed(f"{what}: not within {timeout:g} s (last seen: {last!r})")
        time.sleep(interval)


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


# ------------------------------------------------------------------ processes

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Should the harness itself be killed, its direct children go with it.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def processes_marked(marker):
    """Pids of the processes whose environment carries this run's marker."""
    needle = f"{MARKER_VAR}={marker}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def sweep(marker, timeout=3.0):
    """Ends every process of this run that is still there, politely first."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids = processes_marked(marker)
        for pid in pids:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        deadline = time.monotonic() + timeout
        while pids and time.monotonic() < deadline:
            pids = [p for p in pids if _alive(p)]
            if pids:
                time.sleep(0.05)
        if not pids:
            return


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1][:1] != "Z"
    except OSError:
        return False


class Processes:
    """Starts processes with logs in the scratch folder and ends them all again."""

    def __init__(self, logs: Path, marker: str):
        self.logs = logs
        self.marker = marker
        self.started = []

    def start(self, name, argv, env, pass_fds=()):
        log = open(self.logs / f"{name}.log", "wb")
        proc = subprocess.Popen(
            argv, env={**env, MARKER_VAR: self.marker}, stdin=subprocess.DEVNULL, stdout=log,
            stderr=subprocess.STDOUT, pass_fds=pass_fds, start_new_session=True, preexec_fn=_die_with_parent)
        log.close()
        proc.name = name
        self.started.append(proc)
        return proc

    def log(self, name):
        path = self.logs / f"{name}.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def stop(self, proc, timeout=3.0):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if proc.poll() is not None:
                break
            try:
                os.killpg(proc.pid, sig)
            except OSError:
                pass
            try:
                proc.wait(timeout)
            except subprocess.TimeoutExpired:
                continue
        # Its group may outlive it.
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except OSError:
            pass

    def stop_all(self):
        for proc in reversed(self.started):
            self.stop(proc)
        self.started.clear()
        sweep(self.marker)

    def tails(self, lines=15):
        out = []
        for path in sorted(self.logs.glob("*.log")):
            text = path.read_text(errors="replace").strip().splitlines()[-lines:]
            if text:
                out.append(f"--- {path.name} (last lines)\n" + "\n".join(text))
        return "\n".join(out)


# ------------------------------------------------------------------ the desktop

class Desktop:
    """Xvfb, a session bus and the accessibility bus, private to one check."""

    def __init__(self, scratch: Path, procs: Processes):
        self.scratch = scratch
        self.procs = procs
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

    def start(self):
        self.home.mkdir(mode=0o700, exist_ok=True)
        self.runtime.mkdir(mode=0o700, exist_ok=True)
        self.display = self._start_x_server()
        self.bus_address = self._read_line_from("dbus-daemon", lambda fd: [
            "dbus-daemon", "--session", "--nofork", "--nosyslog", f"--print-address={fd}",
            f"--address=unix:path={self.runtime}/bus"])
        self.procs.start("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                         self.env())
        session = Gio.DBusConnection.new_for_address_sync(
            self.bus_address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

        def a11y_address():
            reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                      GLib.VariantType("(s)"), Gio.DBusCallFlags.NO_AUTO_START, 500, None)
            return reply.unpack()[0]

        self.a11y_address = wait_for("the accessibility bus", a11y_address, timeout=15)
        self.session = session
        # This process reads the windows: it talks to the same buses. The programs find the
        # accessibility bus through the session bus (Qt 6.4 given AT_SPI_BUS_ADDRESS never registers).
        for key in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = self.env()[key]
        os.environ["AT_SPI_BUS_ADDRESS"] = self.a11y_address
        Atspi.init()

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
            display = ":" + self._read_line_from(name, lambda fd: [
                "Xvfb", "-displayfd", str(fd), "-auth", str(self.xauthority), "-screen", "0", SCREEN,
                "-nolisten", "tcp", "-noreset"])
            if x_server_is_ours(display, self.xauthority, no_cookie):
                return display
            self.procs.stop(self.procs.started[-1])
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
        reply = self.session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                       "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                                       Gio.DBusCallFlags.NONE, 1000, None)
        return reply.unpack()[0]

    def _read_line_from(self, name, argv_for_fd, timeout=15.0):
        """Starts a server that prints where to reach it on a pipe, and reads that line."""
        read_end, write_end = os.pipe()
        try:
            proc = self.procs.start(name, argv_for_fd(write_end), self.env(), pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            data = b""
            deadline = time.monotonic() + timeout
            while b"\n" not in data:
                left = deadline - time.monotonic()
                if left <= 0 or proc.poll() is not None:
                    raise CheckFailed(f"{name} did not start:\n{self.procs.log(name)}")
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 4096)
                    if not chunk:
                        raise CheckFailed(f"{name} closed its pipe:\n{self.procs.log(name)}")
                    data += chunk
            return data.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def run(self, argv, timeout=10.0, may_fail=False, **env_extra):
        """Runs a short client command on this desktop (xdotool, import) and returns its output."""
        result = subprocess.run(argv, env={**self.env(**env_extra), MARKER_VAR: self.procs.marker},
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
        if result.returncode != 0 and not may_fail:
            raise CheckFailed(f"{' '.join(argv)} failed ({result.returncode}): {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")


def write_cookie(path):
    """A new Xauthority file with one random cookie for any display of this host."""
    def field(data):
        return len(data).to_bytes(2, "big") + data
    family_local = 256
    entry = (family_local.to_bytes(2, "big") + field(socket.gethostname().encode()) + field(b"")
             + field(b"MIT-MAGIC-COOKIE-1") + field(secrets.token_bytes(16)))
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(entry)


def x_server_answers(display, xauthority):
    """Whether a client with this Xauthority file may connect to the display."""
    result = subprocess.run(["xdpyinfo", "-display", display], stdin=subprocess.DEVNULL, capture_output=True,
                            env={"PATH": "/usr/bin:/bin", "XAUTHORITY": str(xauthority)}, timeout=10)
    return result.returncode == 0


def x_server_is_ours(display, xauthority, no_cookie):
    """A server that takes our cookie and refuses a client without one is the one we started."""
    return x_server_answers(display, xauthority) and not x_server_answers(display, no_cookie)


# ------------------------------------------------------------------ reading windows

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
        x, y, w, h = self.screen
        return x + w // 2, y + h // 2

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

    def __init__(self, desktop: Desktop, program: str, name: str, **env_extra):
        self.desktop = desktop
        self.name = name
        env = desktop.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env_extra)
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


class Player:
    """Mouse and keyboard on the desktop, as xdotool sends them to the X server."""

    scale = 1  # the games' scale factor: accessible places are in their own pixels, the pointer in the screen's

    def __init__(self, desktop: Desktop):
        self.desktop = desktop

    def click(self, node):
        x, y = (v * self.scale for v in node.centre())
        # No --sync: a move to where the pointer already is would wait for a motion that never comes.
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])

    def focus(self, window_caption):
        # Without a window manager nothing gives a new window the keyboard.
        self.desktop.run(["xdotool", "search", "--onlyvisible", "--name", f"^{window_caption}$",
                          "windowfocus", "--sync"])

    def type(self, text, delay_ms=150):
        self.desktop.run(["xdotool", "type", "--delay", str(delay_ms), text], timeout=60)

    def key(self, *keys):
        self.desktop.run(["xdotool", "key", "--delay", "100", *keys])


def pixels_differing(a, b):
    """How many pixels differ between two grabs of the same size."""
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3]) + abs(len(a) - len(b)) // 3


def twips_rect(left, top, width, height):
    """A table's twips as the pixels the toolkit places them at: edges rounded, not sizes."""
    def px(t):
        return round(t / TWIPS_PER_PIXEL)  # a whole number of twips never falls on a half pixel
    return (px(left), px(top), px(left + width) - px(left), px(top + height) - px(top))


# ------------------------------------------------------------------ running a check

class Session:
    """Scratch folder, processes and desktop of one check; ends everything on leaving."""

    def __init__(self, keep=False):
        # A check re-run as another account keeps the marker its caller sweeps for.
        self.marker = os.environ.get(MARKER_VAR) or secrets.token_hex(8)
        self.scratch = Path(tempfile.mkdtemp(prefix="desktop-check-"))
        self.keep = keep or bool(os.environ.get("DESKTOP_CHECK_KEEP"))
        logs = self.scratch / "logs"
        logs.mkdir()
        self.procs = Processes(logs, self.marker)
        self.desktop = Desktop(self.scratch, self.procs)

    def __enter__(self):
        self._old_term = signal.signal(signal.SIGTERM, _raise_interrupt)
        try:
            self.desktop.start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and issubclass(kind, Exception):
            print(self.procs.tails(), file=sys.stderr)
        self.procs.stop_all()
        signal.signal(signal.SIGTERM, self._old_term)
        if not self.keep:
            shutil.rmtree(self.scratch, ignore_errors=True)
        else:
            print(f"scratch kept in {self.scratch}", file=sys.stderr)
        return False


def _raise_interrupt(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


# ------------------------------------------------------------------ an account of its own

ACCOUNT = "formkit-desktop"


def nss_wrapper_library():
    """Where libnss_wrapper is, or None."""
    import glob
    found = sorted(glob.glob("/usr/lib/*/libnss_wrapper.so")) + \
        [p for p in ("/usr/lib/libnss_wrapper.so", "/usr/lib64/libnss_wrapper.so") if os.path.exists(p)]
    return found[0] if found else None


def unused_id():
    """A number that is no account's uid, no group's gid and no running process's uid."""
    import grp
    import pwd
    in_use = set()
    for entry in os.listdir("/proc"):
        try:
            in_use.add(os.stat(f"/proc/{entry}").st_uid)
        except OSError:
            continue
    while True:
        n = 0x10000000 + secrets.randbelow(0x40000000)
        try:
            pwd.getpwuid(n)
            continue
        except KeyError:
            pass
        try:
            grp.getgrgid(n)
            continue
        except KeyError:
            pass
        if n not in in_use:
            return n


def unprivileged_account(folder: Path, home: Path):
    """An account that exists only for this run: (uid, gid, environment).

    No account is added to the machine: the uid is one nobody has, and only the
    processes given the environment know its name, through libnss_wrapper
    reading the passwd and group files written here into the run's folder."""
    library = nss_wrapper_library()
    if library is None:
        raise CheckFailed("libnss_wrapper is missing: scripts/setup.sh --for-tests installs libnss-wrapper")
    uid = gid = unused_id()
    files = {"NSS_WRAPPER_PASSWD": (folder / "passwd", f"{ACCOUNT}:x:{uid}:{gid}:desktop checks:{home}:/usr/sbin/nologin\n"),
             "NSS_WRAPPER_GROUP": (folder / "group", f"{ACCOUNT}:x:{gid}:\n")}
    env = {"LD_PRELOAD": library}
    for var, (path, text) in files.items():
        write_new(path, text.encode(), 0o644)
        env[var] = str(path)
    return uid, gid, env


def write_new(path, data, mode=0o600):
    """Writes a file that must not exist yet; never through a link."""
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, mode)
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def copy_back(written: Path, dest: Path, owner: int):
    """Copies a file the account wrote to where the caller wants it.

    Only a regular file of that account's own is read, never through a link:
    whatever else sits there (a link to a file of root's, a hard link to one)
    is refused."""
    try:
        fd = os.open(written, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except FileNotFoundError:
        return False
    except OSError as error:
        raise CheckFailed(f"{written} is refused: {error.strerror}") from None
    with os.fdopen(fd, "rb") as f:
        info = os.fstat(f.fileno())
        if not stat.S_ISREG(info.st_mode) or info.st_uid != owner or info.st_nlink != 1:
            raise CheckFailed(f"{written} is refused: not a regular file of the account's own")
        data = f.read()
    dest.parent.mkdir(parents=True, exist_ok=True)
    tmp = dest.with_name(f".{dest.name}.{secrets.token_hex(4)}")
    write_new(tmp, data, 0o644)
    os.replace(tmp, dest)
    return True


def rerun_as_account(script, program, outputs=()):
    """Runs a check again as an unprivileged account and returns its exit status.

    Mozc's server refuses to run as root, and a session bus takes only its own
    user, so the whole desktop of such a check, reader included, runs as one
    account. The harness and the program are copied to where that account can
    read them (a clone under /root is out of its reach); outputs are the
    (option, file) pairs of files the check writes, copied back afterwards.
    Whatever the check leaves running is ended here, as root, by its marker."""
    marker = secrets.token_hex(8)
    keep = bool(os.environ.get("DESKTOP_CHECK_KEEP"))
    staging = Path(tempfile.mkdtemp(prefix="desktop-account-"))
    try:
        os.chmod(staging, 0o755)
        own = staging / "own"  # the account's: its scratch folders and the files it writes
        uid, gid, account_env = unprivileged_account(staging, own)
        code = staging / "harness"
        shutil.copytree(Path(script).resolve().parent, code, ignore=shutil.ignore_patterns("__pycache__", "*.pyc"))
        program_copy = staging / Path(program).name
        shutil.copy2(program, program_copy)
        own.mkdir(mode=0o700)
        os.chown(own, uid, gid)
        argv = ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", "--",
                sys.executable, "-B", str(code / Path(script).name), str(program_copy)]
        for option, dest in outputs:
            argv += [option, str(own / Path(dest).name)]
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "LANG": "C.UTF-8", "HOME": str(own),
               "TMPDIR": str(own), MARKER_VAR: marker, **account_env}
        if keep:
            env["DESKTOP_CHECK_KEEP"] = "1"
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL)
        old_term = signal.signal(signal.SIGTERM, _raise_interrupt)
        try:
            status = proc.wait()
        finally:
            signal.signal(signal.SIGTERM, old_term)
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
            sweep(marker)
        for _, dest in outputs:
            copy_back(own / Path(dest).name, Path(dest), uid)
        return status
    finally:
        if keep:
            print(f"staging kept in {staging}", file=sys.stderr)
        else:
            shutil.rmtree(staging, ignore_errors=True)
