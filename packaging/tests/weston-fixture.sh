#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts and ends the headless Wayland compositor the wayland-labelled window
# tests run in (a CTest fixture).
#   weston-fixture.sh start|stop RECORD SOCKET LOG
# The compositor gets a runtime directory of its own, made afresh by mktemp;
# RECORD, a file in the build tree, names it for the tests (in-wayland.sh) and
# for the stop. The compositor's pid sits inside it, its log where LOG says.
set -euo pipefail
action="$1" record="$2" socket="$3" log="$4"

stop() {
  [[ -f "$record" ]] || return 0
  local runtime pid
  runtime="$(cat "$record")"
  rm -f "$record"
  # Only a directory this fixture made: ours, not a link, named as mktemp named it.
  [[ "$runtime" == */games-wayland-* && -d "$runtime" && ! -L "$runtime" && -O "$runtime" ]] || return 0
  if [[ -f "$runtime/weston.pid" ]]; then
    pid="$(cat "$runtime/weston.pid")"
    # Only our own compositor: the pid must still be a weston on our socket.
    if [[ "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" == *"--socket=$socket"* ]]; then
      kill "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
  fi
  rm -rf "$runtime"
}

case "$action" in
  start)
    command -v weston >/dev/null || { echo "weston is not installed; scripts/setup.sh --for-tests installs it" >&2; exit 1; }
    stop
    # A socket path holds at most 107 bytes: a long TMPDIR gives way to /tmp.
    parent="${TMPDIR:-/tmp}"
    (( ${#parent} + ${#socket} + 24 <= 107 )) || parent=/tmp
    runtime="$(mktemp -d "$parent/games-wayland-XXXXXXXX")"
    printf '%s\n' "$runtime" >"$record"
    # Its own session: CTest waits for nothing of it once this script ends.
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
      setsid weston --backend=headless-backend.so --socket="$socket" \
        --width=1280 --height=1024 --idle-time=0 </dev/null >"$log" 2>&1 &
    echo $! >"$runtime/weston.pid"
    for _ in $(seq 100); do
      [[ -S "$runtime/$socket" ]] && { echo "weston listens on $runtime/$socket"; exit 0; }
      kill -0 "$(cat "$runtime/weston.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "weston did not come up:" >&2
    cat "$log" >&2
    stop
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop RECORD SOCKET LOG" >&2
    exit 2
    ;;
esac
