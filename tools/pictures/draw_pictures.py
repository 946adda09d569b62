#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lays down the SVG source of every picture the game loads, and the build list.

The SVG files under assets/images/ are the sources an artist opens and edits;
this script drew their first versions. Running it again overwrites them, so
after hand edits keep the edited SVG and drop the matching function here.

Usage: draw_pictures.py [repo root]   (needs python3-fonttools to measure text)

The build list assets/images/pictures.tsv has one row per picture:
  source-svg  output-name  rule  format  width  height
rule is "suffixed" (a plain and an "@2x" file), "unchanged" (one file) or
"both" (loaded both ways); width and height are the plain file's pixels,
which equal its size in content units. "grid" rows are composed from the
rendered backgrounds instead of an SVG.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import (CREAM, GOLD, GOLD_DARK, INK, INK_SOFT, PARCHMENT, PARCHMENT_DARK,  # noqa: E402
                    PARCHMENT_LIGHT, WOOD, WOOD_DARK, WOOD_LIGHT, blob, fmt, grain_filter,
                    linear, radial, ridge, rough_edge_filter, shadow_filter, smooth_closed, svg,
                    text, text_width, wobbly, wobbly_circle, wobbly_rect)

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
IMAGES = os.path.join(ROOT, "assets", "images")
FONTS = os.path.join(ROOT, "assets", "fonts")
ROWS = []


def emit(name, content, rule, width, height, fmt_="png", folder="images"):
    """Writes one SVG source and records how the build renders it."""
    rel = name + ".svg"
    path = os.path.join(IMAGES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)
    out = f"{folder}/{os.path.basename(name)}" if folder != "images" else f"images/{name}"
    ROWS.append((rel, out, rule, fmt_, width, height))


def fit_size(s, size, family, max_width):
    w = text_width(s, size, family, FONTS)
    return size if w <= max_width else size * max_width / w


# ---------------------------------------------------------------- shared looks

def parchment_panel(w, h, seed, inset=10, r=26, line=True, tone=(PARCHMENT_LIGHT, PARCHMENT, PARCHMENT_DARK)):
    """A sheet of warm paper with a burnt rim and an inked inner line."""
    p = f"pp{seed}"
    defs = (radial(f"{p}g", [(0, tone[0]), (0.65, tone[1]), (1, tone[2])], r=0.75)
            + grain_filter(f"{p}n", 0.035, 4, seed, 0.22, "0.35 0.22 0.08")
            + shadow_filter(f"{p}s", 0, 4, 4, 0.4)
            + rough_edge_filter(f"{p}e", 4, 0.05, seed))
    outline = wobbly_rect(inset, inset, w - 2 * inset, h - 2 * inset - 3, r, 1.4, seed)
    body = (f'<g filter="url(#{p}s)"><path d="{outline}" fill="{tone[2]}" filter="url(#{p}e)"/></g>'
            f'<path d="{wobbly_rect(inset + 3, inset + 3, w - 2 * inset - 6, h - 2 * inset - 9, r - 3, 1.2, seed + 1)}" '
            f'fill="url(#{p}g)" filter="url(#{p}n)"/>'
            f'<path d="{outline}" fill="none" stroke="{WOOD_DARK}" stroke-width="3" stroke-opacity="0.75"/>')
    if line:
        body += (f'<path d="{wobbly_rect(inset + 14, inset + 14, w - 2 * inset - 28, h - 2 * inset - 31, max(6, r - 12), 1.0, seed + 2)}" '
                 f'fill="none" stroke="{INK_SOFT}" stroke-width="1.6" stroke-opacity="0.55" '
                 f'stroke-dasharray="9 4 2 4"/>')
    return defs, body


def wood_plate(x, y, w, h, r, seed, tone=(WOOD_LIGHT, WOOD, WOOD_DARK), rim=WOOD_DARK, grain=True):
    """A rounded plank with grain lines and a worn highlight along its top."""
    p = f"wp{seed}"
    rng = random.Random(seed)
    defs = (linear(f"{p}g", [(0, tone[0]), (0.5, tone[1]), (1, tone[2])])
            + f'<clipPath id="{p}c"><path d="{wobbly_rect(x, y, w, h, r, 0.8, seed)}"/></clipPath>')
    shape = wobbly_rect(x, y, w, h, r, 0.8, seed)
    body = f'<path d="{shape}" fill="url(#{p}g)"/>'
    if grain:
        lines = ""
        for i in range(int(h / 5)):
            yy = y + 3 + i * 5 + rng.uniform(-1.5, 1.5)
            amp = rng.uniform(0.6, 2.2)
            ph = rng.uniform(0, 6.28)
            pts = " ".join(f"{fmt(x + t)},{fmt(yy + amp * math.sin(t / w * 6.28 * 1.5 + ph))}"
                           for t in range(0, int(w) + 8, 8))
            lines += (f'<polyline points="{pts}" fill="none" stroke="{tone[2]}" '
                      f'stroke-width="{fmt(rng.uniform(0.6, 1.4))}" stroke-opacity="{fmt(rng.uniform(0.2, 0.45))}"/>')
        for _ in range(max(1, int(w / 120))):
            kx, ky = x + rng.uniform(w * 0.15, w * 0.85), y + rng.uniform(h * 0.3, h * 0.7)
            lines += (f'<ellipse cx="{fmt(kx)}" cy="{fmt(ky)}" rx="{fmt(rng.uniform(4, 8))}" ry="{fmt(rng.uniform(1.5, 3))}" '
                      f'fill="none" stroke="{tone[2]}" stroke-opacity="0.45" stroke-width="1"/>')
        body += f'<g clip-path="url(#{p}c)">{lines}</g>'
    body += (f'<path d="M{fmt(x + r)},{fmt(y + 2.5)} L{fmt(x + w - r)},{fmt(y + 2.5)}" stroke="#fff" '
             f'stroke-opacity="0.25" stroke-width="2" stroke-linecap="round"/>'
             f'<path d="{shape}" fill="none" stroke="{rim}" stroke-width="2.5"/>')
    return defs, body


def stone_slab(x, y, w, h, seed, broken=False):
    """A word stone. It is drawn with multiply blending, so it stays mid-to-dark:
    its brightest part is well under half so a light word keeps its contrast on
    any background."""
    p = f"st{seed}{'b' if broken else ''}"
    defs = (radial(f"{p}g", [(0, "#77716a"), (0.7, "#625d56"), (1, "#48433d")], r=0.7, cy=0.42)
            + grain_filter(f"{p}n", 0.09, 3, seed, 0.35, "0.1 0.09 0.08"))
    shape = wobbly_rect(x + 2, y + 2, w - 4, h - 6, 22, 1.6, seed, step=5)
    top = wobbly_rect(x + 7, y + 5, w - 14, h - 16, 18, 1.2, seed + 5, step=5)
    inner = (f'<path d="{shape}" fill="#3f3a35"/>'
             f'<path d="{top}" fill="url(#{p}g)" filter="url(#{p}n)"/>'
             f'<path d="M{fmt(x + 24)},{fmt(y + 8)} Q{fmt(x + w / 2)},{fmt(y + 3)} {fmt(x + w - 24)},{fmt(y + 8)}" '
             f'fill="none" stroke="#8e877d" stroke-width="2.2" stroke-linecap="round" stroke-opacity="0.8"/>')
    if not broken:
        return defs, inner
    rng = random.Random(seed * 7)
    # A crack that runs from top to bottom splits the slab; the right piece has
    # slipped a little, and thinner cracks branch off the main one.
    cx = x + w * 0.52
    crack = [(cx + rng.uniform(-6, 6), y - 2)]
    for i in range(1, 6):
        crack.append((cx + rng.uniform(-16, 16), y + h * i / 6))
    crack.append((cx + rng.uniform(-6, 6), y + h + 2))
    line = " ".join(f"{fmt(a)},{fmt(b)}" for a, b in crack)
    left = f"M{fmt(x - 2)},{fmt(y - 2)} L{line} L{fmt(x - 2)},{fmt(y + h + 2)}Z"
    right = f"M{fmt(x + w + 2)},{fmt(y - 2)} L{line} L{fmt(x + w + 2)},{fmt(y + h + 2)}Z"
    defs += (f'<clipPath id="{p}l"><path d="{left}"/></clipPath>'
             f'<clipPath id="{p}r"><path d="{right}"/></clipPath>')
    branches = ""
    for k in (1, 3, 4):
        bx, by = crack[k]
        ex = bx + rng.choice((-1, 1)) * rng.uniform(30, 70)
        ey = by + rng.uniform(-20, 20)
        mx, my = (bx + ex) / 2 + rng.uniform(-6, 6), (by + ey) / 2 + rng.uniform(-6, 6)
        branches += (f'<polyline points="{fmt(bx)},{fmt(by)} {fmt(mx)},{fmt(my)} {fmt(ex)},{fmt(ey)}" '
                     f'fill="none" stroke="#1e1a17" stroke-width="1.8" stroke-linejoin="round"/>')
    chips = ""
    for _ in range(3):
        ex, ey = x + rng.uniform(30, w - 30), rng.choice((y + 5, y + h - 9))
        chips += (f'<path d="M{fmt(ex - 7)},{fmt(ey)} L{fmt(ex)},{fmt(ey + (6 if ey < y + h / 2 else -6))} '
                  f'L{fmt(ex + 8)},{fmt(ey)}Z" fill="#2b2622"/>')
    # The slipped piece must stay inside the sheet frame, so the whole broken
    # stone is clipped to it.
    defs += f'<clipPath id="{p}f"><rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}"/></clipPath>'
    body = (f'<g clip-path="url(#{p}f)">'
            f'<g clip-path="url(#{p}l)"><g transform="translate(-1 0) rotate(-1 {fmt(x)} {fmt(y + h)})">{inner}{chips}</g></g>'
            f'<g clip-path="url(#{p}r)"><g transform="translate(2 1.5) rotate(1.5 {fmt(x + w)} {fmt(y + h)})">{inner}</g></g>'
            f'<polyline points="{line}" fill="none" stroke="#161310" stroke-width="3.2" stroke-linejoin="round"/>'
            f'<g transform="translate(2 1)"><polyline points="{line}" fill="none" stroke="#8e877d" '
            f'stroke-width="0.9" stroke-opacity="0.7"/></g>{branches}</g>')
    return defs, body


def close_mark(cx, cy, r, seed):
    """An inked cross in a wax seal: where a window's close area lies."""
    return (f'<path d="{wobbly_circle(cx, cy, r, 1.2, seed)}" fill="#a8432f" stroke="{WOOD_DARK}" stroke-width="2.5"/>'
            f'<path d="{wobbly_circle(cx - 2, cy - 2, r * 0.78, 1, seed + 1)}" fill="#c25a40"/>'
            f'<path d="M{fmt(cx - r * 0.42)},{fmt(cy - r * 0.42)} L{fmt(cx + r * 0.42)},{fmt(cy + r * 0.42)} '
            f'M{fmt(cx + r * 0.42)},{fmt(cy - r * 0.42)} L{fmt(cx - r * 0.42)},{fmt(cy + r * 0.42)}" '
            f'stroke="{CREAM}" stroke-width="{fmt(r * 0.22)}" stroke-linecap="round"/>')


def star_path(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / points)
        pts.append(f"{fmt(cx + r * math.cos(a))},{fmt(cy + r * math.sin(a))}")
    return "M" + " L".join(pts) + "Z"


def heart_path(cx, cy, s):
    return (f"M{fmt(cx)},{fmt(cy + s * 0.85)} "
            f"C{fmt(cx - s * 1.25)},{fmt(cy + s * 0.05)} {fmt(cx - s * 0.95)},{fmt(cy - s * 0.95)} {fmt(cx)},{fmt(cy - s * 0.45)} "
            f"C{fmt(cx + s * 0.95)},{fmt(cy - s * 0.95)} {fmt(cx + s * 1.25)},{fmt(cy + s * 0.05)} {fmt(cx)},{fmt(cy + s * 0.85)}Z")


# ---------------------------------------------------------------- sprite sheets

def sheet_buttons():
    # Frame table: selected 2,2; error 253,2; def 2,95; broken 253,95; 249 x 91 each.
    looks = {
        "selected": ((2, 2), ("#fbe7a4", "#f2cd62", "#c99a2e"), False),
        "error": ((253, 2), ("#f6c4b4", "#e58f79", "#b35a45"), False),
        "def": ((2, 95), (PARCHMENT_LIGHT, PARCHMENT, PARCHMENT_DARK), False),
        "broken": ((253, 95), (PARCHMENT_LIGHT, PARCHMENT, PARCHMENT_DARK), True),
    }
    defs, body = "", ""
    for i, (name, ((fx, fy), tone, broken)) in enumerate(looks.items()):
        d1, b1 = wood_plate(fx + 3, fy + 3, 243, 82, 26, 40 + i)
        face = wobbly_rect(fx + 11, fy + 10, 227, 66, 20, 0.9, 50 + i)
        g = f"bt{i}"
        d2 = (radial(g, [(0, tone[0]), (0.7, tone[1]), (1, tone[2])], r=0.8)
              + grain_filter(f"{g}n", 0.05, 3, i, 0.18, "0.3 0.2 0.05"))
        b2 = f'<path d="{face}" fill="url(#{g})" filter="url(#{g}n)" stroke="{WOOD_DARK}" stroke-width="1.5"/>'
        if broken:
            b2 += (f'<polyline points="{fx + 118},{fy + 10} {fx + 128},{fy + 30} {fx + 114},{fy + 48} {fx + 126},{fy + 76}" '
                   f'fill="none" stroke="{INK}" stroke-width="2.4" stroke-linejoin="round"/>'
                   f'<polyline points="{fx + 128},{fy + 30} {fx + 160},{fy + 38}" fill="none" stroke="{INK}" stroke-width="1.5"/>'
                   f'<polyline points="{fx + 114},{fy + 48} {fx + 84},{fy + 58}" fill="none" stroke="{INK}" stroke-width="1.5"/>')
        defs += d1 + d2
        body += f'<g>{b1}{b2}</g>'
    return svg(504, 188, body, defs)


def sheet_stone():
    d1, b1 = stone_slab(2, 2, 246, 105, 11)
    d2, b2 = stone_slab(2, 109, 246, 105, 11, broken=True)
    return svg(250, 216, b1 + b2, d1 + d2)


def icon_life(cx, cy, n, seed):
    return (f'<path d="{heart_path(cx, cy + 1, 15)}" fill="#d9443a" stroke="{INK}" stroke-width="2.2" stroke-linejoin="round"/>'
            f'<path d="M{fmt(cx - 10)},{fmt(cy - 6)} Q{fmt(cx - 9)},{fmt(cy - 11)} {fmt(cx - 4)},{fmt(cy - 10)}" '
            f'stroke="#ffd2c4" stroke-width="2" fill="none" stroke-linecap="round"/>'
            + text(cx + 0.5, cy + 1.5, str(n), 17, fill=CREAM, stroke=INK, stroke_width=2.4))


def icon_screens(cx, cy, n, seed):
    # A little board of stones with the number of boards on a gold tag.
    cells = ""
    for r in range(2):
        for c in range(2):
            cells += (f'<rect x="{fmt(cx - 13 + c * 12)}" y="{fmt(cy - 13 + r * 10)}" width="10" height="8" rx="2.5" '
                      f'fill="#8d867c" stroke="{INK}" stroke-width="1"/>')
    return (f'<rect x="{fmt(cx - 16)}" y="{fmt(cy - 16)}" width="28" height="24" rx="4" fill="{WOOD}" stroke="{INK}" stroke-width="1.8"/>'
            + cells
            + f'<circle cx="{fmt(cx + 8)}" cy="{fmt(cy + 8)}" r="9" fill="{GOLD}" stroke="{INK}" stroke-width="1.8"/>'
            + text(cx + 8, cy + 8.5, str(n), 14, fill=INK))


def icon_scores(cx, cy):
    return (f'<path d="{star_path(cx, cy + 1, 16, 7)}" fill="{GOLD}" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'
            f'<path d="{star_path(cx - 1, cy, 8, 3.5)}" fill="#fde9a6"/>')


def icon_stopwatch(cx, cy):
    return (f'<rect x="{fmt(cx - 3.5)}" y="{fmt(cy - 17)}" width="7" height="5" rx="1.5" fill="{GOLD_DARK}" stroke="{INK}" stroke-width="1.4"/>'
            f'<path d="M{fmt(cx + 9)},{fmt(cy - 11)} l4,-4" stroke="{INK}" stroke-width="2.4" stroke-linecap="round"/>'
            f'<circle cx="{fmt(cx)}" cy="{fmt(cy + 2)}" r="13.5" fill="{CREAM}" stroke="{INK}" stroke-width="2.4"/>'
            f'<circle cx="{fmt(cx)}" cy="{fmt(cy + 2)}" r="10" fill="none" stroke="{GOLD_DARK}" stroke-width="1" stroke-dasharray="1.5 3.7"/>'
            f'<path d="M{fmt(cx)},{fmt(cy + 2)} L{fmt(cx)},{fmt(cy - 7)} M{fmt(cx)},{fmt(cy + 2)} L{fmt(cx + 6)},{fmt(cy + 5)}" '
            f'stroke="#c0392b" stroke-width="2.2" stroke-linecap="round"/>'
            f'<circle cx="{fmt(cx)}" cy="{fmt(cy + 2)}" r="1.8" fill="{INK}"/>')


def sheet_icons():
    body = ""
    for k in range(1, 13):
        cx = 36 * ((k - 1) % 4) + 18
        cy = 36 * ((k - 1) // 4) + 18
        if k <= 5:
            body += icon_life(cx, cy, k, k)
        elif k == 6:
            body += icon_scores(cx, cy)
        elif k <= 11:
            body += icon_screens(cx, cy, k - 6, k)
        else:
            body += icon_stopwatch(cx, cy)
    return svg(144, 108, body)


def sheet_switch():
    # All frames at x 2: on-ru y 2, on-en y 71, off-ru y 140, off-en y 209; 157 x 67.
    frames = [(2, True, "ВКЛ"), (71, True, "ON"), (140, False, "ВЫКЛ"), (209, False, "OFF")]
    defs, body = "", ""
    for i, (fy, on, label) in enumerate(frames):
        x, y, w, h = 4, fy + 4, 153, 59
        track = ("#7fb451", "#5b8f36", "#3c6423") if on else ("#b98a78", "#9a6655", "#6e4336")
        g = f"sw{i}"
        defs += linear(g, [(0, track[0]), (0.6, track[1]), (1, track[2])])
        body += (f'<path d="{wobbly_rect(x, y, w, h, 29, 0.6, 70 + i)}" fill="{WOOD_DARK}"/>'
                 f'<path d="{wobbly_rect(x + 4, y + 4, w - 8, h - 8, 25, 0.6, 80 + i)}" fill="url(#{g})"/>'
                 f'<path d="M{x + 22},{y + 10} L{x + w - 22},{y + 10}" stroke="#fff" stroke-opacity="0.3" stroke-width="3" stroke-linecap="round"/>')
        knob_x = x + w - 30 if on else x + 30
        label_x = x + 52 if on else x + w - 56
        size = fit_size(label, 30, "Neucha", 84)
        body += (text(label_x, y + h / 2, label, size, fill=CREAM, stroke=INK, stroke_width=3)
                 + f'<circle cx="{fmt(knob_x)}" cy="{fmt(y + h / 2 + 1.5)}" r="23" fill="{INK}" fill-opacity="0.35"/>'
                 f'<path d="{wobbly_circle(knob_x, y + h / 2, 22, 0.6, 90 + i)}" fill="{PARCHMENT}" stroke="{WOOD_DARK}" stroke-width="2.5"/>'
                 f'<circle cx="{fmt(knob_x - 6)}" cy="{fmt(y + h / 2 - 7)}" r="6" fill="#fff" fill-opacity="0.55"/>')
    return svg(161, 278, body, defs)


# ---------------------------------------------------------------- windows and panels

def panel_picture(w, h, seed, extra="", extra_defs="", r=28):
    defs, body = parchment_panel(w, h, seed, r=r)
    return svg(w, h, body + extra, defs + extra_defs)


def popup_window():
    # A banner of paper with rolled ends; the category name sits in its middle.
    w, h = 506, 172
    defs, body = parchment_panel(w, h, 21, inset=24, r=22)
    rolls = ""
    for side in (0, 1):
        x = 8 if side == 0 else w - 34
        rolls += (f'<rect x="{x}" y="22" width="26" height="{h - 50}" rx="13" fill="url(#rollg)" stroke="{WOOD_DARK}" stroke-width="2.5"/>'
                  f'<ellipse cx="{x + 13}" cy="24" rx="13" ry="5" fill="{PARCHMENT_DARK}" stroke="{WOOD_DARK}" stroke-width="2"/>'
                  f'<ellipse cx="{x + 13}" cy="{h - 28}" rx="13" ry="5" fill="{PARCHMENT_DARK}" stroke="{WOOD_DARK}" stroke-width="2"/>')
    defs += linear("rollg", [(0, PARCHMENT_DARK), (0.45, PARCHMENT_LIGHT), (1, "#b99461")], 0, 0, 1, 0)
    return svg(w, h, body + rolls, defs)


def ind_bg():
    w, h = 229, 64
    defs, body = wood_plate(2, 2, w - 4, h - 5, 18, 31, tone=("#7a4d2b", "#5e3a1f", "#3f2512"))
    body += (f'<path d="{wobbly_rect(10, 9, w - 20, h - 19, 13, 0.6, 32)}" fill="#2a1a0e" fill-opacity="0.45" '
             f'stroke="#d6a45c" stroke-opacity="0.45" stroke-width="1.2"/>')
    return svg(w, h, body, defs)


def bulb(cx, cy):
    return (f'<path d="M{fmt(cx - 8)},{fmt(cy + 4)} Q{fmt(cx - 14)},{fmt(cy - 4)} {fmt(cx - 10)},{fmt(cy - 11)} '
            f'Q{fmt(cx)},{fmt(cy - 22)} {fmt(cx + 10)},{fmt(cy - 11)} Q{fmt(cx + 14)},{fmt(cy - 4)} {fmt(cx + 8)},{fmt(cy + 4)}Z" '
            f'fill="#ffe27a" stroke="{INK}" stroke-width="2"/>'
            f'<rect x="{fmt(cx - 7)}" y="{fmt(cy + 4)}" width="14" height="8" rx="2" fill="#c9c2b2" stroke="{INK}" stroke-width="1.6"/>'
            f'<path d="M{fmt(cx - 4)},{fmt(cy - 2)} Q{fmt(cx)},{fmt(cy - 8)} {fmt(cx + 4)},{fmt(cy - 2)}" stroke="#c98b1c" stroke-width="1.6" fill="none"/>')


def mark_cross():
    """On a stone of a wrong pair, beside the red: a bold cream cross with dark
    ink edges, read by its shape where the red is not."""
    w = h = 40
    c, r = w / 2, 12.5
    arms = (f"M{fmt(c - r)},{fmt(c - r)} L{fmt(c + r)},{fmt(c + r)} "
            f"M{fmt(c + r)},{fmt(c - r)} L{fmt(c - r)},{fmt(c + r)}")
    body = (f'<path d="{wobbly_circle(c, c, 18, 0.8, 71)}" fill="#7a1d12" stroke="{INK}" stroke-width="2.2"/>'
            f'<path d="{arms}" stroke="#1e120a" stroke-width="9" stroke-linecap="round"/>'
            f'<path d="{arms}" stroke="{CREAM}" stroke-width="5.2" stroke-linecap="round"/>')
    return svg(w, h, body)


def mark_bulb():
    """On a hinted stone, beside the green: a lit bulb in a soft glow."""
    w = h = 40
    defs = radial("mbglow", [(0, "#fff6c4", 0.95), (0.55, "#ffe27a", 0.55), (1, "#ffe27a", 0)])
    body = (f'<circle cx="20" cy="20" r="20" fill="url(#mbglow)"/>' + bulb(20, 23))
    return svg(w, h, body, defs)


def round_arrow(cx, cy):
    r = 11
    return (f'<path d="M{fmt(cx + r)},{fmt(cy)} A{r},{r} 0 1 1 {fmt(cx + r * 0.3)},{fmt(cy - r * 0.95)}" '
            f'fill="none" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>'
            f'<path d="M{fmt(cx + r)},{fmt(cy)} A{r},{r} 0 1 1 {fmt(cx + r * 0.3)},{fmt(cy - r * 0.95)}" '
            f'fill="none" stroke="#ffd25e" stroke-width="3.6" stroke-linecap="round"/>'
            f'<path d="M{fmt(cx + 1)},{fmt(cy - 17)} L{fmt(cx + 11)},{fmt(cy - 10)} L{fmt(cx + 1)},{fmt(cy - 4)}Z" '
            f'fill="#ffd25e" stroke="{INK}" stroke-width="1.8" stroke-linejoin="round"/>')


def bar_button(label, icon, seed):
    """Hint and restart in the bottom bar: a dark plank with light lettering."""
    w, h = 228, 63
    defs, body = wood_plate(2, 2, w - 4, h - 5, 18, seed, tone=("#8a5a34", "#6a4123", "#472a15"))
    size = fit_size(label, 34, "Neucha", 150)
    body += icon(36, h / 2 - 1)
    body += text(134, h / 2 - 2, label, size, fill="#ffe7a1", stroke="#2a170a", stroke_width=4)
    return svg(w, h, body, defs)


def menu_button():
    # Drawn at 82 units; the board bar shows the same file at 63.
    s = 82
    defs, body = "", ""
    defs += linear("mbg", [(0, WOOD_LIGHT), (0.55, WOOD), (1, WOOD_DARK)])
    body += (f'<path d="{wobbly_circle(41, 42.5, 37, 0.8, 61)}" fill="{INK}" fill-opacity="0.35"/>'
             f'<path d="{wobbly_circle(41, 40, 37, 0.8, 62)}" fill="url(#mbg)" stroke="{WOOD_DARK}" stroke-width="3"/>'
             f'<path d="{wobbly_circle(41, 40, 30, 0.6, 63)}" fill="none" stroke="#e3b77a" stroke-opacity="0.5" stroke-width="1.5"/>'
             f'<path d="M21,43 L41,24 L61,43" fill="none" stroke="{INK}" stroke-width="9" stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="M28,42 L28,58 L54,58 L54,42" fill="{CREAM}" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>'
             f'<path d="M21,43 L41,24 L61,43" fill="none" stroke="{CREAM}" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/>'
             f'<rect x="37" y="47" width="9" height="11" rx="1.5" fill="{WOOD}" stroke="{INK}" stroke-width="1.5"/>')
    return svg(s, s, body, defs)


def overlay():
    # Stretched over the whole screen: one even veil, so its size is small.
    return svg(32, 32, '<rect width="32" height="32" fill="#000" fill-opacity="0.5"/>')


def small_window():
    return panel_picture(506, 327, 22)


def rate_window():
    w, h = 530, 360
    extra = ""
    for i in range(5):
        cx = w / 2 + (i - 2) * 40
        extra += (f'<path d="{star_path(cx, 58, 17 if i == 2 else 14, 7 if i == 2 else 6)}" fill="{GOLD}" '
                  f'stroke="{INK}" stroke-width="2" stroke-linejoin="round" transform="rotate({(i - 2) * 6} {fmt(cx)} 58)"/>')
    # The two answers sit 94 below the window's centre, 111 to either side.
    for dx, tone in ((-111, ("#f1e0bb", "#e2c892", "#c5a06a")), (111, ("#d9edb3", "#b5d685", "#86ad55"))):
        x = w / 2 + dx - 98
        y = h / 2 + 94 - 30
        extra += (f'<path d="{wobbly_rect(x, y, 196, 60, 22, 0.8, 30 + dx)}" fill="{tone[1]}" '
                  f'stroke="{WOOD_DARK}" stroke-width="2.2"/>'
                  f'<path d="M{fmt(x + 20)},{fmt(y + 6)} L{fmt(x + 176)},{fmt(y + 6)}" stroke="#fff" stroke-opacity="0.5" '
                  f'stroke-width="2.5" stroke-linecap="round"/>')
    return panel_picture(w, h, 23, extra)


def window_with_close(w, h, close_dx, close_dy, seed, extra=""):
    cx, cy = w / 2 + close_dx, h / 2 + close_dy
    return panel_picture(w, h, seed, extra + close_mark(cx, cy, 24, seed + 3), r=34)


def settings_window():
    w, h = 726, 648
    # The thumbnail grid (597 x 347) lies 90 below the centre; frame each cell of it.
    gx, gy = w / 2 - 298.5, h / 2 + 90 - 173.5
    extra = (f'<path d="{wobbly_rect(gx - 12, gy - 12, 621, 371, 18, 1, 24)}" fill="{PARCHMENT_DARK}" fill-opacity="0.55" '
             f'stroke="{INK_SOFT}" stroke-width="1.5" stroke-opacity="0.6"/>')
    for m in range(3):
        for n in range(5):
            cx, cy = w / 2 - 240 + 120 * n, h / 2 - 30 + 120 * m
            extra += (f'<path d="{wobbly_rect(cx - 59, cy - 55, 118, 110, 13, 0.6, 100 + m * 5 + n)}" '
                      f'fill="{WOOD_DARK}" fill-opacity="0.75"/>')
    # No rule under the switches: the language line lies there.
    return window_with_close(w, h, 307, -285, 25, extra)


def big_window():
    w, h = 928, 715
    extra = ""
    # Faint rules between the credits' sections and above the maker's logo,
    # clear of the headings (centred 220, 140 and 20 above the centre).
    for dy in (-160, -40, 55):
        extra += (f'<path d="M{fmt(w / 2 - 120)},{fmt(h / 2 + dy)} Q{fmt(w / 2)},{fmt(h / 2 + dy - 4)} '
                  f'{fmt(w / 2 + 120)},{fmt(h / 2 + dy)}" stroke="{INK_SOFT}" stroke-opacity="0.35" stroke-width="1.4" fill="none"/>')
    return window_with_close(w, h, 407, -305, 26, extra)


def rules_window():
    w, h = 928, 715
    # A faint rule between the two columns of the rules (making pairs, the modes).
    extra = (f'<path d="M{fmt(w / 2)},{fmt(140)} Q{fmt(w / 2 - 3)},{fmt(h / 2 + 60)} {fmt(w / 2)},{fmt(h - 60)}" '
             f'stroke="{INK_SOFT}" stroke-opacity="0.3" stroke-width="1.4" fill="none"/>')
    return window_with_close(w, h, 407, -305, 27, extra)


def galko():
    return svg(43, 43,
               f'<path d="{wobbly_circle(21.5, 22.5, 18, 0.6, 5)}" fill="{CREAM}" stroke="{INK}" stroke-width="2.2"/>'
               f'<path d="M11,22 L19,31 L34,11" fill="none" stroke="{INK}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'
               f'<path d="M11,22 L19,31 L34,11" fill="none" stroke="#5fae3a" stroke-width="4.5" stroke-linecap="round" stroke-linejoin="round"/>')


# ---------------------------------------------------------------- backgrounds

BW, BH = 1366, 768


class Scene:
    """Collects the layers of one background, back to front."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.seed = seed
        self.defs = ""
        self.body = ""
        self.n = 0

    def uid(self, p):
        self.n += 1
        return f"{p}{self.seed}_{self.n}"

    def sky(self, stops):
        g = self.uid("sky")
        self.defs += linear(g, stops)
        self.body += f'<rect width="{BW}" height="{BH}" fill="url(#{g})"/>'

    def glow(self, cx, cy, r, color, opacity=0.8, core=None):
        g = self.uid("glow")
        self.defs += radial(g, [(0, color, opacity), (1, color, 0)])
        self.body += f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{g})"/>'
        if core:
            self.body += f'<path d="{wobbly_circle(cx, cy, core[0], 0.8, self.seed)}" fill="{core[1]}"/>'

    def clouds(self, count, y0, y1, color, opacity=0.85, scale=1.0):
        for _ in range(count):
            cx, cy = self.rng.uniform(-60, BW + 60), self.rng.uniform(y0, y1)
            w = self.rng.uniform(120, 260) * scale
            parts = ""
            for k in range(5):
                px = cx + (k - 2) * w * 0.18 + self.rng.uniform(-8, 8)
                r = w * (0.16 if k in (0, 4) else 0.24) * self.rng.uniform(0.85, 1.15)
                parts += f'<path d="{wobbly_circle(px, cy - r * 0.4, r, 1.5, self.rng.randint(0, 9999), 24)}"/>'
            self.body += (f'<g fill="{color}" fill-opacity="{opacity}">{parts}'
                          f'<ellipse cx="{fmt(cx)}" cy="{fmt(cy)}" rx="{fmt(w * 0.52)}" ry="{fmt(w * 0.1)}"/></g>')

    def hill(self, base, height, color, bumps=3, color2=None, outline=None):
        d, pts = ridge(BW, base, height, self.rng.randint(0, 99999), bumps)
        fill = color
        if color2:
            g = self.uid("hill")
            self.defs += linear(g, [(0, color), (1, color2)])
            fill = f"url(#{g})"
        st = f' stroke="{outline}" stroke-width="2" stroke-opacity="0.35"' if outline else ""
        self.body += f'<path d="{d}" fill="{fill}"{st}/>'
        return pts

    def on_ridge(self, pts, x):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            if x0 <= x <= x1:
                return y0 + (y1 - y0) * (x - x0) / (x1 - x0 or 1)
        return pts[-1][1]

    def round_trees(self, pts, count, colors, size, trunk="#5a3a22", sink=6):
        xs = sorted(self.rng.uniform(-20, BW + 20) for _ in range(count))
        out = ""
        for x in xs:
            s = size * self.rng.uniform(0.7, 1.3)
            y = self.on_ridge(pts, x) + sink
            c = self.rng.choice(colors)
            out += (f'<path d="M{fmt(x - s * 0.07)},{fmt(y)} L{fmt(x - s * 0.04)},{fmt(y - s * 0.9)} '
                    f'L{fmt(x + s * 0.04)},{fmt(y - s * 0.9)} L{fmt(x + s * 0.07)},{fmt(y)}Z" fill="{trunk}"/>'
                    f'<path d="{blob(x, y - s * 1.05, s * 0.5, s * 0.55, s * 0.03, self.rng.randint(0, 9999))}" fill="{c}"/>'
                    f'<path d="{blob(x - s * 0.12, y - s * 1.2, s * 0.22, s * 0.2, s * 0.02, self.rng.randint(0, 9999))}" '
                    f'fill="#fff" fill-opacity="0.12"/>')
        self.body += out

    def pines(self, pts, count, color, size, snow=None, sink=4):
        xs = sorted(self.rng.uniform(-20, BW + 20) for _ in range(count))
        out = ""
        for x in xs:
            s = size * self.rng.uniform(0.7, 1.3)
            y = self.on_ridge(pts, x) + sink
            tiers = ""
            for t in range(3):
                ty = y - s * (0.25 + t * 0.28)
                tw = s * (0.32 - t * 0.08)
                tiers += f'M{fmt(x - tw)},{fmt(ty)} L{fmt(x)},{fmt(ty - s * 0.42)} L{fmt(x + tw)},{fmt(ty)}Z '
            out += (f'<rect x="{fmt(x - s * 0.035)}" y="{fmt(y - s * 0.3)}" width="{fmt(s * 0.07)}" height="{fmt(s * 0.3)}" fill="#3b2616"/>'
                    f'<path d="{tiers}" fill="{color}"/>')
            if snow:
                caps = ""
                for t in range(3):
                    ty = y - s * (0.25 + t * 0.28)
                    tw = s * (0.32 - t * 0.08)
                    caps += (f'M{fmt(x - tw * 0.45)},{fmt(ty - s * 0.23)} L{fmt(x)},{fmt(ty - s * 0.42)} '
                             f'L{fmt(x + tw * 0.45)},{fmt(ty - s * 0.23)} Q{fmt(x)},{fmt(ty - s * 0.3)} {fmt(x - tw * 0.45)},{fmt(ty - s * 0.23)}Z ')
                out += f'<path d="{caps}" fill="{snow}"/>'
        self.body += out

    def birches(self, pts, count, leaf_colors, size):
        xs = sorted(self.rng.uniform(0, BW) for _ in range(count))
        out = ""
        for x in xs:
            s = size * self.rng.uniform(0.8, 1.25)
            y = self.on_ridge(pts, x) + 8
            crown = ""
            for _ in range(6):
                crown += (f'<path d="{blob(x + self.rng.uniform(-s * 0.25, s * 0.25), y - s * self.rng.uniform(0.75, 1.1), s * 0.2, s * 0.17, s * 0.02, self.rng.randint(0, 9999))}" '
                          f'fill="{self.rng.choice(leaf_colors)}" fill-opacity="0.92"/>')
            marks = "".join(
                f'<rect x="{fmt(x - s * 0.022)}" y="{fmt(y - s * self.rng.uniform(0.1, 0.8))}" width="{fmt(s * 0.03)}" height="{fmt(s * 0.012)}" fill="#2f2a26"/>'
                for _ in range(5))
            out += (f'<rect x="{fmt(x - s * 0.025)}" y="{fmt(y - s * 0.95)}" width="{fmt(s * 0.05)}" height="{fmt(s * 0.95)}" fill="#efe9df"/>'
                    + marks + crown)
        self.body += out

    def flowers(self, count, y0, y1, colors, size, center="#f6d04d", x0=-10, x1=BW + 10):
        out = ""
        for _ in range(count):
            x, y = self.rng.uniform(x0, x1), self.rng.uniform(y0, y1)
            s = size * (0.6 + 0.8 * (y - y0) / max(1, y1 - y0)) * self.rng.uniform(0.8, 1.2)
            c = self.rng.choice(colors)
            petals = "".join(
                f'<ellipse cx="{fmt(x + s * 0.5 * math.cos(a))}" cy="{fmt(y + s * 0.5 * math.sin(a))}" rx="{fmt(s * 0.42)}" ry="{fmt(s * 0.3)}" '
                f'transform="rotate({fmt(math.degrees(a))} {fmt(x + s * 0.5 * math.cos(a))} {fmt(y + s * 0.5 * math.sin(a))})"/>'
                for a in [2 * math.pi * k / 5 + self.rng.uniform(0, 1) for k in range(5)])
            out += (f'<path d="M{fmt(x)},{fmt(y)} q{fmt(s * 0.2)},{fmt(s * 1.2)} 0,{fmt(s * 2.4)}" stroke="#4f7a32" stroke-width="{fmt(s * 0.15)}" fill="none"/>'
                    f'<g fill="{c}">{petals}</g><circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(s * 0.25)}" fill="{center}"/>')
        self.body += out

    def grass(self, count, y0, y1, color, height):
        d = ""
        for _ in range(count):
            x, y = self.rng.uniform(-10, BW + 10), self.rng.uniform(y0, y1)
            h = height * self.rng.uniform(0.5, 1.2)
            lean = self.rng.uniform(-0.4, 0.4) * h
            d += f"M{fmt(x - 2)},{fmt(y)} Q{fmt(x + lean * 0.3)},{fmt(y - h * 0.6)} {fmt(x + lean)},{fmt(y - h)} Q{fmt(x + 1)},{fmt(y - h * 0.5)} {fmt(x + 2)},{fmt(y)}Z "
        self.body += f'<path d="{d}" fill="{color}"/>'

    def leaves_ground(self, count, y0, y1, colors, size):
        out = ""
        for _ in range(count):
            x, y = self.rng.uniform(-10, BW + 10), self.rng.uniform(y0, y1)
            s = size * self.rng.uniform(0.6, 1.3)
            a = self.rng.uniform(0, 360)
            out += (f'<path d="M{fmt(x - s)},{fmt(y)} Q{fmt(x)},{fmt(y - s * 0.7)} {fmt(x + s)},{fmt(y)} Q{fmt(x)},{fmt(y + s * 0.7)} {fmt(x - s)},{fmt(y)}Z" '
                    f'fill="{self.rng.choice(colors)}" transform="rotate({fmt(a)} {fmt(x)} {fmt(y)})"/>')
        self.body += out

    def dots(self, count, y0, y1, color, r0, r1, opacity=0.9):
        out = "".join(
            f'<circle cx="{fmt(self.rng.uniform(0, BW))}" cy="{fmt(self.rng.uniform(y0, y1))}" r="{fmt(self.rng.uniform(r0, r1))}"/>'
            for _ in range(count))
        self.body += f'<g fill="{color}" fill-opacity="{opacity}">{out}</g>'

    def house(self, x, y, s, wall, roof, snow=None, light="#ffd77a"):
        out = (f'<rect x="{fmt(x - s * 0.5)}" y="{fmt(y - s * 0.6)}" width="{fmt(s)}" height="{fmt(s * 0.6)}" fill="{wall}"/>'
               f'<path d="M{fmt(x - s * 0.65)},{fmt(y - s * 0.58)} L{fmt(x)},{fmt(y - s * 1.1)} L{fmt(x + s * 0.65)},{fmt(y - s * 0.58)}Z" fill="{roof}"/>'
               f'<rect x="{fmt(x - s * 0.2)}" y="{fmt(y - s * 0.42)}" width="{fmt(s * 0.18)}" height="{fmt(s * 0.18)}" fill="{light}"/>')
        if snow:
            out += (f'<path d="M{fmt(x - s * 0.66)},{fmt(y - s * 0.56)} L{fmt(x)},{fmt(y - s * 1.12)} L{fmt(x + s * 0.66)},{fmt(y - s * 0.56)} '
                    f'Q{fmt(x)},{fmt(y - s * 0.95)} {fmt(x - s * 0.66)},{fmt(y - s * 0.56)}Z" fill="{snow}"/>')
        self.body += out

    def finish(self, grain=0.16, vignette=0.28):
        # Paper grain over everything and a soft darkening at the rim keep the
        # scene calm behind the stones.
        f = self.uid("paper")
        v = self.uid("vig")
        self.defs += (grain_filter(f, 0.6, 2, self.seed, grain, "0.25 0.18 0.1")
                      + radial(v, [(0, "#000", 0), (0.62, "#000", 0), (1, "#1a0f05", vignette)], r=0.75))
        self.body += (f'<rect width="{BW}" height="{BH}" fill="#fff" fill-opacity="0.01" filter="url(#{f})"/>'
                      f'<rect width="{BW}" height="{BH}" fill="url(#{v})"/>')
        return svg(BW, BH, self.body, self.defs)


def bg_spring_meadow():  # 1: falling pink flowers
    s = Scene(101)
    s.sky([(0, "#8cc6e8"), (0.55, "#cfe8f0"), (1, "#f4f0d8")])
    s.glow(1120, 120, 220, "#fff8d6", 0.9, (46, "#fff3c2"))
    s.clouds(6, 70, 250, "#ffffff", 0.8)
    p = s.hill(430, 120, "#a9cf8a", 2)
    s.round_trees(p, 10, ["#8dbd6a", "#7fb25f", "#9ccb78"], 60)
    p = s.hill(520, 110, "#8fc26b", 3, "#7db45a")
    s.hill(640, 90, "#77ad4d", 2, "#5f963a")
    s.grass(420, 600, 780, "#5b8f35", 24)
    s.flowers(60, 620, 760, ["#f4a6c1", "#ffffff", "#f7c6d9", "#e88aae"], 9)
    return s.finish()


def bg_parchment():  # 2: plain warm paper with a faint lattice
    s = Scene(102)
    s.sky([(0, "#efdcb6"), (1, "#e2c997")])
    s.defs += ('<pattern id="lat2" width="64" height="64" patternUnits="userSpaceOnUse" patternTransform="rotate(45)">'
               '<path d="M0,0 L64,0 M0,0 L0,64" stroke="#b48c55" stroke-width="1.4" stroke-opacity="0.35"/>'
               '<circle cx="32" cy="32" r="2.5" fill="#b48c55" fill-opacity="0.35"/></pattern>')
    s.body += f'<rect width="{BW}" height="{BH}" fill="url(#lat2)"/>'
    s.glow(BW / 2, BH / 2, 700, "#fff6e0", 0.5)
    return s.finish(0.22, 0.35)


def bg_baize():  # 3: calm green cloth with a woven pattern
    s = Scene(103)
    s.sky([(0, "#4f7a57"), (1, "#3c6244")])
    s.defs += ('<pattern id="weave3" width="12" height="12" patternUnits="userSpaceOnUse">'
               '<rect width="6" height="6" fill="#ffffff" fill-opacity="0.05"/><rect x="6" y="6" width="6" height="6" fill="#ffffff" fill-opacity="0.05"/>'
               '<path d="M0,12 L12,0" stroke="#0a1a0c" stroke-opacity="0.08"/></pattern>')
    s.body += f'<rect width="{BW}" height="{BH}" fill="url(#weave3)"/>'
    s.glow(BW / 2, BH * 0.45, 760, "#9cc59a", 0.35)
    return s.finish(0.12, 0.45)


def bg_poppy_field():  # 4: summer field at golden hour, falling poppies
    s = Scene(104)
    s.sky([(0, "#f6b26b"), (0.5, "#fbd89a"), (1, "#fdf0c8")])
    s.glow(300, 330, 320, "#fff2b3", 0.95, (70, "#fff0a8"))
    s.clouds(4, 80, 200, "#ffe4c0", 0.7, 1.3)
    s.hill(420, 80, "#c9b66a", 2)
    p = s.hill(500, 90, "#d9b24e", 3, "#c89c38")
    s.round_trees(p, 5, ["#7d8a3a", "#6d7a30"], 55)
    s.hill(610, 80, "#cf9a34", 2, "#b98229")
    s.grass(380, 590, 780, "#9a6b1f", 26)
    s.flowers(70, 610, 765, ["#e0392b", "#d22f22", "#f0553e"], 11, center="#2b1a12")
    return s.finish()


def bg_maple_forest():  # 5: autumn forest, falling orange maple leaves
    s = Scene(105)
    s.sky([(0, "#e98d55"), (0.55, "#f6c28a"), (1, "#fbe4bd")])
    s.glow(980, 260, 260, "#ffe1a6", 0.8, (52, "#ffd98c"))
    p = s.hill(400, 100, "#c97a4a", 2)
    s.round_trees(p, 16, ["#d9692e", "#e58a2e", "#c8502a", "#eaa23c"], 70)
    p = s.hill(520, 90, "#b8683a", 3)
    s.round_trees(p, 12, ["#e0762e", "#f09a35", "#c3452a"], 95)
    s.hill(640, 80, "#9c5a33", 2, "#7d4526")
    s.leaves_ground(260, 630, 780, ["#e0762e", "#f09a35", "#c3452a", "#b85a24"], 7)
    return s.finish()


def bg_birch_grove():  # 6: birches in yellow leaf, falling birch leaves
    s = Scene(106)
    s.sky([(0, "#b9c9d6"), (0.6, "#e3e2d2"), (1, "#f1e6c6")])
    s.clouds(5, 80, 260, "#f4f1ea", 0.7, 1.2)
    p = s.hill(470, 80, "#c9b37a", 2)
    s.birches(p, 14, ["#f1c74a", "#e9b537", "#f6d86b"], 210)
    p = s.hill(600, 70, "#b9974e", 3, "#a7843e")
    s.birches(p, 7, ["#f0bf3c", "#f6d25c", "#dfa42c"], 300)
    s.hill(690, 60, "#9a7a3a", 2, "#826530")
    s.leaves_ground(240, 660, 780, ["#f1c74a", "#e3a92f", "#f6d86b"], 6)
    return s.finish()


def bg_winter_dusk():  # 7: snowy hills at dusk, falling snowflakes
    s = Scene(107)
    s.sky([(0, "#3d4f86"), (0.5, "#8a85b8"), (1, "#e7b9b8")])
    s.dots(80, 0, 320, "#ffffff", 0.6, 1.6, 0.7)
    p = s.hill(430, 100, "#c9d3ea", 2)
    s.pines(p, 18, "#2f4a55", 80, snow="#eef3fb")
    p = s.hill(540, 90, "#dfe6f4", 3, "#cdd6ea")
    s.house(420, s.on_ridge(p, 420) + 6, 58, "#7a4d35", "#4b2f22", snow="#f4f7fc")
    s.house(930, s.on_ridge(p, 930) + 6, 48, "#6e4430", "#45291c", snow="#f4f7fc")
    s.pines(p, 8, "#26404a", 120, snow="#f4f7fc")
    s.hill(660, 70, "#f1f4fb", 2, "#d6def0")
    s.dots(160, 0, BH, "#ffffff", 1.2, 3, 0.75)
    return s.finish(0.12)


def bg_oak_autumn():  # 8: late autumn oaks, falling red oak leaves
    s = Scene(108)
    s.sky([(0, "#a9a29a"), (0.55, "#d8c3a4"), (1, "#ecd6b0")])
    s.clouds(5, 60, 230, "#e7dccb", 0.75, 1.3)
    p = s.hill(440, 90, "#a98663", 2)
    s.round_trees(p, 12, ["#a8402c", "#b9562f", "#8e3526"], 80)
    p = s.hill(560, 90, "#946b43", 3)
    s.round_trees(p, 6, ["#b2442d", "#c6622f", "#973a28"], 130, trunk="#4a2f1c")
    s.hill(660, 70, "#7c5634", 2, "#66452a")
    s.leaves_ground(280, 650, 780, ["#a8402c", "#c6622f", "#8e3526", "#d08a3a"], 7)
    return s.finish()


def bg_winter_night():  # 9: moonlit snow, falling star-like snowflakes
    s = Scene(109)
    s.sky([(0, "#0f1d3d"), (0.6, "#2b3f73"), (1, "#5a6a9c")])
    s.dots(220, 0, 420, "#fdf6d8", 0.5, 1.8, 0.85)
    s.glow(1060, 150, 200, "#dfe7ff", 0.55, (48, "#f5f3e2"))
    p = s.hill(450, 90, "#5c6f9e", 2)
    s.pines(p, 16, "#142640", 85, snow="#c7d3ee")
    p = s.hill(570, 90, "#8496c4", 3, "#6f82b2")
    s.house(300, s.on_ridge(p, 300) + 6, 54, "#3b2a2a", "#231818", snow="#dfe6f6")
    s.pines(p, 7, "#0f1f36", 125, snow="#d6dff2")
    s.hill(670, 70, "#a9b7dc", 2, "#8d9dc9")
    s.dots(120, 0, BH, "#ffffff", 1, 2.6, 0.8)
    return s.finish(0.1, 0.35)


def bg_winter_morning():  # 10: frozen lake in the morning, falling snowflakes
    s = Scene(110)
    s.sky([(0, "#9ccbe8"), (0.6, "#d8ecf6"), (1, "#f4f8fb")])
    s.glow(250, 200, 240, "#ffffff", 0.9, (44, "#fffbea"))
    s.clouds(4, 90, 220, "#ffffff", 0.8)
    p = s.hill(420, 90, "#c7dbea", 2)
    s.pines(p, 14, "#4d7184", 70, snow="#ffffff")
    s.hill(500, 60, "#e4eef6", 3)
    s.body += f'<ellipse cx="{BW * 0.62}" cy="585" rx="420" ry="56" fill="#a9d0e6"/>'
    s.body += f'<ellipse cx="{BW * 0.62 - 60}" cy="578" rx="260" ry="14" fill="#dff1fa" fill-opacity="0.8"/>'
    s.hill(700, 70, "#f7fafd", 2, "#dbe7f1")
    s.dots(140, 0, BH, "#ffffff", 1.2, 2.8, 0.8)
    return s.finish(0.1)


def bg_teal_leaves():  # 11: calm teal with a pattern of drawn leaves
    s = Scene(111)
    s.sky([(0, "#3f7f80"), (1, "#2f6566")])
    s.defs += ('<pattern id="leaf11" width="90" height="90" patternUnits="userSpaceOnUse">'
               '<path d="M20,30 Q35,10 50,30 Q35,50 20,30Z M35,20 L35,40" fill="#ffffff" fill-opacity="0.07" stroke="#ffffff" stroke-opacity="0.1"/>'
               '<path d="M65,75 Q80,55 95,75 Q80,95 65,75Z M-25,75 Q-10,55 5,75 Q-10,95 -25,75Z" fill="#ffffff" fill-opacity="0.07"/></pattern>')
    s.body += f'<rect width="{BW}" height="{BH}" fill="url(#leaf11)"/>'
    s.glow(BW / 2, BH / 2, 700, "#7fb8b0", 0.3)
    return s.finish(0.12, 0.4)


def bg_pink_dawn_pines():  # 12: snowy pine forest at a pink dawn, falling snowflakes
    s = Scene(112)
    s.sky([(0, "#6c7fb0"), (0.45, "#e6a9b9"), (1, "#fbe3d0")])
    s.glow(700, 430, 300, "#fff0d8", 0.9)
    p = s.hill(420, 80, "#b5b8d6", 2)
    s.pines(p, 28, "#5a6b8a", 70, snow="#f1eef7")
    p = s.hill(530, 80, "#d7d8ec", 3)
    s.pines(p, 16, "#3c4d68", 110, snow="#f7f5fb")
    p = s.hill(650, 70, "#eeeef8", 2, "#d9d9ee")
    s.pines(p, 5, "#2d3b52", 170, snow="#ffffff")
    s.dots(150, 0, BH, "#ffffff", 1.2, 2.8, 0.75)
    return s.finish(0.1)


def bg_cherry_blossom():  # 13: blossoming cherry orchard, falling blossom
    s = Scene(113)
    s.sky([(0, "#f3c4cf"), (0.55, "#fbe2e2"), (1, "#fdf3e4")])
    s.glow(1000, 200, 240, "#fffaf0", 0.8)
    s.clouds(4, 90, 240, "#ffffff", 0.6)
    p = s.hill(440, 80, "#c8d6a6", 2)
    s.round_trees(p, 14, ["#f6b7c8", "#f9cbd6", "#eea0b6"], 70, trunk="#6a4634")
    p = s.hill(560, 80, "#a9c486", 3, "#97b574")
    s.round_trees(p, 7, ["#f7bccb", "#fbd4de", "#ec98b0"], 120, trunk="#5e3c2c")
    s.hill(660, 70, "#8fb26a", 2, "#7aa05a")
    s.grass(300, 650, 780, "#5f8c3e", 20)
    s.dots(140, 620, 780, "#f7c3d1", 1.5, 3.5, 0.9)
    return s.finish()


def bg_wood_planks():  # 14: plain warm table planks
    s = Scene(114)
    s.sky([(0, "#a36f43"), (1, "#8a5a35")])
    out = ""
    for i in range(8):
        y = i * 96
        d, b = wood_plate(-10, y + 2, BW + 20, 94, 6, 300 + i, tone=("#b07a4b", "#9b663d", "#7f5232"), rim="#5a3820")
        s.defs += d
        out += b
    s.body += out
    return s.finish(0.14, 0.45)


def bg_indigo_stars():  # 15: calm indigo with a scatter of small gold stars
    s = Scene(115)
    s.sky([(0, "#2d3566"), (1, "#222a52")])
    s.defs += ('<pattern id="stars15" width="140" height="120" patternUnits="userSpaceOnUse">'
               f'<path d="{star_path(30, 30, 6, 2.5)}" fill="#e8c56a" fill-opacity="0.35"/>'
               f'<path d="{star_path(100, 85, 4, 1.6)}" fill="#e8c56a" fill-opacity="0.3"/>'
               '<circle cx="80" cy="20" r="1.6" fill="#e8c56a" fill-opacity="0.3"/>'
               '<circle cx="20" cy="95" r="1.2" fill="#e8c56a" fill-opacity="0.3"/></pattern>')
    s.body += f'<rect width="{BW}" height="{BH}" fill="url(#stars15)"/>'
    s.glow(BW / 2, BH / 2, 700, "#5563a3", 0.35)
    return s.finish(0.1, 0.4)


BACKGROUNDS = [bg_spring_meadow, bg_parchment, bg_baize, bg_poppy_field, bg_maple_forest,
               bg_birch_grove, bg_winter_dusk, bg_oak_autumn, bg_winter_night, bg_winter_morning,
               bg_teal_leaves, bg_pink_dawn_pines, bg_cherry_blossom, bg_wood_planks, bg_indigo_stars]


# ---------------------------------------------------------------- falling decorations (50 x 50)

def deco(body, defs=""):
    return svg(50, 50, body, defs)


def flower_five(petal, petal_edge, center, seed, petals=5, long_=1.0):
    out = ""
    for k in range(petals):
        a = 360 * k / petals + seed * 7
        out += (f'<ellipse cx="25" cy="{fmt(25 - 11 * long_)}" rx="8.5" ry="{fmt(11 * long_)}" fill="{petal}" stroke="{petal_edge}" '
                f'stroke-width="1.4" transform="rotate({fmt(a)} 25 25)"/>')
    return out + f'<circle cx="25" cy="25" r="6" fill="{center}" stroke="{INK_SOFT}" stroke-width="1"/>'


def flower1():
    return deco(flower_five("#f7b3c8", "#c4577d", "#f6d04d", 1))


def flower_for_bg4():  # a poppy
    out = ""
    for k in range(4):
        out += (f'<path d="{blob(25, 14, 11, 11, 0.6, 40 + k, 16)}" fill="#e0392b" stroke="#8e1d14" stroke-width="1.3" '
                f'transform="rotate({90 * k + 20} 25 25)"/>')
    return deco(out + '<circle cx="25" cy="25" r="6" fill="#2b1a12"/><circle cx="25" cy="25" r="2.5" fill="#6b8a3a"/>')


def flower_for_bg13():  # cherry blossom with notched petals
    out = ""
    for k in range(5):
        out += (f'<path d="M25,25 C16,18 15,6 21,3 L25,7 L29,3 C35,6 34,18 25,25Z" fill="#fbd4de" stroke="#d47a95" '
                f'stroke-width="1.3" transform="rotate({72 * k} 25 25)"/>')
    stamens = "".join(f'<circle cx="{fmt(25 + 7 * math.cos(a))}" cy="{fmt(25 + 7 * math.sin(a))}" r="1.3" fill="#c2456b"/>'
                      for a in [2 * math.pi * k / 8 for k in range(8)])
    return deco(out + '<circle cx="25" cy="25" r="4" fill="#f6e08a"/>' + stamens)


def maple_leaf(fill, edge):
    pts = []
    # Five lobes, each a sharp point with two small teeth.
    for k in range(5):
        a = math.radians(-90 + 72 * k) if k != 0 else math.radians(-90)
        for da, r in ((-22, 12), (-12, 18), (-6, 15), (0, 22), (6, 15), (12, 18), (22, 12)):
            aa = a + math.radians(da)
            rr = r * (0.85 if k in (2, 3) else 1.0)
            pts.append(f"{fmt(25 + rr * math.cos(aa))},{fmt(23 + rr * math.sin(aa))}")
    return (f'<path d="M25,26 L25,48" stroke="{edge}" stroke-width="2" stroke-linecap="round"/>'
            f'<path d="M{" L".join(pts)}Z" fill="{fill}" stroke="{edge}" stroke-width="1.4" stroke-linejoin="round"/>'
            f'<path d="M25,24 L25,5 M25,24 L8,17 M25,24 L42,17 M25,24 L14,39 M25,24 L36,39" stroke="{edge}" stroke-width="0.9" stroke-opacity="0.7"/>')


def leaf_for_bg5():
    return deco(maple_leaf("#ee8a2e", "#8c3f12"))


def leaf_for_bg6():  # a birch leaf: a pointed oval with fine teeth
    pts = []
    for i in range(36):
        t = 2 * math.pi * i / 36
        r = 1 + (0.06 if i % 2 else 0)
        x = 25 + 14 * math.sin(t) * r
        y = 25 - 20 * math.cos(t) * r * (1.1 if math.cos(t) > 0 else 0.9)
        pts.append(f"{fmt(x)},{fmt(y)}")
    return deco(f'<path d="M25,40 L27,49" stroke="#7a5a16" stroke-width="2" stroke-linecap="round"/>'
                f'<path d="M{" L".join(pts)}Z" fill="#f1c74a" stroke="#8c6a12" stroke-width="1.3" stroke-linejoin="round"/>'
                f'<path d="M25,44 L25,8 M25,18 L33,13 M25,18 L17,13 M25,27 L35,21 M25,27 L15,21 M25,36 L33,31 M25,36 L17,31" '
                f'stroke="#8c6a12" stroke-width="0.9" stroke-opacity="0.7"/>')


def leaf_for_bg8():  # a red oak leaf with rounded lobes
    lobes = ""
    for y, r in ((12, 7), (21, 9), (31, 9)):
        lobes += f'<circle cx="{25 - r * 0.9}" cy="{y}" r="{r * 0.75}"/><circle cx="{25 + r * 0.9}" cy="{y + 2}" r="{r * 0.75}"/>'
    lobes += '<ellipse cx="25" cy="23" rx="8" ry="17"/>'
    # Outline the lobes first, then fill them again on top so only the outer edge stays inked.
    return deco(f'<path d="M25,38 L25,49" stroke="#5a1e12" stroke-width="2.2" stroke-linecap="round"/>'
                f'<g fill="#b8432c" stroke="#5a1e12" stroke-width="2.6">{lobes}</g>'
                f'<g fill="#b8432c">{lobes}</g>'
                f'<path d="M25,43 L25,7 M25,14 L18,11 M25,14 L32,12 M25,23 L16,20 M25,23 L34,22 M25,32 L17,31 M25,32 L33,33" '
                f'stroke="#5a1e12" stroke-width="0.9" stroke-opacity="0.75"/>')


def snowflake(kind):
    arms = ""
    for k in range(6):
        if kind == 1:
            arm = ("M25,25 L25,4 M25,11 L20,6 M25,11 L30,6 M25,18 L19,13 M25,18 L31,13")
        else:
            arm = ("M25,25 L25,5 M25,9 L22,12 L25,15 L28,12Z M25,19 L18,15 M25,19 L32,15")
        arms += f'<path d="{arm}" transform="rotate({60 * k} 25 25)"/>'
    return deco(f'<g fill="none" stroke="#6f8fb8" stroke-width="5" stroke-linecap="round" stroke-linejoin="round">{arms}</g>'
                f'<g fill="none" stroke="#ffffff" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round">{arms}</g>'
                f'<circle cx="25" cy="25" r="3.5" fill="#ffffff" stroke="#6f8fb8" stroke-width="1.2"/>')


# ---------------------------------------------------------------- the maker's logo and the intro

def korvanti_mark(cx, cy, r, ring, face, ink, letter):
    """The maker's badge: a raven's head in profile inside a ring."""
    head = (f"M{fmt(cx - r * 0.55)},{fmt(cy + r * 0.45)} "
            f"Q{fmt(cx - r * 0.6)},{fmt(cy - r * 0.45)} {fmt(cx + r * 0.02)},{fmt(cy - r * 0.5)} "
            f"Q{fmt(cx + r * 0.4)},{fmt(cy - r * 0.48)} {fmt(cx + r * 0.5)},{fmt(cy - r * 0.18)} "
            f"L{fmt(cx + r * 0.88)},{fmt(cy - r * 0.02)} "
            f"L{fmt(cx + r * 0.42)},{fmt(cy + r * 0.1)} "
            f"Q{fmt(cx + r * 0.2)},{fmt(cy + r * 0.55)} {fmt(cx - r * 0.55)},{fmt(cy + r * 0.45)}Z")
    return (f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="{face}" stroke="{ring}" stroke-width="{fmt(r * 0.1)}"/>'
            f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r * 0.8)}" fill="none" stroke="{ring}" stroke-width="{fmt(r * 0.03)}" stroke-dasharray="{fmt(r * 0.08)} {fmt(r * 0.06)}"/>'
            f'<path d="{head}" fill="{ink}"/>'
            f'<circle cx="{fmt(cx + r * 0.12)}" cy="{fmt(cy - r * 0.2)}" r="{fmt(r * 0.08)}" fill="{letter}"/>'
            f'<path d="M{fmt(cx - r * 0.3)},{fmt(cy + r * 0.08)} Q{fmt(cx)},{fmt(cy + r * 0.02)} {fmt(cx + r * 0.3)},{fmt(cy + r * 0.2)}" '
            f'stroke="{letter}" stroke-width="{fmt(r * 0.04)}" fill="none" stroke-opacity="0.6"/>')


def korvanti(w, h, ring, face, ink, word, word_edge, sub):
    scale = w / 568
    cx = w / 2
    body = korvanti_mark(cx, 105 * scale, 80 * scale, ring, face, ink, word)
    size = fit_size("KORVANTI", 84 * scale, "Russo One", 500 * scale)
    body += text(cx, 232 * scale, "KORVANTI", size, "Russo One", word, stroke=word_edge,
                 stroke_width=8 * scale, extra=f' letter-spacing="{fmt(4 * scale)}"')
    if sub:
        body += text(cx, 290 * scale, "G A M E S", 28 * scale, "Neucha", sub)
    return body


def korvanti_intro():
    defs = linear("kvw", [(0, "#ffe9a8"), (0.5, GOLD), (1, "#d08a22")])
    return svg(568, 320, korvanti(568, 320, GOLD, "#f4ecd2", "#1c1f28", "url(#kvw)", "#3a220e", "#f4ecd2"), defs)


def korvanti_tr():
    # Drawn with multiply on the About window's paper: ink only, no light areas.
    # The maker's web address is written over the picture's bottom edge, so the
    # badge and the name keep to its upper part and the "GAMES" line is left out.
    scale = 0.4
    return svg(297, 143, f'<g transform="translate({fmt((297 - 568 * scale) / 2)} 0) scale({fmt(scale)})">'
               + korvanti(568, 320, "#6b4a2b", "#e9d3a6", "#3a2414", "#5a3a20", "#e9d3a6", None) + "</g>")


def logo_for_main_menu():
    # Drawn with additive blending: dark adds nothing, so it is all light ink.
    w, h = 118, 72
    body = korvanti_mark(24, 36, 21, "#c9a45a", "#000000", "#8a7a5a", "#f2d48a")
    body += text(81, 30, "KORVANTI", fit_size("KORVANTI", 18, "Russo One", 68), "Russo One", "#d9bd7a")
    body += text(81, 50, "GAMES", 13, "Neucha", "#a99a7a")
    return svg(w, h, body)


def logo_mask(stripe_w, angle, blur, seed):
    """Hides the logo copy but for one slanted stripe (white shows, black hides)."""
    w, h = 568, 320
    defs = (f'<filter id="mb{seed}" x="-50%" y="-10%" width="200%" height="120%"><feGaussianBlur stdDeviation="{blur}"/></filter>'
            f'<clipPath id="mc{seed}"><rect x="4" y="4" width="{w - 8}" height="{h - 8}"/></clipPath>')
    body = (f'<rect width="{w}" height="{h}" fill="#000"/>'
            f'<g clip-path="url(#mc{seed})"><rect x="{fmt(w / 2 - stripe_w / 2)}" y="-200" width="{stripe_w}" height="{h + 400}" '
            f'fill="#fff" filter="url(#mb{seed})" transform="rotate({angle} {w / 2} {h / 2})"/></g>')
    return svg(w, h, body, defs)


# ---------------------------------------------------------------- main menu

def game_logo(title):
    w, h = 901, 252
    defs = (linear("lgf", [(0, "#fff1b8"), (0.45, "#f7c95a"), (1, "#d9862a")])
            + shadow_filter("lgs", 3, 6, 5, 0.5))
    size = fit_size(title, 190, "Neucha", 700)
    tw = text_width(title, size, "Neucha", FONTS)
    badge_r = 62
    total = tw + 24 + badge_r * 2
    x0 = (w - total) / 2
    body = f'<g filter="url(#lgs)">'
    body += text(x0, 118, title, size, "Neucha", "url(#lgf)", anchor="start", stroke="#3a220e", stroke_width=14)
    body += f'</g>'
    # A few leaves sprout from the first letter: the game lives in the seasons.
    lx, ly = x0 + 18, 34
    body += (f'<path d="M{fmt(lx)},{fmt(ly + 10)} q-4,-22 -26,-28 q4,22 26,28Z" fill="#7fb451" stroke="#3a220e" stroke-width="3"/>'
             f'<path d="M{fmt(lx)},{fmt(ly + 10)} q10,-22 34,-22 q-10,20 -34,22Z" fill="#9ccb5f" stroke="#3a220e" stroke-width="3"/>')
    bx, by = x0 + tw + 24 + badge_r, 128
    sd, sb = stone_slab(bx - badge_r, by - badge_r * 0.62, badge_r * 2, badge_r * 1.3, 7)
    defs += sd
    body += sb + text(bx, by - 4, "HD", 62, "Neucha", "#f4ecd2", stroke="#2b2622", stroke_width=5)
    return svg(w, h, body, defs)


def brush_stroke(w, h, seed, tone):
    """A broad ink stroke under a menu label, drawn with multiply blending: a
    loaded brush at the left that runs dry into bristle trails at the right."""
    rng = random.Random(seed)
    p = f"bs{seed}"
    top, bot = [], []
    body_end = w - 46
    for i in range(31):
        t = i / 30
        x = 14 + (body_end - 14) * t
        # Round at the loaded start, slightly waisted in the middle.
        start = math.sin(math.pi / 2 * min(1, t * 5)) ** 0.45
        half = (h / 2 - 9) * start * (0.92 + 0.08 * math.cos(2 * math.pi * t))
        top.append((x, h / 2 - half + rng.uniform(-1.2, 1.2) - 2 * t))
        bot.append((x, h / 2 + half + rng.uniform(-1.2, 1.2) - 2 * t))
    d = smooth_closed(top + bot[::-1])
    defs = rough_edge_filter(f"{p}e", 4, 0.08, seed)
    trails = ""
    # Bristles carry the paint on past the body, thinning and breaking up.
    rows = int((h - 24) / 2.6)
    phase = rng.uniform(0, 6.28)
    for k in range(rows):
        y = 12 + k * 2.6 + rng.uniform(-0.6, 0.6) - 2
        edge = abs(2 * k / max(1, rows - 1) - 1)  # 0 in the middle, 1 at the edges
        length = (30 + 14 * math.sin(k * 0.45 + phase)) * (1 - 0.6 * edge ** 2) + rng.uniform(-5, 5)
        width = rng.uniform(3.2, 5.2)
        trails += (f'<path d="M{fmt(body_end - 30)},{fmt(y)} Q{fmt(body_end + length / 2)},{fmt(y + rng.uniform(-1, 1))} '
                   f'{fmt(body_end + length)},{fmt(y + rng.uniform(-1.5, 1.5))}" stroke="{tone[0]}" stroke-width="{fmt(width)}" '
                   f'stroke-linecap="round" fill="none"/>')
    streaks = ""
    for _ in range(int(h / 7)):
        y = rng.uniform(16, h - 16)
        x0 = rng.uniform(30, w * 0.4)
        streaks += (f'<path d="M{fmt(x0)},{fmt(y)} L{fmt(rng.uniform(w * 0.6, body_end))},{fmt(y + rng.uniform(-1.5, 1.5))}" '
                    f'stroke="{tone[2]}" stroke-width="{fmt(rng.uniform(0.6, 1.4))}" stroke-opacity="{fmt(rng.uniform(0.12, 0.3))}" '
                    f'stroke-linecap="round"/>')
    body = f'<g filter="url(#{p}e)"><path d="{d}" fill="{tone[0]}"/>{trails}{streaks}</g>'
    return svg(w, h, body, defs)


STROKE_BROWN = ("#54402e", "#5e4632", "#8a6e54")
STROKE_PLUM = ("#553548", "#5f3c52", "#8c6a7e")


def round_blot(w, h, seed, symbol):
    """Info and leaderboard: a dark ink blot (multiply) with a light symbol."""
    defs = rough_edge_filter(f"rb{seed}", 4, 0.07, seed) + radial(f"rbg{seed}", [(0, "#5e4632"), (1, "#3e2c1e")])
    body = (f'<g filter="url(#rb{seed})"><path d="{wobbly_circle(w / 2, h / 2, min(w, h) / 2 - 5, 1.2, seed)}" fill="url(#rbg{seed})"/></g>'
            + symbol)
    return svg(w, h, body, defs)


def info_button():
    sym = (f'<circle cx="41" cy="24" r="6" fill="{CREAM}"/>'
           f'<path d="M33,36 L45,36 L45,58 L50,58 L50,63 L33,63 L33,58 L38,58 L38,41 L33,41Z" fill="{CREAM}"/>')
    return round_blot(82, 82, 201, sym)


def rating_button():
    sym = (f'<rect x="22" y="44" width="13" height="20" rx="2" fill="#d9c7a2"/>'
           f'<rect x="36.5" y="34" width="13" height="30" rx="2" fill="{CREAM}"/>'
           f'<rect x="51" y="50" width="13" height="14" rx="2" fill="#d9c7a2"/>'
           f'<path d="{star_path(43, 24, 8, 3.4)}" fill="#f2d48a"/>')
    return round_blot(86, 84, 202, sym)


# ---------------------------------------------------------------- level choice

def slider_tile(kind):
    w, h = 161, 170
    tones = {
        "compl": ("#8fae6a", "#6f8f4c", "#4f6c34"),
        "def": ("#e9b955", "#c9912f", "#96651c"),
        "locked": ("#8d877e", "#726c64", "#55504a"),
    }[kind]
    defs, body = wood_plate(6, 6, w - 12, h - 14, 26, {"compl": 501, "def": 502, "locked": 503}[kind], tone=tones)
    body = (f'<path d="{wobbly_rect(6, 10, w - 12, h - 14, 26, 0.8, 510)}" fill="{INK}" fill-opacity="0.35"/>' + body)
    # Where the icons sit on an open tile: a darker groove 35 below the centre.
    body += (f'<path d="{wobbly_rect(20, h / 2 + 35 - 17, w - 40, 34, 14, 0.5, 520)}" fill="#000" fill-opacity="0.18"/>')
    if kind == "compl":
        body += (f'<circle cx="{w - 26}" cy="26" r="15" fill="{CREAM}" stroke="{INK}" stroke-width="2"/>'
                 f'<path d="M{w - 34},26 L{w - 28},33 L{w - 17},19" fill="none" stroke="#4f8f2a" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')
    elif kind == "def":
        body += f'<path d="{star_path(w - 26, 26, 14, 6)}" fill="#fff1b8" stroke="{INK}" stroke-width="2" stroke-linejoin="round"/>'
    else:
        cx, cy = w / 2, h / 2 + 35
        body += (f'<path d="M{fmt(cx - 9)},{fmt(cy - 4)} L{fmt(cx - 9)},{fmt(cy - 11)} A9,9 0 0 1 {fmt(cx + 9)},{fmt(cy - 11)} L{fmt(cx + 9)},{fmt(cy - 4)}" '
                 f'fill="none" stroke="{INK}" stroke-width="5"/>'
                 f'<path d="M{fmt(cx - 9)},{fmt(cy - 4)} L{fmt(cx - 9)},{fmt(cy - 11)} A9,9 0 0 1 {fmt(cx + 9)},{fmt(cy - 11)} L{fmt(cx + 9)},{fmt(cy - 4)}" '
                 f'fill="none" stroke="#c9c2b2" stroke-width="2.5"/>'
                 f'<rect x="{fmt(cx - 14)}" y="{fmt(cy - 5)}" width="28" height="20" rx="3" fill="{GOLD_DARK}" stroke="{INK}" stroke-width="2"/>'
                 f'<circle cx="{fmt(cx)}" cy="{fmt(cy + 4)}" r="3" fill="{INK}"/>')
    return svg(w, h, body, defs)


def slider_page(highlight):
    w, h = (26, 32) if highlight else (16, 19)
    cx = w / 2
    leaf = (f"M{fmt(cx)},{fmt(h - 2)} Q{fmt(w - 1.5)},{fmt(h * 0.55)} {fmt(cx)},{fmt(1.5)} "
            f"Q{fmt(1.5)},{fmt(h * 0.55)} {fmt(cx)},{fmt(h - 2)}Z")
    fill, edge = ("#f7c95a", INK) if highlight else ("#8a6e54", INK)
    vein = f'<path d="M{fmt(cx)},{fmt(h - 3)} L{fmt(cx)},{fmt(h * 0.2)}" stroke="{edge}" stroke-width="{1.4 if highlight else 1}" stroke-opacity="0.7"/>'
    shine = (f'<path d="M{fmt(cx - w * 0.18)},{fmt(h * 0.55)} Q{fmt(cx - w * 0.2)},{fmt(h * 0.35)} {fmt(cx - w * 0.05)},{fmt(h * 0.22)}" '
             f'stroke="#fff6d0" stroke-width="2" fill="none" stroke-linecap="round"/>') if highlight else ""
    return svg(w, h, f'<path d="{leaf}" fill="{fill}" stroke="{edge}" stroke-width="{1.8 if highlight else 1.3}"/>' + vein + shine)


# ---------------------------------------------------------------- notification popup (dark, light lettering)

DARK_WOOD = ("#5a3a24", "#432915", "#2c1a0c")


def about_popup():
    w = h = 732
    defs, body = wood_plate(14, 14, w - 28, h - 30, 48, 601, tone=DARK_WOOD, rim="#1c1007")
    defs += shadow_filter("aps", 0, 6, 6, 0.5)
    body = f'<g filter="url(#aps)">{body}</g>'
    body += (f'<path d="{wobbly_rect(34, 34, w - 68, h - 70, 34, 0.8, 602)}" fill="none" stroke="{GOLD}" stroke-opacity="0.75" stroke-width="3"/>'
             f'<path d="{wobbly_rect(44, 44, w - 88, h - 90, 28, 0.6, 603)}" fill="none" stroke="{GOLD}" stroke-opacity="0.35" stroke-width="1.5" stroke-dasharray="10 6"/>')
    # A gold band under the four card-suit marks, 275 above the centre (panel is 4 below screen centre).
    cy = h / 2 - 275
    body += (f'<path d="M{fmt(w / 2 - 110)},{fmt(cy)} Q{fmt(w / 2)},{fmt(cy - 8)} {fmt(w / 2 + 110)},{fmt(cy)} '
             f'Q{fmt(w / 2)},{fmt(cy + 8)} {fmt(w / 2 - 110)},{fmt(cy)}Z" fill="{GOLD}" fill-opacity="0.25"/>'
             f'<path d="M{fmt(w / 2 - 150)},{fmt(cy)} L{fmt(w / 2 - 95)},{fmt(cy)} M{fmt(w / 2 + 95)},{fmt(cy)} L{fmt(w / 2 + 150)},{fmt(cy)}" '
             f'stroke="{GOLD}" stroke-opacity="0.7" stroke-width="2" stroke-linecap="round"/>')
    return svg(w, h, body, defs)


def suit_path(kind, cx, cy, s):
    if kind == "bubi":
        return f"M{fmt(cx)},{fmt(cy - s)} L{fmt(cx + s * 0.72)},{fmt(cy)} L{fmt(cx)},{fmt(cy + s)} L{fmt(cx - s * 0.72)},{fmt(cy)}Z"
    if kind == "chervi":
        return heart_path(cx, cy, s * 0.95)
    if kind == "piki":
        return (f"M{fmt(cx)},{fmt(cy - s)} C{fmt(cx + s * 1.2)},{fmt(cy - s * 0.1)} {fmt(cx + s * 0.8)},{fmt(cy + s * 0.8)} {fmt(cx + s * 0.1)},{fmt(cy + s * 0.35)} "
                f"L{fmt(cx + s * 0.35)},{fmt(cy + s)} L{fmt(cx - s * 0.35)},{fmt(cy + s)} L{fmt(cx - s * 0.1)},{fmt(cy + s * 0.35)} "
                f"C{fmt(cx - s * 0.8)},{fmt(cy + s * 0.8)} {fmt(cx - s * 1.2)},{fmt(cy - s * 0.1)} {fmt(cx)},{fmt(cy - s)}Z")
    # kresti: three leaves and a stem
    r = s * 0.42
    return (f"M{fmt(cx - r)},{fmt(cy - s * 0.5)} a{fmt(r)},{fmt(r)} 0 1 1 {fmt(2 * r)},0 a{fmt(r)},{fmt(r)} 0 1 1 {fmt(-2 * r)},0Z "
            f"M{fmt(cx - s * 0.98)},{fmt(cy + s * 0.12)} a{fmt(r)},{fmt(r)} 0 1 1 {fmt(2 * r)},0 a{fmt(r)},{fmt(r)} 0 1 1 {fmt(-2 * r)},0Z "
            f"M{fmt(cx + s * 0.14)},{fmt(cy + s * 0.12)} a{fmt(r)},{fmt(r)} 0 1 1 {fmt(2 * r)},0 a{fmt(r)},{fmt(r)} 0 1 1 {fmt(-2 * r)},0Z "
            f"M{fmt(cx - s * 0.12)},{fmt(cy)} L{fmt(cx - s * 0.35)},{fmt(cy + s)} L{fmt(cx + s * 0.35)},{fmt(cy + s)} L{fmt(cx + s * 0.12)},{fmt(cy)}Z")


def masti(kind):
    red = kind in ("bubi", "chervi")
    fill = "#d9443a" if red else "#2a2623"
    return svg(32, 32, f'<path d="{suit_path(kind, 16, 15.5, 12.5)}" fill="{fill}" stroke="{GOLD}" stroke-width="1.8" stroke-linejoin="round"/>')


def notification_items_bg():
    w, h = 461, 254
    return svg(w, h, f'<path d="{wobbly_rect(4, 4, w - 8, h - 8, 26, 0.8, 611)}" fill="#120a04" fill-opacity="0.45" '
                     f'stroke="{GOLD}" stroke-opacity="0.55" stroke-width="2"/>'
                     f'<path d="{wobbly_rect(12, 12, w - 24, h - 24, 20, 0.6, 612)}" fill="none" stroke="{GOLD}" stroke-opacity="0.2" stroke-width="1.2"/>')


def point():
    w, h = 27, 31
    return svg(w, h, f'<path d="M13.5,2 L24,15.5 L13.5,29 L3,15.5Z" fill="{GOLD}" stroke="#3a220e" stroke-width="2" stroke-linejoin="round"/>'
                     f'<path d="M13.5,6 L19,15.5 L13.5,15.5Z" fill="#fff1b8" fill-opacity="0.8"/>')


def btn_green():
    w, h = 378, 138
    defs, body = wood_plate(14, 18, w - 28, h - 40, 40, 621, tone=("#5f9a3c", "#3f7426", "#284f17"), rim="#16300c")
    body = f'<path d="{wobbly_rect(14, 26, w - 28, h - 40, 40, 0.8, 622)}" fill="#000" fill-opacity="0.4"/>' + body
    body += f'<path d="{wobbly_rect(26, 28, w - 52, h - 62, 30, 0.6, 623)}" fill="none" stroke="#cef29b" stroke-opacity="0.35" stroke-width="2"/>'
    return svg(w, h, body, defs)


def close_button(size, seed, tone):
    c = size / 2
    defs = radial(f"cb{seed}", [(0, tone[0]), (1, tone[1])], fy=0.35)
    body = (f'<path d="{wobbly_circle(c, c + 2, c - 4, 0.6, seed)}" fill="#000" fill-opacity="0.4"/>'
            f'<path d="{wobbly_circle(c, c, c - 4, 0.6, seed + 1)}" fill="url(#cb{seed})" stroke="{tone[2]}" stroke-width="2.5"/>'
            f'<path d="M{fmt(c - size * 0.17)},{fmt(c - size * 0.17)} L{fmt(c + size * 0.17)},{fmt(c + size * 0.17)} '
            f'M{fmt(c + size * 0.17)},{fmt(c - size * 0.17)} L{fmt(c - size * 0.17)},{fmt(c + size * 0.17)}" '
            f'stroke="{CREAM}" stroke-width="{fmt(size * 0.1)}" stroke-linecap="round"/>')
    return svg(size, size, body, defs)


# ---------------------------------------------------------------- promotional-code window

def promocode_button(lines, seed):
    # Hangs from the top edge of the screen: a cord and a ticket with notched sides.
    w, h = 160, 164
    defs = (linear(f"pcg{seed}", [(0, "#ffcf6b"), (1, "#e88c2c")]) + shadow_filter(f"pcs{seed}", 0, 4, 3, 0.45))
    tx, ty, tw, th = 14, 34, 132, 118
    ticket = (f"M{tx + 12},{ty} L{tx + tw - 12},{ty} Q{tx + tw},{ty} {tx + tw},{ty + 12} "
              f"L{tx + tw},{ty + th / 2 - 12} A12,12 0 0 0 {tx + tw},{ty + th / 2 + 12} "
              f"L{tx + tw},{ty + th - 12} Q{tx + tw},{ty + th} {tx + tw - 12},{ty + th} L{tx + 12},{ty + th} "
              f"Q{tx},{ty + th} {tx},{ty + th - 12} L{tx},{ty + th / 2 + 12} A12,12 0 0 0 {tx},{ty + th / 2 - 12} "
              f"L{tx},{ty + 12} Q{tx},{ty} {tx + 12},{ty}Z")
    body = (f'<path d="M50,0 L62,38 M110,0 L98,38" stroke="{WOOD_DARK}" stroke-width="4" stroke-linecap="round"/>'
            f'<g filter="url(#pcs{seed})"><path d="{ticket}" fill="url(#pcg{seed})" stroke="#7a3e10" stroke-width="3"/></g>'
            f'<path d="M{tx + 16},{ty + 10} L{tx + tw - 16},{ty + 10}" stroke="#7a3e10" stroke-width="1.5" stroke-dasharray="5 4" stroke-opacity="0.7"/>'
            f'<path d="M{tx + 16},{ty + th - 10} L{tx + tw - 16},{ty + th - 10}" stroke="#7a3e10" stroke-width="1.5" stroke-dasharray="5 4" stroke-opacity="0.7"/>'
            f'<circle cx="62" cy="40" r="4" fill="{WOOD_DARK}"/><circle cx="98" cy="40" r="4" fill="{WOOD_DARK}"/>')
    size = min(fit_size(line, 30, "Russo One", 104) for line in lines)
    for i, line in enumerate(lines):
        y = ty + th / 2 + (i - (len(lines) - 1) / 2) * size * 1.1 + 2
        body += text(w / 2, y, line, size, "Russo One", "#fff6e0", stroke="#7a3e10", stroke_width=5)
    return svg(w, h, body, defs)


def coupon(tone, seed, entry=False):
    """A tall coupon with punched notches and a dashed tear line."""
    w, h = 432, 631
    defs = (radial(f"cpg{seed}", [(0, tone[0]), (0.75, tone[1]), (1, tone[2])], r=0.8)
            + grain_filter(f"cpn{seed}", 0.04, 3, seed, 0.16, "0.3 0.2 0.08")
            + shadow_filter(f"cps{seed}", 0, 5, 5, 0.45))
    x0, y0, x1, y1 = 10, 10, w - 10, h - 14
    notch_y = 240
    d = (f"M{x0 + 24},{y0} L{x1 - 24},{y0} Q{x1},{y0} {x1},{y0 + 24} L{x1},{notch_y - 18} "
         f"A18,18 0 0 0 {x1},{notch_y + 18} L{x1},{y1 - 24} Q{x1},{y1} {x1 - 24},{y1} L{x0 + 24},{y1} "
         f"Q{x0},{y1} {x0},{y1 - 24} L{x0},{notch_y + 18} A18,18 0 0 0 {x0},{notch_y - 18} L{x0},{y0 + 24} Q{x0},{y0} {x0 + 24},{y0}Z")
    scallops = "".join(f'<circle cx="{fmt(x)}" cy="{y0 + 2}" r="5" fill="{tone[2]}"/>' for x in range(50, w - 40, 24))
    body = (f'<g filter="url(#cps{seed})"><path d="{d}" fill="url(#cpg{seed})" filter="url(#cpn{seed})" stroke="{tone[3]}" stroke-width="3"/></g>'
            f'<path d="M{x0 + 26},{notch_y} L{x1 - 26},{notch_y}" stroke="{tone[3]}" stroke-width="2" stroke-dasharray="10 7" stroke-opacity="0.6"/>'
            f'<path d="{wobbly_rect(x0 + 18, y0 + 18, x1 - x0 - 36, y1 - y0 - 36, 18, 0.8, seed)}" fill="none" stroke="{tone[3]}" stroke-opacity="0.4" stroke-width="1.5"/>'
            + scallops)
    if entry:
        # The entry line's field, 31 below the window's origin (the coupon sits 13 below it).
        cy = h / 2 + 31 - 13
        body += (f'<path d="{wobbly_rect(w / 2 - 175, cy - 44, 350, 88, 18, 0.6, seed + 1)}" fill="#fffaf0" fill-opacity="0.85" '
                 f'stroke="{tone[3]}" stroke-width="2.5"/>'
                 f'<path d="M{w / 2 - 150},{cy + 30} L{w / 2 + 150},{cy + 30}" stroke="{tone[3]}" stroke-opacity="0.35" stroke-width="2"/>')
    return svg(w, h, body, defs)


def seal_icon(ok):
    s = 149
    c = s / 2
    tone = ("#7cc24f", "#3f7f24", "#1f4a10") if ok else ("#e2574c", "#a8251c", "#5e0f0a")
    defs = radial("sig", [(0, tone[0]), (1, tone[1])], fy=0.35)
    teeth = smooth_closed([(c + (66 if i % 2 == 0 else 60) * math.cos(2 * math.pi * i / 32),
                            c + (66 if i % 2 == 0 else 60) * math.sin(2 * math.pi * i / 32)) for i in range(32)])
    body = (f'<path d="{teeth}" fill="url(#sig)" stroke="{tone[2]}" stroke-width="3"/>'
            f'<circle cx="{c}" cy="{c}" r="48" fill="none" stroke="#fff" stroke-opacity="0.6" stroke-width="3" stroke-dasharray="6 5"/>')
    if ok:
        mark = f"M{c - 26},{c + 2} L{c - 7},{c + 22} L{c + 28},{c - 22}"
    else:
        mark = f"M{c - 22},{c - 22} L{c + 22},{c + 22} M{c + 22},{c - 22} L{c - 22},{c + 22}"
    body += (f'<path d="{mark}" fill="none" stroke="{tone[2]}" stroke-width="20" stroke-linecap="round" stroke-linejoin="round"/>'
             f'<path d="{mark}" fill="none" stroke="#fffbe8" stroke-width="12" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg(s, s, body, defs)


def redeem_button():
    w, h = 270, 109
    defs, body = wood_plate(10, 14, w - 20, h - 30, 30, 651, tone=("#c4572f", "#9c3d1c", "#6d2610"), rim="#3d1406")
    body = f'<path d="{wobbly_rect(10, 21, w - 20, h - 30, 30, 0.8, 652)}" fill="#000" fill-opacity="0.4"/>' + body
    body += f'<path d="{wobbly_rect(20, 22, w - 40, h - 46, 22, 0.6, 653)}" fill="none" stroke="#ebdbc4" stroke-opacity="0.35" stroke-width="2"/>'
    return svg(w, h, body, defs)


# ---------------------------------------------------------------- settings grid mask

GRID_W, GRID_H = 597, 347
CELL_W, CELL_H = 112, 104


def grid_cells():
    """Thumbnail centres of the 3 x 5 grid, matching the window's touch areas
    (120 apart, the middle one on the grid's centre)."""
    return [(GRID_W / 2 + 120 * (n - 2), GRID_H / 2 + 120 * (m - 1)) for m in range(3) for n in range(5)]


def settings_grid_mask():
    cells = "".join(f'<rect x="{fmt(cx - CELL_W / 2)}" y="{fmt(cy - CELL_H / 2)}" width="{CELL_W}" height="{CELL_H}" rx="12" fill="#fff"/>'
                    for cx, cy in grid_cells())
    return svg(GRID_W, GRID_H, f'<rect width="{GRID_W}" height="{GRID_H}" fill="#000"/>' + cells)


# ---------------------------------------------------------------- the list

def main():
    S, U, B = "suffixed", "unchanged", "both"
    emit("korvanti", korvanti_intro(), U, 568, 320)
    emit("logo_mask2", logo_mask(70, 18, 10, 2), U, 568, 320, "mask")
    emit("logo_mask3", logo_mask(140, 12, 22, 3), U, 568, 320, "mask")
    emit("logo_mask4", logo_mask(56, -20, 8, 4), U, 568, 320, "mask")

    emit("buttons", sheet_buttons(), S, 504, 188)
    emit("stone", sheet_stone(), S, 250, 216)
    emit("icons", sheet_icons(), S, 144, 108)
    emit("switch", sheet_switch(), S, 161, 278)

    emit("popup-window", popup_window(), S, 506, 172)
    emit("ind-bg", ind_bg(), S, 229, 64)
    emit("help-ru", bar_button("ПОДСКАЗКА", bulb, 33), S, 228, 63)
    emit("help-en", bar_button("HINT", bulb, 34), S, 228, 63)
    emit("restart-ru", bar_button("ЗАНОВО", round_arrow, 35), S, 228, 63)
    emit("restart-en", bar_button("RESTART", round_arrow, 36), S, 228, 63)
    emit("menu-button", menu_button(), B, 82, 82)
    emit("overlay", overlay(), U, 32, 32)
    emit("small-window", small_window(), S, 506, 327)
    emit("mark-cross", mark_cross(), S, 40, 40)
    emit("mark-bulb", mark_bulb(), S, 40, 40)

    for i, draw in enumerate(BACKGROUNDS, start=1):
        emit(f"bg{i}", draw(), S, BW, BH, "jpg")

    emit("flower1", flower1(), U, 50, 50)
    emit("flower-for-bg4", flower_for_bg4(), U, 50, 50)
    emit("leaf-for-bg5", leaf_for_bg5(), U, 50, 50)
    emit("leaf-for-bg6", leaf_for_bg6(), U, 50, 50)
    emit("snowflake-for-bg7-bg12", snowflake(1), U, 50, 50)
    emit("leaf-for-bg8", leaf_for_bg8(), U, 50, 50)
    emit("snowflake-for-bg9-bg10", snowflake(2), U, 50, 50)
    emit("flower-for-bg13", flower_for_bg13(), U, 50, 50)

    emit("logo-for-main-menu", logo_for_main_menu(), S, 118, 72)
    emit("rate", rate_window(), S, 530, 360)
    emit("logo-ru", game_logo("Бриндлвик"), S, 901, 252)
    emit("logo-en", game_logo("Brindlewick"), S, 901, 252)
    emit("startgame-stroke", brush_stroke(372, 108, 701, STROKE_BROWN), S, 372, 108)
    emit("settings-stroke", brush_stroke(270, 87, 702, STROKE_BROWN), S, 270, 87)
    emit("info", info_button(), S, 82, 82)
    emit("rating", rating_button(), S, 86, 84)

    emit("premium-stroke", brush_stroke(339, 91, 703, STROKE_PLUM), S, 339, 91)
    emit("slider-compl", slider_tile("compl"), S, 161, 170)
    emit("slider-def", slider_tile("def"), S, 161, 170)
    emit("slider-locked", slider_tile("locked"), S, 161, 170)
    emit("slider-page", slider_page(False), S, 16, 19)
    emit("slider-cur-page", slider_page(True), S, 26, 32)

    emit("settings-window", settings_window(), S, 726, 648)
    emit("big-window", big_window(), S, 928, 715)
    emit("rules-window", rules_window(), S, 928, 715)
    ROWS.append(("-", "images/settings-bg-var", "grid", "jpg", GRID_W, GRID_H))
    emit("settings-bg-var-mask", settings_grid_mask(), U, GRID_W, GRID_H, "mask")
    emit("galko", galko(), S, 43, 43)
    emit("korvanti-tr", korvanti_tr(), U, 297, 143)
    # The window icon; its SVG is drawn by hand (the desktop icons come from it too).
    ROWS.append(("app-icon.svg", "images/app-icon", U, "png", 128, 128))
    # The pointing hand of the rules window and the first board's guide, drawn by hand.
    ROWS.append(("guide-hand.svg", "images/guide-hand", S, "png", 64, 80))

    emit("about/popup", about_popup(), S, 732, 732)
    for kind in ("bubi", "kresti", "chervi", "piki"):
        emit(f"masti-{kind}", masti(kind), S, 32, 32)
    emit("about/notification-items-bg", notification_items_bg(), S, 461, 254)
    emit("about/point", point(), S, 27, 31)
    emit("about/btn-green", btn_green(), S, 378, 138)
    emit("about/close-btn", close_button(64, 631, ("#a8563a", "#6e2c18", "#2c1a0c")), S, 64, 64)

    rc = "modules/redeem-codes"
    emit("redeem-codes/promocode-ru", promocode_button(["ПРОМО", "КОД"], 1), S, 160, 164, folder=rc)
    emit("redeem-codes/promocode-en", promocode_button(["PROMO", "CODE"], 2), S, 160, 164, folder=rc)
    emit("redeem-codes/close-btn", close_button(68, 641, ("#e46a3c", "#b0401c", "#5e1c08")), S, 68, 68, folder=rc)
    emit("redeem-codes/success-icon", seal_icon(True), S, 149, 149, folder=rc)
    emit("redeem-codes/unsuccess-icon", seal_icon(False), S, 149, 149, folder=rc)
    emit("redeem-codes/coupon-bg1", coupon(("#f4fbf3", "#dcefe3", "#b9d9c6", "#2d6154"), 661, entry=True), S, 432, 631, folder=rc)
    emit("redeem-codes/coupon-bg2", coupon(("#f7f8e6", "#e6ebc2", "#cdd69a", "#616a17"), 662), S, 432, 631, folder=rc)
    emit("redeem-codes/coupon-bg3", coupon(("#fcf0ee", "#f3d6d2", "#e4b4ae", "#a50d19"), 663), S, 432, 631, folder=rc)
    emit("redeem-codes/redeem-btn", redeem_button(), S, 270, 109, folder=rc)

    with open(os.path.join(IMAGES, "pictures.tsv"), "w", encoding="utf-8") as f:
        f.write("# source\toutput\trule\tformat\twidth\theight  (written by tools/pictures/draw_pictures.py)\n")
        for row in ROWS:
            f.write("\t".join(str(v) for v in row) + "\n")


if __name__ == "__main__":
    main()
