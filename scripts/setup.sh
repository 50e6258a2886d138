#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building and playing the games needs, when it is missing, then
# configures and builds the tree. Quick the second time: nothing is reinstalled
# and the build is incremental. On a machine without apt-get it installs
# nothing: it looks for the pieces itself and names what is missing.
#   scripts/setup.sh [--for-tests] [--quiet] [cmake targets...]
# GAMES_BUILD_DIR and GAMES_BUILD_TYPE (Debug unless set) choose the build tree
# and how a new one is configured: ./play uses a Release tree of its own.
# --quiet (./play's) keeps apt's, CMake's and make's output in the build tree's
# setup.log: a build that has work to do says so in one line and shows its
# progress on one line of a terminal; one with nothing to do prints nothing; a
# failure prints the whole log.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${GAMES_BUILD_DIR:-$root/build}"

for_tests=0 quiet=0
while [[ "${1:-}" == --for-tests || "${1:-}" == --quiet ]]; do
  [[ "$1" == --for-tests ]] && for_tests=1 || quiet=1
  shift
done

# Each package and why it is wanted, said before installing it.
declare -A why=(
  [g++]="the C++ compiler"
  [make]="runs the build"
  [cmake]="configures the build"
  [qt6-base-dev]="Qt 6 Widgets, the toolkit of the games"
  [qt6-base-private-dev]="Qt's platform interface, which gives the Wayland display to the toolkit's frame hold"
  [fonts-ipafont-gothic]="a Japanese gothic font for the windows' texts"
  [fcitx5-frontend-qt6]="lets a Japanese input method reach the games"
  [qt6-translations-l10n]="Qt's own texts in Japanese"
  [qt6-wayland]="Qt's Wayland platform"
  [clang]="the C++ compiler (CXX=clang++)"
  [dpkg-dev]="makes the Debian package (scripts/package.sh)"
  [lintian]="the package test checks the Debian package against Debian's rules"
  [man-db]="the package tests read the games' manual pages (man, lexgrog)"
  [file]="reads the Debian package's shared-library dependencies"
  [desktop-file-utils]="the tests validate the menu entries"
  [appstream]="the tests validate the metadata"
  [librsvg2-bin]="the icon test renders the SVG icons"
  [weston]="the headless Wayland compositor of the wayland tests"
  [xvfb]="the private X servers of the tests"
  [xauth]="the tests' X servers take only their own cookie"
  [xdotool]="the tests click and type into the windows"
  [x11-utils]="the tests read window properties (xprop)"
  [imagemagick]="the tests grab the screen (import)"
  [dbus]="the tests' private session bus"
  [at-spi2-core]="the tests read the windows as a screen reader does"
  [gir1.2-atspi-2.0]="the Python bindings of the accessibility bus"
  [python3-gi]="the Python bindings of the accessibility bus"
  [fcitx5]="a Japanese input method for roded"
  [fcitx5-mozc]="the Mozc engine, which turns romaji into Japanese"
  [ibus]="GNOME's input method, that roded is also tested through"
  [ibus-mozc]="the Mozc engine for ibus"
  [python3-xlib]="the exit tests close windows as a window manager does"
  [pkgconf]="finds libcanberra for the build"
  [libcanberra-dev]="the beep plays the desktop's bell sound through libcanberra"
  [libglib2.0-dev]="the beep reads the desktop's sound settings through GIO"
  [sound-theme-freedesktop]="the bell sound itself"
  [libcanberra-pulse]="libcanberra's way to PulseAudio and PipeWire"
  [pulseaudio]="the sound test's private sound server"
  [pulseaudio-utils]="the sound test records the server's output (parec)"
  [libnss-wrapper]="the desktop tests' account, known to no file of the machine"
  [openbox]="the tests check message boxes in a window manager's frame"
  [xfwm4]="the tests check message boxes in a second window manager's frame"
  [fonts-dejavu-core]="the window managers' title font, that message box titles are measured in"
  [orca]="the screen reader that the speech test listens to"
  [speech-dispatcher]="Orca's speech server, played into ALSA's null device in the speech test"
  [speech-dispatcher-espeak-ng]="the voice Orca speaks with in the speech test"
  [locales]="the Japanese locale Orca runs in, which picks its voice's language (compiled in the test's own folder)"
  [xclip]="the speech test pastes Japanese words into roded"
  [stress-ng]="the load checks keep every core busy while the suite runs"
  [espeak-ng]="the voice tests say every phrase of the games with Debian's Japanese voice"
  [sox]="the voice tests measure how long each phrase takes to say"
  [gnome-shell]="the GNOME checks play the games in a headless GNOME Shell"
  [mutter]="GNOME's window manager, which frames the games there and takes the checks' keys"
  [xwayland]="the X server inside GNOME's Wayland session, where the games' windows go"
)
# CXX=clang++ builds with clang instead of g++.
case "$(basename "${CXX:-g++}")" in
  clang++*) compiler_package=clang ;;
  *) compiler_package=g++ ;;
esac
packages=("$compiler_package" make cmake qt6-base-dev qt6-base-private-dev fonts-ipafont-gothic fcitx5-frontend-qt6
          qt6-translations-l10n qt6-wayland dpkg-dev file
          pkgconf libcanberra-dev libglib2.0-dev sound-theme-freedesktop libcanberra-pulse)
if ((for_tests)); then
  packages+=(desktop-file-utils appstream librsvg2-bin weston xvfb xauth xdotool x11-utils imagemagick
             dbus at-spi2-core gir1.2-atspi-2.0 python3-gi fcitx5 fcitx5-mozc ibus ibus-mozc python3-xlib libnss-wrapper pulseaudio pulseaudio-utils
             openbox xfwm4 fonts-dejavu-core lintian man-db orca speech-dispatcher speech-dispatcher-espeak-ng locales xclip stress-ng espeak-ng sox
             gnome-shell mutter xwayland)
fi

have() { command -v "$1" >/dev/null 2>&1; }

# In quiet mode apt's, CMake's and make's output goes to the log, shown whole
# when a step fails.
log="$build/setup.log"
if ((quiet)) && [[ -f "$log" ]]; then : >"$log"; fi
announced=0
announce() {
  ((quiet && !announced)) || return 0
  announced=1
  echo "$1"
}
run_logged() {
  if ((!quiet)); then
    if [[ "$1" == cmake ]]; then "$@" >/dev/null; else "$@"; fi
    return
  fi
  mkdir -p "$build"
  "$@" >>"$log" 2>&1 && return 0
  local status=$?
  echo "error: '$*' failed; the whole log ($log):" >&2
  cat "$log" >&2
  exit $status
}

# roded is played through a Japanese input method: any engine for fcitx,
# fcitx5 or ibus will do.
ime_engines=(mozc anthy skk kkc)
ime_frameworks=(fcitx fcitx5 ibus)
has_japanese_ime() {
  local framework engine
  for framework in "${ime_frameworks[@]}"; do
    for engine in "${ime_engines[@]}"; do
      if ((use_apt)); then
        installed "$framework-$engine" && return 0
      else
        for f in "/usr/share/fcitx5/addon/$engine.conf" "/usr/share/fcitx/addon/fcitx-$engine.conf" \
                 "/usr/share/ibus/component/$engine.xml"; do
          [[ -e "$f" ]] && return 0
        done
      fi
    done
  done
  return 1
}
no_ime="roded is typed through a Japanese input method, and this machine has none (no Mozc, Anthy, SKK or KKC for fcitx, fcitx5 or ibus)"

use_apt=0
have apt-get && have dpkg-query && use_apt=1
installed() { [[ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" == installed ]]; }

generator=()
if ((use_apt)); then
  if [[ " $* " == *" roded "* ]] && ! has_japanese_ime; then
    echo "$no_ime: installing fcitx5 with Mozc (Ctrl+Space switches it on)."
    packages+=(fcitx5 fcitx5-mozc)
  fi
  missing=()
  for p in "${packages[@]}"; do
    installed "$p" || [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
  done
  if ((${#missing[@]})); then
    if [[ $(id -u) -eq 0 ]]; then
      sudo=()
    elif have sudo; then
      sudo=(sudo)
    else
      echo "error: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
      exit 1
    fi
    echo "Installing with apt-get${sudo:+ (through sudo)}:"
    for p in "${missing[@]}"; do echo "  $p — ${why[$p]:-needed}"; done
    # sudo starts apt-get with a clean environment: the setting goes on its command line.
    apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
    run_logged "${apt[@]}" update -qq
    run_logged "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
  fi
else
  # No apt-get: find each piece, say which are missing, install nothing.
  lacking=()
  compiler=""
  if [[ -n "${CXX:-}" ]]; then
    have "$CXX" && compiler="$CXX"
  else
    for c in c++ g++ clang++; do have "$c" && { compiler="$c"; break; }; done
  fi
  [[ -n "$compiler" ]] || lacking+=("a C++ compiler (g++ or clang++)")
  have cmake || lacking+=("CMake")
  builder=1
  if have make; then :
  elif have ninja; then generator=(-G Ninja)
  else lacking+=("make (or ninja)"); builder=0
  fi
  if [[ -n "$compiler" ]] && have cmake && ((builder)); then
    # Qt 6 as the build finds it: through CMake, with the compiler found above.
    probe="$(mktemp -d)"
    trap 'rm -rf "$probe"' EXIT
    cat >"$probe/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(probe LANGUAGES CXX)
foreach(part Widgets Test)
  find_package(Qt6 6.4 QUIET COMPONENTS ${part})
  if(NOT Qt6${part}_FOUND)
    message(STATUS "lacking: Qt 6 ${part} (its CMake package)")
  endif()
endforeach()
EOF
    if ! out="$(CXX="$compiler" cmake "${generator[@]}" -S "$probe" -B "$probe/build" 2>&1)"; then
      lacking+=("a C++ compiler that CMake can use ($compiler failed)")
    else
      while IFS= read -r line; do lacking+=("$line"); done < <(sed -n 's/^-- lacking: //p' <<<"$out")
    fi
  fi
  if ! have fc-list; then
    lacking+=("fontconfig (fc-list), to find a Japanese font")
  elif [[ -z "$(fc-list :lang=ja family)" ]]; then
    lacking+=("a Japanese font (fontconfig knows none for :lang=ja)")
  fi
  if ((for_tests)); then
    for tool in Xvfb xauth xdotool xprop import weston dbus-daemon desktop-file-validate appstreamcli rsvg-convert \
                fcitx5 ibus-daemon python3 openbox xfwm4 pulseaudio parec lintian stress-ng; do
      have "$tool" || lacking+=("$tool (for the tests)")
    done
  fi
  if ((${#lacking[@]})); then
    echo "error: apt-get is not here to install what is missing, so install these first:" >&2
    printf '  %s\n' "${lacking[@]}" >&2
    exit 1
  fi
  [[ " $* " == *" roded "* ]] && ! has_japanese_ime && echo "warning: $no_ime; install fcitx5 with Mozc to type Japanese." >&2
fi

# A build tree made for another source folder (a moved or copied clone) would
# build the old sources or fail on their vanished paths: make it anew.
if [[ -f "$build/CMakeCache.txt" ]]; then
  made_for="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
  made_in="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$build/CMakeCache.txt")"
  build_real="$(cd "$build" && pwd -P)"
  if [[ "$made_for" != "$(cd "$root" && pwd -P)" && "$made_for" != "$root" ]] ||
     [[ "$made_in" != "$build_real" && "$made_in" != "$build" ]]; then
    if [[ "$build_real" == / || "$build_real" == "$(cd "$root" && pwd -P)" ]]; then
      echo "error: $build holds a CMake cache of another tree ($made_for); set GAMES_BUILD_DIR to a build folder" >&2
      exit 1
    fi
    echo "The build tree $build was made for the sources in $made_for (built in $made_in): making it anew."
    rm -rf "$build"
  fi
fi
# The build itself, in quiet mode: the line that says what happens comes with
# the first file that is compiled or linked, the percentage make reaches on one
# terminal line after it.
build_logged() {
  if ((!quiet)); then
    "$@"
    return
  fi
  local line status=0 progress=0
  [[ -t 1 ]] && progress=1
  mkdir -p "$build"
  : >"$log.build"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log.build"
    if [[ "$line" =~ ^\[\ *([0-9]+)%\]\ (Building|Linking|Generating) || "$line" =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
      announce "$what"
      ((progress)) && printf '\r  %s %% built ' "${BASH_REMATCH[1]}"
    fi
  done < <("$@" 2>&1; echo "status $?")
  ((progress && announced)) && printf '\r\033[K'
  status="$(tail -n 1 "$log.build")"
  status="${status#status }"
  sed '$d' "$log.build" >>"$log"
  rm -f "$log.build"
  if [[ "$status" != 0 ]]; then
    echo "error: the build failed; its whole log ($log):" >&2
    cat "$log" >&2
    exit "$status"
  fi
}
what="Building the games: about 15 s on a fast machine the first time, a few minutes on a slow one"
[[ -f "$build/CMakeCache.txt" ]] && what="Building what changed since the last start"

# Release trees (./play's and the package's) are built with the flags Debian
# builds its own packages with, where dpkg-buildflags is there: fortified calls,
# a stack protector, full RELRO with BIND_NOW, PIE. CMake reads no CPPFLAGS,
# so the preprocessor's go with the compiler's. A tree built with other flags
# is configured again with these (and then rebuilt once).
flags=()
if [[ "${GAMES_BUILD_TYPE:-Debug}" == Release ]] && have dpkg-buildflags; then
  buildflag() { (cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" 2>/dev/null); }
  if cppflags="$(buildflag CPPFLAGS)" && cxxflags="$(buildflag CXXFLAGS)" && ldflags="$(buildflag LDFLAGS)"; then
    cxxflags="$cppflags $cxxflags"
    flags=(-DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags")
    if [[ -f "$build/CMakeCache.txt" ]] &&
       { ! grep -qxF "CMAKE_CXX_FLAGS:STRING=$cxxflags" "$build/CMakeCache.txt" ||
         ! grep -qxF "CMAKE_EXE_LINKER_FLAGS:STRING=$ldflags" "$build/CMakeCache.txt"; }; then
      announce "Building the games again with Debian's hardening flags"
      run_logged cmake "${generator[@]}" -S "$root" -B "$build" "${flags[@]}"
    fi
  fi
fi
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  announce "$what"
  run_logged cmake "${generator[@]}" -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${GAMES_BUILD_TYPE:-Debug}" "${flags[@]}" \
    ${GAMES_CMAKE_ARGS:-}
fi
build_logged cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"}
