# SPDX-License-Identifier: MIT
"""Click to sound: how long from a click on a dozi target to the start of its
bell on the sound server's sink, beside a bare Qt program that plays the same
event through libcanberra on its own thread when clicked (bench_bell).

Each runs on a private Xvfb with a private PulseAudio whose null sink is
recorded (tests/desktop/sound.py). The clock starts when xdotool is started to
click and stops when the first loud 5 ms chunk of the recording arrives, so
both figures include xdotool's start and the recording's own latency alike.

    python3 -m bench.sound_latency DOZI BENCH_BELL [--clicks N] [--readme bench/README.md]
"""

import argparse
import os
import re
import statistics
import time
from pathlib import Path

from tests.harness.accessible import App
from tests.harness.checking import run_check, wait_for
from tests.harness.player import Player
from tests.desktop.plays import start_dozi, swat
from tests.harness.session import Session
from tests.desktop.sound import Recording, SoundServer

MARKERS = ("<!-- sound:begin -->", "<!-- sound:end -->")


def dozi_delays(session, program, rec, clicks):
    app = App(session.desktop, program, "dozi")
    player = Player(session.desktop)
    delays = []
    while len(delays) < clicks:
        window, playing, _ = start_dozi(app, player)
        game_over = time.monotonic() + 28
        while len(delays) < clicks and time.monotonic() < game_over:
            clicked, scored = swat(app, window, player, playing)
            if scored:
                delays.append(rec.heard("dozi: a hit", clicked, 1.0))
                rec.wait_quiet()
        if len(delays) < clicks:
            # The game is over after 30 s; スタート starts the next.
            wait_for("the game over", lambda: time.monotonic() > game_over + 3, timeout=40)
    session.procs.stop(app.proc)
    return delays


def bell_delays(session, program, rec, clicks):
    app = App(session.desktop, program, "bench_bell")
    window = app.window("bench_bell")
    label = next(n for n in app.read(window).walk() if n.name == "鳴らす")
    player = Player(session.desktop)
    delays = []
    for _ in range(clicks):
        clicked = time.monotonic()
        player.click(label)
        delays.append(rec.heard("bench_bell: a click", clicked, 1.0))
        rec.wait_quiet()
    session.procs.stop(app.proc)
    return delays


def row(name, delays):
    rest = delays[1:]
    return (f"| {name} | {delays[0] * 1000:.0f} | {statistics.median(rest) * 1000:.0f} | "
            f"{max(rest) * 1000:.0f} | {len(delays)} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("dozi")
    parser.add_argument("bell")
    parser.add_argument("--clicks", type=int, default=15)
    parser.add_argument("--readme")
    args = parser.parse_args()
    load = os.getloadavg()[0]
    with Session() as session:
        server = SoundServer(session.desktop)
        server.start()
        rec = Recording(session.desktop, server)
        rec.start()
        bell = bell_delays(session, args.bell, rec, args.clicks)
        dozi = dozi_delays(session, args.dozi, rec, args.clicks)
    table = "\n".join([
        "### Click to sound (ms from the click to the first loud 5 ms of the recorded sink)",
        "",
        "| program | first click | median of the others | slowest of the others | clicks |",
        "|---|---:|---:|---:|---:|",
        row("bench_bell (bare Qt, libcanberra on the window's thread)", bell),
        row("dozi, a hit on a target", dozi),
        "",
        f"Measured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} cores, load {load:.1f} at the start.",
    ])
    print(table)
    if args.readme:
        path = Path(args.readme)
        text = path.read_text()
        begin, end = MARKERS
        new = f"{begin}\n{table}\n{end}"
        if begin in text:
            text = re.sub(re.escape(begin) + ".*?" + re.escape(end), lambda _: new, text, flags=re.S)
        else:
            text = text.rstrip("\n") + "\n\n" + new + "\n"
        path.write_text(text)


if __name__ == "__main__":
    run_check(main)
