#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the README's test command inside a minbase Debian 13 (trixie) root, on a
# fresh clone of this checkout's committed state: Qt 6.8, g++ 14 and clang 19.
#   scripts/debian13.sh [ctest arguments...]
#
# The root is made with debootstrap from the Debian mirror that this machine's
# apt uses, and kept for the next run in $GAMES_DEBIAN13_ROOT (default
# /var/cache/japanese-desktop-games/debian13; delete it to start from nothing).
# /proc, /sys, /dev and /dev/pts are mounted for the run, in a mount namespace
# of its own, and unmounted afterwards whatever the outcome. Needs root (sudo is
# used when there is one).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
chroot_dir="${GAMES_DEBIAN13_ROOT:-/var/cache/japanese-desktop-games/debian13}"
suite=trixie

if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: making the Debian 13 root needs root, and there is no sudo" >&2; exit 1; }
  exec sudo --preserve-env=GAMES_DEBIAN13_ROOT,GAMES_CMAKE_ARGS "$BASH" "${BASH_SOURCE[0]}" "$@"
fi

# Mounts made below vanish with this namespace even if the script is killed.
if [[ -z "${GAMES_DEBIAN13_NAMESPACE:-}" ]]; then
  GAMES_DEBIAN13_NAMESPACE=1 exec unshare --mount --propagation private "$BASH" "${BASH_SOURCE[0]}" "$@"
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

# Make the root once: debootstrap into a scratch folder beside it, then move it
# into place, so that an interrupted debootstrap never leaves a half root.
if [[ ! -f "$chroot_dir/.games-root-complete" ]]; then
  mirror="$(host_mirror)" || { echo "error: no Debian mirror found in this machine's apt sources" >&2; exit 1; }
  if ! command -v debootstrap >/dev/null; then
    echo "Installing debootstrap, which makes the Debian 13 root"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends debootstrap
  fi
  mkdir -p "$(dirname "$chroot_dir")"
  rm -rf "$chroot_dir" "$chroot_dir.new"
  echo "Making a minbase Debian 13 root in $chroot_dir"
  debootstrap --variant=minbase "$suite" "$chroot_dir.new" "$mirror" >"$(dirname "$chroot_dir")/debootstrap.log" 2>&1 ||
    { tail -20 "$(dirname "$chroot_dir")/debootstrap.log" >&2; exit 1; }
  touch "$chroot_dir.new/.games-root-complete"
  mv "$chroot_dir.new" "$chroot_dir"
fi

work=/var/tmp/games-ci
mounted=()
cleanup() {
  local status=$? i pid
  # Nothing started inside may outlive the run: it would hold the mounts.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$chroot_dir" ]] && kill -KILL "$pid" 2>/dev/null || true
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

bind() { mount --bind "$1" "$chroot_dir$1"; mounted+=("$chroot_dir$1"); }
mount -t proc proc "$chroot_dir/proc"; mounted+=("$chroot_dir/proc")
bind /sys
bind /dev
bind /dev/pts
cp -L /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null || true

# A fresh clone of what is committed here.
rm -rf "$chroot_dir$work"
mkdir -p "$chroot_dir$work"
git clone -q --no-hardlinks "$root" "$chroot_dir$work/src"
echo "Debian 13 root: testing $(git -C "$chroot_dir$work/src" log -1 --format='%h %s')"

in_root() {
  chroot "$chroot_dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" GAMES_CMAKE_ARGS="${GAMES_CMAKE_ARGS:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# g++ first, then the same suite built with clang in a build tree of its own.
in_root bash -c 'cd "$1" && shift && ./run-tests "$@"' _ "$work/src" "$@"
in_root bash -c 'cd "$1" && shift && CXX=clang++ GAMES_BUILD_DIR="$PWD/build-clang" ./run-tests "$@"' _ "$work/src" "$@"
