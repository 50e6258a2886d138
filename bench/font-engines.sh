#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Where a program makes each font engine (a face at one size, about 2 million
# instructions the first time), up to the first flush of its window and a
# little after: run under gdb on a private X server (the checks' own,
# tests.harness.session), one line an engine with the first frames of the
# program's own code (or of Qt's drawing) that asked for it.
#   bench/font-engines.sh PROGRAM [ARGS...]
# Needs gdb and Xvfb. The window's first frame is the first FLUSH line.
set -euo pipefail
(($#)) || { echo "usage: bench/font-engines.sh PROGRAM [ARGS...]" >&2; exit 2; }
for tool in gdb Xvfb; do
  command -v "$tool" >/dev/null || { echo "error: $tool is missing" >&2; exit 1; }
done
# The script runs again on the private desktop, which ends with it.
if [[ "$1" != --on-desktop ]]; then
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  PYTHONPATH="$root" exec /usr/bin/python3 -B -m tests.harness.session -- bash "${BASH_SOURCE[0]}" --on-desktop "$@"
fi
shift
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cat >"$scratch/engines.gdb" <<'GDB'
set pagination off
set breakpoint pending on
break QFontEngineFT::init(QFontEngine::FaceId, bool, QFontEngine::GlyphFormat, QFreetypeFace*)
commands
silent
printf "=== ENGINE\n"
bt 25
cont
end
break QWidgetRepaintManager::flush
commands
silent
printf "=== FLUSH\n"
cont
end
run
GDB
mkdir -p "$scratch/home"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/home" LANG=C.UTF-8 \
  timeout -s INT 8 gdb -q -batch -x "$scratch/engines.gdb" --args "$@" 2>&1 |
  awk '/=== ENGINE/ { if (n && line != "") print line; n++; line = "engine " n ":"; got = 0; next }
       /=== FLUSH/  { if (n && line != "") { print line; line = "" } if (!flushes++) print "FLUSH (the first frame)"; next }
       /^#/ { if (got < 2 && $0 ~ /formkit|slot::|typing::|swatter::|arrows::|paintEvent|QLineEdit|QStyle|drawItemText/) {
                s = $0; sub(/^#[0-9]+ +(0x[0-9a-f]+ in )?/, "", s); sub(/\(.*$/, "", s); line = line " < " s; got++ } }
       END { if (line != "") print line }'
