#!/usr/bin/env bash
# Installs what building and playing the games needs, when it is missing, then
# configures and builds the tree. Quick the second time: nothing is reinstalled
# and the build is incremental.
#   scripts/setup.sh [--for-tests] [cmake targets...]
# GAMES_BUILD_DIR and GAMES_BUILD_TYPE (Debug unless set) choose the build tree
# and how a new one is configured: ./play uses a Release tree of its own.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GAMES_BUILD_DIR:-$root/build}"

# Building and playing: compiler, CMake, Qt 6 Widgets, a Japanese gothic font,
# the Qt 6 frontend of fcitx5 so the Japanese input method reaches the games,
# Qt's own texts in Japanese, Qt's Wayland platform, and dpkg-dev for the
# Debian package (scripts/package.sh).
packages=(g++ make cmake qt6-base-dev fonts-ipafont-gothic fcitx5-frontend-qt6
          qt6-translations-l10n qt6-wayland dpkg-dev)
if [[ "${1:-}" == "--for-tests" ]]; then
  shift
  # The validators of the menu entries and metadata, the SVG renderer the icon
  # check uses, and the headless Wayland compositor of the wayland tests.
  packages+=(desktop-file-utils appstream librsvg2-bin weston)
  packages+=(xvfb xauth xdotool x11-utils imagemagick)
  # The desktop checks (tests/desktop): a session bus, the accessibility bus and
  # its Python bindings, and fcitx5 with Mozc to type Japanese into roded.
  packages+=(dbus at-spi2-core gir1.2-atspi-2.0 python3-gi fcitx5 fcitx5-mozc)
  # The exit tests close each window as a window manager does (WM_DELETE_WINDOW).
  packages+=(python3-xlib)
fi

installed() { [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" == installed ]]; }

# roded is played through a Japanese input method: where none is installed,
# bring fcitx5 with Mozc (Ctrl+Space switches it on).
if [[ " $* " == *" roded "* ]] && ! installed fcitx5-mozc && ! installed ibus-mozc; then
  packages+=(fcitx5 fcitx5-mozc)
fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${GAMES_BUILD_TYPE:-Debug}" ${GAMES_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"}
