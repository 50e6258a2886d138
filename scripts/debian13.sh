#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's test command inside a minbase Debian 13 (trixie) root, on a
# fresh clone of this checkout's committed state: Qt 6.8, g++ 14 and clang 19.
# Then installs the Debian package built there into a clean Debian 13 root with
# apt, runs it and removes it again (packaging/tests/install-run-remove.sh).
#   scripts/debian13.sh [ctest arguments...]
#   scripts/debian13.sh --in-root COMMAND [ARGS...]
# The second form runs COMMAND (on this machine, not in the root) in place of
# the suite, with the root ready as for a run of the suite: under its lock,
# with the root's mounts and a folder of its own in the root's /var/tmp, all of
# which go when COMMAND ends. COMMAND finds the root in GAMES_DEBIAN13_ROOT, its
# folder in GAMES_DEBIAN13_WORK (and as seen inside the root in
# GAMES_DEBIAN13_INSIDE), and runs programs in the root with the bash function
# run_in ROOT COMMAND... (tests/desktop/first-frames/debian13.sh uses it).
#
# The roots are made with debootstrap from the Debian mirror that this
# machine's apt uses, and kept for the next run: the suite's in
# $GAMES_DEBIAN13_ROOT (default /var/cache/japanese-desktop-games/debian13),
# the clean one beside it (<root>.clean: minbase, an init system, adduser and
# the few tools the install check uses), which each run copies and throws away; delete
# them to start from nothing. One run at a time uses a root: a second waits
# for the first (a lock beside the root). Each run works in a folder of its own
# in the root, in a mount namespace and a process namespace of its own: /proc,
# /sys, /dev and /dev/pts are mounted for the run only, and every process the
# run started, and only those, is ended with it. Needs root (sudo is used when
# there is one).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
chroot_dir="${GAMES_DEBIAN13_ROOT:-/var/cache/japanese-desktop-games/debian13}"
suite=trixie
[[ "${1:-}" != --in-root || $# -gt 1 ]] || { echo "usage: $0 --in-root COMMAND [ARGS...]" >&2; exit 2; }

if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: making the Debian 13 root needs root, and there is no sudo" >&2; exit 1; }
  exec sudo --preserve-env=GAMES_DEBIAN13_ROOT,GAMES_CMAKE_ARGS "$BASH" "${BASH_SOURCE[0]}" "$@"
fi

# Mounts made below vanish with this mount namespace even if the script is
# killed, and every process started below lives in this process namespace,
# whose first process this script is: when it ends, the kernel ends them all.
if [[ -z "${GAMES_DEBIAN13_NAMESPACE:-}" ]]; then
  GAMES_DEBIAN13_NAMESPACE=1 exec unshare --mount --propagation private --pid --fork --mount-proc \
    "$BASH" "${BASH_SOURCE[0]}" "$@"
fi
clean_dir="$chroot_dir.clean"
mkdir -p "$(dirname "$chroot_dir")"
exec {lock}>"$chroot_dir.lock"
if ! flock -n "$lock"; then
  echo "Waiting for the other run on $chroot_dir to end"
  flock "$lock"
fi

# The Debian mirror of this machine's apt sources: the first archive entry (not
# the security one), from deb822 .sources files or one-line sources.list files.
host_mirror() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    uri="$(awk '
      function flush() { if (!found && uris != "" && suites != "" && suites !~ /-security/ && types ~ /(^| )deb( |$)/) { split(uris, u, " "); print u[1]; found = 1; exit } }
      /^[[:space:]]*$/ { flush(); uris = suites = types = ""; next }
      /^#/ { next }
      /^[A-Za-z-]+:/ { key = tolower(substr($0, 1, index($0, ":") - 1)); value = substr($0, index($0, ":") + 1); sub(/^[[:space:]]+/, "", value)
                       if (key == "uris") uris = value; else if (key == "suites") suites = value; else if (key == "types") types = value }
      END { flush() }' "$f")"
    [[ -n "$uri" ]] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    uri="$(awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } if ($(i+1) !~ /-security/) { print $i; exit } }' "$f")"
    [[ -n "$uri" ]] && { echo "$uri"; return; }
  done
  return 1
}

mounted=()
work=""
cleanup() {
  local status=$? i pid
  # Nothing started inside may outlive the run: it would hold the mounts. This
  # namespace's /proc shows this run's processes only.
  for pid in /proc/[0-9]*; do
    pid="${pid#/proc/}"
    [[ $pid -eq $$ ]] || kill -KILL "$pid" 2>/dev/null || true
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  # The run's folder goes, unless something is still mounted inside it.
  if [[ -n "$work" ]]; then
    if awk -v w="$work" '$5 == w || index($5, w "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
      echo "warning: $work is left: something is still mounted inside it" >&2
    else
      rm -rf --one-file-system "$work"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# mount_system ROOT: /proc, /sys, /dev and /dev/pts inside ROOT for this run,
# and the host's name servers.
mount_system() {
  local into="$1" path
  mount -t proc proc "$into/proc"; mounted+=("$into/proc")
  for path in /sys /dev /dev/pts; do
    mount --bind "$path" "$into$path"; mounted+=("$into$path")
  done
  cp -L /etc/resolv.conf "$into/etc/resolv.conf" 2>/dev/null || true
}
unmount_from() {
  local into="$1" i kept=()
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    if [[ "${mounted[i]}" == "$into"/* ]]; then
      umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
    else
      kept=("${mounted[i]}" "${kept[@]}")
    fi
  done
  mounted=("${kept[@]}")
}
# run_in ROOT COMMAND...: runs COMMAND in ROOT with a clean environment.
run_in() {
  local into="$1"
  shift
  chroot "$into" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" GAMES_CMAKE_ARGS="${GAMES_CMAKE_ARGS:-}" \
    DEBIAN_FRONTEND=noninteractive PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# minbase DIR: debootstrap into a scratch folder DIR.new, so that an
# interrupted debootstrap never leaves a half root where DIR is looked for.
mirror=""
minbase() {
  local target="$1"
  if [[ -z "$mirror" ]]; then
    mirror="$(host_mirror)" || { echo "error: no Debian mirror found in this machine's apt sources" >&2; exit 1; }
  fi
  if ! command -v debootstrap >/dev/null; then
    echo "Installing debootstrap, which makes the Debian 13 roots"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends debootstrap
  fi
  rm -rf "$target.new"
  debootstrap --variant=minbase "$suite" "$target.new" "$mirror" >"$target.log" 2>&1 ||
    { tail -20 "$target.log" >&2; exit 1; }
}

# The suite's root, made once; its minbase is kept as the start of the clean root.
if [[ ! -f "$chroot_dir/.games-root-complete" ]]; then
  rm -rf "$chroot_dir"
  echo "Making a minbase Debian 13 root in $chroot_dir"
  minbase "$chroot_dir"
  touch "$chroot_dir.new/.games-root-complete"
  if [[ ! -f "$clean_dir/.games-root-complete" ]]; then
    rm -rf "$clean_dir.new"
    cp -a "$chroot_dir.new" "$clean_dir.new"
  fi
  mv "$chroot_dir.new" "$chroot_dir"
fi
# The clean root: minbase with what every installed Debian has and minbase
# leaves out (an init system, which Qt's recommends would otherwise bring and
# apt never removes again; adduser, of priority important, which apt keeps once
# it is there as an alternative of its own dependency), the recommends of all
# that, and the tools of the install check: an X server, xdotool, xprop and
# xdpyinfo, man, a Japanese locale, and Python for the checks' private desktop
# (tests.harness.session). Made once, and completed when this list changes.
clean_packages=(init adduser xvfb xauth xdotool x11-utils man-db locales python3)
if [[ "$(cat "$clean_dir/.games-clean-complete" 2>/dev/null)" != "${clean_packages[*]}" ]]; then
  if [[ -f "$clean_dir/.games-root-complete" ]]; then
    rm -rf "$clean_dir.new"
    mv "$clean_dir" "$clean_dir.new"
  elif [[ ! -f "$clean_dir.new/.games-root-complete" ]]; then
    rm -rf "$clean_dir"
    echo "Making a clean minbase Debian 13 root in $clean_dir"
    minbase "$clean_dir"
    touch "$clean_dir.new/.games-root-complete"
  fi
  echo "Adding an init system and the install check's tools to $clean_dir"
  mount_system "$clean_dir.new"
  run_in "$clean_dir.new" apt-get -q -o DPkg::Lock::Timeout=600 update >"$clean_dir.log" 2>&1 &&
    run_in "$clean_dir.new" apt-get -q -y install "${clean_packages[@]}" >>"$clean_dir.log" 2>&1 &&
    run_in "$clean_dir.new" apt-get -q -y --fix-policy install >>"$clean_dir.log" 2>&1 &&
    run_in "$clean_dir.new" sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen &&
    run_in "$clean_dir.new" locale-gen >>"$clean_dir.log" 2>&1 ||
    { tail -20 "$clean_dir.log" >&2; exit 1; }
  unmount_from "$clean_dir.new"
  echo "${clean_packages[*]}" >"$clean_dir.new/.games-clean-complete"
  mv "$clean_dir.new" "$clean_dir"
fi

mount_system "$chroot_dir"
# This run's folder inside the root (earlier versions of this script used one
# fixed folder, removed here once).
rm -rf --one-file-system "$chroot_dir/var/tmp/games-ci"
work="$(mktemp -d "$chroot_dir/var/tmp/games-ci.XXXXXX")"
inside="${work#"$chroot_dir"}"

if [[ "${1:-}" == --in-root ]]; then
  shift
  export GAMES_DEBIAN13_ROOT="$chroot_dir" GAMES_DEBIAN13_WORK="$work" GAMES_DEBIAN13_INSIDE="$inside"
  export -f run_in
  "$@"
  exit
fi

# A fresh clone of what is committed here.
git clone -q --no-hardlinks "$root" "$work/src"
echo "Debian 13 root: testing $(git -C "$work/src" log -1 --format='%h %s')"

# g++ first, then the same suite built with clang in a build tree of its own.
run_in "$chroot_dir" bash -c 'cd "$1" && shift && ./run-tests "$@"' _ "$inside/src" "$@"
run_in "$chroot_dir" bash -c 'cd "$1" && shift && CXX=clang++ GAMES_BUILD_DIR="$PWD/build-clang" ./run-tests "$@"' _ "$inside/src" "$@"

# The package, built with g++ as scripts/package.sh builds it (the package test
# of the first suite left its tree there), installed, run and removed in a copy
# of the clean root, which shares the suite root's downloaded packages.
echo "Debian 13: installing, running and removing the package in a clean root"
run_in "$chroot_dir" bash -c 'cd "$1" && GAMES_PACKAGE_BUILD_DIR="$PWD/build/package-release" scripts/package.sh' \
  _ "$inside/src" >"$work/package.log" 2>&1 || { cat "$work/package.log"; exit 1; }
debs=("$work"/src/build/package-release/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "error: scripts/package.sh made no single package: ${debs[*]}" >&2; exit 1; }
fresh="$work/clean"
cp -a "$clean_dir" "$fresh"
mount_system "$fresh"
mount --bind "$chroot_dir/var/cache/apt/archives" "$fresh/var/cache/apt/archives"; mounted+=("$fresh/var/cache/apt/archives")
# The install check and the harness package it starts its X server with, laid out as in the tree.
mkdir -p "$fresh/check/packaging" "$fresh/check/tests"
cp -a "$work/src/packaging/tests" "$fresh/check/packaging/"
cp -a "$work/src/tests/__init__.py" "$work/src/tests/harness" "$fresh/check/tests/"
cp -a "${debs[0]}" "$fresh/check/"
source "$root/scripts/games.sh"
games_read "$work/src"
version="$(dpkg-deb -f "${debs[0]}" Version)"
run_in "$fresh" apt-get -q -o DPkg::Lock::Timeout=600 update >/dev/null
run_in "$fresh" /check/packaging/tests/install-run-remove.sh "/check/$(basename "${debs[0]}")" "$version" "${GAME_NAMES[@]}"
