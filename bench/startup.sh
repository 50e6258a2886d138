#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of every game of games.list side by side with the bare Qt window, as
# the X server sees it (bench/startup.py): first frame and resident set, the
# programs on one processor and then on two, interleaved round by round.
# Builds the games and the bare window as released: a Release tree with Debian's
# hardening flags (scripts/setup.sh), build-bench-startup/ or BENCH_BUILD_DIR.
#   bench/startup.sh            40 rounds on one processor and 40 on two; rewrites the tables in bench/README.md
#   bench/startup.sh --quick    3 rounds of each; prints only
#   bench/startup.sh --rounds N same as the first, N rounds of each
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench-startup}"

rounds=40 write=1
case "${1:-}" in
  --quick) rounds=3 write=0 ;;
  --rounds) [[ "${2:-}" =~ ^[0-9]+$ ]] || { echo "usage: bench/startup.sh [--quick | --rounds N]" >&2; exit 2; }
            rounds="$2" ;;
  "") ;;
  *) echo "usage: bench/startup.sh [--quick | --rounds N]" >&2; exit 2 ;;
esac

source "$root/scripts/games.sh"
games_read "$root" || exit 1
GAMES_BUILD_DIR="$build" GAMES_BUILD_TYPE=Release GAMES_CMAKE_ARGS="-DGAMES_BUILD_BENCH=ON" \
  "$root/scripts/setup.sh" --quiet bench_bare "${GAME_NAMES[@]}"

programs=()
for game in "${GAME_NAMES[@]}"; do
  programs+=("$game=$build/${GAME_FOLDER[$game]}/$game")
done
machine="$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for cpus in 1 2; do
  args=(--bare "$build/bench/bench_bare" --rounds "$rounds" --cpus "$cpus" --sized --machine "$machine")
  ((write)) && args+=(--readme "$root/bench/README.md" --section "cpus$cpus")
  PYTHONPATH="$root" /usr/bin/python3 -B -m bench.startup "${args[@]}" "${programs[@]}"
done
