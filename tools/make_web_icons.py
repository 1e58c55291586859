#!/usr/bin/env python3
"""Draws the web app's home-screen icons (icon-192.png, icon-512.png): a runner leaping
between two rooftops against an evening sky, on a rounded square. Plain Python, sampled 4x4
per pixel for smooth edges; the same bytes every run.

Usage: tools/make_web_icons.py --out DIR
"""
import argparse
import math
import os
import struct
import zlib

SAMPLES = 4
SIZES = (192, 512)

SKY_TOP = (36, 52, 110)
SKY_BOTTOM = (246, 150, 92)
ROOF = (40, 36, 58)
RUNNER = (255, 214, 64)


def write_png(path, size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    rows = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


def inside_rounded_square(x, y, radius=0.18):
    # The whole icon: a square of side 1 with round corners.
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


# The runner mid-leap: limbs as thick strokes, the head a disc (unit square, y down).
LIMBS = [
    ((0.50, 0.36), (0.44, 0.52)),  # body
    ((0.48, 0.40), (0.62, 0.34)),  # front arm
    ((0.48, 0.40), (0.36, 0.44)),  # back arm
    ((0.44, 0.52), (0.58, 0.58)),  # front thigh
    ((0.58, 0.58), (0.64, 0.68)),  # front shin
    ((0.44, 0.52), (0.34, 0.60)),  # back thigh
    ((0.34, 0.60), (0.26, 0.56)),  # back shin
]
HEAD = (0.53, 0.27, 0.055)
LIMB_WIDTH = 0.035


def colour_at(x, y):
    if not inside_rounded_square(x, y):
        return None
    if (x < 0.30 and y > 0.74) or (x > 0.70 and y > 0.70):
        return ROOF
    if math.hypot(x - HEAD[0], y - HEAD[1]) <= HEAD[2]:
        return RUNNER
    if any(segment_distance(x, y, *a, *b) <= LIMB_WIDTH for a, b in LIMBS):
        return RUNNER
    return tuple(round(t + (b - t) * y) for t, b in zip(SKY_TOP, SKY_BOTTOM))


def draw(size):
    pixels = bytearray(size * size * 4)
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((px * SAMPLES + sx + 0.5) * step,
                                       (py * SAMPLES + sy + 0.5) * step)
                    if colour:
                        for i in range(3):
                            total[i] += colour[i]
                        total[3] += 255
            covered = total[3] // 255
            at = (py * size + px) * 4
            if covered:
                for i in range(3):
                    pixels[at + i] = round(total[i] / covered)
            pixels[at + 3] = round(total[3] / (SAMPLES * SAMPLES))
    return pixels


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="the folder the icons go into")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(args.out, "icon-%d.png" % size), size, draw(size))


if __name__ == "__main__":
    main()
