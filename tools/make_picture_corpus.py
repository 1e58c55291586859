#!/usr/bin/env python3
"""Writes the seed pictures of the picture fuzz target into tests/fuzz/corpus/picture_fuzz:
a few tiny PNGs that between them reach the decoder's colour types, bit depths, palette with
transparency, 16-bit samples, every row filter and the interlaced layout.

Usage: tools/make_picture_corpus.py   (from anywhere; rewrites the files, the same bytes every run)
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz",
                    "corpus", "picture_fuzz")

GREY, RGB, PALETTE, GREY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GREY: 1, RGB: 3, PALETTE: 1, GREY_ALPHA: 2, RGBA: 4}
# Adam7 passes: first column, first row, column step, row step.
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def pack_row(samples, depth):
    """Packs one row of samples at `depth` bits each, rows padded to whole bytes."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, bits, used = bytearray(), 0, 0
    for s in samples:
        bits = (bits << depth) | s
        used += depth
        if used == 8:
            out.append(bits)
            bits, used = 0, 0
    if used:
        out.append(bits << (8 - used))
    return bytes(out)


def filtered(rows):
    """Each row behind a filter byte, the five filter types in turn so the decoder runs every
    one; any bytes after a filter byte make a valid picture, so the rows stay as they are."""
    raw = b""
    for index, row in enumerate(rows):
        raw += bytes([index % 5]) + row
    return raw


def png(width, height, colour, depth, sample, interlaced=False, palette=None, transparency=None):
    channels = CHANNELS[colour]

    def rows_of(x0, y0, dx, dy):
        rows = []
        for y in range(y0, height, dy):
            samples = []
            for x in range(x0, width, dx):
                samples += [sample(x, y, c) for c in range(channels)]
            if samples:
                rows.append(pack_row(samples, depth))
        return rows

    if interlaced:
        raw = b"".join(filtered(rows_of(*p)) for p in ADAM7)
    else:
        raw = filtered(rows_of(0, 0, 1, 1))
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    body = chunk(b"IHDR", header)
    if palette:
        body += chunk(b"PLTE", bytes(v for rgb in palette for v in rgb))
    if transparency:
        body += chunk(b"tRNS", transparency)
    body += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    return b"\x89PNG\r\n\x1a\n" + body


def main():
    os.makedirs(ROOT, exist_ok=True)
    pictures = {
        "rgba-1x1.png": png(1, 1, RGBA, 8, lambda x, y, c: (40, 80, 120, 200)[c]),
        "rgb-3x2.png": png(3, 2, RGB, 8, lambda x, y, c: (x * 90 + y * 30 + c * 17) % 256),
        "grey-alpha-16bit-2x2.png":
            png(2, 2, GREY_ALPHA, 16, lambda x, y, c: (x * 40000 + y * 9000 + c * 300) % 65536),
        "palette-2bit-5x3.png":
            png(5, 3, PALETTE, 2, lambda x, y, c: (x + y) % 4,
                palette=[(255, 0, 0), (0, 255, 0), (0, 0, 255), (250, 250, 250)],
                transparency=bytes([255, 128, 0])),
        "grey-1bit-interlaced-9x9.png":
            png(9, 9, GREY, 1, lambda x, y, c: (x ^ y) & 1, interlaced=True),
    }
    for name, data in sorted(pictures.items()):
        with open(os.path.join(ROOT, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
