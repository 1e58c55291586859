#!/usr/bin/env python3
"""Writes the solid geometry of the courses: the "Level" object of World 01 and World 02
(ground, pits under the gaps, lava in the deadly ones, hurdles, a ramp to a platform, walls
around) and the whole
test course scene used by the tests and benchmarks (a floor, steps, a slope, a wall, a thin
wall and a gap, in lanes side by side along +Z). Every piece is drawn as its collider, in a
colour that tells its kind; each scene gets its light ("Lighting").

Usage: tools/make_courses.py   (from anywhere; rewrites the files under content/scenes)

The worlds' other objects (rooms, checkpoints, parkour areas) are kept as they are; only the
"Level" object (and an old collider-less "Ground") is replaced.
"""
import json
import math
import pathlib

SCENES = pathlib.Path(__file__).resolve().parent.parent / "content" / "scenes"


def rounded(values):
    return [round(v, 3) for v in values]


# Colours by the first word of a piece's name: what the player reads at a glance.
COLOURS = {
    "Ground": [0.46, 0.64, 0.38, 1], "Floor": [0.55, 0.6, 0.52, 1], "Pit": [0.24, 0.2, 0.18, 1],
    "Gap": [0.24, 0.2, 0.18, 1], "Hurdle": [0.95, 0.55, 0.18, 1], "Ramp": [0.62, 0.66, 0.78, 1],
    "Slope": [0.62, 0.66, 0.78, 1], "Platform": [0.86, 0.76, 0.52, 1], "Step": [0.86, 0.76, 0.52, 1],
    "High": [0.9, 0.62, 0.3, 1], "Wall": [0.8, 0.78, 0.74, 1], "Thin": [0.3, 0.5, 0.9, 1],
}


def looks(name):
    """The mesh renderer that draws a piece as its collider."""
    first = name.split()[0]
    colour = COLOURS.get(first, [0.7, 0.7, 0.7, 1])
    if name == "Wall":  # the test course's thick wall, apart from the level's walls around
        colour = [0.85, 0.3, 0.28, 1]
    return {"type": "MeshRenderer", "mesh": "Collider", "color": colour}


def box(name, center, size):
    return {"name": name, "position": rounded(center),
            "components": [{"type": "BoxCollider", "size": rounded(size)}, looks(name)]}


def slab(name, z0, z1, top, x0=-6.0, x1=6.0, bottom=None):
    """A box with its top face at `top` over z0..z1 and x0..x1 (1 m thick unless `bottom`)."""
    low = top - 1.0 if bottom is None else bottom
    return box(name, [(x0 + x1) / 2, (top + low) / 2, (z0 + z1) / 2],
               [x1 - x0, top - low, z1 - z0])


def ramp(name, z0, z1, rise, x0=-6.0, x1=6.0):
    """A mesh ramp from height 0 at z0 up to `rise` at z1."""
    return {"name": name, "components": [{
        "type": "MeshCollider",
        "vertices": [[x0, 0, z0], [x1, 0, z0], [x1, rise, z1], [x0, rise, z1]],
        "indices": [0, 2, 1, 0, 3, 2]}, looks(name)]}


def walls(z0, z1, half, top=10.0, bottom=-4.0):
    """Four walls around x in [-half, half], z in [z0, z1], from `bottom` up to `top` (higher
    than a high jump from a double jump reaches)."""
    t = 0.5
    y = (top + bottom) / 2
    h = top - bottom
    return [box("Wall Left", [-half - t / 2, y, (z0 + z1) / 2], [t, h, z1 - z0]),
            box("Wall Right", [half + t / 2, y, (z0 + z1) / 2], [t, h, z1 - z0]),
            box("Wall Start", [0, y, z0 - t / 2], [2 * half + 2 * t, h, t]),
            box("Wall End", [0, y, z1 + t / 2], [2 * half + 2 * t, h, t])]


def lava(name, z0, z1, floor, depth=0.6, x0=-6.0, x1=6.0):
    """Deadly ground filling the lowest `depth` metres of a pit: a player who drops in dies
    on touching it, one who jumps across never touches it."""
    size = [x1 - x0, depth, z1 - z0]
    return {"name": name, "position": rounded([(x0 + x1) / 2, floor + depth / 2, (z0 + z1) / 2]),
            "components": [{"type": "BoxCollider", "size": rounded(size), "isTrigger": True},
                           {"type": "TrapGroundPZ"},
                           {"type": "MeshRenderer", "mesh": "Collider",
                            "color": [1.0, 0.38, 0.05, 0.75], "unlit": True}]}


def world_level(gaps, hurdles, ramps, end, deadly=()):
    """Ground from z = -5 to `end`, 12 m wide, broken by 1 m deep pits at `gaps`; the pits
    numbered in `deadly` (from 1) are floored with lava."""
    objects = []
    z = -5.0
    for number, (g0, g1) in enumerate(gaps, start=1):
        objects.append(slab("Ground %02d" % number, z, g0, 0.0))
        objects.append(slab("Pit %02d" % number, g0, g1, -1.0))
        if number in deadly:
            objects.append(lava("Lava Floor %02d" % number, g0, g1, -1.0))
        z = g1
    objects.append(slab("Ground %02d" % (len(gaps) + 1), z, end, 0.0))
    for z0, height in hurdles:
        objects.append(slab("Hurdle at %g" % z0, z0, z0 + 0.6, height, bottom=0.0))
    for z0, z1, rise, z2 in ramps:
        objects.append(ramp("Ramp at %g" % z0, z0, z1, rise))
        objects.append(slab("Platform at %g" % z1, z1, z2, rise, bottom=0.0))
    objects += walls(-5.0, end, 6.0)
    return {"name": "Level", "children": objects}


def lighting(sky):
    """The scene's light: sun from behind the start, high; fog into the sky colour far off."""
    return {"name": "Lighting", "components": [{
        "type": "SceneLighting", "lightDirection": [-0.35, -1.0, 0.55],
        "skyColor": sky, "fogStart": 45, "fogEnd": 170}]}


def write(path, document):
    path.write_text(json.dumps(document, indent=2) + "\n")


def replace_or_append(objects, name, replacement):
    """Puts `replacement` where the object called `name` stands, or at the end."""
    for i, o in enumerate(objects):
        if o["name"] == name:
            objects[i] = replacement
            return
    objects.append(replacement)


def update_world(name, level, sky):
    path = SCENES / (name + ".json")
    document = json.loads(path.read_text())
    objects = [o for o in document["objects"] if o["name"] != "Ground"]
    replace_or_append(objects, "Level", level)
    replace_or_append(objects, "Lighting", lighting(sky))
    document["objects"] = objects
    write(path, document)


def test_course():
    # The floors reach down to the pit's floor, so the gap is a hole with walls.
    objects = [slab("Floor", -5.0, 25.0, 0.0, -12, 12, bottom=-4.0),
               slab("Gap Pit", 25.0, 27.0, -3.0, -12, 12),
               slab("Floor Beyond The Gap", 27.0, 40.0, 0.0, -12, 12, bottom=-4.0)]
    # Steps lane, x = -8: three 0.12 m steps (low enough to walk up) to a platform, then a
    # 0.5 m step that takes a jump.
    for i, top in enumerate([0.12, 0.24, 0.36]):
        objects.append(slab("Step %d" % (i + 1), 4.0 + i, 5.0 + i, top, -9.5, -6.5, bottom=0.0))
    objects.append(slab("Step Platform", 7.0, 10.0, 0.36, -9.5, -6.5, bottom=0.0))
    objects.append(slab("High Step", 10.0, 13.0, 0.86, -9.5, -6.5, bottom=0.0))
    # Slope lane, x = -3: a 25 degree ramp up to a platform.
    rise = round(6.0 * math.tan(math.radians(25)), 3)
    objects.append(ramp("Slope", 4.0, 10.0, rise, -4.5, -1.5))
    objects.append(slab("Slope Platform", 10.0, 13.0, rise, -4.5, -1.5, bottom=0.0))
    # Wall lane, x = 2: 0.5 m thick; thin wall lane, x = 7: 2 cm thick. Both 2.5 m tall.
    objects.append(box("Wall", [2.0, 1.25, 5.25], [3.0, 2.5, 0.5]))
    objects.append(box("Thin Wall", [7.0, 1.25, 5.01], [3.0, 2.5, 0.02]))
    objects += walls(-5.0, 40.0, 12.0)
    start = {"name": "Start", "id": "start", "position": [0, 0.01, 0]}
    write(SCENES / "TestCourse.json", {"objects": [{"name": "Course", "children": objects}, start,
                                                   lighting([0.6, 0.72, 0.86, 1])]})


def main():
    update_world("World 01", world_level(
        gaps=[(24.0, 25.5), (64.0, 65.5), (104.0, 105.5)],
        hurdles=[(30.0, 0.6), (96.0, 0.6)],
        ramps=[(48.0, 54.0, 1.2, 58.0)],
        end=125.0,
        deadly=(2,)), sky=[0.56, 0.74, 0.92, 1])
    update_world("World 02", world_level(
        gaps=[(22.0, 23.5), (66.0, 67.5)],
        hurdles=[(30.0, 0.6)],
        ramps=[(50.0, 56.0, 1.2, 60.0)],
        end=85.0,
        deadly=(2,)), sky=[0.95, 0.72, 0.55, 1])
    test_course()


if __name__ == "__main__":
    main()
