#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds assets/fonts/Neucha-Regular.ttf from the npm package @fontsource/neucha.

The package ships the face split into a Latin and a Cyrillic web font; the game
needs one TTF with both. The face has no infinity sign, which the board clock
shows before its first tick, so one is drawn from the face's own "8" turned on
its side: it keeps the handwritten stroke.

Usage: make_neucha.py <package dir>/files <output.ttf>
Needs python3-fonttools and python3-brotli (only to regenerate the committed file).
"""
import sys

from fontTools.merge import Merger
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

INFINITY = 0x221E


def to_ttf(woff2_path, ttf_path):
    font = TTFont(woff2_path)
    font.flavor = None
    font.save(ttf_path)


def add_infinity(font):
    glyph_set = font.getGlyphSet()
    eight = font.getBestCmap()[ord("8")]
    bounds = BoundsPen(glyph_set)
    glyph_set[eight].draw(bounds)
    x0, y0, x1, y1 = bounds.bounds
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    height = y1 - y0
    # Turned a quarter round, squashed to x-height and centred on the figures' middle.
    scale = 0.85
    new_w = height * scale
    adv = int(new_w + 2 * 60)
    pen = TTGlyphPen(glyph_set)
    # (x, y) -> rotate 90 degrees: (-(y-cy), x-cx), then scale and move.
    t = TransformPen(pen, (0, scale, -scale, 0, 0, 0))
    shift = TransformPen(t, (1, 0, 0, 1, -cx, -cy))
    glyph_set[eight].draw(shift)
    glyph = pen.glyph()
    # Move the result so that it sits on the figures' centre line.
    glyph.recalcBounds(font["glyf"])
    dx = 60 - glyph.xMin
    dy = int(cy * 0.85) - (glyph.yMin + glyph.yMax) // 2
    glyph.coordinates.translate((dx, dy))
    glyph.recalcBounds(font["glyf"])
    name = "infinity"
    font["glyf"][name] = glyph
    font["hmtx"][name] = (adv, glyph.xMin)
    order = font.getGlyphOrder()
    if name not in order:
        order.append(name)
        font.setGlyphOrder(order)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[INFINITY] = name
    font["maxp"].numGlyphs = len(font.getGlyphOrder())


def main():
    files, out = sys.argv[1], sys.argv[2]
    parts = []
    for subset in ("latin", "cyrillic"):
        path = f"/tmp/neucha-{subset}.ttf"
        to_ttf(f"{files}/neucha-{subset}-400-normal.woff2", path)
        parts.append(path)
    merged = Merger().merge(parts)
    merged.save(out)
    font = TTFont(out)
    add_infinity(font)
    font.save(out)


if __name__ == "__main__":
    main()
