#!/usr/bin/env python3
"""Draws the interface's pictures into content/Icons: one avatar per skin (the skin's runner
in its colours and with its hat, hair or stripes, on a pale disc), the lock laid over locked skins, the disc the round controls
use, and the buttons' rounded faces (tinted by each button's colour, drawn at its shape so the
corners stay round; a switch that is off shows a faint face). Plain Python: shapes are
sampled 4x4 per pixel for smooth edges.

Usage: tools/make_icons.py [content folder]   (default: the project's content/; the same bytes
every run)
"""
import json
import math
import os
import struct
import zlib

from content_files import content_folder
SAMPLES = 4

# The skins whose avatars are drawn; each one's look (colours and feature) is read from its
# figure in content/characters/Runner <name>.json, so the avatar matches the runner in play.
SKINS = ["Blue", "Red", "Green", "Yellow", "Black", "White"]


# Button faces: the width and height of the buttons that wear them (canvas units, drawn at a
# quarter of that), and the face's opacity.
BUTTON_FACES = {
    "Pause": (170, 170, 255),
    "Shop": (170, 170, 255),
    "Crouch": (200, 200, 255),
    "Camera": (360, 165, 255),
    "Restart": (360, 165, 255),
    "MusicOn": (360, 165, 255),
    "SoundOn": (360, 165, 255),
    "MusicOff": (360, 165, 110),
    "SoundOff": (360, 165, 110),
}
CORNER = 0.14  # corner radius, as a share of the button's height


def write_png(path, size, pixels):
    """pixels: rows of (r, g, b, a) tuples, top row first; `size` is the width, or
    (width, height)."""
    width, height = size if isinstance(size, tuple) else (size, size)
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png)


def render(size, layers):
    """layers: (inside(x, y) -> bool, (r, g, b, a)) from the bottom up, with y down, in a box
    one unit high (and as wide as the picture's aspect). Each pixel is the layers composited
    over transparency. `size` is the side of a square picture, or (width, height)."""
    width, height = size if isinstance(size, tuple) else (size, size)
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / height
                    y = (py + (sy + 0.5) / SAMPLES) / height
                    cr = cg = cb = ca = 0.0
                    for inside, (lr, lg, lb, la) in layers:
                        if not inside(x, y):
                            continue
                        alpha = la / 255.0
                        cr = lr * alpha + cr * (1 - alpha)
                        cg = lg * alpha + cg * (1 - alpha)
                        cb = lb * alpha + cb * (1 - alpha)
                        ca = alpha + ca * (1 - alpha)
                    r, g, b, a = r + cr, g + cg, b + cb, a + ca
            n = SAMPLES * SAMPLES
            # Colours are kept premultiplied while summing; stored straight.
            alpha = a / n
            if alpha <= 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / n / alpha), round(g / n / alpha), round(b / n / alpha),
                            round(alpha * 255)))
        rows.append(row)
    return rows


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def capsule(ax, ay, bx, by, radius):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= radius * radius
    return inside


def ring(cx, cy, inner, outer, upper_only=False):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return inner <= d <= outer and (not upper_only or y <= cy)
    return inside


def any_of(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def rounded_box(width, height, radius):
    def inside(x, y):
        cx = min(max(x, radius), width - radius)
        cy = min(max(y, radius), height - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def skin_look(content, name):
    """The figure of a skin's runner template: its colours as 0..255 triples and its feature."""
    path = os.path.join(str(content), "characters", "Runner %s.json" % name)
    with open(path) as source:
        template = json.load(source)["template"]
    for child in template["children"]:
        for component in child.get("components", []):
            if component["type"] == "FigureRenderer":
                def rgb(key, default):
                    return tuple(round(c * 255) for c in component.get(key, default)[:3])
                return {"body": rgb("bodyColor", [0.2, 0.45, 0.85]),
                        "legs": rgb("legColor", [0.2, 0.22, 0.3]),
                        "head": rgb("skinColor", [0.96, 0.78, 0.62]),
                        "feature": component.get("feature", "None"),
                        "featureColour": rgb("featureColor", [1, 1, 1])}
    raise SystemExit("make_icons: %s has no FigureRenderer" % path)


def feature_layers(look):
    """The skin's feature drawn over the head (centre 0.5, 0.27, radius 0.085) or the body."""
    colour = look["featureColour"] + (255,)
    kind = look["feature"]
    if kind == "Cap":
        crown = lambda x, y: disc(0.5, 0.265, 0.092)(x, y) and y <= 0.25
        return [(any_of(crown, box(0.40, 0.238, 0.62, 0.258)), colour)]
    if kind == "Beanie":
        dome = lambda x, y: disc(0.5, 0.27, 0.095)(x, y) and y <= 0.245
        return [(any_of(dome, disc(0.5, 0.165, 0.03)), colour)]
    if kind == "Hair":
        hair = lambda x, y: disc(0.5, 0.262, 0.097)(x, y) and (y <= 0.225 or abs(x - 0.5) > 0.065)
        return [(hair, colour)]
    if kind == "Crest":
        return [(capsule(0.5, 0.165, 0.5, 0.215, 0.026), colour)]
    if kind == "Headband":
        band = lambda x, y: disc(0.5, 0.27, 0.088)(x, y) and 0.225 <= y <= 0.25
        return [(band, colour)]
    if kind == "Stripes":
        body = capsule(0.50, 0.40, 0.50, 0.60, 0.086)
        stripes = any_of(box(0.0, 0.44, 1.0, 0.47), box(0.0, 0.52, 1.0, 0.55))
        return [(lambda x, y: body(x, y) and stripes(x, y), colour)]
    return []


def runner(look):
    """A runner mid-stride, facing the viewer, on a pale disc, in the skin's look."""
    figure = any_of(
        capsule(0.50, 0.40, 0.50, 0.60, 0.085),  # body
        capsule(0.44, 0.44, 0.31, 0.58, 0.035),  # arms
        capsule(0.56, 0.44, 0.69, 0.34, 0.035),
    )
    legs = any_of(capsule(0.46, 0.62, 0.38, 0.82, 0.04), capsule(0.54, 0.62, 0.62, 0.80, 0.04))
    return [
        (disc(0.5, 0.5, 0.47), (220, 226, 236, 255)),
        (legs, look["legs"] + (255,)),
        (figure, look["body"] + (255,)),
        (disc(0.5, 0.27, 0.085), look["head"] + (255,)),
    ] + feature_layers(look) + [
        (ring(0.5, 0.5, 0.44, 0.47), (70, 78, 100, 255)),
    ]


def lock():
    """A white padlock on a dark veil the size of the avatars' disc, laid over a locked
    skin's avatar."""
    return [
        (disc(0.5, 0.5, 0.47), (0, 0, 0, 150)),
        (ring(0.5, 0.42, 0.10, 0.15, upper_only=True), (255, 255, 255, 255)),
        (box(0.35, 0.42, 0.40, 0.50), (255, 255, 255, 255)),
        (box(0.60, 0.42, 0.65, 0.50), (255, 255, 255, 255)),
        (box(0.30, 0.48, 0.70, 0.75), (255, 255, 255, 255)),
        (disc(0.5, 0.58, 0.035), (40, 40, 50, 255)),
        (box(0.485, 0.58, 0.515, 0.67), (40, 40, 50, 255)),
    ]


def hand():
    """A pointing hand, outlined so it reads over the bright ground as well as the walls: the
    movement tutorial drags it along the path a finger should take."""
    def shape(pad):
        return any_of(
            capsule(0.33, 0.10, 0.33, 0.52, 0.075 + pad),   # index finger
            capsule(0.20, 0.66, 0.08, 0.48, 0.065 + pad),   # thumb
            disc(0.46, 0.47, 0.075 + pad), disc(0.57, 0.50, 0.07 + pad),  # folded fingers
            capsule(0.36, 0.72, 0.50, 0.72, 0.20 + pad),    # palm
        )
    return [(shape(0.03), (40, 44, 60, 255)), (shape(0.0), (255, 244, 226, 255))]


def main(content):
    root = os.path.join(str(content), "Icons")
    for name in SKINS:
        look = skin_look(content, name)
        write_png(os.path.join(root, "Skins", name + ".png"), 96, render(96, runner(look)))
    write_png(os.path.join(root, "Lock.png"), 96, render(96, lock()))
    write_png(os.path.join(root, "Disc.png"), 128,
              render(128, [(disc(0.5, 0.5, 0.49), (255, 255, 255, 255))]))
    write_png(os.path.join(root, "Hand.png"), (56, 72), render((56, 72), hand()))
    for name, (width, height, alpha) in BUTTON_FACES.items():
        size = (width // 4, height // 4)
        face = rounded_box(width / height, 1.0, CORNER)
        write_png(os.path.join(root, name + ".png"), size,
                  render(size, [(face, (255, 255, 255, alpha))]))


if __name__ == "__main__":
    main(content_folder())
