#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks in release mode in their own build tree, measures every
# game that is built against the bare Qt window and the baseline, under Xvfb and the
# offscreen platform, prints the tables and writes them into bench/README.md.
#   bench/run.sh            the whole run, about ten minutes
#   bench/run.sh --quick    short runs to try the harness; README.md is left alone
# BENCH_BUILD_DIR chooses the build tree (default: build-bench/ in the source tree);
# BENCH_CMAKE_ARGS adds to its configuration (CI: -DGAMES_WERROR=ON).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"

quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: bench/run.sh [--quick]" >&2; exit 2 ;;
esac

for tool in cmake Xvfb; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing (apt-get install cmake xvfb)" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGAMES_BUILD_BENCH=ON ${BENCH_CMAKE_ARGS:-} >/dev/null
log="$build/bench-build.log"
: >"$log"
build_target() { cmake --build "$build" --parallel "$(nproc)" --target "$@" >>"$log" 2>&1; }
# The harness must build; a game that does not build is skipped with a note.
if ! build_target bench_runner bench_bare bench_baseline bench_timers; then
  tail -n 40 "$log" >&2
  echo "error: the benchmark harness did not build (whole log: $log)" >&2
  exit 1
fi
targets="$(cmake --build "$build" --target help)"
source "$root/scripts/games.sh"
games_read "$root" || exit 1
for game in "${GAME_NAMES[@]}"; do
  grep -qx "\.\.\. bench_$game" <<<"$targets" || continue
  if ! build_target "bench_$game"; then
    echo "bench: bench_$game did not build and is skipped (see $log)" >&2
    rm -f "$build/bench/bench_$game"
  fi
done

machine="$(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr), load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
args=(--bin "$build/bench" --machine "$machine")
if ((quick)); then
  args+=(--runs 3 --seconds 5,5,3 --command "bench/run.sh --quick")
else
  args+=(--readme "$root/bench/README.md" --command "bench/run.sh")
fi
"$build/bench/bench_runner" "${args[@]}"

# Click to sound: a dozi hit and the bare bell program, recorded on a private
# PulseAudio (needs libcanberra-dev, pulseaudio, pulseaudio-utils, xdotool and
# the desktop checks' Python with Atspi).
if build_target bench_bell dozi 2>/dev/null && command -v pulseaudio parec xdotool >/dev/null; then
  sound=("$build/swatter/dozi" "$build/bench/bench_bell")
  if ((quick)); then
    PYTHONPATH="$root" /usr/bin/python3 -B -m bench.sound_latency "${sound[@]}" --clicks 3
  else
    PYTHONPATH="$root" /usr/bin/python3 -B -m bench.sound_latency "${sound[@]}" --readme "$root/bench/README.md"
  fi
else
  echo "bench: click to sound skipped (bench_bell, dozi, pulseaudio, parec or xdotool missing)" >&2
fi
