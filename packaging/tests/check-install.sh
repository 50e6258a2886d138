#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` puts the programs, menu entries, icons and metadata in their
# places (games/ under /usr, bin/ under another prefix) and nothing else, and
# the installed programs start and answer --help and --version, and their
# manual pages are found and read.
#   check-install.sh BUILD_DIR ID_PREFIX VERSION NAME...
set -euo pipefail
build="$1" id_prefix="$2" version="$3"
shift 3
scratch="$build/install-check"
source "$(dirname "${BASH_SOURCE[0]}")/programs.sh"
rm -rf "$scratch"
mkdir -p "$scratch"

failed=0
for case in "/usr games" "/opt/japanese-desktop-games bin"; do
  read -r prefix bindir <<<"$case"
  root="$scratch/root"
  rm -rf "$root"
  DESTDIR="$root" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
  if ! diff -u <(expected_files "$prefix" "$bindir" "$id_prefix" "$@") \
               <(cd "$root" && find . -type f -o -type l | LC_ALL=C sort); then
    echo "FAIL: the install under $prefix holds other files than expected (- expected, + installed)"
    failed=1
  fi
  runs_from_entries "$root" "$prefix" "$bindir" "$id_prefix" "$@" || failed=1
  ((failed)) || starts_offscreen "$scratch" "$root$prefix/$bindir" "$@" || failed=1
  ((failed)) || answers_options "$scratch" "$root$prefix/$bindir" "$version" "$@" || failed=1
  ((failed)) || man_pages_read "$root$prefix/share/man" "$@" || failed=1
done
((failed)) || echo "install tree as expected for: $*"
exit $failed
