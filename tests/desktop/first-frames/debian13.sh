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
# first-frames/<Qt major.minor>/ here. It runs in the root by
# scripts/debian13.sh --in-root, which makes the root if it is missing, waits
# for its lock, gives the run a folder of its own in the root's /var/tmp, in a
# mount and a process namespace of its own, and removes that folder and its
# mounts when it ends.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
(($# == 1 || $# == 2)) || { echo "usage: $0 COMMIT [PATCH]" >&2; exit 2; }
commit="$1"
patch="${2:+$(realpath "$2")}"

# The root's lock, mounts and a folder of this run's own, from scripts/debian13.sh.
if [[ -z "${GAMES_DEBIAN13_WORK:-}" ]]; then
  exec "$root/scripts/debian13.sh" --in-root "$BASH" "$(realpath "${BASH_SOURCE[0]}")" "$@"
fi
work="$GAMES_DEBIAN13_WORK"
inside="$GAMES_DEBIAN13_INSIDE"

# The check as committed here; the games as they were at COMMIT.
git clone -q --no-hardlinks "$root" "$work/check"
git clone -q --no-hardlinks "$root" "$work/before"
git -C "$work/before" -c advice.detachedHead=false checkout -q "$commit"
[[ -z "$patch" ]] || git -C "$work/before" apply "$patch"
echo "Debian 13 root: the first frames of $(git -C "$work/before" log -1 --format='%h %s')${patch:+ with $patch}"
source "$root/scripts/games.sh"
games_read "$work/before"
run_in "$GAMES_DEBIAN13_ROOT" bash -c 'cd "$1" && shift && scripts/setup.sh --for-tests "$@"' _ "$inside/before" "${GAME_NAMES[@]}"
mkdir "$work/frames"
for game in "${GAME_NAMES[@]}"; do
  run_in "$GAMES_DEBIAN13_ROOT" /usr/bin/env PYTHONPATH="$inside/check" /usr/bin/python3 -B -m tests.desktop.check_first_frame "$game" \
    "$inside/before/build/${GAME_FOLDER[$game]}/$game" "$inside/frames" --write
done
for version in "$work/frames"/*/; do
  mkdir -p "$root/tests/desktop/first-frames/$(basename "$version")"
  cp "$version"*.png "$root/tests/desktop/first-frames/$(basename "$version")/"
  echo "kept in tests/desktop/first-frames/$(basename "$version")/: $(cd "$version" && echo *.png)"
done
