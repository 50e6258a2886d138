# SPDX-License-Identifier: MIT
"""The Orca screen reader on a private desktop, and what it said.

Orca speaks through speech-dispatcher, which is pointed at ALSA's null device:
nothing is heard and nothing waits for a sound card. Orca runs in a Japanese
locale, as a Japanese player's does: it picks the voice's language from the
locale, and in C.UTF-8 it would have Debian's English voice say "Japanese
letter" for each kana (ひらがな: 3.3 s, against 0.9 s in the Japanese voice).
The locale is compiled into the run's own folder (glibc's LOCPATH), so the
machine needs only Debian's locale sources (the package locales), and the
language Orca asks for is checked in its log as it quits. Every utterance is
read from Orca's debug log, where it writes each as a `SPEECH OUTPUT: '…'`
line. Orca writes that log in blocks, so what it said is read once it has quit.

Orca refuses to start while another Orca runs as the same user: a check that
runs Orca runs as an account of its own (account.rerun_as_account).
"""

import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from tests.harness.account import write_new
from tests.harness.checking import CheckFailed, wait_for

# Orca 43: "12:00:00.000 - SPEECH OUTPUT: 'notification 所持金 100.'{'established': False}";
# Orca 48: "... SPEECH OUTPUT: '所持金 100' {'rate': 50, 'family': {...}}" (the voice after a space).
SPEECH_LINE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?:\s*\{.*\})?\s*$")
# Orca 43 and 48 with their debug log, at each utterance: "ORCA rate 50, pitch 5.0,
# volume 10, language ja, punctuation: SOME" (the language it set the voice to).
VOICE_LINE = re.compile(r"^\s*ORCA rate .*, language (\S*), punctuation")

# ALSA's null device for every program of the desktop: speech-dispatcher's
# espeak-ng module plays into nothing, at once.
ASOUNDRC = "pcm.!default { type null }\nctl.!default { type hw card 0 }\n"
SPEECHD_CONF = """\
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ja"
LogLevel 2
"""


# Orca's locale, and glibc's sources it is compiled from.
LOCALE = "ja_JP.UTF-8"
LOCALE_SOURCE = Path("/usr/share/i18n/locales/ja_JP")


def missing():
    """The programs a screen reader check needs that this machine lacks."""
    lacking = [p for p in ("orca", "speech-dispatcher", "localedef") if shutil.which(p) is None]
    if not LOCALE_SOURCE.exists():
        lacking.append(f"locales ({LOCALE_SOURCE})")
    return lacking


def compile_locale(folder):
    """The Japanese locale, compiled into folder (for LOCPATH)."""
    # localedef exits 1 for warnings about the source it still compiles.
    done = subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(folder / LOCALE)],
                          env={"PATH": "/usr/bin:/bin:/usr/sbin:/sbin"}, capture_output=True, text=True)
    if not (folder / LOCALE / "LC_CTYPE").exists():
        raise CheckFailed(f"localedef made no {LOCALE} (status {done.returncode}): {done.stderr.strip()}")


class Orca:
    """Orca and its speech-dispatcher on a session's desktop (session.Desktop)."""

    def __init__(self, desktop, debug_log=True):
        """Without debug_log Orca runs as a player runs it, and what it says is not
        known: Orca's debug log writes every event it takes, and costs it CPU."""
        self.desktop = desktop
        self.debug_log = debug_log
        self.folder = desktop.scratch / "orca"
        self.log_file = self.folder / "debug.out"
        self.locale_dir = self.folder / "locale"  # LOCPATH of Orca and its speech server
        self.proc = None
        self.speechd = None

    def env(self):
        # No dconf file and no system bus: settings live in memory for the run.
        return self.desktop.env(GSETTINGS_BACKEND="memory", NO_AT_BRIDGE="0",
                                LANG=LOCALE, LOCPATH=str(self.locale_dir))

    def start(self, timeout=30):
        """Starts speech-dispatcher, then Orca, and waits until Orca has settled: a game
        started earlier would have its first events queued behind Orca's own start."""
        if missing():
            raise CheckFailed(f"{', '.join(missing())} missing: scripts/setup.sh --for-tests installs them")
        home = self.desktop.home
        self.folder.mkdir(mode=0o700)
        self.locale_dir.mkdir(mode=0o700)
        compile_locale(self.locale_dir)
        write_new(home / ".asoundrc", ASOUNDRC.encode())
        config = home / ".config" / "speech-dispatcher"
        config.mkdir(parents=True, mode=0o700)
        write_new(config / "speechd.conf", SPEECHD_CONF.encode())
        socket = self.desktop.runtime / "speech-dispatcher" / "speechd.sock"
        # Started here rather than by Orca's client, so that it is ended with the run.
        env = self.env()
        self.speechd = self.desktop.procs.start("speech-dispatcher", [
            "speech-dispatcher", "--run-single", "--timeout", "0", "--communication-method", "unix_socket",
            "--socket-path", str(socket)], env)
        try:
            wait_for("speech-dispatcher's socket", lambda: socket.exists(), timeout=15)
        except CheckFailed:
            # speech-dispatcher 0.12 (Debian 13) was seen to lose its output modules on a
            # machine without a sound card and never take a client. Orca then runs without
            # a speech server, and still logs every utterance: its client must not start
            # another speech-dispatcher meanwhile.
            self.desktop.procs.stop(self.speechd)
            self.speechd = None
            with open(config / "speechd.conf", "a", encoding="utf-8") as conf:
                conf.write("DisableAutoSpawn\n")
            print("speech-dispatcher took no client: Orca runs without a speech server", file=sys.stderr)
        prefs = self.folder / "prefs"
        prefs.mkdir(mode=0o700)
        self.log_file.unlink(missing_ok=True)
        logging = ["--debug-file", str(self.log_file)] if self.debug_log else []
        self.proc = self.desktop.procs.start("orca", ["orca", "--user-prefs", str(prefs)] + logging, self.env())
        if not self.debug_log:
            # Nothing to watch: Orca 43 is on the bus and done with its greeting well within this.
            time.sleep(8)
            self._alive()
            return
        wait_for("Orca on the accessibility bus", self._registered, timeout=timeout)
        self.wait_quiet(timeout=timeout)

    def _alive(self):
        if self.proc.poll() is not None:
            raise CheckFailed(f"Orca ended with status {self.proc.returncode}:\n{self.desktop.procs.log('orca')}")

    def _registered(self):
        self._alive()
        return self.log_file.exists() and self.log_file.stat().st_size > 0

    def wait_quiet(self, seconds=1.5, timeout=20):
        """Until Orca's log has stopped growing for a while: it has taken in and
        spoken what it was given."""
        last = [None, time.monotonic()]

        def quiet():
            if self.proc.poll() is not None:
                raise CheckFailed(f"Orca ended with status {self.proc.returncode}:\n"
                                  f"{self.desktop.procs.log('orca')}")
            size = self.log_file.stat().st_size if self.log_file.exists() else 0
            if size != last[0]:
                last[:] = [size, time.monotonic()]
                return False
            return time.monotonic() - last[1] >= seconds
        wait_for("Orca done speaking", quiet, timeout=timeout, interval=0.2)

    def stop(self):
        """Ends Orca (its log is then complete) and speech-dispatcher; returns everything Orca said,
        once its log shows it spoke with the Japanese voice."""
        if self.proc is not None:
            self.desktop.procs.stop(self.proc, timeout=10)
            self.proc = None
        if self.speechd is not None:
            self.desktop.procs.stop(self.speechd)
            self.speechd = None
        others = {lang for lang in self.voice_languages() if lang != LOCALE.split("_")[0]}
        if others:
            raise CheckFailed(f"Orca set its voice to {sorted(others)}, not Japanese: what it said was not "
                              "what a Japanese player hears")
        return self.spoken()

    def voice_languages(self):
        """The languages Orca set the voice to, by its log."""
        return set(self._logged(VOICE_LINE))

    def spoken(self):
        """The utterances in Orca's log so far, in order."""
        return self._logged(SPEECH_LINE)

    def _logged(self, pattern):
        """The first group of each line of Orca's log the pattern finds, in order."""
        if not self.log_file.exists():
            return []
        lines = self.log_file.read_text(errors="replace").splitlines()
        return [m.group(1) for m in map(pattern.search, lines) if m]
