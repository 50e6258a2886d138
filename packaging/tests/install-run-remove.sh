#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian package in a clean root with apt, as a player would, runs
# what it brings, removes it and checks that nothing it brought is left. Run as
# root inside that root (scripts/debian13.sh does, in a copy of a minbase
# Debian 13 root with an init system and the tools this check uses):
#   install-run-remove.sh DEB VERSION NAME...
# For each program: --help and --version answer; under a private Xvfb it shows
# a window; man finds its page in English and, in a Japanese locale, in
# Japanese, and renders it. Then `apt-get purge` and `apt-get autoremove
# --purge` must give back exactly the packages there were before, and no file
# of the package may remain. A package that one of those merely suggests counts
# as left behind too (apt would keep it by default).
set -euo pipefail
deb="$1" version="$2"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/programs.sh"
scratch="$(mktemp -d)"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=600)
installed() { dpkg-query -W -f '${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | LC_ALL=C sort; }

installed >"$scratch/before"
"${apt[@]}" install "$deb" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; echo "FAIL: apt could not install $deb"; exit 1; }
brought="$(comm -13 "$scratch/before" <(installed) | wc -l)"
echo "installed with $((brought - 1)) packages it depends on or recommends"
dpkg -L japanese-desktop-games | while read -r path; do [[ -d "$path" ]] || echo "$path"; done >"$scratch/files"

answers_options "$scratch" /usr/games "$version" "$@" || failed=1
for name in "$@"; do
  for locale in C.UTF-8 ja_JP.UTF-8; do
    page=/usr/share/man/man6/$name.6.gz
    [[ $locale == C.UTF-8 ]] || page=/usr/share/man/ja/man6/$name.6.gz
    found="$(LANG="$locale" LC_ALL= man -w "$name" 2>&1 || true)"
    [[ "$found" == "$page" ]] || fail "LANG=$locale man -w $name finds '$found', not $page"
    LANG="$locale" LC_ALL= MANPAGER=cat MANWIDTH=80 man "$name" >"$scratch/$name.$locale.man" 2>&1 || fail "LANG=$locale man $name fails"
    grep -q "^ *$name - " "$scratch/$name.$locale.man" || fail "LANG=$locale man $name shows no NAME line"
  done
done

# Each program's window on a private X server.
on_private_x shows_windows "$scratch" /usr/games "$@" || failed=1

"${apt[@]}" purge japanese-desktop-games >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "apt could not remove the package"; }
"${apt[@]}" -o APT::AutoRemove::SuggestsImportant=false autoremove --purge >>"$scratch/remove.log" 2>&1 \
  || { cat "$scratch/remove.log"; fail "apt autoremove failed"; }
if ! diff -u "$scratch/before" <(installed) >"$scratch/left"; then
  fail "packages differ from before the install (- gone, + left behind):"
  tail -n +3 "$scratch/left" | sed 's/^/    /'
fi
while read -r path; do
  [[ ! -e "$path" ]] || fail "$path is left behind"
done <"$scratch/files"

rm -rf "$scratch"
((failed)) || echo "installed, ran and removed cleanly in $SECONDS s: $*"
exit $failed
