#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Composes the settings window's background grid from the rendered backgrounds.
#   thumbnail_grid.sh OUTPUT.jpg SCALE BG1.png ... BG15.png
# 3 rows of 5 thumbnails, 120 units apart with the middle one on the grid's
# centre, so each lies under its touch area; the grid is 597 x 347 units and
# its mask (settings-bg-var-mask.png) rounds the thumbnails' corners.
set -euo pipefail
out=$1 scale=$2
shift 2
if [ $# -ne 15 ]; then echo "thumbnail_grid: need 15 backgrounds, got $#" >&2; exit 2; fi

width=$((597 * scale)) height=$((347 * scale))
cell_w=$((112 * scale)) cell_h=$((104 * scale))
args=(-size "${width}x${height}" xc:'#5a351b')
i=0
for bg in "$@"; do
  row=$((i / 5)) col=$((i % 5))
  # Centre of the cell in tenths of a unit, then its top-left corner in pixels.
  cx10=$((5970 / 2 + 1200 * (col - 2))) cy10=$((3470 / 2 + 1200 * (row - 1)))
  x=$(((cx10 * scale - cell_w * 10 / 2) / 10)) y=$(((cy10 * scale - cell_h * 10 / 2) / 10))
  # The middle of the background is what the board shows on every screen shape.
  args+=(\( "$bg" -resize "${cell_w}x${cell_h}^" -gravity center -extent "${cell_w}x${cell_h}" \)
         -gravity northwest -geometry "+${x}+${y}" -composite)
  i=$((i + 1))
done
mkdir -p "$(dirname "$out")"
convert "${args[@]}" -strip -sampling-factor 4:2:0 -quality 90 "$out"
