#!/usr/bin/env bash
# Starts and ends the headless Wayland compositor the wayland-labelled window
# tests run in (a CTest fixture).
#   weston-fixture.sh start|stop RUNTIME_DIR SOCKET LOG
# The runtime directory is the tests' XDG_RUNTIME_DIR; the compositor's pid sits
# beside it, its log where LOG says.
set -euo pipefail
action="$1" runtime="$2" socket="$3" log="$4"
pidfile="$runtime.pid"

stop() {
  if [[ -f "$pidfile" ]]; then
    local pid
    pid="$(cat "$pidfile")"
    # Only our own compositor: the pid must still be a weston on our socket.
    if [[ "$(cat "/proc/$pid/cmdline" 2>/dev/null | tr '\0' ' ')" == *"--socket=$socket"* ]]; then
      kill "$pid"
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$pidfile"
  fi
  rm -rf "$runtime"
}

case "$action" in
  start)
    command -v weston >/dev/null || { echo "weston is not installed; scripts/setup.sh --for-tests installs it" >&2; exit 1; }
    stop
    mkdir -m 700 "$runtime"
    # Its own session: CTest waits for nothing of it once this script ends.
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" \
      setsid weston --backend=headless-backend.so --socket="$socket" \
        --width=1280 --height=1024 --idle-time=0 </dev/null >"$log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      [[ -S "$runtime/$socket" ]] && { echo "weston listens on $runtime/$socket"; exit 0; }
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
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
    echo "usage: $0 start|stop RUNTIME_DIR SOCKET LOG" >&2
    exit 2
    ;;
esac
