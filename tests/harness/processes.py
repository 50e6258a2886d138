# SPDX-License-Identifier: MIT
"""The processes a check starts, and their end.

Each runs in a process group of its own with its output in a log of the
check's, and dies with the harness should the harness be killed. Anything they
start in turn carries a marker in its environment that the last sweep looks
for, so that every process of a run is ended again, also when a check fails.
"""

import ctypes
import os
import select
import signal
import subprocess
import time
from pathlib import Path

from tests.harness.checking import CheckFailed

MARKER_VAR = "FORMKIT_DESKTOP_RUN"

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # Should the harness itself be killed, its direct children go with it.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def raise_interrupt(signum, frame):
    """A SIGTERM handler: the run unwinds as after Ctrl+C, ending what it started."""
    raise KeyboardInterrupt(f"signal {signum}")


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

    def start_reporting(self, name, argv_for_fd, env, timeout=15.0):
        """Starts a server that prints where to reach it on a pipe; returns the process and that line."""
        read_end, write_end = os.pipe()
        try:
            proc = self.start(name, argv_for_fd(write_end), env, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            data = b""
            deadline = time.monotonic() + timeout
            while b"\n" not in data:
                left = deadline - time.monotonic()
                if left <= 0 or proc.poll() is not None:
                    raise CheckFailed(f"{name} did not start:\n{self.log(name)}")
                ready, _, _ = select.select([read_end], [], [], left)
                if ready:
                    chunk = os.read(read_end, 4096)
                    if not chunk:
                        raise CheckFailed(f"{name} closed its pipe:\n{self.log(name)}")
                    data += chunk
            return proc, data.decode().strip()
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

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
