#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Validates each game's menu entry and AppStream metadata (as installed: made
# for this system's AppStream in METAINFO_DIR) with nothing reported even at the
# pedantic level, checks that they name the same program, icon and version,
# and that each PNG icon is its SVG drawing rendered at that size
# (packaging/icons/render.sh).
#   check-metadata.sh PACKAGING_DIR METAINFO_DIR ID_PREFIX VERSION NAME...
set -euo pipefail
dir="$1" metainfo="$2" id_prefix="$3" version="$4"
shift 4
(($# > 0)) || { echo "FAIL: no game named to check"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }
has_line() { grep -qxF -- "$2" "$1" || fail "$(basename "$1") lacks the line: $2"; }

for name in "$@"; do
  id="$id_prefix.${name,,}"
  desktop="$dir/applications/$id.desktop"
  meta="$metainfo/$id.metainfo.xml"
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $(basename "$desktop")"
  # appstreamcli ends its report with a line of praise even when it lists
  # pedantic or informational findings: any line before that is a finding.
  report="$(appstreamcli validate --pedantic --no-net "$meta" 2>&1)" && status=0 || status=$?
  if ((status)) || grep -qv -e '^✔' -e '^$' <<<"$report"; then
    echo "$report"
    fail "appstreamcli validate --pedantic reports on $(basename "$meta")"
  fi

  has_line "$desktop" "Exec=$name"
  has_line "$desktop" "Icon=$id"
  has_line "$desktop" "StartupWMClass=$name"
  grep -qx 'Categories=Game;[A-Za-z]*;' "$desktop" || fail "$(basename "$desktop"): Categories is not Game plus one more"
  for key in 'Name\[ja\]' 'Comment' 'Comment\[ja\]' 'Keywords'; do
    grep -q "^$key=." "$desktop" || fail "$(basename "$desktop") has no $key"
  done
  has_line "$meta" "  <id>$id</id>"
  has_line "$meta" "  <launchable type=\"desktop-id\">$id.desktop</launchable>"
  has_line "$meta" "    <binary>$name</binary>"
  has_line "$meta" "  <project_license>MIT</project_license>"
  grep -q '<developer\(_name\)\?\b' "$meta" || fail "$(basename "$meta") names no developer"
  grep -q "<release version=\"$version\"" "$meta" || fail "$(basename "$meta") has no release $version"
  grep -q "<image>[^<]*/docs/screenshots/$name.png</image>" "$meta" || fail "$(basename "$meta") shows no docs/screenshots/$name.png"

  for size in 48 256; do
    png="$dir/icons/${size}x${size}/$id.png"
    # The root-mean-square difference, 0 to 1; renderer versions differ by a little.
    diff="$(rsvg-convert --width "$size" --height "$size" "$dir/icons/scalable/$id.svg" \
            | { compare -metric RMSE "$png" - null: 2>&1 || true; } | sed -n 's/.*(\(.*\)).*/\1/p')"
    [[ -n "$diff" ]] && awk -v d="$diff" 'BEGIN { exit !(d < 0.01) }' \
      || fail "$png differs from its drawing (RMSE ${diff:-unreadable}); run packaging/icons/render.sh"
  done
done
((failed)) || echo "menu entries, metadata and icons as expected for: $*"
exit $failed
