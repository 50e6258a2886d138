#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of the four games:  scripts/package.sh
# Installs what building needs when it is missing (through scripts/setup.sh),
# builds a release in build-package/ and writes the package there:
#   build-package/japanese-desktop-games_<version>_<architecture>.deb
# Install it with:  sudo apt install ./build-package/japanese-desktop-games_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GAMES_PACKAGE_BUILD_DIR:-$root/build-package}"

# The packages building needs; "help" builds nothing and only lists the targets.
GAMES_BUILD_DIR="$build" "$root/scripts/setup.sh" help > >(grep -v -e '^\.\.\. ' -e '^The following')
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/*.deb
