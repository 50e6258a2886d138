#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole suite on a loaded machine: ./run-tests (extra arguments go to
# ctest) while stress-ng keeps one CPU worker per core busy beside ctest's own
# parallel run. The tree is built first, without the load; the load is bounded
# in time (--timeout) and ended with the run, however the run ends. As in every
# run, only the checks labelled timing get a second run, each one named.
#   scripts/loaded.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" --for-tests
cores="$(nproc)"
echo "loaded: stress-ng with $cores CPU workers beside the suite"
# Its own session, so that the end takes its workers with it; an hour at most.
setsid stress-ng --cpu "$cores" --timeout 3600s --quiet </dev/null >/dev/null 2>&1 &
load=$!
stop_load() {
  kill -TERM -- "-$load" 2>/dev/null || true
  wait "$load" 2>/dev/null || true
}
trap stop_load EXIT
trap 'exit 130' INT TERM
"$root/run-tests" "$@"
