#!/usr/bin/env python3
"""Paints the game's sprites (resource icons, flags, weapons, joystick, world-canvas pieces) and
writes them as PNG files under data/sprites/, one per entry of data/sprites.json, at the size that
entry names. Standard library only: shapes are signed distance functions, so edges are smooth
without supersampling. Run it after changing a painter or data/sprites.json and commit the PNGs;
`--check` only verifies that every named sprite exists at its size and matches what the painters
draw now."""
import json
import math
import os
import struct
import sys
import zlib

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")

OUTLINE = "#3A2A1E"  # the warm dark brown every icon is outlined with


def rgba(c, a=1.0):
    """A '#RRGGBB' or '#RRGGBBAA' text as floats 0..1, alpha multiplied by `a`."""
    c = c.lstrip("#")
    v = [int(c[i:i + 2], 16) / 255.0 for i in range(0, len(c), 2)]
    if len(v) == 3:
        v.append(1.0)
    v[3] *= a
    return v


def mix(c1, c2, t):
    a, b = rgba(c1), rgba(c2)
    return "#" + "".join("%02X" % round(255 * (a[i] + (b[i] - a[i]) * t)) for i in range(4))


# Shapes: each is (distance function of a point in pixels, bounding box). Distances are negative
# inside, in pixels, so a pixel's coverage is 0.5 - distance clamped to 0..1.

def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ring(cx, cy, r, width):
    return (lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2,
            (cx - r - width, cy - r - width, cx + r + width, cy + r + width))


def box(cx, cy, w, h, radius=0.0, angle=0.0):
    """A rectangle w × h centred on (cx, cy), corners rounded by `radius`, turned by `angle` degrees."""
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    hw, hh = w / 2 - radius, h / 2 - radius

    def d(x, y):
        px, py = x - cx, y - cy
        lx, ly = abs(px * ca + py * sa) - hw, abs(-px * sa + py * ca) - hh
        return math.hypot(max(lx, 0), max(ly, 0)) + min(max(lx, ly), 0) - radius

    e = (abs(w * ca) + abs(h * sa)) / 2 + 1, (abs(w * sa) + abs(h * ca)) / 2 + 1
    return (d, (cx - e[0], cy - e[1], cx + e[0], cy + e[1]))


def capsule(ax, ay, bx, by, r):
    """A thick line from (ax, ay) to (bx, by) with round ends of radius r."""
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r

    return (d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polygon(points, radius=0.0):
    """A closed polygon (any winding), its corners rounded by `radius` (grown outwards)."""
    n = len(points)

    def d(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
            ex, ey = x2 - x1, y2 - y1
            t = max(0.0, min(1.0, ((x - x1) * ex + (y - y1) * ey) / (ex * ex + ey * ey or 1e-9)))
            best = min(best, math.hypot(x - x1 - t * ex, y - y1 - t * ey))
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * ex / (y2 - y1):
                inside = not inside
        return (-best if inside else best) - radius

    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (d, (min(xs) - radius, min(ys) - radius, max(xs) + radius, max(ys) + radius))


def star(cx, cy, r_out, r_in, points=5, angle=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(angle + i * 180.0 / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def grow(shape, amount):
    d, (x0, y0, x1, y1) = shape
    return (lambda x, y: d(x, y) - amount, (x0 - amount, y0 - amount, x1 + amount, y1 + amount))


def clip(shape, mask):
    """The part of `shape` inside `mask`."""
    d, bb = shape
    md = mask[0]
    return (lambda x, y: max(d(x, y), md(x, y)), bb)


def cut(shape, hole):
    """`shape` with `hole` taken out of it."""
    d, bb = shape
    hd = hole[0]
    return (lambda x, y: max(d(x, y), -hd(x, y)), bb)


class Canvas:
    """An RGBA picture of floats, y down, painted over with straight-alpha 'over' blending."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def fill(self, shape, color, alpha=1.0, shade=None):
        """Paints `shape` in `color`; `shade(x, y)` may return a factor 0..2 that darkens (below 1)
        or lightens (above 1) the colour at a point, for simple gradients."""
        d, (x0, y0, x1, y1) = shape
        col = rgba(color, alpha)
        for y in range(max(0, int(y0) - 1), min(self.h, int(math.ceil(y1)) + 2)):
            for x in range(max(0, int(x0) - 1), min(self.w, int(math.ceil(x1)) + 2)):
                cov = 0.5 - d(x + 0.5, y + 0.5)
                if cov <= 0:
                    continue
                a = min(1.0, cov) * col[3]
                c = col
                if shade is not None:
                    f = shade(x + 0.5, y + 0.5)
                    c = [min(1.0, ch * f) if f <= 1 else ch + (1 - ch) * (f - 1) for ch in col[:3]] + [col[3]]
                p = self.px[y * self.w + x]
                out_a = a + p[3] * (1 - a)
                if out_a <= 0:
                    continue
                for i in range(3):
                    p[i] = (c[i] * a + p[i] * p[3] * (1 - a)) / out_a
                p[3] = out_a

    def outlined(self, shape, color, width=None, outline=OUTLINE, shade=None):
        """The icon look: the shape over a darker rim of `width` pixels."""
        width = self.w / 22.0 if width is None else width
        self.fill(grow(shape, width), outline)
        self.fill(shape, color, shade=shade)

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                p = self.px[y * self.w + x]
                row += bytes(max(0, min(255, round(v * 255))) for v in p)
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def top_light(y0, y1, strength=0.25):
    """A shade that is lighter at the top (y0) and darker at the bottom (y1)."""
    return lambda x, y: 1 + strength - 2 * strength * max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))


# Painters. Each draws on a canvas of its sprite's size; coordinates are scaled from a 64-pixel
# design grid (`s`), so a sprite stays the same picture at any size.

def icon_none(c, s):
    c.fill(ring(32 * s, 32 * s, 20 * s, 5 * s), "#FFFFFF", 0.55)
    c.fill(capsule(19 * s, 45 * s, 45 * s, 19 * s, 2.5 * s), "#FFFFFF", 0.55)


def icon_wood(c, s):
    # Three logs in a pile: two below, one on top, their cut ends towards the viewer.
    for cx, cy in ((21, 42), (43, 42), (32, 23)):
        c.outlined(circle(cx * s, cy * s, 11 * s), "#B8743A")
        c.fill(circle(cx * s, cy * s, 8 * s), "#E8B878")
        c.fill(ring(cx * s, cy * s, 4.5 * s, 1.4 * s), "#C98B4E")
        c.fill(circle(cx * s, cy * s, 1.5 * s), "#C98B4E")


def icon_brick(c, s):
    # Three bricks stacked in a bond: two below, one centred on top.
    for cx, cy in ((20, 44), (44, 44), (32, 26)):
        b = box(cx * s, cy * s, 23 * s, 14 * s, 2.5 * s)
        c.outlined(b, "#D65A3A", shade=top_light((cy - 7) * s, (cy + 7) * s, 0.15))
        c.fill(box((cx - 3) * s, (cy - 3.5) * s, 13 * s, 3 * s, 1.5 * s), "#F08A64")


def icon_corn(c, s):
    # A yellow ear between two green husk leaves.
    cob = box(32 * s, 28 * s, 18 * s, 38 * s, 9 * s)
    c.outlined(cob, "#F6C93A")
    for row in range(6):
        for col in range(3):
            kx = (26 + col * 6) * s
            ky = (15 + row * 5.5) * s
            c.fill(circle(kx, ky, 2.1 * s), "#FFE27A")
    left = polygon([(14 * s, 30 * s), (32 * s, 58 * s), (30 * s, 36 * s)], 2 * s)
    right = polygon([(50 * s, 30 * s), (32 * s, 58 * s), (34 * s, 36 * s)], 2 * s)
    for leaf in (left, right):
        c.outlined(leaf, "#5DB546")


def icon_stone(c, s):
    rock = polygon([(12 * s, 44 * s), (18 * s, 22 * s), (34 * s, 13 * s), (50 * s, 20 * s),
                    (54 * s, 40 * s), (44 * s, 52 * s), (22 * s, 53 * s)], 3 * s)
    c.outlined(rock, "#9EA3AA", shade=top_light(13 * s, 53 * s, 0.2))
    c.fill(polygon([(20 * s, 26 * s), (33 * s, 18 * s), (44 * s, 23 * s), (30 * s, 28 * s)], 1.5 * s),
           "#D2D6DB")
    c.fill(capsule(26 * s, 42 * s, 40 * s, 44 * s, 1.5 * s), "#7C828A")


def icon_bread(c, s):
    loaf = box(32 * s, 36 * s, 46 * s, 26 * s, 12 * s)
    c.outlined(loaf, "#D89A4E", shade=top_light(23 * s, 49 * s, 0.2))
    for x in (22, 32, 42):
        c.fill(capsule((x - 3) * s, 39 * s, (x + 3) * s, 29 * s, 1.8 * s), "#F4CE8C")


def icon_titanium(c, s):
    # A silver-blue ingot seen from the front: a trapezoid with a bright top face.
    ingot = polygon([(10 * s, 48 * s), (18 * s, 22 * s), (46 * s, 22 * s), (54 * s, 48 * s)], 2.5 * s)
    c.outlined(ingot, "#A9BDD4", shade=top_light(22 * s, 48 * s, 0.2))
    c.fill(polygon([(20 * s, 26 * s), (44 * s, 26 * s), (47 * s, 34 * s), (17 * s, 34 * s)], 1 * s), "#E4EEF8")
    c.fill(capsule(16 * s, 44 * s, 26 * s, 44 * s, 1.3 * s), "#E4EEF8", 0.8)


def icon_oil(c, s):
    # A black drop with a shine.
    drop = polygon([(32 * s, 8 * s), (46 * s, 32 * s), (18 * s, 32 * s)])
    body = circle(32 * s, 39 * s, 15 * s)
    d1, d2 = drop[0], body[0]
    shape = (lambda x, y: min(d1(x, y), d2(x, y)), (17 * s, 8 * s, 47 * s, 54 * s))
    c.outlined(shape, "#2B2B35")
    c.fill(capsule(25 * s, 38 * s, 27 * s, 30 * s, 2.6 * s), "#7A7F9A")
    c.fill(circle(27 * s, 45 * s, 2 * s), "#7A7F9A")


def icon_iridium(c, s):
    # A violet crystal: a hexagonal gem with lighter facets.
    gem = polygon([(32 * s, 8 * s), (50 * s, 20 * s), (50 * s, 42 * s), (32 * s, 56 * s), (14 * s, 42 * s),
                   (14 * s, 20 * s)], 1.5 * s)
    c.outlined(gem, "#9B5FE0")
    c.fill(polygon([(32 * s, 12 * s), (46 * s, 21 * s), (32 * s, 28 * s), (18 * s, 21 * s)]), "#C9A2F5")
    c.fill(polygon([(18 * s, 24 * s), (30 * s, 31 * s), (30 * s, 50 * s), (18 * s, 41 * s)]), "#B383EE")
    c.fill(circle(24 * s, 20 * s, 2 * s), "#FFFFFF", 0.9)


def flag_en(c, sx, sy):
    # A blue field with a white-edged red cross and diagonals.
    w, h = c.w, c.h
    field = box(w / 2, h / 2, w - 2, h - 2, 4 * sx)
    c.fill(grow(field, 1), OUTLINE)
    c.fill(field, "#2D4FA0")
    for a, b in (((0, 0), (w, h)), ((w, 0), (0, h))):
        c.fill(clip(capsule(a[0], a[1], b[0], b[1], 5 * sy), field), "#FFFFFF")
        c.fill(clip(capsule(a[0], a[1], b[0], b[1], 2 * sy), field), "#D23A3A")
    c.fill(clip(box(w / 2, h / 2, w, 14 * sy), field), "#FFFFFF")
    c.fill(clip(box(w / 2, h / 2, 14 * sy, h), field), "#FFFFFF")
    c.fill(clip(box(w / 2, h / 2, w, 8 * sy), field), "#D23A3A")
    c.fill(clip(box(w / 2, h / 2, 8 * sy, h), field), "#D23A3A")


def flag_cn(c, sx, sy):
    # A red field with one large and four small yellow stars.
    w, h = c.w, c.h
    field = box(w / 2, h / 2, w - 2, h - 2, 4 * sx)
    c.fill(grow(field, 1), OUTLINE)
    c.fill(field, "#D9302A")
    c.fill(star(13 * sx, 14 * sy, 8 * sy, 3.2 * sy), "#FFD83A")
    for x, y, a in ((26, 5, -60), (30, 10, -80), (30, 17, -100), (26, 22, -120)):
        c.fill(star(x * sx, y * sy, 2.8 * sy, 1.1 * sy, angle=a), "#FFD83A")


def weapon(c, s, kind, tier):
    """An axe or a pick on a diagonal wooden handle; tier 1 is the steel-blue, larger version."""
    metal = "#B9C3CF" if tier == 0 else "#7FB8F0"
    edge = "#EEF3F8" if tier == 0 else "#D6ECFF"
    grow_by = 1.0 if tier == 0 else 1.15
    # Handle from bottom-left to top-right.
    if kind == "axe":
        c.outlined(capsule(12 * s, 57 * s, 41 * s, 20 * s, 3.2 * s), "#A8703C", width=2.2 * s)
        c.fill(capsule(13 * s, 55 * s, 39 * s, 22 * s, 1 * s), "#C99058")
    else:
        c.outlined(capsule(14 * s, 54 * s, 46 * s, 14 * s, 3.2 * s), "#A8703C", width=2.2 * s)
        c.fill(capsule(15 * s, 52 * s, 44 * s, 16 * s, 1 * s), "#C99058")
    if kind == "axe":
        # The head sits across the top of the handle: a wedge that widens to a curved edge on the
        # far side; tier 1 is larger and double-bitted.
        hx, hy = 36 * s, 26 * s
        dx, dy = 0.625, -0.781  # along the handle, towards its top
        px, py = 0.781, 0.625  # across it, towards the edge
        k = grow_by

        def at(a, b):
            return (hx + (a * dx + b * px) * s * k, hy + (a * dy + b * py) * s * k)

        sides = (1, -1) if tier == 1 else (1,)
        for side in sides:
            edge_pts = [at(-11 + 22 * i / 8, side * (16 + 2.5 * math.sin(math.pi * i / 8))) for i in range(9)]
            blade = polygon([at(4, side * -3), at(-4, side * -3)] + edge_pts[::-1] if side > 0 else
                            [at(4, 3), at(-4, 3)] + edge_pts[::-1], 1.2 * s)
            c.outlined(blade, metal, width=2.2 * s, shade=top_light(4 * s, 34 * s, 0.15))
            e0, e1 = at(-9, side * 16), at(9, side * 16)
            c.fill(capsule(e0[0], e0[1], e1[0], e1[1], 1.3 * s), edge)
        c.fill(box(hx, hy, 7 * s * k, 9 * s * k, 1.5 * s, -51.3), "#6E4A2A")
        if tier == 1:
            c.fill(circle(hx, hy, 1.8 * s), "#FFD23A")
    else:
        k = grow_by
        head = polygon([(22 * s - 4 * (k - 1) * s, 8 * s), (36 * s, 9 * s), (46 * s, 14 * s), (55 * s, 24 * s),
                        (58 * s + 3 * (k - 1) * s, 40 * s * k), (51 * s, 24 * s), (42 * s, 19 * s), (34 * s, 15 * s)],
                       1.5 * s)
        c.outlined(head, metal, width=2.2 * s, shade=top_light(8 * s, 40 * s, 0.15))
        c.fill(box(45 * s, 15 * s, 9 * s, 9 * s, 2 * s, 45), "#6E4A2A")
        if tier == 1:
            c.fill(circle(45 * s, 15 * s, 2 * s), "#FFD23A")


def joystick_ring(c, s):
    # A dark see-through disc with a white rim; the image's colour fades it further.
    c.fill(circle(32 * s, 32 * s, 30 * s), "#1E2A3A", 0.35)
    c.fill(ring(32 * s, 32 * s, 28.5 * s, 3 * s), "#FFFFFF", 0.95)
    c.fill(ring(32 * s, 32 * s, 24.5 * s, 1 * s), "#FFFFFF", 0.35)


def joystick_handle(c, s):
    c.fill(circle(32 * s, 33.5 * s, 29 * s), "#000000", 0.25)
    c.fill(circle(32 * s, 32 * s, 28 * s), "#FFFFFF", shade=top_light(4 * s, 60 * s, 0.12))
    c.fill(ring(32 * s, 32 * s, 27 * s, 2 * s), "#D5DCE6")
    c.fill(circle(24 * s, 22 * s, 7 * s), "#FFFFFF", 0.9)


def icon_video(c, s):
    # The offer pads' sign: a play button on a bright disc.
    c.outlined(circle(32 * s, 32 * s, 26 * s), "#FFB629", width=3 * s, shade=top_light(6 * s, 58 * s, 0.15))
    c.fill(polygon([(25 * s, 19 * s), (46 * s, 32 * s), (25 * s, 45 * s)], 2.5 * s), "#FFFFFF")


def progress_ring(c, s):
    # The boat-fill pad's progress: a thick white ring that a radial fill sweeps.
    c.fill(ring(32 * s, 32 * s, 26 * s, 9 * s), "#FFFFFF")


def panel(c, s):
    # The rounded dark plate behind a price row.
    c.fill(box(32 * s, 32 * s, 62 * s, 62 * s, 16 * s), "#FFFFFF")


def arrow_down(c, s):
    # The price display's pointer towards its pad.
    c.fill(grow(polygon([(10 * s, 14 * s), (54 * s, 14 * s), (32 * s, 50 * s)], 2 * s), 3 * s), OUTLINE, 0.6)
    c.fill(polygon([(10 * s, 14 * s), (54 * s, 14 * s), (32 * s, 50 * s)], 2 * s), "#FFFFFF")


def pad_frame(c, s):
    # A pad seen from above: a white square border round a faint see-through plate.
    outer = box(32 * s, 32 * s, 62 * s, 62 * s, 9 * s)
    inner = box(32 * s, 32 * s, 50 * s, 50 * s, 5 * s)
    c.fill(cut(outer, inner), "#FFFFFF", 0.95)
    c.fill(inner, "#FFFFFF", 0.25)


# The dialogs' pieces.

def button(c, s):
    # A rounded button plate; the image's colour tints it.
    c.fill(box(32 * s, 34 * s, 62 * s, 58 * s, 18 * s), "#000000", 0.25)
    c.fill(box(32 * s, 31 * s, 62 * s, 58 * s, 18 * s), "#FFFFFF", shade=top_light(2 * s, 60 * s, 0.1))


def star_on(c, s):
    c.outlined(star(32 * s, 34 * s, 29 * s, 13 * s), "#FFC83A", width=3 * s, shade=top_light(6 * s, 60 * s, 0.2))
    c.fill(circle(25 * s, 24 * s, 4 * s), "#FFFFFF", 0.6)


def star_off(c, s):
    c.outlined(star(32 * s, 34 * s, 29 * s, 13 * s), "#B9B2A6", width=3 * s)


def glow(c, s):
    # A soft round glow: rings of falling alpha.
    for i in range(16):
        c.fill(circle(32 * s, 32 * s, (31 - i * 1.6) * s), "#FFF3B0", 0.08)


def glow_rays(c, s):
    # Twelve soft rays round the centre, for a glow that turns.
    for i in range(12):
        a = math.radians(i * 30)
        c.fill(capsule(32 * s, 32 * s, (32 + 30 * math.cos(a)) * s, (32 + 30 * math.sin(a)) * s, 3.5 * s),
               "#FFF3B0", 0.35)


def icon_sound(c, s):
    # A speaker with two sound waves.
    body = polygon([(10 * s, 24 * s), (20 * s, 24 * s), (32 * s, 13 * s), (32 * s, 51 * s), (20 * s, 40 * s),
                    (10 * s, 40 * s)], 2 * s)
    c.outlined(body, "#FFFFFF", width=3 * s)
    for r in (12, 20):
        c.fill(clip(ring(32 * s, 32 * s, r * s, 4 * s), box(50 * s, 32 * s, 28 * s, 40 * s)), "#FFFFFF")


def icon_vibration(c, s):
    # A phone between two short shake marks on each side.
    c.outlined(box(32 * s, 32 * s, 24 * s, 42 * s, 5 * s), "#FFFFFF", width=3 * s)
    c.fill(box(32 * s, 31 * s, 16 * s, 28 * s, 2 * s), "#5C6F86")
    for x in (10, 54):
        c.fill(capsule(x * s, 22 * s, x * s, 42 * s, 2.5 * s), "#FFFFFF")


def icon_settings(c, s):
    # A gear: eight teeth round a wheel with a hole.
    teeth = [box((32 + 22 * math.cos(math.radians(a))) * s, (32 + 22 * math.sin(math.radians(a))) * s,
                 11 * s, 11 * s, 2 * s, a) for a in range(0, 360, 45)]
    wheel = circle(32 * s, 32 * s, 20 * s)
    for t in teeth:
        c.fill(grow(t, 3 * s), OUTLINE)
    c.fill(grow(wheel, 3 * s), OUTLINE)
    for t in teeth:
        c.fill(t, "#E8ECF2")
    c.fill(cut(wheel, circle(32 * s, 32 * s, 8 * s)), "#E8ECF2", shade=top_light(12 * s, 52 * s, 0.12))
    c.fill(ring(32 * s, 32 * s, 8 * s, 3 * s), OUTLINE)


def icon_close(c, s):
    # A white cross on a red disc.
    c.outlined(circle(32 * s, 32 * s, 27 * s), "#E5483A", width=3 * s)
    c.fill(capsule(22 * s, 22 * s, 42 * s, 42 * s, 4 * s), "#FFFFFF")
    c.fill(capsule(42 * s, 22 * s, 22 * s, 42 * s, 4 * s), "#FFFFFF")


PAINTERS = {
    "icon_none": icon_none, "icon_wood": icon_wood, "icon_brick": icon_brick, "icon_corn": icon_corn,
    "icon_stone": icon_stone, "icon_bread": icon_bread, "icon_titanium": icon_titanium,
    "icon_oil": icon_oil, "icon_iridium": icon_iridium,
    "axe_0": lambda c, s: weapon(c, s, "axe", 0), "axe_1": lambda c, s: weapon(c, s, "axe", 1),
    "pick_0": lambda c, s: weapon(c, s, "pick", 0), "pick_1": lambda c, s: weapon(c, s, "pick", 1),
    "joystick_ring": joystick_ring, "joystick_handle": joystick_handle,
    "icon_video": icon_video, "progress_ring": progress_ring, "panel": panel, "arrow_down": arrow_down, "pad_frame": pad_frame,
    "button": button, "star_on": star_on, "star_off": star_off, "glow": glow, "glow_rays": glow_rays,
    "icon_sound": icon_sound, "icon_vibration": icon_vibration, "icon_settings": icon_settings,
    "icon_close": icon_close,
}
FLAGS = {"flag_en": flag_en, "flag_cn": flag_cn}


def dialog_panel(c, w, h):
    # The dialogs' plate at the size it is drawn, so its corners stay round and sharp: a darker
    # rim, a white face and a faint shadow at the foot; the image's colour tints it all.
    r = 44
    c.fill(box(w / 2, h / 2 + 4, w - 4, h - 8, r), "#000000", 0.18)
    c.fill(box(w / 2, h / 2, w - 4, h - 8, r), "#D7C6AE")
    c.fill(box(w / 2, h / 2 - 2, w - 20, h - 24, r - 10), "#FFFFFF", shade=top_light(10, h - 10, 0.03))


# Painters that draw at their sprite's own width and height.
SIZED = {"dialog_panel": dialog_panel}


def paint(name, w, h):
    c = Canvas(w, h)
    if name in FLAGS:
        FLAGS[name](c, w / 64.0, h / 48.0)
    elif name in SIZED:
        SIZED[name](c, w, h)
    else:
        PAINTERS[name](c, min(w, h) / 64.0)
    return c.png()


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def main(argv):
    check = "--check" in argv
    with open(os.path.join(DATA, "sprites.json")) as f:
        sprites = json.load(f)
    problems = []
    for name, entry in sprites.items():
        if name not in PAINTERS and name not in FLAGS and name not in SIZED:
            problems.append(f"{name}: no painter for this sprite")
            continue
        w, h = entry["size"]
        path = os.path.join(DATA, entry["texture"])
        data = paint(name, w, h)
        if check:
            try:
                with open(path, "rb") as f:
                    have = f.read()
            except OSError:
                problems.append(f"{name}: {entry['texture']} is missing")
                continue
            if png_size(have) != (w, h):
                problems.append(f"{name}: {entry['texture']} is not {w} x {h}")
            elif have != data:
                problems.append(f"{name}: {entry['texture']} differs from what the painter draws")
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for p in problems:
        print(p, file=sys.stderr)
    if not check and not problems:
        print(f"wrote {len(sprites)} sprites under {os.path.normpath(os.path.join(DATA, 'sprites'))}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
