#!/usr/bin/env python3
"""Places the finish line at the end of each world: a trigger across the course that ends the
run (the clock stops, the place and time are taken, the results screen opens), drawn as a
chequered strip on the floor between two posts under a banner.

World 01: between the third checkpoint (z 116) and the world gate (z 122), so the results
show before the way on to the next world. World 02: short of the end wall (z 85), across the
course's path right of the warden's arena (x -1 to 6).

Usage: tools/place_finish.py [content folder]   (default: the project's content/; run it after
the scripts that write the levels and set pieces)

It owns one root object per world, "Finish Line", which it replaces by name (or appends), and
leaves every other object alone, so running it again changes nothing.
"""
from content_files import content_folder, place_roots

ROOT = "Finish Line"
# (world, z of the line, x from, x to)
FINISHES = [("World 01", 119.5, -6.0, 6.0), ("World 02", 82.0, -1.0, 6.0)]
HEIGHT = 3.0          # the trigger reaches above a running jump
TILE_WIDTH = 1.0      # the chequers, across the course
TILE_DEPTH = 0.5      # and along it
POST = 0.25           # the posts' side
BANNER_Y = 3.6        # the banner's middle, above every jump
DARK = [0.08, 0.08, 0.1, 1]
LIGHT = [0.95, 0.95, 0.95, 1]
BANNER = [0.95, 0.2, 0.25, 1]


def rounded(values):
    return [round(v, 3) for v in values]


def drawn(name, center, size, colour):
    """A piece that is only drawn: no collider, nothing to stop a runner."""
    return {"name": name, "position": rounded(center),
            "components": [{"type": "MeshRenderer", "mesh": "Box", "size": rounded(size),
                            "color": colour, "unlit": True}]}


def chequers(x0, x1):
    """A light strip across the course with dark tiles on every other square of its two rows,
    1 cm above the ground (few pieces: each one is a draw call)."""
    tiles = [drawn("Strip", [(x0 + x1) / 2, 0.012, 0], [x1 - x0, 0.01, 2 * TILE_DEPTH], LIGHT)]
    count = int(round((x1 - x0) / TILE_WIDTH))
    for row in range(2):
        for i in range(row % 2, count, 2):
            x = x0 + (i + 0.5) * TILE_WIDTH
            z = (row - 0.5) * TILE_DEPTH
            tiles.append(drawn("Tile %d-%02d" % (row + 1, i + 1), [x, 0.018, z],
                               [TILE_WIDTH, 0.01, TILE_DEPTH], DARK))
    return {"name": "Chequers", "children": tiles}


def finish_line(z, x0, x1):
    centre = (x0 + x1) / 2
    width = x1 - x0
    post_x = (x0 + POST / 2, x1 - POST / 2)
    return {"name": ROOT, "position": [0, 0, z], "children": [
        {"name": "Finish Trigger", "position": rounded([centre, 0, 0]), "components": [
            {"type": "BoxCollider", "center": [0, HEIGHT / 2, 0], "size": rounded([width, HEIGHT, 1.0]),
             "isTrigger": True},
            {"type": "FinishLinePZ"}]},
        chequers(x0, x1),
        drawn("Post Left", [post_x[0], (BANNER_Y + 0.3) / 2, 0], [POST, BANNER_Y + 0.3, POST], LIGHT),
        drawn("Post Right", [post_x[1], (BANNER_Y + 0.3) / 2, 0], [POST, BANNER_Y + 0.3, POST], LIGHT),
        drawn("Banner", [centre, BANNER_Y, 0], [width, 0.6, 0.1], BANNER)]}


def main(content):
    for world, z, x0, x1 in FINISHES:
        place_roots(content / "scenes" / (world + ".json"), [finish_line(z, x0, x1)],
                    "place_finish")


if __name__ == "__main__":
    main(content_folder())
