#!/usr/bin/env python3
"""Draws the boosters' pictures and the booster buttons' backgrounds into
content/Icons/Booster/ as PNG files (standard library only): each booster's icon is named by
its ID, a white symbol on a coloured disc; the two backgrounds are rounded squares, the
in-use one with a bright rim; the countdown's ring is white, for its image to tint. Run it again after changing a shape; the output is the same on
every run.

Usage: tools/make_booster_icons.py [content folder]   (default: the project's content/)
"""

import math
from pathlib import Path

from content_files import content_folder
from make_icons import write_png
SIZE = 128


def render(inside_symbol, disc_colour):
    """A disc of `disc_colour` with a dark rim and, where `inside_symbol(x, y)` holds (x, y in
    -1..1, y up), white."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x = (px + 0.5) / SIZE * 2 - 1
            y = 1 - (py + 0.5) / SIZE * 2
            r = math.hypot(x, y)
            if r > 0.97:
                row.append((0, 0, 0, 0))
            elif r > 0.88:
                row.append(tuple(int(c * 0.55) for c in disc_colour) + (255,))
            elif inside_symbol(x, y):
                row.append((255, 255, 255, 255))
            else:
                row.append(tuple(disc_colour) + (255,))
        rows.append(row)
    return rows


def chevron(x, y, tip, width=0.16, half=0.42, reach=0.34, up=False):
    """A '>' (or '^' when `up`) stroke with its tip at `tip` along the pointing axis."""
    along, across = (y, x) if up else (x, y)
    return abs(along - (tip - reach * min(1.0, abs(across) / half))) < width and \
        abs(across) < half and along <= tip + width / 2


def speed(x, y):
    return chevron(x, y, 0.05) or chevron(x, y, 0.45)


def shield(x, y):
    top, bottom, half = 0.5, -0.6, 0.42
    if y > top or y < bottom:
        return False
    # Straight sides over the upper half, then closing to a point at the bottom.
    width = half if y > -0.05 else half * (y - bottom) / (-0.05 - bottom)
    return abs(x) < width and not (abs(x) < width - 0.12 and bottom + 0.2 < y < top - 0.12)


def high_jump(x, y):
    head = y > 0.05 and abs(x) < 0.5 * (0.55 - y) / 0.5 and y < 0.55
    shaft = abs(x) < 0.13 and -0.55 < y <= 0.1
    return head or shaft


def double_jump(x, y):
    return chevron(x, y, 0.55, up=True) or chevron(x, y, 0.1, up=True)


def jetpack(x, y):
    tanks = any(abs(x - cx) < 0.17 and -0.2 < y < 0.5 for cx in (-0.22, 0.22))
    flames = any(-0.6 < y <= -0.25 and abs(x - cx) < 0.12 * (y + 0.6) / 0.35
                 for cx in (-0.22, 0.22))
    return tanks or flames


def rounded_square(rim_colour, fill_colour):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            x = abs((px + 0.5) / SIZE * 2 - 1)
            y = abs(1 - (py + 0.5) / SIZE * 2)
            corner = math.hypot(max(0.0, x - 0.7), max(0.0, y - 0.7))
            edge = max(x, y) if x < 0.7 or y < 0.7 else 0.7 + corner
            if edge > 0.98:
                row.append((0, 0, 0, 0))
            elif edge > 0.86:
                row.append(rim_colour)
            else:
                row.append(fill_colour)
        rows.append(row)
    return rows


def ring():
    """A white ring at the edge: the countdown's fill, tinted by its image's colour."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = math.hypot((px + 0.5) / SIZE * 2 - 1, 1 - (py + 0.5) / SIZE * 2)
            row.append((255, 255, 255, 255) if 0.8 < r < 0.98 else (0, 0, 0, 0))
        rows.append(row)
    return rows


ICONS = {
    "booster_speed": (speed, (240, 140, 30)),
    "booster_shield": (shield, (40, 120, 230)),
    "booster_high_jump": (high_jump, (40, 170, 80)),
    "booster_double_jump": (double_jump, (150, 70, 200)),
    "booster_jetpack": (jetpack, (110, 115, 130)),
}


def main(content):
    out = Path(content) / "Icons" / "Booster"
    out.mkdir(parents=True, exist_ok=True)
    for name, (symbol, colour) in ICONS.items():
        write_png(out / (name + ".png"), SIZE, render(symbol, colour))
    write_png(out / "Button.png", SIZE, rounded_square((200, 205, 215, 255), (60, 64, 76, 220)))
    write_png(out / "ButtonInUse.png", SIZE, rounded_square((255, 220, 80, 255), (90, 80, 40, 230)))
    write_png(out / "Ring.png", SIZE, ring())


if __name__ == "__main__":
    main(content_folder())
