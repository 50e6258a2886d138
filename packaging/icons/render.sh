#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the PNG icons from the SVG drawings:  packaging/icons/render.sh
# The PNGs are kept in the tree so that building needs no SVG renderer; run this
# after changing a drawing (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for svg in scalable/*.svg; do
  id="$(basename "$svg" .svg)"
  for size in 48 256; do
    rsvg-convert --width "$size" --height "$size" "$svg" --output "${size}x${size}/$id.png"
  done
done
