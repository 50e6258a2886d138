#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts each named program under a private Xvfb and saves a picture of each of
# its windows into docs/screenshots/.   scripts/screenshots.sh [NAME...]
# With no name, every game that is built. Needs xvfb, xdotool and imagemagick.
# The private desktops are the checks' own (tests.harness.session).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GAMES_BUILD_DIR:-$root/build}"
out="$root/docs/screenshots"
export PYTHONPATH="$root${PYTHONPATH:+:$PYTHONPATH}"

# Waits for a visible window whose title matches; prints its id.
wait_window() {
  local title="$1" id
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)"
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window '$title' appeared" >&2
  return 1
}

shoot() {  # window-id file
  sleep 0.5
  import -window "$1" "$out/$2"
  echo "saved docs/screenshots/$2"
}

# --on-desktop NAME PROGRAM: the program's windows, on the private desktop this script
# was started on again.
if [[ "${1:-}" == --on-desktop ]]; then
  name="$2" exe="$3"
  "$exe" >/dev/null 2>&1 &
  app=$!
  trap 'kill "$app" 2>/dev/null || true' EXIT
  case "$name" in
    Pelkora)
      id="$(wait_window スロット)"; shoot "$id" Pelkora.png
      # The paytable opens from the menu item at the top left of the window.
      xdotool mousemove --window "$id" 30 10 click 1
      id2="$(wait_window 役)"; shoot "$id2" Pelkora-paytable.png
      ;;
    roded) id="$(wait_window roded)"; shoot "$id" roded.png ;;
    dozi) id="$(wait_window dud)"; shoot "$id" dozi.png ;;
    dido) id="$(wait_window dido)"; shoot "$id" dido.png ;;
  esac
  exit 0
fi

mkdir -p "$out"
source "$root/scripts/games.sh"
games_read "$root" || exit 1
names=("$@")
((${#names[@]})) || names=("${GAME_NAMES[@]}")
for name in "${names[@]}"; do
  exe="$build/${GAME_FOLDER[$name]:-none}/$name"
  [[ -x "$exe" ]] || { echo "skipping $name: $exe is not built" >&2; continue; }
  /usr/bin/python3 -B -m tests.harness.session -- bash "${BASH_SOURCE[0]}" --on-desktop "$name" "$exe"
done

# Pictures of play, made with the desktop checks' helpers, each on a desktop of its
# own and all at once (dido at level 99 takes about two minutes to show its 103 arrows):
# dido at levels 30 and 99 and its message box under openbox, Pelkora on 4 4 4 and 8 8 8,
# dozi with its three targets in the field.
declare -A plays=([dido]="dido-level30 dido-level99 dido-message-box" [Pelkora]="Pelkora-444 Pelkora-888"
                 [dozi]="dozi-playing")
pids=()
for name in "${names[@]}"; do
  exe="$build/${GAME_FOLDER[$name]:-none}/$name"
  [[ -x "$exe" ]] || continue
  for shot in ${plays[$name]:-}; do
    /usr/bin/python3 -B -m tests.desktop.check_feel shot "$shot" "$exe" "$out" >/dev/null &
    pids+=("$!:$shot")
  done
done
failed=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then echo "saved docs/screenshots/${entry#*:}.png"; else echo "no picture ${entry#*:}" >&2; failed=1; fi
done
exit "$failed"
