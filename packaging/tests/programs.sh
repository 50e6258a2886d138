# SPDX-License-Identifier: MIT
# Checks on installed programs, shared by check-install.sh, check-package.sh and
# install-run-remove.sh.
# Sourced by a script under "set -euo pipefail"; each function is given all it
# reads (folders, names) as arguments and reads none of its caller's variables.

# Every process a check starts, ended when the check ends however it ends.
started=()
stop_started() {
  local pid
  for pid in "${started[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap stop_started EXIT
trap 'exit 1' INT TERM HUP
# reap PID: waits for a started process to end and forgets it; returns its status.
reap() {
  local pid="$1" status=0 kept=() p
  wait "$pid" || status=$?
  for p in "${started[@]}"; do [[ "$p" == "$pid" ]] || kept+=("$p"); done
  started=("${kept[@]}")
  return $status
}

# This file, and the top of the tree two folders up: there the checks' Python
# package (tests) is found, in the tree and in the clean root scripts/debian13.sh
# copies both into.
programs_sh="$(realpath "${BASH_SOURCE[0]}")"
harness_top="$(cd "$(dirname "$programs_sh")/../.." && pwd)"

# on_private_x FUNCTION ARG...: runs a function of this file on a private X
# server, the checks' own (tests.harness.session: DISPLAY and XAUTHORITY set, a
# server that takes only this run's cookie), ended with the function; returns
# the function's status.
on_private_x() {
  PYTHONPATH="$harness_top" /usr/bin/python3 -B -m tests.harness.session -- \
    bash -c 'set -euo pipefail; source "$0"; "$@"' "$programs_sh" "$@"
}

# shows_windows SCRATCH DIR NAME...: on the X server of the environment, each
# program in DIR shows a window within 30 s. Logs go to SCRATCH.
shows_windows() {
  local scratch="$1" dir="$2" name app failed=0
  shift 2
  mkdir -p -m 700 "$scratch/runtime"
  for name in "$@"; do
    XDG_RUNTIME_DIR="$scratch/runtime" "$dir/$name" >"$scratch/$name.x11.log" 2>&1 &
    app=$!
    started+=($app)
    if timeout 30 xdotool search --sync --onlyvisible --pid "$app" >/dev/null 2>&1; then
      echo "$name showed its window"
    else
      echo "FAIL: $name showed no window:"
      sed 's/^/    /' "$scratch/$name.x11.log"
      failed=1
    fi
    kill "$app" 2>/dev/null || true
    reap "$app" || true
  done
  return $failed
}

# windows_as_entries SCRATCH ROOT ID_PREFIX NAME...: on the X server of the
# environment, each window of a program installed under ROOT carries the class
# its menu entry names and the game's icons. Logs go to SCRATCH.
windows_as_entries() {
  local scratch="$1" root="$2" id_prefix="$3" name desktop wm_class app window class icons failed=0
  shift 3
  mkdir -p -m 700 "$scratch/runtime"
  for name in "$@"; do
    desktop="$root/usr/share/applications/$id_prefix.${name,,}.desktop"
    wm_class="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch/runtime" "$root/usr/games/$name" >"$scratch/$name.x11.log" 2>&1 &
    app=$!
    started+=($app)
    window="$(timeout 10 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -n1 || true)"
    if [[ -z "$window" ]]; then
      echo "FAIL: $name showed no window on X11"
      sed 's/^/    /' "$scratch/$name.x11.log"
      failed=1
    else
      class="$(xprop -id "$window" WM_CLASS)"
      [[ "$class" == *", \"$wm_class\"" ]] ||
        { echo "FAIL: $name: window class $class, its menu entry says StartupWMClass=$wm_class"; failed=1; }
      # xprop draws each icon of the window, headed by its size.
      icons="$(xprop -len 1000000 -id "$window" _NET_WM_ICON | { grep -o 'Icon ([0-9]* x [0-9]*)' || true; } | tr '\n' ' ')"
      [[ "$icons" == "Icon (48 x 48) Icon (256 x 256) " ]] ||
        { echo "FAIL: $name: its window icons are '$icons', not the game's 48 and 256 px icons"; failed=1; }
    fi
    kill "$app" 2>/dev/null || true
    reap "$app" || true
  done
  return $failed
}

# expected_files PREFIX BINDIR ID_PREFIX NAME...: the files an install of the
# named games holds under PREFIX, one a line, sorted; the licence and the
# changelog come with any of them.
expected_files() {
  local prefix="$1" bindir="$2" id_prefix="$3" name id
  shift 3
  {
    echo ".$prefix/share/doc/japanese-desktop-games/copyright"
    echo ".$prefix/share/doc/japanese-desktop-games/changelog.gz"
    for name in "$@"; do
      id="$id_prefix.${name,,}"
      echo ".$prefix/$bindir/$name"
      echo ".$prefix/share/man/man6/$name.6.gz"
      echo ".$prefix/share/man/ja/man6/$name.6.gz"
      echo ".$prefix/share/applications/$id.desktop"
      echo ".$prefix/share/metainfo/$id.metainfo.xml"
      echo ".$prefix/share/icons/hicolor/scalable/apps/$id.svg"
      echo ".$prefix/share/icons/hicolor/48x48/apps/$id.png"
      echo ".$prefix/share/icons/hicolor/256x256/apps/$id.png"
    done
  } | LC_ALL=C sort
}

# starts_offscreen SCRATCH DIR NAME...: each program in DIR starts on the
# offscreen platform, chosen by Qt's own -platform option with no display in
# the environment, and is still running a second later; a crash, a missing
# library or a missing platform plugin ends it before that. Logs go to SCRATCH.
starts_offscreen() {
  local scratch="$1" dir="$2" name i status failed=0
  shift 2
  local -a pids=()
  local runtime="$scratch/runtime"
  mkdir -p -m 700 "$runtime"
  for name in "$@"; do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
      "$dir/$name" -platform offscreen >"$scratch/$name.log" 2>&1 &
    pids+=($!)
    started+=($!)
  done
  sleep 1
  i=0
  for name in "$@"; do
    if kill -0 "${pids[$i]}" 2>/dev/null; then
      kill -TERM "${pids[$i]}"
      reap "${pids[$i]}" && status=0 || status=$?
      [[ $status -eq 143 ]] || { echo "FAIL: $dir/$name ended with status $status when stopped"; failed=1; }
    else
      reap "${pids[$i]}" && status=0 || status=$?
      echo "FAIL: $dir/$name ended by itself with status $status within a second:"
      sed 's/^/    /' "$scratch/$name.log"
      failed=1
    fi
    i=$((i + 1))
  done
  return $failed
}

# no_build_paths DIR NAME...: no program in DIR looks for libraries in the build tree.
no_build_paths() {
  local dir="$1" name failed=0
  shift
  for name in "$@"; do
    if readelf -d "$dir/$name" | grep -E '\((RPATH|RUNPATH)\)'; then
      echo "FAIL: $dir/$name carries a library search path"
      failed=1
    fi
  done
  return $failed
}

# hardened DIR NAME...: each program in DIR is built as Debian hardens its
# own: position independent, full RELRO with BIND_NOW, a stack protector and
# fortified calls; and stripped, without the compilers' .comment notes.
hardened() {
  local dir="$1" name program dynamic symbols sections failed=0
  shift
  for name in "$@"; do
    program="$dir/$name"
    dynamic="$(readelf -d "$program")" symbols="$(readelf --dyn-syms -W "$program")"
    sections="$(readelf -S -W "$program")"
    [[ "$(readelf -h "$program")" == *"DYN (Position-Independent Executable file)"* ||
       "$(readelf -h "$program")" == *"DYN (Shared object file)"* ]] || { echo "FAIL: $name is not position independent"; failed=1; }
    readelf -l -W "$program" | grep -q GNU_RELRO || { echo "FAIL: $name has no RELRO segment"; failed=1; }
    [[ "$dynamic" =~ \(FLAGS\).*BIND_NOW || "$dynamic" =~ \(FLAGS_1\).*NOW ]] || { echo "FAIL: $name is not linked with BIND_NOW"; failed=1; }
    grep -qw __stack_chk_fail <<<"$symbols" || { echo "FAIL: $name has no stack protector (__stack_chk_fail)"; failed=1; }
    grep -qE ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" || { echo "FAIL: $name calls no fortified function (__*_chk)"; failed=1; }
    grep -qE ' \.comment ' <<<"$sections" && { echo "FAIL: $name keeps its .comment section"; failed=1; }
    grep -qE ' \.symtab ' <<<"$sections" && { echo "FAIL: $name is not stripped"; failed=1; }
  done
  return $failed
}

# runs_from_entries ROOT PREFIX BINDIR ID_PREFIX NAME...: each installed menu
# entry under ROOT starts its program where this install put it.
runs_from_entries() {
  local root="$1" prefix="$2" bindir="$3" id_prefix="$4" name failed=0
  shift 4
  for name in "$@"; do
    grep -qxF "Exec=$prefix/$bindir/$name" "$root$prefix/share/applications/$id_prefix.${name,,}.desktop" \
      || { echo "FAIL: the installed entry of $name does not start $prefix/$bindir/$name"; failed=1; }
  done
  return $failed
}

# answers_options SCRATCH DIR VERSION NAME...: with no display at all, each
# program in DIR answers --help and --version on stdout with status 0, and
# refuses an unknown option with a usage line on stderr and status 2.
answers_options() {
  local scratch="$1" dir="$2" version="$3" name option want status out err failed=0
  shift 3
  for name in "$@"; do
    for option in --help --version --no-such-option; do
      status=0
      env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$dir/$name" "$option" \
        >"$scratch/$name.out" 2>"$scratch/$name.err" </dev/null || status=$?
      out="$(cat "$scratch/$name.out")" err="$(cat "$scratch/$name.err")"
      case "$option" in
        --help) want=0; [[ "$out" == "Usage: $name "* && "$out" == *"man 6 $name"* && -z "$err" ]] ;;
        --version) want=0; [[ "$out" == "$name $version"$'\n'* && -z "$err" ]] ;;
        *) want=2; [[ -z "$out" && "$err" == *"unknown option '$option'"*$'\n'"Usage: $name "* ]] ;;
      esac && [[ $status -eq $want ]] || {
        echo "FAIL: $name $option: status $status (want $want) or not the text it should print; stdout, stderr:"
        sed 's/^/    /' "$scratch/$name.out" "$scratch/$name.err"
        failed=1
      }
    done
  done
  return $failed
}

# man_pages_read MANDIR NAME...: man finds each program's page in MANDIR, in
# English and (asked for Japanese) in Japanese, renders it without a warning,
# and its NAME line, which whatis shows, is the program and a plain summary.
man_pages_read() {
  local mandir="$1" name language page found warnings whatis failed=0
  shift
  for name in "$@"; do
    for language in en ja; do
      page="$mandir/man6/$name.6.gz"
      [[ $language == en ]] || page="$mandir/$language/man6/$name.6.gz"
      found="$(MANPATH="$mandir" LC_ALL=C.UTF-8 man -L "$language" -w "$name" 2>&1 || true)"
      [[ "$found" == "$page" ]] || { echo "FAIL: man -L $language -w $name finds '$found', not $page"; failed=1; }
      warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || echo "man failed")"
      [[ -z "$warnings" ]] || { echo "FAIL: $page renders with warnings:"; sed 's/^/    /' <<<"$warnings"; failed=1; }
      whatis="$(lexgrog "$page" 2>&1 || true)"
      [[ "$whatis" =~ ^"$page: \"$name - "[^:\\]+\"$ ]] || { echo "FAIL: $page: whatis reads $whatis"; failed=1; }
    done
  done
  return $failed
}
