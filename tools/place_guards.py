#!/usr/bin/env python3
"""Places the guards and the boss in the worlds, and writes their sounds and the boss's data.

World 01, the third room (z 80 to 100): two guards patrol the left half, each watching its
own stretch of floor (marked red). A player who keeps to the right passes them; one who walks
in is chased and caught. The far guard ends the run when it catches.

World 02, after the second pit: an arena along the left wall (x -6 to -1.5, z 69 to 85)
behind a door in its inner wall. Walking in starts the fight: the door shuts, the warden
chases, and three glowing attack items on the arena floor each take one of its three hit
points when the player runs through them. At the defeat the camera looks at the door, which
opens two seconds later. The course's own path, right of the arena, stays free.

Usage: tools/place_guards.py [content folder]   (default: the project's content/)

It replaces its own root objects in the world files ("Guard NavSurface", "Guard Post 01" and
"02"; "Boss NavSurface", "Boss Arena"), by name, and leaves the others alone, so running it
again changes nothing.
"""
import json
import random

from content_files import content_folder, place_roots, write
from make_courses import box, rounded
from make_sounds import EFFECT_RATE, fade_out, mix, noise, sweep, write_wav

BOSS_DATA = "datas/bosses/Warden"
# The whistle's peak, of full scale. Both guards of World 01 whistle in the same frame when
# the level starts, so two whistles add up sample for sample over the music (whose peak in
# the mix is about 0.22): 2 x 0.25 + 0.22 stays under the mix's soft limit at 0.8, so the
# pair is heard as it was made, neither bent nor clipped. A 2 kHz whistle still carries over
# the louder effects at this level.
WHISTLE_LEVEL = 0.25
SOUNDS = {
    # A short two-tone whistle: the guards' voice line.
    "guard_whistle": lambda rng: mix((sweep(0.18, 1800, 2300, EFFECT_RATE, decay=0.08)
                                      + sweep(0.22, 2300, 1700, EFFECT_RATE, decay=0.1),
                                      WHISTLE_LEVEL)),
    # A heavy thump with a hiss: a guard's catch.
    "guard_catch": lambda rng: mix((sweep(0.35, 160, 60, EFFECT_RATE, shape="square", decay=0.12), 0.7),
                                   (noise(0.35, EFFECT_RATE, rng, 0.6, decay=0.08), 0.4)),
    # A low growl rising: the warden's attack.
    "boss_attack": lambda rng: mix((sweep(0.6, 70, 140, EFFECT_RATE, shape="square", decay=0.3), 0.7),
                                   (noise(0.6, EFFECT_RATE, rng, 0.85, decay=0.25), 0.4)),
}


def write_sounds(content):
    rng = random.Random(1406)
    for name, make in SOUNDS.items():
        samples = fade_out(make(rng), EFFECT_RATE)
        write_wav(str(content / "audio" / "sfx" / (name + ".wav")), EFFECT_RATE, samples)
        clip = {"type": "AudioClip", "file": "audio/sfx/%s.wav" % name}
        (content / "audio" / "sfx" / (name + ".json")).write_text(json.dumps(clip) + "\n")


def write_boss_data(content):
    write(content / "datas" / "bosses" / "Warden.json", {"type": "BossDataPZ", "ID": "BOSS_WARDEN"})


def trigger(name, center, size, components, oid=None):
    obj = {"name": name, "position": rounded(center),
           "components": [{"type": "BoxCollider", "size": rounded(size), "isTrigger": True}]
           + components}
    if oid:
        obj["id"] = oid
    return obj


def marking(name, center, size, colour, material=None):
    """A flat see-through patch on the floor, drawn only. Its underside stays 1 cm above the
    ground, so the two never fight over the same depth."""
    renderer = {"type": "MeshRenderer", "mesh": "Box", "size": rounded(size), "color": colour,
                "unlit": True}
    if material:
        renderer["material"] = material
    return {"name": name, "position": rounded(center), "components": [renderer]}


def figure(oid, height, body, legs):
    """A character model whose figure walks as fast as its agent moves."""
    return {"name": "Model", "id": oid + "-model",
            "components": [{"type": "CharacterModelPZ", "animator": {"ref": oid + "-animator"}}],
            "children": [{"name": "Figure", "id": oid + "-animator", "components": [
                {"type": "Animator", "parameters": [{"name": "MoveSpeed", "type": "Float"},
                                                    {"name": "State", "type": "Int"},
                                                    {"name": "Action", "type": "Trigger"}]},
                {"type": "CharacterAnimatorPZ"},
                {"type": "FigureRenderer", "height": height, "bodyColor": body,
                 "legColor": legs, "runSpeed": 4}]}]}


def nav_surface(name, center, size):
    """A navigation surface over one floor patch, built when the level starts."""
    return {"name": name, "components": [{"type": "NavSurface"}, {"type": "GuardNavSurfacePZ"}],
            "children": [{"name": name + " Floor", "position": rounded(center),
                          "components": [{"type": "BoxCollider", "size": rounded(size)}]}]}


def agent(speed):
    return [{"type": "NavAgent", "speed": speed, "acceleration": 12, "stoppingDistance": 0.2,
             "radius": 0.4, "height": 1.8},
            {"type": "NavmeshAgentControllerPZ", "walkRadius": 3}]


# ---- World 01: the guarded room --------------------------------------------------------

def guard(number, start, points, watch_z, reset):
    oid = "guard-%02d" % number
    watch = oid + "-watch"
    x0, x1 = -6.0, -1.5
    (z0, z1) = watch_z
    centre = [(x0 + x1) / 2, 1.25, (z0 + z1) / 2]
    size = [x1 - x0, 2.5, z1 - z0]
    point_objects = [{"name": "Guard Point %d" % (i + 1), "id": "%s-point-%d" % (oid, i + 1),
                      "position": rounded(p)} for i, p in enumerate(points)]
    bot = {"type": "PoliceBotPZ", "AttackRange": 1.2, "TimeChangeGuardPoint": 3.0,
           "chaseSpeed": 3.2, "patrolSpeed": 1.4, "attackResetGame": reset,
           "attackSound": "audio/sfx/guard_catch", "voiceSound": "audio/sfx/guard_whistle",
           "playerTriggerArea": {"ref": watch},
           "GuardPoints": [{"ref": p["id"]} for p in point_objects]}
    return {"name": "Guard Post %02d" % number, "children": [
        trigger("Watch", centre, size, [{"type": "PlayerTriggerAreaPZ"}], oid=watch),
        marking("Watch Marking", [centre[0], 0.02, centre[2]], [size[0], 0.02, size[2]],
                [0.9, 0.2, 0.15, 0.3]),
        {"name": "Guard %02d" % number, "id": oid, "position": rounded(start),
         "components": agent(1.4) + [bot],
         "children": [figure(oid, 1.85, [0.12, 0.2, 0.45, 1], [0.08, 0.08, 0.12, 1])]},
        {"name": "Guard Points", "children": point_objects}]}


def world01(content):
    place_roots(content / "scenes" / "World 01.json", [
        nav_surface("Guard NavSurface", [0, -0.05, 90], [12, 0.1, 20]),
        guard(1, [-4, 0, 84], [[-4.5, 0, 89], [-3, 0, 83]], (82.0, 89.0), reset=False),
        guard(2, [-3, 0, 95], [[-4.5, 0, 90], [-3, 0, 95.5]], (89.0, 96.0), reset=True)],
        "place_guards")


# ---- World 02: the boss arena ----------------------------------------------------------

ARENA_X0, ARENA_X1 = -6.0, -1.5
ARENA_Z0, ARENA_Z1 = 69.0, 85.0
DOOR_Z0, DOOR_Z1 = 70.5, 72.5
WALL_X = -1.25
WALL_HEIGHT = 3.5


def arena_walls():
    t = 0.5
    y = WALL_HEIGHT / 2
    return [box("Wall Arena Front", [(ARENA_X0 + WALL_X + t / 2) / 2, y, ARENA_Z0 - t / 2],
                [WALL_X + t / 2 - ARENA_X0, WALL_HEIGHT, t]),
            box("Wall Arena Side", [WALL_X, y, (ARENA_Z0 - t + DOOR_Z0) / 2],
                [t, WALL_HEIGHT, DOOR_Z0 - ARENA_Z0 + t]),
            box("Wall Arena Back", [WALL_X, y, (DOOR_Z1 + ARENA_Z1) / 2],
                [t, WALL_HEIGHT, ARENA_Z1 - DOOR_Z1])]


def arena_door():
    panel = box("Door Panel", [WALL_X, WALL_HEIGHT / 2, (DOOR_Z0 + DOOR_Z1) / 2],
                [0.5, WALL_HEIGHT, DOOR_Z1 - DOOR_Z0])
    panel["id"] = "arena-door-panel"
    panel["active"] = False  # open until the fight starts
    panel["components"][1] = {"type": "MeshRenderer", "mesh": "Collider",
                              "color": [0.55, 0.12, 0.1, 1], "material": "Planks"}
    return {"name": "Arena Door", "id": "arena-door",
            "components": [{"type": "GroupTogglerPZ", "offGroup": {"ref": "arena-door-panel"}},
                           {"type": "TogglerGroupPZ", "toggles": [{"ref": "arena-door"}]}],
            "children": [panel]}


def attack_item(number, position):
    return trigger("Attack Item %02d" % number, position, [1.0, 1.6, 1.0], [
        {"type": "BossAttackItemPZ", "boss": {"ref": "boss"}},
        {"type": "MeshRenderer", "mesh": "Sphere", "size": [0.6, 0.6, 0.6],
         "color": [1.0, 0.85, 0.2, 1], "unlit": True}])


def boss_arena():
    cx = (ARENA_X0 + ARENA_X1) / 2
    cz = (ARENA_Z0 + ARENA_Z1) / 2
    watch = trigger("Arena Watch", [cx, 1.25, cz], [ARENA_X1 - ARENA_X0, 2.5, ARENA_Z1 - ARENA_Z0],
                    [{"type": "PlayerTriggerAreaPZ"}], oid="arena-watch")
    start = trigger("Boss Start Trigger", [(ARENA_X0 - 2.5) / 2, 1.25, 72.25],
                    [-2.5 - ARENA_X0, 2.5, 3.5],
                    [{"type": "BossFightTriggerPZ", "boss": {"ref": "boss"}}], oid="boss-start")
    boss = {"name": "Warden", "id": "boss", "position": [cx, 0, 84.0], "rotation": [0, 180, 0],
            "components": agent(1.4) + [{
                "type": "BossPZ", "AttackRange": 1.2, "TimeChangeGuardPoint": 0,
                "chaseSpeed": 2.0, "patrolSpeed": 1.4, "defaultReady": False,
                "attackSound": "audio/sfx/boss_attack", "voiceSound": "audio/sfx/guard_whistle",
                "mute": True, "playerTriggerArea": {"ref": "arena-watch"},
                "totalHP": 3, "nameBoss": "The Warden", "data": BOSS_DATA,
                "door": {"ref": "arena-door"}, "dieViewGroup": {"ref": "boss-end-view"},
                "timeWaitOpenDoor": 2.0, "startTrigger": {"ref": "boss-start"}}],
            "children": [figure("boss", 2.3, [0.6, 0.1, 0.1, 1], [0.15, 0.05, 0.05, 1])]}
    # The end view: from the course's path, the camera looks at the door as it opens.
    end_view = {"name": "Boss End View", "id": "boss-end-view",
                "components": [{"type": "CameraViewGroupPZ",
                                "viewPoints": [{"ref": "boss-end-view-door"}]}],
                "children": [{"name": "Door View", "id": "boss-end-view-door",
                              "position": [WALL_X + 0.5, 1.6, (DOOR_Z0 + DOOR_Z1) / 2],
                              "rotation": [10, -90, 0],
                              "components": [{"type": "CameraViewPointPZ", "viewTime": 1.5,
                                              "viewDistance": 5, "smooth": True}]}]}
    items = [attack_item(1, [-5.0, 0.8, 74.5]), attack_item(2, [-5.0, 0.8, 78.0]),
             attack_item(3, [-2.3, 0.8, 75.0])]
    return {"name": "Boss Arena", "children": arena_walls() + [
        arena_door(), watch, start,
        marking("Arena Floor", [cx, 0.02, cz], [ARENA_X1 - ARENA_X0, 0.02, ARENA_Z1 - ARENA_Z0],
                [0.35, 0.2, 0.3, 0.35]),
        boss, end_view, {"name": "Attack Items", "children": items}]}


def world02(content):
    cx = (ARENA_X0 + ARENA_X1) / 2
    place_roots(content / "scenes" / "World 02.json", [
        nav_surface("Boss NavSurface", [cx, -0.05, (ARENA_Z0 + ARENA_Z1) / 2],
                    [ARENA_X1 - ARENA_X0, 0.1, ARENA_Z1 - ARENA_Z0]),
        boss_arena()], "place_guards")


def main(content):
    write_sounds(content)
    write_boss_data(content)
    world01(content)
    world02(content)


if __name__ == "__main__":
    main(content_folder())
