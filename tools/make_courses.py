#!/usr/bin/env python3
"""Writes the courses of World 01 and World 02 and the whole test course scene.

In each world it owns these roots:
- "Course": the checkpoint manager with the rooms' checkpoints in course order (each a
  trigger across the course at the end of its room, with its respawn point 2 m beyond);
- "WorldGate" (World 01): the trigger at the end that sends the next run to World 02;
- "Level": the solid geometry (ground, pits under the gaps, lava in the deadly ones,
  hurdles, a ramp to a platform, walls around), which is also the runners' main navigation
  surface (the parkour areas of tools/place_bots.py name it by its id);
- "Lighting": the scene's light.
The test course, used by the tests and benchmarks, is a floor, steps, a slope, a wall, a thin
wall and a gap, in lanes side by side along +Z. Every piece is drawn as its collider, in a
colour and a material (a pattern: tiles, bricks, rungs...) that tell its kind; each world
has its own palette (World 01 in daylight, World 02 at dusk) for its level and its light.

Usage: tools/make_courses.py [content folder]   (default: the project's content/)

The worlds' other roots belong to the other generators and are left as they are (see
tools/build_content.py, which runs them all).
"""
import math

from content_files import content_folder, place_roots, write

# Navigation of the runners (the racing and idle bots): agents 0.35 m wide, 1.8 m tall,
# stepping 0.4 m.
RUNNER_NAV = {"agentRadius": 0.35, "agentHeight": 1.8, "maxClimb": 0.4, "maxSlope": 40,
              "cellSize": 0.25}


def rounded(values):
    return [round(v, 3) for v in values]


def plain(value):
    """A whole number as an integer, anything else to the millimetre: as it would be typed."""
    value = round(value, 3)
    return int(value) if value == int(value) else value


# Colours by the first word of a piece's name: what the player reads at a glance.
COLOURS = {
    "Ground": [0.46, 0.64, 0.38, 1], "Floor": [0.55, 0.6, 0.52, 1], "Pit": [0.24, 0.2, 0.18, 1],
    "Gap": [0.24, 0.2, 0.18, 1], "Hurdle": [0.95, 0.55, 0.18, 1], "Ramp": [0.62, 0.66, 0.78, 1],
    "Slope": [0.62, 0.66, 0.78, 1], "Platform": [0.86, 0.76, 0.52, 1], "Step": [0.86, 0.76, 0.52, 1],
    "High": [0.9, 0.62, 0.3, 1], "Wall": [0.8, 0.78, 0.74, 1], "Thin": [0.3, 0.5, 0.9, 1],
}


# Materials by the same first word: tiled ground, bricked walls, bright landing spots on
# whatever is jumped onto, rungs up what is climbed.
MATERIALS = {
    "Ground": "Tiles", "Floor": "Tiles", "Pit": "Tiles", "Gap": "Tiles", "Ramp": "Tiles",
    "Slope": "Tiles", "Hurdle": "Landing", "Platform": "Landing", "Step": "Landing",
    "High": "Rungs", "Wall": "Bricks",
}

# Each world's palette: the level's colours by first word (the others keep COLOURS) and its
# light. World 01 is in daylight; World 02 at dusk, under a low orange sun.
PALETTES = {
    "World 01": {
        "colours": {"Ground": [0.5, 0.66, 0.4, 1], "Pit": [0.3, 0.25, 0.22, 1],
                    "Wall": [0.84, 0.8, 0.72, 1]},
        "light": {"lightDirection": [-0.35, -1.0, 0.55], "lightColor": [1.0, 0.96, 0.86, 1],
                  "ambientColor": [0.42, 0.47, 0.56, 1], "skyColor": [0.7, 0.83, 0.95, 1],
                  "skyTopColor": [0.28, 0.5, 0.86, 1], "fogStart": 45, "fogEnd": 170}},
    "World 02": {
        "colours": {"Ground": [0.62, 0.5, 0.56, 1], "Pit": [0.2, 0.14, 0.2, 1],
                    "Wall": [0.66, 0.56, 0.62, 1], "Hurdle": [0.98, 0.62, 0.2, 1],
                    "Platform": [0.95, 0.78, 0.5, 1], "Ramp": [0.6, 0.56, 0.7, 1],
                    "High": [0.82, 0.55, 0.35, 1]},
        "light": {"lightDirection": [-0.4, -0.8, 0.6], "lightColor": [1.0, 0.74, 0.5, 1],
                  "ambientColor": [0.47, 0.4, 0.55, 1], "skyColor": [0.98, 0.62, 0.42, 1],
                  "skyTopColor": [0.3, 0.22, 0.48, 1], "fogStart": 35, "fogEnd": 150}},
}


def looks(name):
    """The mesh renderer that draws a piece as its collider."""
    first = name.split()[0]
    colour = COLOURS.get(first, [0.7, 0.7, 0.7, 1])
    if name == "Wall":  # the test course's thick wall, apart from the level's walls around
        colour = [0.85, 0.3, 0.28, 1]
    renderer = {"type": "MeshRenderer", "mesh": "Collider", "color": colour}
    if first in MATERIALS:
        renderer["material"] = MATERIALS[first]
    return renderer


def paint(objects, colours):
    """Gives the pieces of `objects` the palette's colours for their first words."""
    for piece in objects:
        first = piece["name"].split()[0]
        for component in piece.get("components", []):
            if component["type"] == "MeshRenderer" and first in colours:
                component["color"] = colours[first]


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
                            "color": [1.0, 0.4, 0.05, 1], "unlit": True, "material": "Lava"}]}


def world_level(surface_id, gaps, hurdles, ramps, end, deadly=(), colours=None):
    """Ground from z = -5 to `end`, 12 m wide, broken by 1 m deep pits at `gaps`; the pits
    numbered in `deadly` (from 1) are floored with lava. Its colliders are the runners'
    navigation surface `surface_id`; `colours` is the world's palette."""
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
    paint(objects, colours or {})
    return {"name": "Level", "id": surface_id,
            "components": [{"type": "NavSurface", "settings": RUNNER_NAV}], "children": objects}


def lighting(light):
    """The scene's light (a world palette's): the sun, the sky's gradient and fog into its
    horizon colour far off."""
    return {"name": "Lighting", "components": [dict({"type": "SceneLighting"}, **light)]}


# The course's width: its side walls stand at x -6 and 6.
COURSE_X0, COURSE_X1 = -6.0, 6.0

# The checkpoint's flag pole stands at the side of the course, a few steps past the line,
# where the runner sees it go up as it crosses: FLAG_INSET metres in from the left end of the
# checkpoint's trigger, so it is never behind a wall the trigger stops at.
FLAG_INSET, FLAG_Z = 2.8, 3.0


def flag(raised, colour, flag_x):
    """The checkpoint's pole with its flag at the top (reached) or at the foot (not yet)."""
    cloth_y = 2.75 if raised else 0.45
    return [{"name": "Pole", "components": [
                {"type": "MeshRenderer", "mesh": "Cylinder", "center": [flag_x, 1.6, FLAG_Z],
                 "size": [0.1, 3.2, 0.1], "color": [0.85, 0.85, 0.88, 1]}]},
            {"name": "Flag", "components": [
                {"type": "MeshRenderer", "mesh": "Box", "center": [flag_x + 0.5, cloth_y, FLAG_Z],
                 "size": [0.9, 0.6, 0.04], "color": colour, "unlit": raised}]}]


def pad(name, pid, colour, unlit, flag_x, active=True):
    """A flat disc on the floor and the flag pole: the checkpoint's look while on or off."""
    o = {"name": name, "id": pid}
    if not active:
        o["active"] = False
    o["components"] = [{"type": "MeshRenderer", "mesh": "Cylinder", "center": [0, 0.03, 0],
                        "size": [2.5, 0.06, 2.5], "color": colour, "unlit": unlit}]
    o["children"] = flag(unlit, colour, flag_x)
    return o


def burst(count, speed, size, colour):
    """A one-off burst of particles that plays each time its object is switched on."""
    return {"type": "ParticleSystem", "duration": 1.0, "playOnAwake": True, "rateOverTime": 0,
            "burstCount": count, "startLifetime": 1.1, "startSpeed": speed, "startSize": size,
            "startColor": colour, "maxParticles": count}


def checkpoint_effect(n, flag_x):
    """The checkpoint's effect on its first entry: a gold burst with green confetti, and a
    gold shower at the raised flag."""
    return {"name": "Effect", "id": "effect-" + n, "active": False, "position": [0, 1.5, 0],
            "components": [burst(60, 4.5, 0.34, [1, 0.84, 0.25, 1])],
            "children": [
                {"name": "Confetti", "components": [burst(40, 3.5, 0.26, [0.35, 1, 0.5, 1])]},
                {"name": "Flag Shower", "position": [flag_x + 0.5, 1.2, FLAG_Z],
                 "components": [burst(24, 2.5, 0.24, [1, 0.95, 0.6, 1])]}]}


def checkpoint(world, number, z, x0=COURSE_X0, x1=COURSE_X1):
    """The checkpoint that closes room `number`: a trigger across the course from x0 to x1
    (the whole width unless something beside the running path must stay out of it), its
    respawn point 2 m beyond, a pad that lights up once it is reached, and its sound."""
    n = str(number)
    flag_x = plain(x0 + FLAG_INSET)
    return {"name": "CheckPoint %02d" % number, "id": "checkpoint-" + n, "position": [0, 0, z],
            "components": [
                {"type": "BoxCollider", "center": [plain((x0 + x1) / 2), 1.5, 0],
                 "size": [plain(x1 - x0), 3, 1], "isTrigger": True},
                {"type": "CheckPointPZ", "Data": "datas/rooms/%s/Room %02d" % (world, number),
                 "StartPoint": {"ref": "start-" + n}, "onGroup": {"ref": "on-" + n},
                 "offGroup": {"ref": "off-" + n}, "effect": {"ref": "effect-" + n},
                 "sound": "audio/sfx/Checkpoint"}],
            "children": [
                {"name": "StartPoint", "id": "start-" + n, "position": [0, 0.1, 2],
                 "components": []},
                pad("On", "on-" + n, [0.3, 0.95, 0.45, 1], True, flag_x, active=False),
                pad("Off", "off-" + n, [0.55, 0.55, 0.6, 1], False, flag_x),
                checkpoint_effect(n, flag_x)]}


def course(world, checkpoints):
    """The checkpoint manager: the rooms' checkpoints and the bots' parkour areas (one per
    room, "area-1"... written by tools/place_bots.py), both in course order. A checkpoint is
    its z, or (z, x from, x to) when its trigger spans less than the course."""
    spans = [c if isinstance(c, tuple) else (c, COURSE_X0, COURSE_X1) for c in checkpoints]
    numbers = range(1, len(spans) + 1)
    return {"name": "Course", "components": [{
        "type": "CheckPointManagerPZ",
        "rooms": [{"ref": "checkpoint-%d" % n} for n in numbers],
        "areas": [{"ref": "area-%d" % n} for n in numbers]}],
        "children": [checkpoint(world, n, *span) for n, span in zip(numbers, spans)]}


def world_gate(z, target):
    """A see-through wall across the course: walking into it sends the next run to `target`."""
    return {"name": "WorldGate", "position": [0, 0, z], "components": [
        {"type": "BoxCollider", "center": [0, 1.5, 0], "size": [12, 3, 1], "isTrigger": True},
        {"type": "WorldGatePZ", "worldData": target},
        {"type": "MeshRenderer", "mesh": "Collider", "color": [0.6, 0.35, 0.95, 0.35],
         "unlit": True}]}


def update_world(content, name, roots):
    place_roots(content / "scenes" / (name + ".json"), roots, "make_courses")


def test_course(content):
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
    write(content / "scenes" / "TestCourse.json", {"objects": [{"name": "Course", "children": objects}, start,
                                                   lighting(PALETTES["World 01"]["light"])]})


def main(content):
    # World 01: three rooms, closed by checkpoints at z 36, 76 and 116; the gate at 122.
    update_world(content, "World 01", [
        course("World 01", [36.0, 76.0, 116.0]),
        world_gate(122.0, "datas/worlds/World 02"),
        world_level("w1-level-nav",
                    gaps=[(24.0, 25.5), (64.0, 65.5), (104.0, 105.5)],
                    hurdles=[(30.0, 0.6), (96.0, 0.6)],
                    ramps=[(48.0, 54.0, 1.2, 58.0)],
                    end=125.0,
                    deadly=(2,),
                    colours=PALETTES["World 01"]["colours"]),
        lighting(PALETTES["World 01"]["light"])])
    # World 02: two rooms, closed by checkpoints at z 36 and 76. The second stands beside the
    # warden's arena (x -6 to -1, behind its wall), so its trigger spans only the course's
    # path right of the arena's wall: a player fighting in the arena is not at it.
    update_world(content, "World 02", [
        course("World 02", [36.0, (76.0, -1.0, COURSE_X1)]),
        world_level("w2-level-nav",
                    gaps=[(22.0, 23.5), (66.0, 67.5)],
                    hurdles=[(30.0, 0.6)],
                    ramps=[(50.0, 56.0, 1.2, 60.0)],
                    end=85.0,
                    deadly=(2,),
                    colours=PALETTES["World 02"]["colours"]),
        lighting(PALETTES["World 02"]["light"])])
    test_course(content)


if __name__ == "__main__":
    main(content_folder())
