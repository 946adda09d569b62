# SPDX-License-Identifier: GPL-3.0-or-later
"""Small helpers for writing the game's SVG pictures by hand-like strokes.

Every shape that should look drawn rather than ruled goes through `wobbly`,
which jitters an outline with a seeded random source, so the same seed always
gives the same picture.
"""
import math
import random

# Warm, handwritten palette shared by all pictures.
INK = "#4a2f1a"
INK_SOFT = "#6b4a2b"
PARCHMENT_LIGHT = "#f7ead0"
PARCHMENT = "#efdcb4"
PARCHMENT_DARK = "#d9bd86"
WOOD_LIGHT = "#b27a47"
WOOD = "#8a5732"
WOOD_DARK = "#5a351b"
GOLD = "#f2c14e"
GOLD_DARK = "#b8862a"
CREAM = "#f4ecd2"


def fmt(v):
    return f"{v:.2f}".rstrip("0").rstrip(".")


def svg(width, height, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" '
        f'xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{fmt(width)}" height="{fmt(height)}" '
        f'viewBox="0 0 {fmt(width)} {fmt(height)}">\n'
        f"<defs>\n{defs}\n</defs>\n{body}\n</svg>\n"
    )


def smooth_closed(points):
    """A closed path through `points`, smoothed with quadratic curves between midpoints."""
    n = len(points)
    mids = [((points[i][0] + points[(i + 1) % n][0]) / 2,
             (points[i][1] + points[(i + 1) % n][1]) / 2) for i in range(n)]
    d = f"M{fmt(mids[-1][0])},{fmt(mids[-1][1])}"
    for i in range(n):
        px, py = points[i]
        mx, my = mids[i]
        d += f" Q{fmt(px)},{fmt(py)} {fmt(mx)},{fmt(my)}"
    return d + "Z"


def rounded_rect_points(x, y, w, h, r, step=6.0):
    """Points around a rounded rectangle, roughly `step` apart."""
    pts = []
    r = min(r, w / 2, h / 2)
    corners = [(x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
               (x + r, y + h - r, 90), (x + r, y + r, 180)]
    edges = [((x + r, y), (x + w - r, y)), ((x + w, y + r), (x + w, y + h - r)),
             ((x + w - r, y + h), (x + r, y + h)), ((x, y + h - r), (x, y + r))]
    for (a, b), (cx, cy, start) in zip(edges, corners):
        length = math.dist(a, b)
        count = max(1, int(length / step))
        for i in range(count):
            t = i / count
            pts.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        arc = max(2, int(r * math.pi / 2 / step))
        for i in range(arc):
            ang = math.radians(start + 90 * i / arc)
            pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return pts


def wobbly(points, amp, seed, smooth=3):
    """Jitters an outline with low-frequency noise so edges look hand-drawn."""
    rng = random.Random(seed)
    n = len(points)
    raw = [rng.uniform(-1, 1) for _ in range(n)]
    # A moving average keeps the wobble gentle instead of jagged.
    noise = [sum(raw[(i + k) % n] for k in range(-smooth, smooth + 1)) / (2 * smooth + 1)
             for i in range(n)]
    cx = sum(p[0] for p in points) / n
    cy = sum(p[1] for p in points) / n
    out = []
    for (px, py), e in zip(points, noise):
        dx, dy = px - cx, py - cy
        dist = math.hypot(dx, dy) or 1.0
        out.append((px + dx / dist * e * amp * 2.2, py + dy / dist * e * amp * 2.2))
    return out


def wobbly_rect(x, y, w, h, r, amp, seed, step=6.0):
    return smooth_closed(wobbly(rounded_rect_points(x, y, w, h, r, step), amp, seed))


def wobbly_circle(cx, cy, r, amp, seed, count=48):
    pts = [(cx + r * math.cos(2 * math.pi * i / count),
            cy + r * math.sin(2 * math.pi * i / count)) for i in range(count)]
    return smooth_closed(wobbly(pts, amp, seed, smooth=2))


def blob(cx, cy, rx, ry, amp, seed, count=24, rot=0.0):
    pts = []
    c, s = math.cos(rot), math.sin(rot)
    for i in range(count):
        a = 2 * math.pi * i / count
        px, py = rx * math.cos(a), ry * math.sin(a)
        pts.append((cx + px * c - py * s, cy + px * s + py * c))
    return smooth_closed(wobbly(pts, amp, seed, smooth=1))


def ridge(width, base, height, seed, bumps=7, bottom=None, amp_fine=0.25):
    """A hill line across the picture: a filled path from a wavy top edge down to `bottom`."""
    rng = random.Random(seed)
    bottom = bottom if bottom is not None else base + 4000
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(3)]
    freqs = [bumps, bumps * 2.3, bumps * 5.1]
    amps = [1.0, 0.35, amp_fine * 0.4]
    pts = []
    steps = 96
    for i in range(steps + 1):
        x = width * i / steps
        t = x / width
        yv = sum(a * math.sin(2 * math.pi * f * t / 2 + p) for a, f, p in zip(amps, freqs, phases))
        pts.append((x, base - height * (0.5 + 0.35 * yv)))
    d = f"M-20,{fmt(bottom)} L-20,{fmt(pts[0][1])}"
    for i in range(1, len(pts)):
        x0, y0 = pts[i - 1]
        x1, y1 = pts[i]
        d += f" Q{fmt(x0)},{fmt(y0)} {fmt((x0 + x1) / 2)},{fmt((y0 + y1) / 2)}"
    d += f" L{fmt(width + 20)},{fmt(pts[-1][1])} L{fmt(width + 20)},{fmt(bottom)}Z"
    return d, pts


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{o}" stop-color="{c}"'
                + (f' stop-opacity="{a}"' if a is not None else "") + "/>"
                for o, c, a in [(t[0], t[1], t[2] if len(t) > 2 else None) for t in stops])
    return (f'<linearGradient id="{id_}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">'
            f"{s}</linearGradient>")


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join(f'<stop offset="{t[0]}" stop-color="{t[1]}"'
                + (f' stop-opacity="{t[2]}"' if len(t) > 2 else "") + "/>" for t in stops)
    f = (f' fx="{fx}"' if fx is not None else "") + (f' fy="{fy}"' if fy is not None else "")
    return f'<radialGradient id="{id_}" cx="{cx}" cy="{cy}" r="{r}"{f}>{s}</radialGradient>'


def grain_filter(id_, freq, octaves, seed, strength, tint="0 0 0"):
    """Paper or stone grain laid over the shape it filters, clipped to that shape."""
    r, g, b = tint.split()
    return (
        f'<filter id="{id_}" x="0" y="0" width="100%" height="100%" color-interpolation-filters="sRGB">'
        f'<feTurbulence type="fractalNoise" baseFrequency="{freq}" numOctaves="{octaves}" seed="{seed}" result="t"/>'
        f'<feColorMatrix in="t" type="matrix" values="0 0 0 0 {r} 0 0 0 0 {g} 0 0 0 0 {b} '
        f'{strength} 0 0 0 {-strength * 0.45:.3f}" result="g"/>'
        f'<feComposite in="g" in2="SourceGraphic" operator="in" result="gi"/>'
        f'<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="gi"/></feMerge>'
        f"</filter>"
    )


def rough_edge_filter(id_, scale, freq=0.04, seed=2):
    """Frays an outline a little, like torn paper or a brush edge."""
    return (
        f'<filter id="{id_}" x="-5%" y="-5%" width="110%" height="110%">'
        f'<feTurbulence type="fractalNoise" baseFrequency="{freq}" numOctaves="2" seed="{seed}" result="n"/>'
        f'<feDisplacementMap in="SourceGraphic" in2="n" scale="{scale}" '
        f'xChannelSelector="R" yChannelSelector="G"/></filter>'
    )


def shadow_filter(id_, dx=0, dy=3, blur=3, opacity=0.45):
    return (
        f'<filter id="{id_}" x="-20%" y="-20%" width="140%" height="140%">'
        f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}"/>'
        f'<feOffset dx="{dx}" dy="{dy}" result="o"/>'
        f'<feComponentTransfer><feFuncA type="linear" slope="{opacity}"/></feComponentTransfer>'
        f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
    )


def text(x, y, s, size, family="Neucha", fill=INK, anchor="middle", weight=None,
         stroke=None, stroke_width=0, extra=""):
    w = f' font-weight="{weight}"' if weight else ""
    st = (f' stroke="{stroke}" stroke-width="{fmt(stroke_width)}" stroke-linejoin="round" '
          f'paint-order="stroke"') if stroke else ""
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    # librsvg ignores dominant-baseline, so the baseline is set from the cap height:
    # `y` is the middle of the capitals.
    base = y + size * 0.35
    return (f'<text x="{fmt(x)}" y="{fmt(base)}" font-family="{family}"{w} font-size="{fmt(size)}" '
            f'text-anchor="{anchor}" fill="{fill}"{st}{extra}>{s}</text>')


_FONT_FILES = {
    "Neucha": "Neucha-Regular.ttf",
    "PT Sans Caption": "PTSansCaption-Bold.ttf",
    "Russo One": "RussoOne-Regular.ttf",
}
_metrics = {}


def text_width(s, size, family, font_dir):
    """Advance width of `s` in the game's font, to fit lettering to its plate."""
    if family not in _metrics:
        from fontTools.ttLib import TTFont  # only the generator needs it

        font = TTFont(f"{font_dir}/{_FONT_FILES[family]}")
        _metrics[family] = (font.getBestCmap(), font["hmtx"].metrics, font["head"].unitsPerEm)
    cmap, hmtx, upm = _metrics[family]
    total = 0
    for ch in s:
        glyph = cmap.get(ord(ch))
        total += hmtx[glyph][0] if glyph else upm * 0.5
    return total * size / upm
