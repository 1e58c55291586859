#!/usr/bin/env python3
"""Places the level mechanics along the courses of World 01 and World 02: items to pick up
(gems on the back, a torch in the hand), a door in a wall, spikes beside the running line, a
map button that raises a bridge over a pit, a red-light-green-light field with its doll, two
guards, the red-light bar and its "GET READY" warning, and in World 01 a key that opens a gate for good.

Usage: tools/place_mechanics.py [content folder]   (default: the project's content/)

Each set piece is one named root object of the world, owned by this script; running it again
replaces them and leaves the other roots alone, so it can be run any number of times.
"""
from content_files import content_folder, place_roots
from make_courses import box, rounded

# The courses are 12 m wide (x from -6 to 6) and run along +z; pits are 1 m deep.


def look(mesh, size, colour, center=(0, 0, 0), unlit=False, material=None):
    o = {"type": "MeshRenderer", "mesh": mesh, "center": rounded(center), "size": rounded(size),
         "color": colour, "unlit": unlit}
    if material:
        o["material"] = material
    return o


def shape(name, mesh, size, colour, position=(0, 0, 0), rotation=None, unlit=False):
    """A piece of scenery without a collider."""
    o = {"name": name, "position": rounded(position), "components": [look(mesh, size, colour, unlit=unlit)]}
    if rotation:
        o["rotation"] = rotation
    return o


def trigger(size, center=(0, 0, 0)):
    return {"type": "BoxCollider", "center": rounded(center), "size": rounded(size), "isTrigger": True}


def items(prefix, gems, torch):
    """Gems that stack on the back and a torch for the hand, on the running line."""
    children = [{"name": "Gem %d" % (i + 1), "template": "mechanics/items/Gem", "position": [x, 0, z]}
                for i, (x, z) in enumerate(gems)]
    children.append({"name": "Torch", "template": "mechanics/items/Torch", "position": [torch[0], 0, torch[1]]})
    return {"name": prefix + "Items", "children": children}


def nav_obstacle(size, center=(0, 0, 0)):
    """Cuts the box out of the bots' navigation while its object is active (it moves and turns
    with the object)."""
    return {"type": "NavObstacle", "center": rounded(center), "size": rounded(size)}


def solid_wall(name, position, size):
    """A wall piece that the bots' navigation goes round as the player must."""
    piece = box(name, position, size)
    piece["components"].append(nav_obstacle(size))
    return piece


def door_wall(prefix, z):
    """A wall across the course with a 3 m doorway in the middle and a door that swings away
    from whoever runs into it: the player, or a bot coming up to it (the closed door is cut
    out of the bots' navigation, so they come up to it and push it open; open, it stands
    against the wall's edge)."""
    tall = 3.2
    return {"name": prefix + "Door Wall", "position": [0, 0, z], "children": [
        solid_wall("Wall Door Left", [-3.75, tall / 2, 0], [4.5, tall, 0.4]),
        solid_wall("Wall Door Right", [3.75, tall / 2, 0], [4.5, tall, 0.4]),
        {"name": "Door", "position": [-1.5, 0, 0], "components": [
            trigger([3.0, 2.6, 0.15], [1.5, 1.3, 0]),
            {"type": "DoorPZ", "angle": 100, "openTime": 0.6, "reverseAngle": True,
             "ActionType": "Open", "interactSound": "audio/sfx/Footstep",
             "agentOpenRange": 3.5, "doorwayCenter": [1.5, 0, 0]},
            nav_obstacle([2.9, 2.5, 0.12], [1.5, 1.3, 0]),
            look("Box", [2.9, 2.5, 0.12], [0.62, 0.4, 0.22, 1], center=[1.5, 1.3, 0],
                 material="Planks")]}]}


def spikes(prefix, z, x0, x1):
    """A bed of spikes from x0 to x1 over one metre of z: touching it kills, the revive offer
    stands."""
    width = x1 - x0
    # One row, spaced wide: every piece of scenery is a draw call of its own.
    count = int((width - 0.3) / 0.7)
    # The bed is striped in warning colours and the points are red: a hazard from afar.
    points = [shape("Spike %d" % (i + 1), "Box", [0.4, 0.4, 0.6], [0.86, 0.2, 0.14, 1],
                    position=[(i - (count - 1) / 2) * 0.7, 0.3, 0], rotation=[0, 0, 45])
              for i in range(count)]
    return {"name": prefix + "Spikes", "position": rounded([(x0 + x1) / 2, 0, z]),
            "components": [{"type": "BoxCollider", "center": [0, 0.35, 0], "size": rounded([width, 0.7, 1.0])},
                           {"type": "TrapPZ", "effectSound": "audio/sfx/Dead"},
                           look("Box", [width, 0.1, 1.0], [0.98, 0.78, 0.1, 1], center=[0, 0.05, 0],
                                material="Stripes")],
            "children": points}


def bridge_button(prefix, pit0, pit1, x):
    """A button pad before a pit; stepping on it raises a bridge out of the pit's floor."""
    ids = prefix.lower().replace(" ", "-")
    length = pit1 - pit0 + 0.6
    return {"name": prefix + "Bridge Button", "children": [
        {"name": "Button", "position": [x, 0, pit0 - 2.5], "components": [
            trigger([1.6, 0.8, 1.6], [0, 0.4, 0]),
            {"type": "MapButtonPZ", "ActionType": "Click", "objectParent": {"ref": ids + "button-off"},
             "outsideToggles": [{"ref": ids + "bridge-toggler"}], "interactSound": "audio/sfx/Checkpoint"},
            look("Cylinder", [1.4, 0.12, 1.4], [0.2, 0.45, 0.95, 1], center=[0, 0.06, 0], unlit=True)]},
        {"name": "Button Off", "id": ids + "button-off", "active": False},
        {"name": "Bridge Toggler", "id": ids + "bridge-toggler", "position": [x, 0, (pit0 + pit1) / 2],
         "components": [{"type": "TransformTogglerPZ", "main": {"ref": ids + "bridge"}, "timeOpen": 0.8,
                         "closeConfig": {"Position": [0, -0.9, 0]}, "openConfig": {"Position": [0, -0.1, 0]}}],
         "children": [{"name": "Bridge Deck", "id": ids + "bridge", "position": [0, -0.9, 0], "components": [
             {"type": "BoxCollider", "size": rounded([3.0, 0.2, length])},
             {"type": "MeshRenderer", "mesh": "Collider", "color": [0.62, 0.42, 0.22, 1],
              "material": "Planks"}]}]}]}


def guard(name, ids, position, yaw):
    """A guard with a gun at the field's end, facing the field."""
    return {"name": name, "id": ids, "position": rounded(position), "rotation": [0, yaw, 0],
            "components": [{"type": "ShooterModelPZ", "shootPoint": {"ref": ids + "-muzzle"},
                            "model": {"ref": ids + "-model"}, "bulletPrefab": "mechanics/Bullet"}],
            "children": [
                {"name": "Model", "id": ids + "-model", "template": "mechanics/Guard"},
                {"name": "Gun", "position": [0.3, 1.3, 0.35],
                 "components": [look("Box", [0.1, 0.12, 0.6], [0.15, 0.15, 0.18, 1])]},
                {"name": "Muzzle", "id": ids + "-muzzle", "position": [0.3, 1.3, 0.7]}]}


def red_light_field(prefix, z0, z1, doll_x):
    """The red-light-green-light field from z0 to z1: a doll at its far end looks away for a
    few seconds, then watches; whoever moves in the field while it watches is shot by the two
    guards. A lamp over the doll shows the watch, and to a player on the field or its approach
    so does a bar across the top of the screen."""
    ids = prefix.lower().replace(" ", "-") + "rl-"
    length = z1 - z0
    middle = (z0 + z1) / 2
    end = z1 + 1.2
    lines = [shape("Line %s" % label, "Box", [12, 0.02, 0.25], [1, 1, 1, 1], position=[0, 0.01, zz], unlit=True)
             for label, zz in (("Start", z0), ("Finish", z1))]
    doll = {"name": "Doll Turn", "id": ids + "doll", "position": [doll_x, 0, end],
            "components": [{"type": "RedGreenDollPZ"}],
            "children": [
                shape("Dress", "Cylinder", [1.3, 2.0, 1.3], [0.95, 0.55, 0.15, 1], position=[0, 1.0, 0]),
                shape("Shirt", "Cylinder", [1.0, 0.7, 1.0], [0.98, 0.85, 0.25, 1], position=[0, 2.3, 0]),
                shape("Head", "Sphere", [1.0, 1.0, 1.0], [0.98, 0.84, 0.7, 1], position=[0, 3.1, 0]),
                shape("Hair", "Sphere", [1.06, 1.06, 1.06], [0.1, 0.08, 0.06, 1], position=[0, 3.2, -0.12]),
                shape("Eye Left", "Sphere", [0.14, 0.14, 0.14], [0.05, 0.05, 0.05, 1], position=[-0.18, 3.15, 0.45]),
                shape("Eye Right", "Sphere", [0.14, 0.14, 0.14], [0.05, 0.05, 0.05, 1], position=[0.18, 3.15, 0.45])]}
    warning = {"name": "Red Light", "id": ids + "warning", "active": False, "children": [
        shape("Lamp", "Sphere", [0.7, 0.7, 0.7], [1, 0.1, 0.08, 1], position=[doll_x, 4.3, end], unlit=True),
        {"name": "Near The Field", "id": ids + "near", "children": [
         {"name": "Red Light Screen", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
            {"name": "Red Light Bar", "id": ids + "bar-image", "position": [0, -210, 0], "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "sizeDelta": [700, 26]},
                {"type": "Image", "color": [1, 0.15, 0.12, 0.9], "filled": True, "fillMethod": "Horizontal",
                 "raycastTarget": False}]},
            {"name": "Red Light Text", "position": [0, -240, 0], "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "sizeDelta": [900, 60]},
                {"type": "Text", "text": "RED LIGHT: STAND STILL", "fontSize": 40, "color": [1, 0.25, 0.2, 1],
                 "raycastTarget": False}, {"type": "ScreenNoticePZ"}]}]}]}]}
    # The last second before the watch: the lamp turns amber and "GET READY" stands where the
    # red bar will be, so a player has time to stop.
    ready = {"name": "Get Ready", "id": ids + "ready", "active": False, "children": [
        shape("Lamp", "Sphere", [0.7, 0.7, 0.7], [1, 0.7, 0.1, 1], position=[doll_x, 4.3, end], unlit=True),
        {"name": "Near The Field", "id": ids + "ready-near", "children": [
         {"name": "Get Ready Screen", "components": [{"type": "Canvas", "sortOrder": 5}], "children": [
            {"name": "Get Ready Text", "position": [0, -193, 0], "components": [
                {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                 "sizeDelta": [900, 60]},
                {"type": "Text", "text": "GET READY", "fontSize": 44, "color": [1, 0.75, 0.15, 1],
                 "raycastTarget": False}, {"type": "ScreenNoticePZ"}]}]}]}]}
    return {"name": prefix + "Red Light Field", "children": [
        {"name": "Game", "id": ids + "bar", "components": [
            {"type": "RedGreenGamePZ", "timeWait": 3.0, "bar": {"ref": ids + "bar"},
             "warning": {"ref": ids + "warning"}, "readyTime": 1.0, "readyWarning": {"ref": ids + "ready"},
             "readySound": "audio/sfx/GetReady", "killArea": {"ref": ids + "kill-area"},
             "playArea": {"ref": ids + "play-area"}, "dollToggler": {"ref": ids + "doll-group"},
             "shooters": [{"ref": ids + "guard-left"}, {"ref": ids + "guard-right"}]},
            {"type": "ProgressBarPZ", "bar": {"ref": ids + "bar-image"}},
            {"type": "ShowWhilePlayerInAreaPZ", "area": {"ref": ids + "kill-area"}, "target": {"ref": ids + "near"}},
            {"type": "ShowWhilePlayerInAreaPZ", "area": {"ref": ids + "kill-area"},
             "target": {"ref": ids + "ready-near"}}]},
        {"name": "Play Area", "id": ids + "play-area", "position": [0, 0, middle],
         "components": [trigger([12, 4, length], [0, 2, 0]), {"type": "PlayerTriggerAreaPZ"}]},
        # The field and its approach: where the red-light screen is shown.
        {"name": "Kill Area", "id": ids + "kill-area", "position": [0, 0, (z0 - 6 + end + 1) / 2],
         "components": [trigger([12, 6, end + 1 - (z0 - 6)], [0, 3, 0]), {"type": "PlayerTriggerAreaPZ"}]},
        {"name": "Doll Toggler", "id": ids + "doll-toggler", "components": [
            {"type": "TransformTogglerPZ", "main": {"ref": ids + "doll"}, "timeOpen": 0.5, "ease": "InOutSine",
             "closeConfig": {"Position": [doll_x, 0, end], "Angle": [0, 0, 0]},
             "openConfig": {"Position": [doll_x, 0, end], "Angle": [0, 180, 0]}}]},
        {"name": "Doll Group", "id": ids + "doll-group", "components": [
            {"type": "TogglerGroupPZ", "toggles": [{"ref": ids + "doll-toggler"}]}]},
        doll, warning, ready,
        guard("Guard Left", ids + "guard-left", [-5.0, 0, end], 180),
        guard("Guard Right", ids + "guard-right", [5.0, 0, end], 180)] + lines}


def key_gate(prefix, key_z, gate_z, data):
    """A gate across the course, as high as the walls, and its key lying before it. Running
    into the lock with the key on the back sinks the gate into the ground and uses the key up;
    the use is stored, so the gate stands open, and the key gone, in every later run."""
    ids = prefix.lower().replace(" ", "-") + "gate-"
    return {"name": prefix + "Key Gate", "children": [
        {"name": "Gate Key", "id": ids + "key", "template": "mechanics/items/Gate Key",
         "position": [0, 0, key_z]},
        # Shows the key while the gate is shut: once it opens (now or in a later run) the key
        # is gone, from the back it rode on or from where it lay.
        {"name": "Key Toggler", "id": ids + "key-toggler", "components": [
            {"type": "GroupTogglerPZ", "offGroup": {"ref": ids + "key"}}]},
        {"name": "Lock", "position": [0, 0, gate_z - 1.5], "components": [
            trigger([12, 3, 1], [0, 1.5, 0]),
            {"type": "MapButtonPZ", "ActionType": "Open", "RequireItem": "datas/items/Gate Key",
             "saveState": True, "data": data, "objectParent": {"ref": ids + "off"},
             "outsideToggles": [{"ref": ids + "toggler"}, {"ref": ids + "key-toggler"},
                                {"ref": ids + "nav-toggler"}],
             "interactSound": "audio/sfx/Checkpoint"}]},
        {"name": "Lock Off", "id": ids + "off", "active": False},
        # The bots' navigation ends at the shut gate, so they wait there for the player to
        # open it; once it opens (now or in a later run) the way is theirs too.
        {"name": "Gate Nav Toggler", "id": ids + "nav-toggler", "components": [
            {"type": "GroupTogglerPZ", "offGroup": {"ref": ids + "nav-block"}}]},
        {"name": "Gate Nav Block", "id": ids + "nav-block", "position": [0, 0, gate_z],
         "components": [nav_obstacle([12, 3, 0.4], [0, 1.5, 0])]},
        {"name": "Gate Toggler", "id": ids + "toggler", "position": [0, 0, gate_z], "components": [
            {"type": "TransformTogglerPZ", "main": {"ref": ids + "panel"}, "timeOpen": 0.6,
             "closeConfig": {"Position": [0, 0, 0]}, "openConfig": {"Position": [0, -10.5, 0]}}],
         "children": [{"name": "Gate Panel", "id": ids + "panel", "components": [
             {"type": "BoxCollider", "center": [0, 5, 0], "size": [12, 10, 0.4]},
             {"type": "MeshRenderer", "mesh": "Collider", "color": [0.42, 0.45, 0.55, 1],
              "material": "Bars"}],
             "children": [shape("Keyhole", "Box", [0.5, 0.9, 0.05], [1.0, 0.82, 0.2, 1],
                                position=[0, 1.4, -0.23], unlit=True)]}]}]}


def place(content, world, pieces):
    place_roots(content / "scenes" / (world + ".json"), pieces, "place_mechanics")


def main(content):
    # World 01: pits at z 24, 64 (lava) and 104; hurdles at 30 and 96; checkpoints at 36, 76
    # and 116; the gate to World 02 at 122.
    place(content, "World 01", [
        items("", gems=[(0, 6), (0, 7.5)], torch=(0, 44)),
        spikes("", 61.0, 1.8, 6.0),
        door_wall("", 17.0),
        key_gate("", 40.5, 46.5, "datas/interacts/World 01 Gate"),
        red_light_field("", 81.0, 93.0, 3.2),
        bridge_button("", 104.0, 105.5, -4.2),
    ])
    # World 02: pits at z 22 and 66 (lava); a hurdle at 30; checkpoints at 36 and 76. The
    # red-light field takes in the hurdle and ends before the first checkpoint.
    place(content, "World 02", [
        items("", gems=[(0, 5), (0, 6.5)], torch=(0, 40)),
        spikes("", 9.0, -6.0, -1.8),
        door_wall("", 13.0),
        bridge_button("", 22.0, 23.5, -3.8),
        red_light_field("", 27.0, 34.5, -3.2),
    ])


if __name__ == "__main__":
    main(content_folder())
