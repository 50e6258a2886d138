# SPDX-License-Identifier: MIT
"""A headless weston: the one way the checks and the test suite start a private
Wayland desktop.

    python3 -m tests.harness.wayland start|stop RECORD SOCKET LOG

is the fixture of the wayland-labelled window tests: start makes a runtime
folder of its own (mktemp), names it in RECORD (a file of the build tree, which
the tests and the stop read) and leaves weston listening on SOCKET there, in a
session of its own so that CTest waits for nothing of it; its output goes to
LOG. stop ends that weston (only if it is still ours) and removes the folder.
The checks that need a compositor inside their own scratch folder call
weston_argv and await_listening with a process they start and end themselves.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from tests.harness.checking import CheckFailed

SCREEN = (1280, 1024)
RUNTIME_PREFIX = "games-wayland-"
SOCKET_PATH_MAX = 107  # bytes in a Unix socket's path


def weston_argv(socket):
    """weston headless on SOCKET of its XDG_RUNTIME_DIR, never idling the screen away."""
    return ["weston", "--backend=headless-backend.so", f"--socket={socket}", f"--width={SCREEN[0]}",
            f"--height={SCREEN[1]}", "--idle-time=0"]


def environment(runtime, base=None):
    """base (the process's own by default) for weston in runtime: no display of another desktop."""
    env = {key: value for key, value in (os.environ if base is None else base).items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["XDG_RUNTIME_DIR"] = str(runtime)
    return env


def await_listening(proc, runtime, socket, log, timeout=15.0):
    """Waits until weston listens; fails with its log (a callable giving the text) if it ends first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if (Path(runtime) / socket).is_socket():
            return
        if proc.poll() is not None:
            raise CheckFailed(f"weston ended with status {proc.returncode}:\n{log()}")
        time.sleep(0.05)
    raise CheckFailed(f"weston did not listen on {socket} within {timeout:.0f} s:\n{log()}")


def _ours(runtime):
    """Only a folder this fixture made: ours, not a link, named as mktemp named it."""
    path = Path(runtime)
    return (path.name.startswith(RUNTIME_PREFIX) and not path.is_symlink() and path.is_dir()
            and path.stat().st_uid == os.getuid())


def stop(record, socket):
    record = Path(record)
    if not record.is_file():
        return
    runtime = Path(record.read_text().strip())
    record.unlink()
    if not _ours(runtime):
        return
    pid_file = runtime / "weston.pid"
    if pid_file.is_file():
        pid = int(pid_file.read_text())
        try:
            cmdline = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")
        except OSError:
            cmdline = []
        # Only our own compositor: the pid must still be a weston on our socket.
        if f"--socket={socket}".encode() in cmdline:
            os.kill(pid, signal.SIGTERM)
            for _ in range(50):
                try:
                    os.kill(pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.1)
    shutil.rmtree(runtime)  # links inside are removed, never followed


def start(record, socket, log):
    if not shutil.which("weston"):
        raise CheckFailed("weston is not installed; scripts/setup.sh --for-tests installs it")
    stop(record, socket)
    parent = os.environ.get("TMPDIR", "/tmp")
    if len(parent) + len(socket) + 24 > SOCKET_PATH_MAX:
        parent = "/tmp"  # a long TMPDIR gives way
    runtime = Path(tempfile.mkdtemp(prefix=RUNTIME_PREFIX, dir=parent))
    Path(record).write_text(f"{runtime}\n")
    with open(log, "wb") as out:
        proc = subprocess.Popen(weston_argv(socket), env=environment(runtime), stdin=subprocess.DEVNULL,
                                stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    (runtime / "weston.pid").write_text(f"{proc.pid}\n")
    try:
        await_listening(proc, runtime, socket, lambda: Path(log).read_text(errors="replace"))
    except CheckFailed:
        stop(record, socket)
        raise
    print(f"weston listens on {runtime / socket}")


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("start", "stop"):
        sys.exit(f"usage: {sys.argv[0]} start|stop RECORD SOCKET LOG")
    action, record, socket, log = sys.argv[1:]
    try:
        start(record, socket, log) if action == "start" else stop(record, socket)
    except CheckFailed as failure:
        sys.exit(str(failure))


if __name__ == "__main__":
    main()
