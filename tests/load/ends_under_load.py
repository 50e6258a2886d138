# SPDX-License-Identifier: MIT
"""Starts and ends each window test and program on Wayland many times with every core busy.

    python3 -m tests.load.ends_under_load [--runs N] [--end-limit S] [--program BENCH]... TEST...

Each TEST runs N times (as many at once as there are cores) inside a headless
weston of the check's own, while stress-ng keeps one CPU worker per core busy.
Every run must pass (status 0, its totals printed) and be gone within
--end-limit seconds of printing its totals: a program that has done its work
and then hangs on its way out (Qt's Wayland platform once waited for ever in
its teardown on a busy machine) fails here with the backtrace of each of its
threads. The random plays run a short play (GAMES_SOAK_ACTIONS): it is their
start and end that is checked here, not their play.

A program is started through its bench program's start-up mode (BENCH startup):
the game's own start-up and end (formkit::run with its window), which ends by
itself once its first frame is out; the headless compositor has no way to close
a window. There the first frame's report stands for the totals.

A run that crashes fails it too, with the lines that say why: Qt 6.4's
Wayland client once let go of a window's frame request on two threads at once
under load ("wl_proxy_unref: Assertion `proxy->refcount > 0' failed", or the
compositor's "not a valid new object id"), which the toolkit's frame hold
(formkit::FrameHold) now keeps from happening.

The load is bounded in time (stress-ng --timeout) and ended with the check, as
are weston and every run; all they write is in a private scratch folder.
"""

import argparse
import concurrent.futures
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from tests.harness import wayland
from tests.harness.checking import CheckFailed

SOCKET = "wayland-ends"
RUN_LIMIT_S = 240  # a run's whole life, its tests and its end, on a loaded machine
SHORT_PLAY_ACTIONS = "300"


class Failed(Exception):
    pass


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_check():
    # Should the check itself be killed (a timeout of ctest's), what it started goes with it.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def start_group(argv, **kwargs):
    return subprocess.Popen(argv, start_new_session=True, stdin=subprocess.DEVNULL, preexec_fn=_die_with_check,
                            **kwargs)


def stop_on_term(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


def end_group(proc, grace=5.0):
    """Ends a process started by start_group and whatever it started in its group."""
    if proc.poll() is None:
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 10)):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                break
            try:
                proc.wait(wait)
                break
            except subprocess.TimeoutExpired:
                continue
    else:
        try:
            os.killpg(proc.pid, signal.SIGKILL)  # what it left behind in its group
        except (ProcessLookupError, PermissionError):
            pass


def backtraces(pid):
    if not shutil.which("gdb"):
        return "(gdb is not installed: no backtrace)"
    result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    return "\n".join(line for line in result.stdout.splitlines() if line.startswith(("Thread", "#")))


def one_run(test, index, env, scratch, end_limit, program=False):
    """Runs the test once; returns the seconds from its totals to its end, or raises Failed."""
    log_path = scratch / f"{Path(test).name}.{index}.log"
    totals_at = None
    argv, done = ([test, "startup"], b"frame ") if program else ([test], b"Totals:")
    with open(log_path, "wb") as log:
        proc = start_group(argv, env=env, cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            started = time.monotonic()
            lines = []

            def read():
                nonlocal totals_at
                for line in proc.stdout:
                    log.write(line)
                    lines.append(line)
                    if line.startswith(done):
                        totals_at = time.monotonic()

            reader = threading.Thread(target=read, daemon=True)
            reader.start()
            while proc.poll() is None:
                now = time.monotonic()
                if totals_at is not None and now - totals_at > end_limit:
                    raise Failed(f"{test} run {index}: printed its totals and was still running {end_limit} s "
                                 f"later; its threads:\n{backtraces(proc.pid)}")
                if now - started > RUN_LIMIT_S:
                    raise Failed(f"{test} run {index}: still running after {RUN_LIMIT_S} s; its threads:\n"
                                 f"{backtraces(proc.pid)}")
                time.sleep(0.02)
            ended = time.monotonic()
            reader.join(10)
            if proc.returncode != 0 or totals_at is None:
                text = b"".join(lines).decode(errors="replace").splitlines()
                # What went wrong, before the stack traces QtTest prints on a crash.
                said = [line for line in text if any(word in line for word in (
                    "Assertion", "Sanitizer", "runtime error", "Received signal", "FAIL!", "error"))]
                tail = "\n".join(said[:20] + ["..."] + text[-30:])
                raise Failed(f"{test} run {index}: status {proc.returncode}"
                             f"{'' if totals_at is not None else ', no totals'}:\n{tail}")
            return ended - totals_at
        finally:
            end_group(proc)


def start_weston(scratch):
    runtime = Path(tempfile.mkdtemp(prefix="wl-", dir=scratch))
    runtime.chmod(0o700)
    log = open(scratch / "weston.log", "wb")
    proc = start_group(wayland.weston_argv(SOCKET), env=wayland.environment(runtime), stdout=log,
                       stderr=subprocess.STDOUT)
    try:
        wayland.await_listening(proc, runtime, SOCKET, lambda: (scratch / "weston.log").read_text(errors="replace"))
    except CheckFailed as failure:
        end_group(proc)
        raise Failed(str(failure))
    return proc, runtime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--end-limit", type=float, default=5.0)
    parser.add_argument("--program", action="append", default=[])
    parser.add_argument("tests", nargs="+")
    args = parser.parse_args()
    args.tests = [os.path.abspath(test) for test in args.tests]
    programs = [os.path.abspath(program) for program in args.program]
    for tool in ("weston", "stress-ng"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing: scripts/setup.sh --for-tests installs it")
    cores = os.cpu_count() or 1
    with tempfile.TemporaryDirectory(prefix="games-ends-") as folder:
        scratch = Path(folder)
        weston, runtime = start_weston(scratch)
        # One CPU worker per core, for no longer than the check may take.
        load = start_group(["stress-ng", "--cpu", str(cores), "--timeout", "1500s", "--quiet"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            env = {**os.environ, "QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": SOCKET,
                   "XDG_RUNTIME_DIR": str(runtime), "QT_IM_MODULE": "compose",
                   "GAMES_SOAK_ACTIONS": SHORT_PLAY_ACTIONS}
            jobs = [(test, index) for index in range(1, args.runs + 1) for test in programs + args.tests]
            failures = []
            slowest = {}
            started = time.monotonic()
            with concurrent.futures.ThreadPoolExecutor(max_workers=cores) as pool:
                futures = {pool.submit(one_run, test, index, env, scratch, args.end_limit, test in programs): test
                           for test, index in jobs}
                for future in concurrent.futures.as_completed(futures):
                    test = futures[future]
                    try:
                        lag = future.result()
                        slowest[test] = max(lag, slowest.get(test, 0.0))
                    except Failed as failure:
                        failures.append(str(failure))
            for test in programs + args.tests:
                if test in slowest:
                    mark = "its first frame" if test in programs else "its totals"
                    print(f"{Path(test).name}: {args.runs} runs, the slowest end {slowest[test]:.2f} s after {mark}")
            print(f"{len(jobs)} runs under load in {time.monotonic() - started:.0f} s, {len(failures)} failed")
            if failures:
                print("\n\n".join(failures), file=sys.stderr)
                sys.exit(1)
        finally:
            end_group(load)
            end_group(weston)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, stop_on_term)
    try:
        main()
    except Failed as failure:
        sys.exit(str(failure))
