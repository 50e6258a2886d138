#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts each named program under a private Xvfb and saves a picture of each of
# its windows into docs/screenshots/.   scripts/screenshots.sh [NAME...]
# With no name, every game that is built. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GAMES_BUILD_DIR:-$root/build}"
out="$root/docs/screenshots"
mkdir -p "$out"
source "$root/scripts/games.sh"
games_read "$root" || exit 1
names=("$@")
((${#names[@]})) || names=("${GAME_NAMES[@]}")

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

for name in "${names[@]}"; do
  exe="$build/${GAME_FOLDER[$name]:-none}/$name"
  [[ -x "$exe" ]] || { echo "skipping $name: $exe is not built" >&2; continue; }
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 10 display <&"$fd"
  export DISPLAY=":$display"
  "$exe" >/dev/null 2>&1 &
  app=$!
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
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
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
    /usr/bin/python3 -B "$root/tests/desktop/check_feel.py" shot "$shot" "$exe" "$out" >/dev/null &
    pids+=("$!:$shot")
  done
done
failed=0
for entry in "${pids[@]}"; do
  if wait "${entry%%:*}"; then echo "saved docs/screenshots/${entry#*:}.png"; else echo "no picture ${entry#*:}" >&2; failed=1; fi
done
exit "$failed"
