# SPDX-License-Identifier: MIT
"""The program's own command line, as GNU's tools answer it.

    python3 -m tests.exits.commandline PROGRAM

--help and --version into a full disk (/dev/full), a closed stdout or a pipe
closed before the program writes (SIGPIPE ignored) end with status 1 and one
line on stderr that says "write error" and why; "--" ends the options (what
follows is an argument the game refuses, even --help); a control character in
an argument is echoed as an escape, never raw onto the terminal. None of it
needs a display: the program is started without one.
"""

import os
import signal
import subprocess
import sys
import tempfile

from tests.harness.checking import CheckFailed, check
from tests.exits.xwindows import sanitizer_options


def env():
    return {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", **sanitizer_options()}


def run(argv, cwd, stdout=subprocess.PIPE, preexec_fn=None, restore_signals=True):
    return subprocess.run(argv, env=env(), cwd=cwd, stdin=subprocess.DEVNULL, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=30, preexec_fn=preexec_fn, restore_signals=restore_signals)


def expect_write_error(program, option, what, cwd, reason, **how):
    result = run([program, option], cwd, **how)
    lines = result.stderr.decode(errors="replace").splitlines()
    name = os.path.basename(program)
    check(result.returncode == 1, f"{option} {what}: status {result.returncode}, not 1: {lines}")
    check(len(lines) == 1 and lines[0] == f"{name}: write error: {reason}",
          f"{option} {what}: stderr is not the one line '{name}: write error: {reason}': {lines}")
    print(f"{option} {what}: status 1, {lines[0]}")


def check_write_errors(program, cwd):
    for option in ("--help", "--version"):
        with open("/dev/full", "wb") as full:
            expect_write_error(program, option, "into /dev/full", cwd, "No space left on device", stdout=full)
        expect_write_error(program, option, "with stdout closed", cwd, "Bad file descriptor",
                           stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(1))
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            expect_write_error(program, option, "into a closed pipe, SIGPIPE ignored", cwd, "Broken pipe",
                               stdout=write_end, restore_signals=False,
                               preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        finally:
            os.close(write_end)


def check_arguments(program, cwd):
    name = os.path.basename(program)
    cases = [
        # arguments, what the one refusal line holds
        (["--", "--help"], f"{name}: unexpected argument '--help'"),
        (["-platform", "offscreen", "--", "x"], f"{name}: unexpected argument 'x'"),
        (["\x1b[2J\x1b]2;title\x07"], f"{name}: unexpected argument '\\x1b[2J\\x1b]2;title\\x07'"),
        (["--a\rb"], f"{name}: unknown option '--a\\x0db'"),
    ]
    for arguments, line in cases:
        result = run([program, *arguments], cwd)
        err = result.stderr.decode(errors="replace")
        shown = repr(arguments)
        check(result.returncode == 2, f"{shown}: status {result.returncode}, not 2: {err!r}")
        check(err.splitlines()[:1] == [line], f"{shown}: the first line is not {line!r}: {err!r}")
        check(not any(ord(c) < 0x20 and c != "\n" for c in err), f"{shown}: a control character on stderr: {err!r}")
        print(f"{shown}: status 2, {line!r}")
    # "--" alone ends the options and starts the game: without a display that is
    # the one line naming the display, never a refusal.
    result = run([program, "--"], cwd)
    err = result.stderr.decode(errors="replace")
    check(result.returncode == 1 and "cannot open a window" in err, f"['--']: status {result.returncode}: {err!r}")
    print(f"['--']: the game starts (no display: {err.strip()!r})")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: commandline.py PROGRAM")
    with tempfile.TemporaryDirectory(prefix="games-commandline-") as scratch:
        try:
            check_write_errors(sys.argv[1], scratch)
            check_arguments(sys.argv[1], scratch)
        except CheckFailed as failure:
            print(failure, file=sys.stderr)
            sys.exit(1)


if __name__ == "__main__":
    main()
