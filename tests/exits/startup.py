# SPDX-License-Identifier: MIT
"""Starts a game on a machine that lacks what it needs and checks what it says.

    python3 -m tests.exits.startup display PROGRAM   no display to reach: X, Wayland, none set
    python3 -m tests.exits.startup fonts PROGRAM     no font, Latin fonts only, a Japanese font
    python3 -m tests.exits.startup depth PROGRAM     an X screen of 8 bits, which Qt cannot draw on
    python3 -m tests.exits.startup address PROGRAM   an address space too small for the threads Qt makes
    python3 -m tests.exits.startup threads PROGRAM   no thread can be made at all (as an account of the check's own)

Without a display the program must end at once with status 1 (no abort, so no
core) and one line on stderr that names the display it could not reach; on a
screen of 8 bits the same, with one line that names the depth. Where no thread
can be made, one line and status 1 at once; under a small address-space limit
(ulimit -v) it must end within seconds, never wait for ever without a window, and
where it ends by its own hand, with one line that names the limit. Without
a font for Japanese text it must say so once, on stderr and in a message box that
names the packages to install, and then play on: the box dismissed, the window
stays, and closing it ends the program with status 0. The fonts are given through
a fontconfig file of the run's own, so the machine's fonts are never touched.

Every process the run starts is ended again, also when a check fails; everything
it writes is in a private scratch folder.
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from tests.harness.account import rerun_as_account
from tests.harness.checking import CheckFailed, check, wait_for
from tests.harness.session import Session
from tests.exits.xwindows import Game, sanitizer_options

PACKAGES = ("fonts-ipafont-gothic", "fonts-noto-cjk")


def base_env():
    return {**{key: value for key, value in os.environ.items() if key.startswith(("PATH", "HOME", "LANG"))},
            **sanitizer_options()}


def free_x_display():
    """A display number no X server of this machine serves."""
    for number in range(99999, 99000, -1):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise CheckFailed("no free X display number")


def check_display(program, scratch):
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    x_display = free_x_display()
    cases = [
        # what, environment, what the line must name
        ("an X display no server serves", dict(DISPLAY=x_display), f'X display "{x_display}"'),
        ("a Wayland socket that is not there",
         dict(QT_QPA_PLATFORM="wayland", XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="no-compositor"),
         f'Wayland display "no-compositor" in "{runtime}"'),
        ("no display set at all", {}, "DISPLAY is not set"),
    ]
    name = os.path.basename(program)
    for what, env, named in cases:
        started = time.monotonic()
        result = subprocess.run([program], env={**base_env(), **env}, cwd=scratch, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        took = time.monotonic() - started
        lines = result.stderr.decode(errors="replace").splitlines()
        if result.returncode != 1:
            raise CheckFailed(f"{what}: exit status {result.returncode}, not 1:\n" + "\n".join(lines))
        if len(lines) != 1 or not lines[0].startswith(f"{name}: ") or named not in lines[0]:
            raise CheckFailed(f"{what}: stderr is not one line naming {named}:\n" + "\n".join(lines))
        print(f"{what}: status 1 after {took:.2f} s: {lines[0]}")


def expect_one_line_and_status_1(what, argv, env, cwd, named, timeout=20, preexec_fn=None):
    started = time.monotonic()
    try:
        result = subprocess.run(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=timeout, preexec_fn=preexec_fn)
    except subprocess.TimeoutExpired as expired:
        raise CheckFailed(f"{what}: still running after {timeout} s:\n"
                          + (expired.stderr or b"").decode(errors="replace")) from None
    took = time.monotonic() - started
    lines = result.stderr.decode(errors="replace").splitlines()
    name = os.path.basename(argv[0])
    if result.returncode != 1:
        raise CheckFailed(f"{what}: exit status {result.returncode}, not 1:\n" + "\n".join(lines))
    if len(lines) != 1 or not lines[0].startswith(f"{name}: ") or named not in lines[0]:
        raise CheckFailed(f"{what}: stderr is not one line naming {named!r}:\n" + "\n".join(lines))
    print(f"{what}: status 1 after {took:.2f} s: {lines[0]}")


def check_depth(program, scratch):
    with Session(buses=False, prefix="games-startup-", screen="640x480x8") as session:
        expect_one_line_and_status_1("an X screen of 8 bits", [program], session.desktop.env(), scratch,
                                     "colour depth of 8 bits")


# Too small for Qt's threads with the games' libraries and fonts mapped; 150000 KiB is enough.
SMALL_ADDRESS_SPACE_KIB = 100000


def check_address_space(program, scratch):
    """Under a small ulimit -v the program ends within seconds, never waits for ever.
    With Qt 6.4 it is the first thread that cannot be made (one line, status 1); with
    Qt 6.8 the libraries' own allocations fail first, and where one of C++'s does the
    program says so in one line; a C library may crash on its failed allocation."""
    def limit():
        limit_bytes = SMALL_ADDRESS_SPACE_KIB * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit_bytes, limit_bytes))
    what = f"an address space of {SMALL_ADDRESS_SPACE_KIB} KiB"
    with Session(prefix="games-startup-") as session:
        # With the buses a desktop has: the accessibility bridge and D-Bus want their threads.
        env = session.desktop.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        started = time.monotonic()
        try:
            result = subprocess.run([program], env=env, cwd=scratch, stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=20, preexec_fn=limit)
        except subprocess.TimeoutExpired as expired:
            raise CheckFailed(f"{what}: still running after 20 s:\n"
                              + (expired.stderr or b"").decode(errors="replace")) from None
        lines = result.stderr.decode(errors="replace").splitlines()
        check(result.returncode != 0, f"{what}: status 0")
        if result.returncode > 0:
            name = os.path.basename(program)
            check(result.returncode == 1 and len(lines) == 1 and lines[0].startswith(f"{name}: ")
                  and f"limited to {SMALL_ADDRESS_SPACE_KIB} KiB" in lines[0],
                  f"{what}: status {result.returncode} and not one line naming the limit:\n" + "\n".join(lines))
        print(f"{what}: status {result.returncode} after {time.monotonic() - started:.2f} s: {' | '.join(lines)}")


def check_threads(program, scratch):
    """No thread can be made: the program ends at once with one line and status 1.
    Run as an account of the check's own: root's processes know no limit on threads."""
    if os.geteuid() == 0:
        sys.exit(rerun_as_account(__spec__.name, program, arguments=["threads-as-account"]))

    def no_more_threads():
        # The account's Xvfb and buses count already: the program can start none.
        resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))
    with Session(prefix="games-startup-") as session:
        env = session.desktop.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **sanitizer_options())
        # The account's name is for the check's own processes: a sanitized program must come first in its own.
        env.pop("LD_PRELOAD", None)
        expect_one_line_and_status_1("no thread to be made", [program], env, scratch, "no thread can be made",
                                     preexec_fn=no_more_threads)


def fontconfig_file(scratch, label, font_files):
    """A fontconfig file that knows only the given fonts, its cache in the scratch folder."""
    fonts = os.path.join(scratch, f"fonts-{label}")
    os.mkdir(fonts)
    for font in font_files:
        os.symlink(font, os.path.join(fonts, os.path.basename(font)))
    path = os.path.join(scratch, f"fonts-{label}.conf")
    with open(path, "x") as conf:
        conf.write('<?xml version="1.0"?>\n<fontconfig>\n'
                   f'  <dir>{fonts}</dir>\n  <cachedir>{os.path.join(scratch, "fontcache")}</cachedir>\n'
                   '</fontconfig>\n')
    return path


def font_files(pattern):
    if not shutil.which("fc-list"):
        raise CheckFailed("fc-list is missing: it comes with the fontconfig package")
    out = subprocess.run(["fc-list", pattern, "file"], capture_output=True, text=True, check=True).stdout
    return sorted({line.split(":")[0] for line in out.splitlines() if line.strip()})


class StartingGame(Game):
    """A game whose message box may open before its window is found."""

    def main_window(self):
        # The one window that belongs to no other: a message box is transient for its owner.
        own = [w for w in self.windows() if not w.get_wm_transient_for()]
        return own[0] if len(own) == 1 else None


def check_fonts(program, scratch):
    japanese = font_files(":lang=ja")
    latin = [f for f in font_files(":lang=en") if f not in japanese and f.endswith((".ttf", ".otf"))]
    if not japanese or not latin:
        raise CheckFailed(f"this check needs a Latin and a Japanese font installed (found {len(latin)} and "
                          f"{len(japanese)}): scripts/setup.sh --for-tests installs them")
    cases = [
        # what, the fonts the program sees (None: the machine's own), whether it must tell
        ("no font at all", [], True),
        ("Latin fonts only", latin[:1], True),
        ("a Japanese font", japanese[:1], False),
        ("the machine's own fonts", None, False),
    ]
    for index, (what, fonts, tells) in enumerate(cases):
        case_scratch = os.path.join(scratch, f"case{index}")
        os.mkdir(case_scratch)
        env = {} if fonts is None else {"FONTCONFIG_FILE": fontconfig_file(case_scratch, "run", fonts)}
        try:
            with Session(buses=False, prefix="games-startup-") as session:
                game = StartingGame(session, program, env)
                try:
                    check_font_case(game, what, tells)
                finally:
                    game.close()
        except CheckFailed as failure:
            raise CheckFailed(f"{what}: {failure}") from None


def check_font_case(game, what, tells):
    """Whether the game told of the font as it must, and then played on."""
    if tells:
        box = wait_for("the message box about the font", game.second_windows, timeout=30)[0]
        game.keys("Return", window=box)
        wait_for("the message box to close", lambda: not game.second_windows(), timeout=15)
    # It says so once: no box (again) a while after the start.
    deadline = time.monotonic() + 1.5
    while time.monotonic() < deadline:
        if game.second_windows():
            raise CheckFailed(f"{what}: a message box{' again' if tells else ''} after the start")
        time.sleep(0.1)
    game.expect_main_shown(f"with {what}")
    game.close_window(game.main)
    game.expect_clean_exit()
    notices = [line for line in game.output().splitlines() if "Japanese" in line]
    if tells and not (len(notices) == 1 and all(p in notices[0] for p in PACKAGES)):
        raise CheckFailed(f"{what}: stderr has not one notice naming {', '.join(PACKAGES)}: {notices}")
    if not tells and notices:
        raise CheckFailed(f"{what}: a notice about the font although one is there: {notices}")
    print(f"{what}: {'told once, then played on' if tells else 'nothing said'}")


CHECKS = {"display": check_display, "fonts": check_fonts, "depth": check_depth, "address": check_address_space,
          "threads": check_threads}


def main():
    # Run again as the account (check_threads): the program first, then the check.
    if len(sys.argv) == 3 and sys.argv[2] == "threads-as-account":
        sys.argv[1:] = ["threads", sys.argv[1]]
    if len(sys.argv) != 3 or sys.argv[1] not in CHECKS:
        sys.exit(f"usage: startup.py {{{','.join(CHECKS)}}} PROGRAM")
    with tempfile.TemporaryDirectory(prefix="games-startup-") as scratch:
        try:
            CHECKS[sys.argv[1]](sys.argv[2], scratch)
        except CheckFailed as failure:
            print(f"{sys.argv[1]}: {failure}", file=sys.stderr)
            sys.exit(1)


if __name__ == "__main__":
    main()
