# SPDX-License-Identifier: MIT
"""Ears for the desktop checks: a private PulseAudio whose only output is a null
sink, and a recording of that sink's monitor, as a player's ears would hear
what the games play. Nothing in the programs is asked: the recording is made
from outside, and a burst is found by its loudness alone.

The server listens where a desktop's does, $XDG_RUNTIME_DIR/pulse/native, so a
program on the desktop finds it without being told. Started by root it runs as
root (PulseAudio warns and plays on); its home and runtime folders are the
check's own scratch folders.
"""

import array
import math
import subprocess
import threading
import time
from dataclasses import dataclass

from tests.harness.checking import CheckFailed, wait_for
from tests.harness.processes import MARKER_VAR

RATE = 48000
CHUNK_FRAMES = 240  # 5 ms of mono 16-bit samples
CHUNK_SECONDS = CHUNK_FRAMES / RATE
SINK = "ears"
# Quieter than any event sound, louder than a null sink's zeros and dither.
LOUD_RMS = 300.0


class SoundServer:
    """PulseAudio with one null sink, private to one check."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.socket = desktop.runtime / "pulse" / "native"
        self.proc = None

    def start(self):
        (self.desktop.runtime / "pulse").mkdir(mode=0o700, exist_ok=True)
        config = self.desktop.scratch / "pulse.pa"
        config.write_text(
            f"load-module module-null-sink sink_name={SINK} rate={RATE} channels=1\n"
            f"set-default-sink {SINK}\n"
            f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n")
        env = self.desktop.env()
        env.pop("DISPLAY", None)  # no X11 modules: the X bell must not become sound here
        self.proc = self.desktop.procs.start(
            "pulseaudio", ["pulseaudio", "-n", "-F", str(config), "--daemonize=no", "--exit-idle-time=-1",
                           "--use-pid-file=no", "--disallow-exit", "--log-target=stderr"], env)

        def listening():
            if self.proc.poll() is not None:
                raise CheckFailed(f"pulseaudio ended with status {self.proc.returncode}:\n"
                                  f"{self.desktop.procs.log('pulseaudio')}")
            return self.socket.is_socket() and self.desktop.run(["pactl", "info"], may_fail=True) != ""
        wait_for("pulseaudio listening", listening, timeout=15)

    def ring_x_bell(self):
        """Makes the server play the X bell of the desktop's X server, as PulseAudio's X11 module does."""
        env = self.client_env()
        self.desktop.run(["pactl", "upload-sample", "/usr/share/sounds/freedesktop/stereo/bell.oga", "x11-bell"], **env)
        self.desktop.run(["pactl", "load-module", "module-x11-bell", "sample=x11-bell", f"display={self.desktop.display}"],
                         **env)

    def client_env(self):
        return {"PULSE_SERVER": f"unix:{self.socket}"}


@dataclass
class Chunk:
    arrived: float  # time.monotonic() when it was read
    rms: float


class Recording:
    """The null sink's monitor, read by parec in 5 ms chunks, each with the time it arrived."""

    def __init__(self, desktop, server):
        self.desktop = desktop
        self.server = server
        self.chunks = []
        self.lock = threading.Lock()
        self.proc = None
        self.reader = None

    def start(self):
        argv = ["parec", f"--device={SINK}.monitor", "--format=s16le", f"--rate={RATE}", "--channels=1",
                "--latency-msec=5", "--raw"]
        env = {**self.desktop.env(**self.server.client_env()), MARKER_VAR: self.desktop.procs.marker}
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, start_new_session=True, bufsize=0)
        self.desktop.procs.started.append(self.proc)
        self.proc.name = "parec"
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        wait_for("the recording running", lambda: len(self.chunks) > 20, timeout=10)

    def _read(self):
        size = CHUNK_FRAMES * 2
        pending = b""
        while True:
            data = self.proc.stdout.read(size - len(pending))
            if not data:
                return
            pending += data
            if len(pending) < size:
                continue
            now = time.monotonic()
            samples = array.array("h", pending)
            pending = b""
            rms = math.sqrt(sum(s * s for s in samples) / len(samples))
            with self.lock:
                self.chunks.append(Chunk(now, rms))

    def between(self, start, end):
        with self.lock:
            return [c for c in self.chunks if start <= c.arrived < end]

    def now(self):
        with self.lock:
            return self.chunks[-1].arrived if self.chunks else 0.0

    def first_loud_after(self, moment, timeout):
        """When the first loud chunk after moment arrived, waiting up to timeout for it; None if none."""
        deadline = time.monotonic() + timeout
        while True:
            loud = [c for c in self.between(moment, float("inf")) if c.rms >= LOUD_RMS]
            if loud:
                return loud[0].arrived
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.01)

    def wait_quiet(self, quiet_for=0.3, timeout=5.0):
        """Until the monitor has been silent for a while: a bell has died away."""
        def quiet():
            now = self.now()
            recent = self.between(now - quiet_for, now + 1)
            return len(recent) >= quiet_for / CHUNK_SECONDS * 0.8 and all(c.rms < LOUD_RMS for c in recent)
        wait_for("the sink falling silent", quiet, timeout=timeout, interval=0.02)

    def loudest_between(self, start, end):
        return max((c.rms for c in self.between(start, end)), default=0.0)

    def heard(self, what, moment, within):
        """Fails unless a burst starts within `within` seconds of moment; returns how long it took."""
        onset = self.first_loud_after(moment, timeout=within + 2.0)
        if onset is None:
            raise CheckFailed(f"{what}: nothing heard on the sink in {within + 2.0:g} s "
                              f"(loudest {self.loudest_between(moment, time.monotonic()):.0f})")
        delay = onset - moment
        if delay > within:
            raise CheckFailed(f"{what}: the sound came {delay * 1000:.0f} ms after, not within {within * 1000:.0f} ms")
        return delay

    def silent(self, what, start, end):
        """Fails if anything loud arrived between start and end."""
        loudest = self.loudest_between(start, end)
        if loudest >= LOUD_RMS:
            raise CheckFailed(f"{what}: the sink was not silent (loudness {loudest:.0f})")
