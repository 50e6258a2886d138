#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of the games of games.list:  scripts/package.sh
# Installs what building needs when it is missing (through scripts/setup.sh),
# builds a release of the programs in build-package/ (or GAMES_PACKAGE_BUILD_DIR)
# with Debian's hardening flags, and writes the package there:
#   build-package/japanese-desktop-games_<version>_<architecture>.deb
# Install it with:  sudo apt install ./build-package/japanese-desktop-games_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GAMES_PACKAGE_BUILD_DIR:-$root/build-package}"
source "$root/scripts/games.sh"
games_read "$root" || exit 1

# The packages building needs and a Release tree with dpkg-buildflags' flags;
# "help" builds nothing and only lists the targets.
GAMES_BUILD_DIR="$build" GAMES_BUILD_TYPE=Release "$root/scripts/setup.sh" help \
  > >(grep -v -e '^\.\.\. ' -e '^The following')
# Installing builds only what is installed (the programs), not the tests.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${GAME_NAMES[@]}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/*.deb
