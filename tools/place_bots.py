#!/usr/bin/env python3
"""Puts the racing bots into World 01 and World 02: the parkour areas with their point
groups room by room along the course, the navigation (a surface on the level, towers and
ledges with their own surfaces, and links over the pits, up ladders and climbs and down from
heights), the idle look-alikes at the start, and the bot managers.

Usage: tools/place_bots.py [content folder]   (default: the project's content/)

Run again at any time: it owns the roots it writes ("Parkour Areas", "Bot Heights", "Bot
Links", "Idle Bots", "Bot Managers") and replaces them, never duplicates them, and leaves the
other roots alone. The areas keep the ids the checkpoint manager's list refers to ("area-1",
...); the ground the runners run on is the level's own navigation surface, made by
tools/make_courses.py, which the first area names by its id.
"""
from content_files import content_folder, place_roots
from make_courses import RUNNER_NAV as NAV_SETTINGS
from make_courses import box
LANES = (-3.0, 0.0, 3.0)


def group(name, gid, origin, points, next_ids=()):
    """A point group at `origin` (world), its points given in world coordinates."""
    children = [{"name": "Point %d" % (i + 1), "id": "%s-p%d" % (gid, i + 1), "tag": "AreaPoint",
                 "position": [round(p[0] - origin[0], 3), round(p[1] - origin[1], 3),
                              round(p[2] - origin[2], 3)]}
                for i, p in enumerate(points)]
    component = {"type": "AreaPointGroup",
                 "Points": [{"ref": c["id"]} for c in children],
                 "NextGroups": [{"ref": n} for n in next_ids]}
    return {"name": name, "id": gid, "position": origin, "components": [component],
            "children": children}


def lane_group(name, gid, z, y=0.0, next_ids=(), lanes=LANES):
    return group(name, gid, [0.0, y, z], [[x, y, z] for x in lanes], next_ids)


def chain(groups, then=None):
    """Links each group to the one after it, and the last to `then` (the next area's first
    group). The room manager adds the next area's first group to this area's first group as
    well, so a bot may also head for the next area straight from the start of this one."""
    for a, b in zip(groups, groups[1:]):
        a["components"][0]["NextGroups"] = [{"ref": b["id"]}]
    if then:
        groups[-1]["components"][0]["NextGroups"] = [{"ref": then}]
    return groups


def area(number, z, groups, links=(), surfaces=(), obstacles=()):
    """Area `number` at z; its first group must be named "AreaPointGroup"."""
    origin = [0.0, 0.0, z]
    for g in groups:
        g["position"] = [round(g["position"][i] - origin[i], 3) for i in range(3)]
    return {"name": "Area %02d" % number, "id": "area-%d" % number, "position": origin,
            "components": [{"type": "ParkourArea",
                            "FirstPointGroup": {"ref": groups[0]["id"]},
                            "links": [{"ref": i} for i in links],
                            "obstacles": [{"ref": o} for o in obstacles],
                            "surfaces": [{"ref": s} for s in surfaces]}],
            "children": groups}


def link(name, lid, tag, start, end):
    return {"name": name, "id": lid, "tag": tag,
            "components": [{"type": "NavLink", "startPoint": start, "endPoint": end,
                            "radius": 0.6, "bidirectional": False}]}


def across(kind, tag, prefix, z0, z1, y0=0.0, y1=0.0, lanes=LANES):
    """One link per lane from z0 (height y0) to z1 (height y1)."""
    return [link("%s %d" % (kind, i + 1), "%s-%d" % (prefix, i + 1), tag, [x, y0, z0], [x, y1, z1])
            for i, x in enumerate(lanes)]


def surface_object(name, sid, pieces):
    return {"name": name, "id": sid,
            "components": [{"type": "NavSurface", "settings": NAV_SETTINGS}],
            "children": pieces}


def tower(name, x0, x1, z0, z1, top):
    """A block the runners climb (at least 4 m across, or too little of its top stays walkable
    once the runners' width is taken off its edges), with an obstacle that cuts it out of the ground's mesh
    (from below the ground up to short of its top, so its own top stays walkable)."""
    piece = box(name, [(x0 + x1) / 2, top / 2, (z0 + z1) / 2], [x1 - x0, top, z1 - z0])
    low, high = -0.5, top - 0.4
    piece["id"] = name.lower().replace(" ", "-") + "-obstacle"
    piece["components"].append({"type": "NavObstacle",
                                "center": [0, round((low + high) / 2 - top / 2, 3), 0],
                                "size": [x1 - x0, round(high - low, 3), z1 - z0]})
    return piece


def managers(max_bots):
    return {"name": "Bot Managers", "components": [
        {"type": "ParkourAreaManager", "FirstAreaIndex": 0},
        {"type": "ParkourBotManager", "NameDatas": "datas/NameDatas",
         "botPrefab": "bots/JumperBot", "minBotNum": 2, "maxBotNum": max_bots,
         "startConfigs": [{"StageOffset": 0, "TotalStage": 1, "MinStage": 0},
                          {"StageOffset": 1, "TotalStage": 2, "MinStage": 0},
                          {"StageOffset": 2, "TotalStage": 3, "MinStage": 0}],
         "createDelayer": {"timeDelayMin": 2, "timeDelayMax": 5}},
        {"type": "JumperBotManagerPZ"}]}


def idle_bots(spots):
    """Look-alikes strolling near the start until racing bots take their places."""
    bots = []
    for i, (x, z) in enumerate(spots, start=1):
        bid = "idle-%d" % i
        points = [{"name": "Move Point %d" % (k + 1), "id": "%s-m%d" % (bid, k + 1),
                   "position": [round(x + dx, 3), 0, round(z + dz, 3)]}
                  for k, (dx, dz) in enumerate([(0, 0), (1.5, 0.5), (-1.0, 1.0)])]
        bots.append({"name": "Idle Bot %d" % i, "id": bid, "position": [x, 0, z],
                     "components": [
                         {"type": "NavAgent", "speed": 1.5, "acceleration": 8,
                          "stoppingDistance": 0.2, "radius": 0.35, "height": 1.8},
                         {"type": "NavmeshAgentControllerPZ", "walkRadius": 3},
                         {"type": "CharacterGraphicPZ", "main": {"ref": bid + "-graphic"},
                          "defaultModel": "characters/Runner White"},
                         {"type": "IdlePlayerBotPZ",
                          "changePositionCaller": {"timeDelayMin": 2, "timeDelayMax": 4},
                          "movePoints": [{"ref": p["id"]} for p in points],
                          "agentController": {"ref": bid}, "graphic": {"ref": bid}}],
                     "children": [{"name": "Graphic", "id": bid + "-graphic"}]})
        bots.append({"name": "Idle Bot %d Points" % i, "children": points})
    return {"name": "Idle Bots", "children": bots}


def world01():
    # Room 1 (z -5..36): the first pit at 24..25.5 and the hurdle at 30.
    a1 = chain([lane_group("AreaPointGroup", "w1-g1", 2.0, lanes=(-2.0, 0.0, 2.0)),
                lane_group("Before The First Pit", "w1-g2", 20.0),
                lane_group("After The First Pit", "w1-g3", 27.5),
                lane_group("After The First Hurdle", "w1-g4", 33.0)], then="w1-g5")
    # Room 2 (z 36..76): a ladder tower, the ramp to the platform (a drop at 58) and the
    # second pit at 64..65.5.
    a2 = chain([lane_group("AreaPointGroup", "w1-g5", 38.0, lanes=(-4.0, 0.0, 3.0)),
                group("Tower Top", "w1-g6", [-4.0, 3.0, 42.0], [[-4.0, 3.0, 42.0]]),
                lane_group("Past The Tower", "w1-g7", 47.0),
                lane_group("On The Platform", "w1-g8", 56.0, y=1.2),
                lane_group("Below The Platform", "w1-g9", 61.0),
                lane_group("After The Second Pit", "w1-g10", 69.0)], then="w1-g11")
    # Room 3 (z 76..116): a ledge to climb, the hurdle at 96, the third pit at 104..105.5,
    # and the end of the route past the finish line (z 119.5), short of the world gate (122).
    a3 = chain([lane_group("AreaPointGroup", "w1-g11", 79.0),
                group("Ledge Top", "w1-g12", [4.0, 1.5, 86.0], [[4.0, 1.5, 86.0]]),
                lane_group("Past The Ledge", "w1-g13", 91.0),
                lane_group("After The Second Hurdle", "w1-g14", 99.0),
                lane_group("After The Third Pit", "w1-g15", 109.0),
                lane_group("Finish", "w1-g16", 121.0)])
    links1 = (across("Pit Jump", "Untagged", "w1-pit1", 23.4, 26.1)
              + across("Hurdle Climb", "Climb", "w1-hurdle1", 29.3, 31.3))
    links2 = ([link("Tower Ladder", "w1-ladder", "Ladder", [-4.0, 0, 39.3], [-4.0, 3.0, 40.7]),
               link("Tower Jump Down", "w1-tower-down", "Untagged", [-4.0, 3.0, 43.3],
                    [-4.0, 0, 45.2])]
              + across("Platform Drop", "Untagged", "w1-drop", 57.4, 59.0, y0=1.2)
              + across("Pit Jump", "Untagged", "w1-pit2", 63.4, 66.1))
    links3 = ([link("Ledge Climb", "w1-ledge-up", "Climb", [4.0, 0, 83.3], [4.0, 1.5, 84.7]),
               link("Ledge Jump Down", "w1-ledge-down", "Untagged", [4.0, 1.5, 87.3],
                    [4.0, 0, 89.2])]
              + across("Hurdle Climb", "Climb", "w1-hurdle2", 95.3, 97.3)
              + across("Pit Jump", "Untagged", "w1-pit3", 103.4, 106.1))
    areas = [area(1, 0.0, a1, [l["id"] for l in links1], ["w1-level-nav"]),
             area(2, 40.0, a2, [l["id"] for l in links2], ["w1-tower-nav"], ["high-tower-obstacle"]),
             area(3, 80.0, a3, [l["id"] for l in links3], ["w1-ledge-nav"], ["high-ledge-obstacle"])]
    heights = [surface_object("Bot Tower", "w1-tower-nav",
                              [tower("High Tower", -6.0, -2.0, 40.0, 44.0, 3.0)]),
               surface_object("Bot Ledge", "w1-ledge-nav",
                              [tower("High Ledge", 2.0, 6.0, 84.0, 88.0, 1.5)])]
    return {"areas": areas, "links": links1 + links2 + links3, "heights": heights,
            "max_bots": 8,
            "idle": [(-4.0, 6.0), (4.0, 7.0), (0.0, 9.0)]}


def world02():
    # Room 1 (z -5..36): the pit at 22..23.5 and the hurdle at 30, with a ladder tower.
    a1 = chain([lane_group("AreaPointGroup", "w2-g1", 2.0, lanes=(-2.0, 0.0, 2.0)),
                lane_group("Before The Pit", "w2-g2", 19.0),
                lane_group("After The Pit", "w2-g3", 26.0),
                lane_group("After The Hurdle", "w2-g4", 33.0)], then="w2-g5")
    # Room 2 (z 36..76): a ladder tower, the platform (a drop at 60), the pit at 66..67.5;
    # then past the last checkpoint, right of the warden's arena, over the finish line (z 82)
    # to the end wall (85).
    a2 = chain([lane_group("AreaPointGroup", "w2-g5", 38.0, lanes=(-4.0, 0.0, 3.0)),
                group("Tower Top", "w2-g6", [-4.0, 3.0, 42.0], [[-4.0, 3.0, 42.0]]),
                lane_group("Past The Tower", "w2-g7", 47.0),
                lane_group("On The Platform", "w2-g8", 58.0, y=1.2),
                lane_group("Below The Platform", "w2-g9", 63.0),
                lane_group("Finish", "w2-g10", 83.5, lanes=(0.5, 2.5, 4.5))])
    links1 = (across("Pit Jump", "Untagged", "w2-pit1", 21.4, 24.1)
              + across("Hurdle Climb", "Climb", "w2-hurdle1", 29.3, 31.3))
    links2 = ([link("Tower Ladder", "w2-ladder", "Ladder", [-4.0, 0, 39.3], [-4.0, 3.0, 40.7]),
               link("Tower Jump Down", "w2-tower-down", "Untagged", [-4.0, 3.0, 43.3],
                    [-4.0, 0, 45.2])]
              + across("Platform Drop", "Untagged", "w2-drop", 59.4, 61.0, y0=1.2)
              + across("Pit Jump", "Untagged", "w2-pit2", 65.4, 68.1))
    areas = [area(1, 0.0, a1, [l["id"] for l in links1], ["w2-level-nav"]),
             area(2, 40.0, a2, [l["id"] for l in links2], ["w2-tower-nav"], ["high-tower-obstacle"])]
    heights = [surface_object("Bot Tower", "w2-tower-nav",
                              [tower("High Tower", -6.0, -2.0, 40.0, 44.0, 3.0)])]
    return {"areas": areas, "links": links1 + links2, "heights": heights,
            "max_bots": 5, "idle": [(-3.0, 6.0), (3.0, 7.0)]}


def place(content, name, world):
    # The areas live in a root of their own; the room manager's list finds them by id.
    place_roots(content / "scenes" / (name + ".json"), [
        {"name": "Parkour Areas", "children": world["areas"]},
        {"name": "Bot Heights", "children": world["heights"]},
        {"name": "Bot Links", "children": world["links"]},
        idle_bots(world["idle"]),
        managers(world["max_bots"])], "place_bots")


def main(content):
    place(content, "World 01", world01())
    place(content, "World 02", world02())


if __name__ == "__main__":
    main(content_folder())
