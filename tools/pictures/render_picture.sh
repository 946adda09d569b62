#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders one SVG picture at a given pixel size.
#   render_picture.sh SOURCE.svg OUTPUT WIDTH HEIGHT FORMAT [KEEP_PNG]
# FORMAT: png (RGBA), jpg (flattened, quality 90; KEEP_PNG keeps the rendered
# PNG for pictures built from it), mask (8-bit grey: white shows, black hides).
# Lettering comes from the fonts named by FONTCONFIG_FILE, which the build sets.
set -euo pipefail
src=$1 out=$2 width=$3 height=$4 format=$5 keep=${6:-}

mkdir -p "$(dirname "$out")"
tmp="$out.tmp.png"
rsvg-convert --width "$width" --height "$height" -o "$tmp" "$src"
case "$format" in
  png) mv "$tmp" "$out" ;;
  jpg)
    convert "$tmp" -background white -flatten -sampling-factor 4:2:0 -strip -quality 90 "$out"
    if [ -n "$keep" ]; then mv "$tmp" "$keep"; else rm -f "$tmp"; fi
    ;;
  mask)
    convert "$tmp" -background black -flatten -colorspace Gray -type Grayscale -depth 8 -strip \
      -define png:color-type=0 -define png:bit-depth=8 "$out"
    rm -f "$tmp"
    ;;
  *) echo "render_picture: unknown format $format" >&2; exit 2 ;;
esac
