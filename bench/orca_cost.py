# SPDX-License-Identifier: MIT
"""What a screen reader costs while roded plays at its top speed: the CPU of the
game, of Orca, of the speech server and its voice, and of the accessibility
bus (its dbus-daemon and the registry), with the real Orca listening, beside
the same play without Orca.

Orca runs as a player runs it, without its debug log (which writes every event
Orca takes, asks the game for more about each, and costs both CPU); --orca-log
gives it the log, as the speech checks run it. What the game hands to the
reader is counted by the bench program itself: the phrases, and how long
Debian's voice takes to say them (the game's own estimate, speakingMs).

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

    python3 -m bench.orca_cost BENCH_RODED [--seconds 20] [--rounds 3] [--state play|waiting] [--orca-log]
                 [--beside OTHER/bench_roded ...]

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
        share = (ticks - first) / TICK / elapsed * 100
        name = group_of(*info)
        groups[name] = groups.get(name, 0.0) + share
        if name == "speech":
            # The server and its voice apart.
            groups[info[0]] = groups.get(info[0], 0.0) + share
    return groups


SPEECH_NOTE = re.compile(r"(\d+) phrases said \((\d+) ms of speech\) at (\d+) ms")


def speech_so_far(session):
    """(phrases, ms of speech, the game's clock in ms) from the bench program's last note."""
    for line in reversed(session.procs.log("bench_roded").splitlines()):
        m = SPEECH_NOTE.search(line)
        if m:
            return tuple(int(g) for g in m.groups())
    return None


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
    common = sorted(kinds.items(), key=lambda k: -k[1])[:5]
    return sum(kinds.values()) / seconds, ", ".join(f"{k} {n / seconds:.0f}" for k, n in common)


def one_round(program, seconds, with_orca, state, orca_log):
    with Session() as session:
        desktop = session.desktop
        orca = None
        if with_orca:
            orca = Orca(desktop, debug_log=orca_log)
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
        said_before = speech_so_far(session)
        cpu = measure_cpu(session.procs.marker, seconds)
        said_after = speech_so_far(session)
        speech = None
        if said_before and said_after and said_after[2] > said_before[2]:
            span = (said_after[2] - said_before[2]) / 1000
            speech = ((said_after[0] - said_before[0]) / span, (said_after[1] - said_before[1]) / 1000 / span)
        signals, kinds = count_signals(session, seconds)
        notes = [line for line in session.procs.log("bench_roded").splitlines() if line.startswith("note ")]
        if orca is not None:
            said = orca.stop()
            if orca_log and said:
                # What Orca said in the whole round (its log has no clock to cut it by).
                notes.append("note " + f"Orca said {len(said)} utterances, {sum(map(len, said))} characters, "
                             f"the last: {' | '.join(said[-6:])}")
        session.procs.stop(game)
    parts = ", ".join(f"{name} {cpu[name]:.1f}" for name in ("speech-dispatch", "sd_espeak-ng") if name in cpu)
    return cpu, signals, speech, (notes[-1][5:] if notes else "") + (f"; speech: {parts}" if parts else "") + (f"; signals a second: {kinds}" if kinds else "")


def spread(values, fmt="{:.1f}"):
    values = list(values)
    return fmt.format(statistics.median(values)) + (
        f" ({fmt.format(min(values))}–{fmt.format(max(values))})" if len(values) > 1 else "")


def run(programs, seconds, rounds, state, orca_log):
    columns = ["game", "Orca", "speech", "accessibility bus"]
    print(("roded at its top speed" if state == "play" else f"roded in state {state}")
          + f", {seconds:.0f} s a round from {SETTLE:.0f} s after a row reached it, {rounds} rounds, "
          "the programs without Orca and with it in turn in each round; "
          "% of one core, median of the rounds (lowest–highest); Orca " + ("with" if orca_log else "without")
          + " its debug log", flush=True)
    # In turn, round by round: the machine's load falls on each alike.
    results = {(p, o): [] for p in programs for o in (False, True)}
    for _ in range(rounds):
        for program in programs:
            for with_orca in (False, True):
                results[(program, with_orca)].append(one_round(program, seconds, with_orca, state, orca_log))
    print("| | " + " | ".join(columns) + " | all four | X server | AT-SPI signals a second "
          "| phrases a second | s of speech a second |")
    print("|---|" + "---|" * (len(columns) + 5))
    for program in programs:
        for with_orca in (False, True):
            rows = results[(program, with_orca)]
            said = [r[2] for r in rows if r[2] is not None]
            name = "the program" if program == programs[0] else Path(program).parent.name
            print(f"| {name + ', ' if len(programs) > 1 else ''}"
                  f"{'with Orca' if with_orca else 'without Orca'} | "
                  + " | ".join(spread(r[0].get(c, 0.0) for r in rows) for c in columns)
                  + f" | {spread(sum(r[0].get(c, 0.0) for c in columns) for r in rows)}"
                  + f" | {spread(r[0].get('X server', 0.0) for r in rows)}"
                  + f" | {spread((r[1] for r in rows), '{:.0f}')}"
                  + (f" | {spread((p for p, _ in said), '{:.2f}')} | {spread((m for _, m in said), '{:.2f}')} |"
                     if said else " | | |"))
            print(f"|   (last round: {rows[-1][3]}) |", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--state", default="play", help="play (the default) or waiting (for the start word)")
    parser.add_argument("--orca-log", action="store_true", help="Orca writes its debug log, as in the speech checks")
    parser.add_argument("--beside", action="append", default=[],
                        help="another build of the bench program (a folder of its own, the file named bench_roded), "
                             "measured in the same rounds; the folders name the rows")
    args = parser.parse_args()
    if os.geteuid() == 0:
        sys.exit(rerun_as_account(__spec__.name, str(Path(args.program).resolve()), arguments=[
            "--seconds", str(args.seconds), "--rounds", str(args.rounds), "--state", args.state]
            + (["--orca-log"] if args.orca_log else [])
            + [f"--beside={Path(b).resolve()}" for b in args.beside]))
    run([args.program] + args.beside, args.seconds, args.rounds, args.state, args.orca_log)


if __name__ == "__main__":
    run_check(main)
