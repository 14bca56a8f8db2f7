#!/usr/bin/env python3
"""Draws Fetchling's 32 x 32 icon: a blue globe with a bold orange arrow fetching downwards.

Usage: draw_icon.py [OUTPUT.png] [--preview PREVIEW.png SCALE]

The icon is written as an 8-bit RGBA PNG (colour type 6) with a transparent background. Shapes
are signed distance fields sampled 8 x 8 times per pixel, so every edge is antialiased. The
optional preview is the icon scaled up over a checkerboard, for looking at it.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32
SUBSAMPLES = 8

GLOBE_CENTRE = (13.5, 13.5)
GLOBE_RADIUS = 12.0
GLOBE_LIGHT = (0x7F, 0xC8, 0xFF)
GLOBE_DARK = (0x10, 0x4A, 0xB0)
GLOBE_RIM = (0x0B, 0x2A, 0x66)
GRID = (0xE6, 0xF4, 0xFF)

ARROW = [(19.0, 13.0), (26.0, 13.0), (26.0, 21.0), (30.5, 21.0),
         (22.5, 30.0), (14.5, 21.0), (19.0, 21.0)]
ARROW_LIGHT = (0xFF, 0xC2, 0x3D)
ARROW_DARK = (0xF0, 0x6A, 0x00)
ARROW_RIM = (0x5A, 0x24, 0x00)
OUTLINE = 1.0


def circle_distance(x, y, centre, radius):
    return math.hypot(x - centre[0], y - centre[1]) - radius


def segment_distance(x, y, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def polygon_distance(x, y, points):
    """Signed distance to a closed polygon: negative inside."""
    inside = False
    nearest = float("inf")
    for i, a in enumerate(points):
        b = points[i - 1]
        nearest = min(nearest, segment_distance(x, y, a, b))
        if (a[1] > y) != (b[1] > y):
            if x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]):
                inside = not inside
    return -nearest if inside else nearest


def ellipse_line_distance(x, y, centre, rx, ry):
    """Approximate distance to the outline of an axis-aligned ellipse."""
    dx, dy = (x - centre[0]) / rx, (y - centre[1]) / ry
    r = math.hypot(dx, dy)
    gradient = math.hypot(dx / rx, dy / ry)
    return abs(r - 1.0) / gradient if gradient > 0 else float("inf")


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def over(dst, rgb, alpha):
    """Composites a straight colour with coverage `alpha` over a premultiplied RGBA sample."""
    keep = 1.0 - alpha
    return (rgb[0] * alpha + dst[0] * keep, rgb[1] * alpha + dst[1] * keep,
            rgb[2] * alpha + dst[2] * keep, alpha + dst[3] * keep)


def globe(x, y, sample):
    cx, cy = GLOBE_CENTRE
    edge = circle_distance(x, y, GLOBE_CENTRE, GLOBE_RADIUS)
    if edge > 0:
        return sample
    # Lit from the top left.
    shade = math.hypot(x - (cx - 5), y - (cy - 5)) / (GLOBE_RADIUS * 1.7)
    sample = over(sample, mix(GLOBE_LIGHT, GLOBE_DARK, shade), 1.0)
    lines = [abs(y - cy), abs(x - cx),
             ellipse_line_distance(x, y, GLOBE_CENTRE, 6.5, GLOBE_RADIUS),
             abs(y - (cy - 6.5)), abs(y - (cy + 6.5))]
    if min(lines) < 0.5:
        sample = over(sample, GRID, 0.75)
    if edge > -1.3:
        sample = over(sample, GLOBE_RIM, 1.0)
    return sample


def arrow(x, y, sample):
    edge = polygon_distance(x, y, ARROW)
    if edge > OUTLINE:
        return sample
    if edge > 0:
        return over(sample, ARROW_RIM, 1.0)
    return over(sample, mix(ARROW_LIGHT, ARROW_DARK, (y - ARROW[0][1]) / 17.0), 1.0)


def draw():
    """Returns SIZE rows of SIZE straight-alpha (r, g, b, a) byte tuples."""
    rows = []
    step = 1.0 / SUBSAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x, y = px + (sx + 0.5) * step, py + (sy + 0.5) * step
                    sample = arrow(x, y, globe(x, y, (0.0, 0.0, 0.0, 0.0)))
                    total = [t + s for t, s in zip(total, sample)]
            alpha = total[3] / SUBSAMPLES**2
            if alpha <= 0:
                row.append((0, 0, 0, 0))
                continue
            rgb = [round(t / total[3]) for t in total[:3]]
            row.append((*rgb, round(alpha * 255)))
        rows.append(row)
    return rows


def png_bytes(rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def preview(rows, scale):
    """The icon scaled up over a grey checkerboard, so transparency shows."""
    result = []
    for py in range(len(rows) * scale):
        line = []
        for px in range(len(rows[0]) * scale):
            r, g, b, a = rows[py // scale][px // scale]
            grey = 0xCC if (px // 16 + py // 16) % 2 else 0xFF
            t = a / 255.0
            line.append(tuple(round(c * t + grey * (1 - t)) for c in (r, g, b)) + (255,))
        result.append(line)
    return result


def main(argv):
    args = argv[1:]
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Fetchling.png")
    preview_target = None
    if "--preview" in args:
        at = args.index("--preview")
        preview_target, scale = args[at + 1], int(args[at + 2])
        del args[at:at + 3]
    if args:
        target = args[0]
    rows = draw()
    with open(target, "wb") as out:
        out.write(png_bytes(rows))
    if preview_target:
        with open(preview_target, "wb") as out:
            out.write(png_bytes(preview(rows, scale)))


if __name__ == "__main__":
    main(sys.argv)
