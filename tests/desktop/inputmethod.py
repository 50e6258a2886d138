# SPDX-License-Identifier: MIT
"""fcitx5 with the Mozc engine on a private desktop, configured from scratch.

Mozc's server refuses to run as root, so a check that uses this runs as an
ordinary account (account.rerun_as_account)."""

import os

from tests.harness.checking import CheckFailed, wait_for

MOZC_SERVER = "/usr/lib/mozc/mozc_server"

PROFILE = """\
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
"""


def start_mozc_server(desktop, env, timeout):
    """Mozc's server, started by the check rather than by the input method so that it
    is ours to end and does not outlive it; returns once it takes sessions."""
    if os.geteuid() == 0:
        raise CheckFailed("Mozc's server does not run as root: run this check as another account")
    procs = desktop.procs
    server = procs.start("mozc_server", [MOZC_SERVER], env)
    ipc = desktop.home / ".config" / "mozc" / ".session.ipc"

    def server_ready():
        if server.poll() is not None:
            raise CheckFailed(f"mozc_server ended with status {server.returncode}: {procs.log('mozc_server')}")
        return ipc.exists()
    wait_for("Mozc's server", server_ready, timeout=timeout)
    return server


# Active in every new field: otherwise a field starts in plain keyboard mode.
CONFIG = """\
[Behavior]
ActiveByDefault=True
"""

# Only the X11 frontend pieces a Qt program needs; nothing that looks for a desktop shell.
DISABLED_ADDONS = "wayland,waylandim,kimpanel,notificationitem,notifications,ibusfrontend,fcitx4frontend,xim"


class Fcitx:
    name = "fcitx5"
    candidate_class = "fcitx"
    switch_key = "Ctrl+Space"

    def __init__(self, desktop):
        self.desktop = desktop
        self.config = desktop.home / ".config"

    def start(self, timeout=20.0):
        fcitx_dir = self.config / "fcitx5"
        fcitx_dir.mkdir(parents=True, exist_ok=True)
        (fcitx_dir / "profile").write_text(PROFILE)
        (fcitx_dir / "config").write_text(CONFIG)
        self.mozc = start_mozc_server(self.desktop, self.desktop.env(), timeout)
        procs = self.desktop.procs

        self.fcitx = procs.start("fcitx5", ["fcitx5", "--disable", DISABLED_ADDONS], self.desktop.env())

        def fcitx_ready():
            if self.fcitx.poll() is not None:
                raise CheckFailed(f"fcitx5 ended with status {self.fcitx.returncode}: {procs.log('fcitx5')}")
            return self.desktop.bus_has_name("org.fcitx.Fcitx5") and "Loaded addon mozc" in procs.log("fcitx5")
        wait_for("fcitx5 with Mozc loaded", fcitx_ready, timeout=timeout)

    def app_env(self):
        """What the game is started with to reach this fcitx5."""
        return {"QT_IM_MODULE": "fcitx"}

    def stop(self):
        pass

    def switch_off(self):
        """The focused field back to plain keys, as Ctrl+Space does."""
        self.remote("-c")
        wait_for("fcitx5 switched off", lambda: self.remote() == "1", timeout=5)

    def switch_on(self):
        self.remote("-o")

    def remote(self, *args):
        return self.desktop.run(["fcitx5-remote", *args]).strip()

    def wait_active(self, timeout=10.0):
        """Until the focused field has Mozc switched on."""
        wait_for("Mozc active in the focused field",
                 lambda: self.remote() == "2" and self.remote("-n") == "mozc", timeout=timeout)
