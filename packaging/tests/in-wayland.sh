#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a window test inside the compositor of the wayland fixture: the runtime
# directory it listens in is the one RECORD names (tests/harness/wayland.py).
#   in-wayland.sh RECORD PROGRAM [ARGS...]
set -euo pipefail
record="$1"
shift
[[ -f "$record" ]] || { echo "no Wayland compositor: the wayland fixture (wayland_compositor_start) has not run" >&2; exit 1; }
XDG_RUNTIME_DIR="$(cat "$record")"
export XDG_RUNTIME_DIR
exec "$@"
