#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the first-frame pictures for the Qt of Debian 13 (6.8) in the root that
# scripts/debian13.sh keeps, from a build of COMMIT, the tree as it drew before
# the work the pictures guard:
#   tests/desktop/first-frames/debian13.sh COMMIT [PATCH]
# PATCH (a file for `git apply`) is put on COMMIT before it is built, for an
# older tree that needs a fix to build there. The games are built with g++ as
# ./run-tests builds them (scripts/setup.sh --for-tests, a Debug tree), and this
# checkout's committed check_first_frame.py writes each picture (--write) into
# first-frames/<Qt major.minor>/ here. The root must exist (scripts/debian13.sh
# makes it). Like scripts/debian13.sh it waits for the root's lock, works in a
# folder of its own in the root's /var/tmp, in a mount and a process namespace
# of its own, and removes that folder and its mounts when it ends.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
chroot_dir="${GAMES_DEBIAN13_ROOT:-/var/cache/japanese-desktop-games/debian13}"
(($# == 1 || $# == 2)) || { echo "usage: $0 COMMIT [PATCH]" >&2; exit 2; }
commit="$1"
patch="${2:+$(realpath "$2")}"

if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: the Debian 13 root needs root, and there is no sudo" >&2; exit 1; }
  exec sudo --preserve-env=GAMES_DEBIAN13_ROOT "$BASH" "${BASH_SOURCE[0]}" "$@"
fi
if [[ -z "${GAMES_DEBIAN13_NAMESPACE:-}" ]]; then
  GAMES_DEBIAN13_NAMESPACE=1 exec unshare --mount --propagation private --pid --fork --mount-proc \
    "$BASH" "${BASH_SOURCE[0]}" "$@"
fi
[[ -f "$chroot_dir/.games-root-complete" ]] ||
  { echo "error: no Debian 13 root in $chroot_dir: scripts/debian13.sh makes it" >&2; exit 1; }
exec {lock}>"$chroot_dir.lock"
if ! flock -n "$lock"; then
  echo "Waiting for the other run on $chroot_dir to end"
  flock "$lock"
fi

mounted=()
work=""
cleanup() {
  local status=$? i pid
  # This namespace's /proc shows this run's processes only: none may outlive it.
  for pid in /proc/[0-9]*; do
    pid="${pid#/proc/}"
    [[ $pid -eq $$ ]] || kill -KILL "$pid" 2>/dev/null || true
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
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

mount -t proc proc "$chroot_dir/proc"; mounted+=("$chroot_dir/proc")
for path in /sys /dev /dev/pts; do
  mount --bind "$path" "$chroot_dir$path"; mounted+=("$chroot_dir$path")
done
work="$(mktemp -d "$chroot_dir/var/tmp/games-ci.XXXXXX")"
inside="${work#"$chroot_dir"}"
run_in() {
  chroot "$chroot_dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# The check as committed here; the games as they were at COMMIT.
git clone -q --no-hardlinks "$root" "$work/check"
git clone -q --no-hardlinks "$root" "$work/before"
git -C "$work/before" -c advice.detachedHead=false checkout -q "$commit"
[[ -z "$patch" ]] || git -C "$work/before" apply "$patch"
echo "Debian 13 root: the first frames of $(git -C "$work/before" log -1 --format='%h %s')${patch:+ with $patch}"
source "$root/scripts/games.sh"
games_read "$work/before"
run_in bash -c 'cd "$1" && shift && scripts/setup.sh --for-tests "$@"' _ "$inside/before" "${GAME_NAMES[@]}"
mkdir "$work/frames"
for game in "${GAME_NAMES[@]}"; do
  run_in /usr/bin/python3 -B "$inside/check/tests/desktop/check_first_frame.py" "$game" \
    "$inside/before/build/${GAME_FOLDER[$game]}/$game" "$inside/frames" --write
done
for version in "$work/frames"/*/; do
  mkdir -p "$root/tests/desktop/first-frames/$(basename "$version")"
  cp "$version"*.png "$root/tests/desktop/first-frames/$(basename "$version")/"
  echo "kept in tests/desktop/first-frames/$(basename "$version")/: $(cd "$version" && echo *.png)"
done
