# SPDX-License-Identifier: MIT
"""ibus with the Mozc engine on a private desktop, configured from scratch.

Everything ibus would keep goes to the scratch home: its settings live in
GSettings' memory backend (the machine's dconf is never read or written), its
bus address is a socket in the private runtime folder, and Mozc's profile is new
in the scratch home each run. Like fcitx5's, Mozc's server refuses root, so a
check that uses this runs as an ordinary account (account.rerun_as_account)."""

from tests.harness.checking import CheckFailed, wait_for
from tests.desktop.inputmethod import start_mozc_server

MOZC_RENDERER = "/usr/lib/mozc/mozc_renderer"
ENGINE = "mozc-jp"
# The plain keyboard engine that Super+Space switches to and from under GNOME.
KEYBOARD = "xkb:us::eng"

# Mozc's ibus engine as it ships, but switched on in every new field: otherwise it
# starts in direct input and romaji stays Latin.
MOZC_IBUS_CONFIG = """\
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
"""


class IBus:
    """The same face as inputmethod.Fcitx: start(), wait_active(), and what a program needs."""

    name = "ibus"
    qt_im_module = "ibus"
    # The candidate window is Mozc's own renderer under ibus, fcitx5's under fcitx5.
    candidate_class = "mozc_renderer"
    switch_key = "Super+Space"

    def __init__(self, desktop):
        self.desktop = desktop
        self.config = desktop.home / ".config"
        self.address = f"unix:path={desktop.runtime}/ibus"

    def env(self, **extra):
        return self.desktop.env(GSETTINGS_BACKEND="memory", IBUS_ADDRESS=self.address, **extra)

    def app_env(self):
        """What the game is started with to reach this ibus."""
        return {"QT_IM_MODULE": self.qt_im_module, "GSETTINGS_BACKEND": "memory", "IBUS_ADDRESS": self.address}

    def start(self, timeout=20.0):
        mozc_dir = self.config / "mozc"
        mozc_dir.mkdir(parents=True, exist_ok=True)
        (mozc_dir / "ibus_config.textproto").write_text(MOZC_IBUS_CONFIG)

        # Mozc's server and renderer are started here rather than by the engine, so
        # that they are ours to end and do not outlive ibus.
        procs = self.desktop.procs
        self.mozc = start_mozc_server(self.desktop, self.env(), timeout)
        self.renderer = procs.start("mozc_renderer", [MOZC_RENDERER], self.env())

        # No panel, emoji picker or settings service: nothing that looks for a desktop shell.
        self.daemon = procs.start("ibus-daemon", [
            "ibus-daemon", "--panel=disable", "--emoji-extension=disable", "--config=disable", "--cache=refresh",
            f"--address={self.address}"], self.env())

        def daemon_ready():
            if self.daemon.poll() is not None:
                raise CheckFailed(f"ibus-daemon ended with status {self.daemon.returncode}: {procs.log('ibus-daemon')}")
            return self.ibus("address", may_fail=True).strip() == self.address
        wait_for("ibus-daemon", daemon_ready, timeout=timeout)

        self.select(ENGINE, timeout)

    def ibus(self, *args, may_fail=False):
        return self.desktop.run(["ibus", *args], may_fail=may_fail, GSETTINGS_BACKEND="memory",
                                IBUS_ADDRESS=self.address)

    def select(self, engine, timeout=10.0):
        # `ibus engine NAME` may exit 1 with nothing said though it worked: ask again.
        def selected():
            self.ibus("engine", engine, may_fail=True)
            return self.ibus("engine", may_fail=True).strip() == engine
        wait_for(f"the {engine} engine selected", selected, timeout=timeout, interval=0.3)

    def wait_active(self, timeout=10.0):
        """Until the focused field has Mozc as its engine."""
        wait_for(f"{ENGINE} active in the focused field",
                 lambda: self.ibus("engine", may_fail=True).strip() == ENGINE, timeout=timeout)

    def switch_off(self):
        """The plain keyboard instead of Mozc, as Super+Space switches under GNOME."""
        self.select(KEYBOARD)

    def switch_on(self):
        self.select(ENGINE)

    def stop(self):
        # Told to quit first, so that it ends its engines itself; the session ends the rest.
        if self.daemon.poll() is None:
            self.ibus("exit", may_fail=True)
