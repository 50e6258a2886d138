# SPDX-License-Identifier: MIT
"""What the checks share (README.md here). The versions of the GObject bindings
are chosen once, for every module that imports them; a desktop of an X server
alone (python3 -m tests.harness.session) runs where the bindings are missing."""

try:
    import gi
except ImportError:
    pass
else:
    gi.require_version("Atspi", "2.0")
    gi.require_version("Gio", "2.0")
