#!/usr/bin/env bash
# Builds the benchmarks in release mode in their own build tree, measures every
# game that is built against the bare-window baseline, under Xvfb and under the
# offscreen platform, prints the tables and writes them into bench/README.md.
#   bench/run.sh            the whole run, about ten minutes
#   bench/run.sh --quick    short runs to try the harness; README.md is left alone
# BENCH_BUILD_DIR chooses the build tree (default: build-bench/ in the source tree).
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

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGAMES_BUILD_BENCH=ON >/dev/null
# The harness must build; a game that does not build is skipped with a note.
cmake --build "$build" --parallel "$(nproc)" --target bench_runner bench_baseline bench_timers
for game in Pelkora roded dozi dido; do
  if cmake --build "$build" --target help | grep -q " bench_$game\$"; then
    cmake --build "$build" --parallel "$(nproc)" --target "bench_$game" ||
      { echo "bench: bench_$game did not build; it is skipped" >&2; rm -f "$build/bench/bench_$game"; }
  fi
done

machine="$(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -n1), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
args=(--bin "$build/bench" --source "$root" --machine "$machine")
if ((quick)); then
  args+=(--runs 3 --seconds 5,5,3 --command "bench/run.sh --quick")
else
  args+=(--readme "$root/bench/README.md" --command "bench/run.sh")
fi
exec "$build/bench/bench_runner" "${args[@]}"
