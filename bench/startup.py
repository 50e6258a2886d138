# SPDX-License-Identifier: MIT
"""Start-up of the games side by side with the bare Qt window, as the X server
sees it: from the fork to the first drawing into the program's window (the
DAMAGE extension), and the resident set 1.5 s after the fork.

    python3 -m bench.startup --bare PROGRAM NAME=PROGRAM ... [--rounds N] [--cpus 1|2|LIST] [--sized]
               [--readme FILE --section NAME]

One private Xvfb serves every run. The programs run one at a time on the
processors named by --cpus (one, or two beside each other, from the end of the
processors this process may use), the X server on another one and this
watcher on a third, so that a program that lands on a slower or busier
processor does not mix into the figures at random. Each round starts the bare
window and then every game, in an order turned by one each round; a game's
ratio is the median over the rounds of its run over the bare run of the same
round, so that whatever else the machine does at that moment cancels out.

With --sized, each game is set beside the bare window made as large as the
game's (its size read in the warm-up rounds) as well, started in the same rounds: a larger window takes more memory for
its surface (the shared memory the X server reads it from) and more to draw, with
no control in it.
"""

import argparse
import ctypes
import os
import re
import signal
import statistics
import subprocess
import sys
import time
from pathlib import Path

from tests.harness.checking import CheckFailed, run_check
from tests.harness.firstframe import FrameWatch
from tests.harness.processes import MARKER_VAR
from tests.harness.session import Session

SCREEN = "1280x1024x24"
RSS_AFTER = 1.5  # seconds from the fork
FRAME_TARGET = 1.10
RSS_TARGET = 1.05
_libc = ctypes.CDLL(None, use_errno=True)


def pick_cpus(wanted):
    """(the programs' processors, the X server's, the watcher's)."""
    allowed = sorted(os.sched_getaffinity(0))
    if re.fullmatch(r"\d+", wanted) and int(wanted) in (1, 2):
        count = int(wanted)
        if len(allowed) < count + 2:
            raise CheckFailed(f"{count} processors for the programs need {count + 2} to use, this process has "
                              f"{len(allowed)}")
        return set(allowed[-count:]), allowed[-count - 1], allowed[-count - 2]
    programs = {int(c) for c in wanted.split(",")}
    others = [c for c in allowed if c not in programs]
    if not programs <= set(allowed) or len(others) < 2:
        raise CheckFailed(f"--cpus {wanted}: not among the processors this process may use, or none left over")
    return programs, others[-1], others[-2]


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise CheckFailed(f"no VmRSS for {pid}")


def one_run(session, watch, argv, cpus, sizes=None):
    """(ms to the first frame, MiB resident 1.5 s after the fork) of one start; the
    window's size goes into sizes when given."""
    def child():
        os.sched_setaffinity(0, cpus)
        _libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG: ends with this script
    env = {**session.desktop.env(), MARKER_VAR: session.procs.marker}
    watch.drain()
    start = time.monotonic_ns()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True, preexec_fn=child)
    try:
        window, drawn = watch.first_damage(proc)
        if sizes is not None:
            geometry = window.get_geometry()
            sizes.append(f"{geometry.width}x{geometry.height}")
        left = start / 1e9 + RSS_AFTER - time.monotonic()
        if left > 0:
            time.sleep(left)
        if proc.poll() is not None:
            raise CheckFailed(f"{argv[0]} ended with status {proc.returncode} within {RSS_AFTER} s")
        return (drawn - start) / 1e6, rss_kib(proc.pid) / 1024
    finally:
        session.procs.stop(proc)


def table(results, names, sizes, rounds, cpus):
    bare = results["bare"]
    lines = [f"| program | processors | rounds | first frame ms | × bare | RSS MiB at {RSS_AFTER} s | × bare | "
             "verdict | × bare of its size: first frame, RSS |",
             "| ------- | ---------- | ------ | -------------- | ------ | ---------------- | ------ | ------- | "
             "------------------------------------ |"]
    missed = []

    def ratio(runs, floor, index):
        return statistics.median(r[index] / b[index] for r, b in zip(runs, floor))

    for name in ["bare", *names]:
        runs = results[name]
        frame = statistics.median(r[0] for r in runs)
        rss = statistics.median(r[1] for r in runs)
        if name == "bare":
            lines.append(f"| bare | {cpus} | {rounds} | {frame:.1f} | – | {rss:.1f} | – | (the floor) | |")
            continue
        frame_ratio, rss_ratio = ratio(runs, bare, 0), ratio(runs, bare, 1)
        misses = [what for what, r, target in (("first frame", frame_ratio, FRAME_TARGET),
                                               ("RSS", rss_ratio, RSS_TARGET)) if round(r, 2) > target]
        missed += [f"{name} {m}" for m in misses]
        verdict = "ok" if not misses else "MISS: " + ", ".join(misses)
        sized = ""
        if name in sizes:
            floor = results[f"bare {sizes[name]}"]
            sized = (f"{ratio(runs, floor, 0):.2f}, {ratio(runs, floor, 1):.2f} "
                     f"({sizes[name]}: {statistics.median(r[0] for r in floor):.1f} ms, "
                     f"{statistics.median(r[1] for r in floor):.1f} MiB)")
        lines.append(f"| {name} | {cpus} | {rounds} | {frame:.1f} | {frame_ratio:.2f} | {rss:.1f} | "
                     f"{rss_ratio:.2f} | {verdict} | {sized} |")
    lines.append("")
    lines.append(f"× bare: the median over the rounds of each run's figure over the bare window's of the same "
                 f"round. Targets: first frame ≤ {FRAME_TARGET:.2f} ×, RSS ≤ {RSS_TARGET:.2f} × the bare window. "
                 "Bare of its size: the same bare window made as large as the game's, started in the same rounds "
                 "(no target).")
    return "\n".join(lines), missed


def write_section(readme, section, text):
    begin, end = f"<!-- startup-{section}:begin -->", f"<!-- startup-{section}:end -->"
    content = readme.read_text()
    block = f"{begin}\n{text}\n{end}"
    if begin in content and end in content:
        content = content[:content.index(begin)] + block + content[content.index(end) + len(end):]
    else:
        content = content.rstrip("\n") + "\n\n" + block + "\n"
    readme.write_text(content)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bare", required=True, help="the bare window (bench_bare, run as 'state idle')")
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("--warm-up", type=int, default=2)
    parser.add_argument("--cpus", default="1")
    parser.add_argument("--sized", action="store_true", help="also beside bare windows of the games' sizes")
    parser.add_argument("--readme", type=Path)
    parser.add_argument("--section")
    parser.add_argument("--machine", default="")
    args = parser.parse_args()
    games = [p.split("=", 1) for p in args.programs]
    names = [n for n, _ in games]
    argvs = {"bare": [args.bare, "state", "idle"], **{n: [p] for n, p in games}}
    sizes = {}
    programs_cpus, server_cpu, own_cpu = pick_cpus(args.cpus)
    os.sched_setaffinity(0, {own_cpu})
    cpus_text = ",".join(map(str, sorted(programs_cpus)))
    results = {name: [] for name in argvs}
    with Session(buses=False, prefix="bench-startup-", screen=SCREEN) as session:
        os.sched_setaffinity(session.procs.started[0].pid, {server_cpu})
        watch = FrameWatch(session.desktop.display)
        try:
            order = list(argvs)
            for warm in range(max(args.warm_up, 1 if args.sized else 0)):
                for name in order:
                    seen = []
                    one_run(session, watch, argvs[name], programs_cpus, seen)
                    if args.sized and name != "bare":
                        sizes[name] = seen[0]
            for size in sorted(set(sizes.values())):
                argvs[f"bare {size}"] = [args.bare, "state", "idle", size]
                results[f"bare {size}"] = []
                order.append(f"bare {size}")
            for number in range(args.rounds):
                turned = order[number % len(order):] + order[:number % len(order)]
                for name in turned:
                    results[name].append(one_run(session, watch, argvs[name], programs_cpus))
                print(f"round {number + 1}/{args.rounds}", file=sys.stderr, end="\r")
        finally:
            watch.close()
    print(file=sys.stderr)
    text, missed = table(results, names, sizes, args.rounds, cpus_text)
    heading = (f"Programs on processor(s) {cpus_text}, {args.rounds} rounds"
               + (f"; {args.machine}" if args.machine else "") + ".")
    print(heading)
    print(text)
    if args.readme and args.section:
        write_section(args.readme, args.section, heading + "\n\n" + text)
    if missed:
        print("missed: " + "; ".join(missed))


if __name__ == "__main__":
    run_check(main)
