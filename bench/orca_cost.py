# SPDX-License-Identifier: MIT
"""What a screen reader costs while roded plays at its top speed: the CPU of the
game, of Orca, of the speech server and its voice, and of the accessibility
bus (its dbus-daemon and the registry), with the real Orca listening, beside
the same play without Orca.

The game is the bench program (bench_roded, "state play": a player who types
every row about to reach the end line, so all four rows keep moving ever
faster). Each round runs on a private desktop of its own (Xvfb, session bus,
accessibility bus), Orca speaking through speech-dispatcher and espeak-ng into
ALSA's null device as in the speech check. The game is started without forcing
Qt's accessibility on: it finds Orca on the accessibility bus, as a player's
game does. After a settling time the CPU of every process of the desktop is
read from /proc over the measured seconds, and the signals on the
accessibility bus are counted by a monitor for a second stretch of the same
length (the monitor costs the bus, so it is not counted in the CPU).

    orca_cost.py BENCH_RODED [--seconds 20] [--rounds 3] [--state play|waiting]

Started by root, it runs itself again as an account of its own (one Orca runs
per user), as the speech check does.
"""

import argparse
import os
import re
import statistics
import sys
import time
from pathlib import Path

from tests.harness.account import rerun_as_account
from tests.harness.checking import CheckFailed, run_check, wait_for
from tests.harness.processes import MARKER_VAR
from tests.harness.screenreader import Orca
from tests.harness.session import Session

TICK = os.sysconf("SC_CLK_TCK")
SETTLE = 4.0

# What each process of the desktop counts as, by its command name.
GROUPS = {
    "bench_roded": "game",
    "orca": "Orca",
    "speech-dispatch": "speech", "sd_espeak-ng": "speech", "sd_dummy": "speech", "sd_generic": "speech",
    "at-spi2-registr": "accessibility bus", "at-spi-bus-laun": "accessibility bus",
    "Xvfb": "X server",
}


def desktop_processes(marker):
    """pid → (command name, its command line) of every process started for this desktop."""
    found = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            environ = (entry / "environ").read_bytes()
            if f"{MARKER_VAR}={marker}".encode() not in environ.split(b"\0"):
                continue
            comm = (entry / "comm").read_text().strip()
            cmdline = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        found[int(entry.name)] = (comm, cmdline)
    return found


def cpu_ticks(pid):
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return int(fields[11]) + int(fields[12])  # utime, stime


def group_of(comm, cmdline):
    if comm == "dbus-daemon":
        # The launcher's bus has a configuration of its own; the other is the session bus.
        return "accessibility bus" if "accessibility.conf" in cmdline else "session bus"
    return GROUPS.get(comm, "other")


def measure_cpu(marker, seconds):
    """% of one core of each group of the desktop's processes over the seconds."""
    before = {pid: (cpu_ticks(pid), info) for pid, info in desktop_processes(marker).items()}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = desktop_processes(marker)
    groups = {}
    for pid, info in after.items():
        ticks = cpu_ticks(pid)
        if ticks is None:
            continue
        first = before.get(pid, (0, info))[0] or 0
        name = group_of(*info)
        groups[name] = groups.get(name, 0.0) + (ticks - first) / TICK / elapsed * 100
    return groups


def count_signals(session, seconds):
    """AT-SPI signals a second on the accessibility bus, and the three commonest kinds."""
    monitor = session.procs.start("dbus-monitor", [
        "dbus-monitor", "--address", session.desktop.a11y_address, "type='signal'"], session.desktop.env())
    time.sleep(seconds)
    session.procs.stop(monitor)
    lines = session.procs.log("dbus-monitor").splitlines()
    kinds = {}
    for i, line in enumerate(lines):
        if line.startswith("signal "):
            member = re.search(r"interface=\S*?\.(\w+); member=(\w+)", line)
            detail = re.search(r'string "([^"]*)"', lines[i + 1]) if i + 1 < len(lines) else None
            kind = (f"{member.group(1)}:{member.group(2)}" if member else "?") + (
                f":{detail.group(1)}" if detail and detail.group(1) else "")
            kinds[kind] = kinds.get(kind, 0) + 1
    common = sorted(kinds.items(), key=lambda k: -k[1])[:3]
    return sum(kinds.values()) / seconds, ", ".join(f"{k} {n / seconds:.0f}" for k, n in common)


def one_round(program, seconds, with_orca, state):
    with Session() as session:
        desktop = session.desktop
        orca = None
        if with_orca:
            orca = Orca(desktop)
            orca.start()
        env = desktop.env(BENCH_REPORT_FD="2")
        game = session.procs.start("bench_roded", [program, "state", state], env)
        wait_for("the game at play", lambda: "ready " in session.procs.log("bench_roded"), timeout=30)
        if game.poll() is not None:
            raise CheckFailed(f"bench_roded ended: {session.procs.log('bench_roded')}")
        if state == "play":
            # Until a row has been matched up to the top speed.
            wait_for("a row at the top speed", lambda: "fastest row 240 " in session.procs.log("bench_roded"),
                     timeout=180)
        time.sleep(SETTLE)
        cpu = measure_cpu(session.procs.marker, seconds)
        signals, kinds = count_signals(session, seconds)
        notes = [line for line in session.procs.log("bench_roded").splitlines() if line.startswith("note ")]
        if orca is not None:
            orca.stop()
        session.procs.stop(game)
    return cpu, signals, (notes[-1][5:] if notes else "") + (f"; signals a second: {kinds}" if kinds else "")


def run(program, seconds, rounds, state):
    columns = ["game", "Orca", "speech", "accessibility bus"]
    print(("roded at its top speed" if state == "play" else f"roded in state {state}") + f", {seconds} s a round from {SETTLE:.0f} s after a row reached it, "
          f"{rounds} rounds; "
          "% of one core, median of the rounds")
    print("| | " + " | ".join(columns) + " | all four | X server | AT-SPI signals a second |")
    print("|---|" + "---|" * (len(columns) + 3))
    for with_orca in (False, True):
        results = [one_round(program, seconds, with_orca, state) for _ in range(rounds)]
        median = {c: statistics.median(r[0].get(c, 0.0) for r in results) for c in columns + ["X server"]}
        total = statistics.median(sum(r[0].get(c, 0.0) for c in columns) for r in results)
        signals = statistics.median(r[1] for r in results)
        print(f"| {'with Orca' if with_orca else 'without Orca'} | "
              + " | ".join(f"{median[c]:.1f}" for c in columns)
              + f" | {total:.1f} | {median['X server']:.1f} | {signals:.0f} |")
        print(f"|   (last round: {results[-1][2]}) |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--state", default="play", help="play (the default) or waiting (for the start word)")
    args = parser.parse_args()
    if os.geteuid() == 0:
        sys.exit(rerun_as_account(__spec__.name, str(Path(args.program).resolve()), arguments=[
            "--seconds", str(args.seconds), "--rounds", str(args.rounds), "--state", args.state]))
    run(args.program, args.seconds, args.rounds, args.state)


if __name__ == "__main__":
    run_check(main)
