#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package as scripts/package.sh does (a release tree of its
# own inside BUILD_DIR, Debian's hardening flags) and checks it: lintian finds
# nothing at all, the programs are hardened and stripped, section and
# dependencies, a file list of exactly the programs, manual pages, menu
# entries, icons and metadata in their standard places; and, unpacked into a
# scratch root, programs that start on the offscreen platform and show a window
# with the entry's class and an icon on X11.
#   check-package.sh BUILD_DIR ID_PREFIX VERSION NAME...
set -euo pipefail
build="$1" id_prefix="$2" version="$3"
shift 3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scratch="$build/package-check"
source "$here/programs.sh"
rm -rf "$scratch"
mkdir -p "$scratch"

fail() { echo "FAIL: $*"; failed=1; }
failed=0

release="$build/package-release"
if ! GAMES_PACKAGE_BUILD_DIR="$release" "$here/../../scripts/package.sh" >"$scratch/package.log" 2>&1; then
  cat "$scratch/package.log"
  echo "FAIL: scripts/package.sh could not build the package"
  exit 1
fi
debs=("$release"/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: expected one .deb, found: ${debs[*]}"; exit 1; }
deb="${debs[0]}"
echo "built $(basename "$deb")"

# lintian, as pedantic as it gets, has nothing to say.
lintian -I -E --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' >"$scratch/lintian.log" || true
if [[ -s "$scratch/lintian.log" ]]; then
  fail "lintian -I -E --pedantic finds:"
  sed 's/^/    /' "$scratch/lintian.log"
fi

# Control fields.
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "Section is '$(dpkg-deb -f "$deb" Section)', not games"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# libqt6widgets6 and libc6 come from the shared libraries; the font is named.
for dep in libc6 libqt6widgets6 fonts-ipafont-gothic; do
  [[ ",$depends" =~ [,|]\ *$dep( |,|$) ]] || fail "Depends lacks $dep"
done
# What the games play on without is recommended or suggested, never a hard
# dependency: Qt's Wayland platform and translations, the beep's library (where
# the build plays through it: the program names the library it loads at the
# first beep), the sound theme and the way to PulseAudio; the input method.
recommends="$(dpkg-deb -f "$deb" Recommends)" suggests="$(dpkg-deb -f "$deb" Suggests)"
echo "Recommends: $recommends"
echo "Suggests: $suggests"
optional=(qt6-wayland qt6-translations-l10n sound-theme-freedesktop libcanberra-pulse)
grep -qa 'libcanberra\.so' "$release/swatter/dozi" && optional+=('libcanberra0(t64)?')
for rec in "${optional[@]}"; do
  [[ ",$recommends" =~ [,|]\ *$rec( |,|$) ]] || fail "Recommends lacks $rec"
  [[ ",$depends" =~ [,|]\ *$rec( |,|$) ]] && fail "Depends names $rec, which the games start without"
done
[[ ",$recommends" =~ [,|]\ *fcitx5-mozc\ *\|\ *ibus-mozc( |,|$) ]] || fail "Recommends lacks fcitx5-mozc | ibus-mozc"
# The latest changelog entry is that of this version and maintainer.
changelog="$scratch/changelog"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/japanese-desktop-games/changelog.gz | gzip -dc >"$changelog" \
  || fail "the changelog cannot be read"
for field in Version Maintainer; do
  entry="$(dpkg-parsechangelog -l "$changelog" -S "$field" 2>/dev/null || true)"
  [[ "$entry" == "$(dpkg-deb -f "$deb" "$field")" ]] \
    || fail "the changelog's latest $field is '$entry', the package's '$(dpkg-deb -f "$deb" "$field")'"
done

# The file list: exactly the installed files, nothing of the build besides.
if ! diff -u <(expected_files /usr games "$id_prefix" "$@") \
             <(dpkg-deb --fsys-tarfile "$deb" | tar -t -v | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort); then
  fail "the package holds other files than expected (- expected, + packaged)"
fi

root="$scratch/root"
dpkg -x "$deb" "$root"
no_build_paths "$root/usr/games" "$@" || failed=1
hardened "$root/usr/games" "$@" || failed=1
runs_from_entries "$root" /usr games "$id_prefix" "$@" || failed=1
starts_offscreen "$scratch" "$root/usr/games" "$@" || failed=1
answers_options "$scratch" "$root/usr/games" "$version" "$@" || failed=1

# On X11 each window carries the class its menu entry names and the game's icon.
on_private_x windows_as_entries "$scratch" "$root" "$id_prefix" "$@" || failed=1

((failed)) || echo "package as expected for: $*"
exit $failed
