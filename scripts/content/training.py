#!/usr/bin/env python3
"""Writes the training levels (data/scenes/t_0.json .. t_17.json), the tutorial (data/scenes/0.json),
the random delivery levels Random_2 .. Random_5 and the tutorial's talking manager
(data/templates/TalkingManager.json) from the tables below.

Deterministic: the same tables give the same files, byte for byte. The output is checked in; run
this after changing a table and review the diff like code:

    scripts/content/training.py            # write every file
    scripts/content/training.py t_3 0      # write only these
    scripts/content/training.py --check    # exit 1 when a checked-in file differs from the tables

Training comes in three categories of six: t_0..t_5 drive a checkpoint course, t_6..t_11 deliver
pallets, t_12..t_17 are the challenges (two each of collecting the letters, finishing in time and
finishing without a crash). Every level is a walled floor (x east, z north) with the forklift on
the west side facing east and, except where a course ends elsewhere, the parking zone in the
south-west corner. Random_1 is hand-made; Random_2..5 are variants of it with their own prepared
positions.
"""

import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCENES = ROOT / "data" / "scenes"
TEMPLATES = ROOT / "data" / "templates"


def r(v):
    """Coordinates rounded to centimetres, written without a trailing .0 where whole."""
    v = round(float(v), 2)
    return int(v) if v == int(v) else v


def vec(*vs):
    return [r(v) for v in vs]


def box(name, pos, size, material, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["position"] = vec(*pos)
    o["components"] = [{"type": "BoxCollider", "size": vec(*size)},
                       {"type": "Renderer", "mesh": "box", "size": vec(*size), "material": material}]
    return o


def walls(W, D, floor_m, wall_m):
    hw, hd = W / 2, D / 2
    return [
        box("Floor", (0, -0.1, 0), (W, 0.2, D), floor_m, "WallColliders"),
        box("WallNorth", (0, 1.5, hd + 0.15), (W + 0.6, 3, 0.3), wall_m, "WallColliders"),
        box("WallSouth", (0, 1.5, -hd - 0.15), (W + 0.6, 3, 0.3), wall_m, "WallColliders"),
        box("WallEast", (hw + 0.15, 1.5, 0), (0.3, 3, D), wall_m, "WallColliders"),
        box("WallWest", (-hw - 0.15, 1.5, 0), (0.3, 3, D), wall_m, "WallColliders"),
    ]


def pallet(name, x, z, rot, weight, active=True, position=True):
    def part(pname, pos, size, material):
        return {"name": pname, "tag": "Paleta", "position": pos,
                "components": [{"type": "BoxCollider", "size": size},
                               {"type": "Renderer", "mesh": "box", "size": size, "material": material}]}

    probe = {"name": "DeliveryProbe", "tag": "PaletaDeliveryPoint", "position": [0, 0.05, 0],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.1, 0.4]}]}
    o = {"name": name}
    o["position"] = vec(x, 0, z) if position else [0, 0, 0]
    o["rotation"] = [0, rot, 0]
    if not active:
        o["active"] = False
    o["components"] = [{"type": "palletBase", "_weight": weight}]
    o["children"] = [
        {"name": "MarkerHang", "position": [0, 1.6, 0]},
        {"name": "MarkerWait", "position": [0, 0.15, 0]},
        {"name": "Body", "tag": "Paleta", "position": [0, 0, 0],
         "components": [{"type": "Rigidbody", "mass": 20}, {"type": "paletaDolna", "_delayBeforeAction": 1.0}],
         "children": [
             part("Deck", [0, 0.13, 0], [1.2, 0.04, 1.0], "pallet_wood"),
             part("StringerLeft", [-0.55, 0.055, 0], [0.1, 0.11, 1.0], "pallet_wood"),
             part("StringerMiddle", [0, 0.055, 0], [0.15, 0.11, 1.0], "pallet_wood"),
             part("StringerRight", [0.55, 0.055, 0], [0.1, 0.11, 1.0], "pallet_wood"),
             part("Load", [0, 0.5, 0], [1.0, 0.7, 0.9], "cardboard_boxes"),
             probe,
         ]},
    ]
    return o


def marker(i, active=True):
    o = {"name": f"Marker{i}"}
    if not active:
        o["active"] = False
    o["children"] = [{
        "name": "Pointer", "position": [0, 1.3, 0],
        "components": [
            {"type": "Animator", "controller": "marker", "parameters": ["Delivered", "FinalDestination"]},
            {"type": "Renderer", "mesh": "arrow_down", "size": [0.5, 0.5, 0.5], "material": "marker_yellow"},
        ]}]
    return o


def delivery_point(i, x, z, rot, active=True):
    o = {"name": f"DeliveryPoint{i}", "position": vec(x, 0, z), "rotation": [0, rot, 0]}
    if not active:
        o["active"] = False
    o["components"] = [
        {"type": "DeliveryTrigger", "_timout": 1.0},
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.3, 0], "size": [1.4, 0.6, 1.2]},
    ]
    o["children"] = [{"name": "FloorMarking", "position": [0, 0.005, 0],
                      "components": [{"type": "Renderer", "mesh": "plane", "size": [1.4, 1, 1.2],
                                      "material": "delivery_marking"}]}]
    return o


def finish_zone(x, z, name="Finish", extra=None):
    comps = extra if extra is not None else [{"type": "FinishLine"}]
    return {
        "name": name, "active": False, "position": vec(x, 0, z),
        "components": comps + [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.25, 0], "size": [3.5, 2.5, 5]}],
        "children": [{"name": "ParkingZone", "position": [0, 0.005, 0], "components": [
            {"type": "Renderer", "mesh": "plane", "size": [3.5, 1, 5], "material": "finish_zone"},
            {"type": "Animator", "controller": "finish", "parameters": ["Delivered"]}]}],
    }


def letter(name, x, z, active=True):
    o = {"template": "Letter", "name": f"Letter{name}"}
    if not active:
        o["active"] = False
    o["position"] = vec(x, 1, z)
    o["overrides"] = {"CollectibleObject": {"_collectibleName": name}}
    return o


def seg_rect_distance(a, b, rect):
    """Least distance between the segment a-b and an axis-aligned rectangle (cx, cz, hx, hz)."""
    cx, cz, hx, hz = rect
    best = 1e9
    for k in range(101):
        t = k / 100
        x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
        dx, dz = max(abs(x - cx) - hx, 0), max(abs(z - cz) - hz, 0)
        best = min(best, math.hypot(dx, dz))
    return best


# ---- Training levels ----------------------------------------------------------------------------

LOOKS = [
    ("warehouse_floor", "warehouse_wall", "rack_steel"),
    ("floor_epoxy_white", "wall_insulated", "rack_white"),
    ("floor_asphalt", "wall_corrugated", "rack_orange"),
    ("floor_concrete_light", "wall_brick", "rack_green"),
    ("floor_steel_plate", "wall_concrete_dark", "rack_red"),
    ("floor_tiles", "wall_glass", "rack_wood"),
]

# Driving courses: the checkpoints in order, the racks on the floor (centre x, z, size x, z), the
# floor and where the parking zone is. Every leg keeps at least COURSE_ROOM metres from every rack.
COURSE_ROOM = 2.6
COURSES = [
    ("First laps", (40, 30), [(-7, 0), (3, 0), (11, 4), (6, 10), (-4, 9)],
     [(3, -9, 10, 1.2), (-12, 12.5, 8, 1.2)], (-15, -10)),
    ("Slalom", (42, 30), [(-9, 0), (-3, 5), (3, -1), (9, 5), (15, -2), (8, -9)],
     [(-3, -1, 0.6, 0.6), (3, 5, 0.6, 0.6), (9, -1.5, 0.6, 0.6), (0, 12.5, 16, 1.2)], (-16, -10)),
    ("Round the racks", (42, 30), [(-10, 0), (-4, 6), (6, 6), (12, 0), (6, -6), (-4, -6)],
     [(1, 0, 10, 1.2), (1, 12.5, 14, 1.2), (1, -12.5, 14, 1.2)], (-16, -10)),
    ("Aisles", (44, 32), [(-10, 0), (4, 0), (13, 3), (11, 11), (0, 11), (-11, 10)],
     [(-1, 5.5, 16, 1.2), (-1, -5.5, 16, 1.2), (16, -11, 4, 1.2)], (-17, -11)),
    ("Zigzag", (44, 32), [(-11, 0), (-4, -7), (3, 0), (10, 7), (16, 0), (10, -8)],
     [(-4, 5, 1.2, 10), (3, -9, 1.2, 9), (10, 0, 0.6, 0.6)], (-17, -11)),
    ("Grand tour", (46, 34), [(-12, 0), (-4, 6), (5, 9), (14, 6), (17, -3), (10, -10), (0, -8), (-8, -8)],
     [(3, 0, 10, 1.2), (-4, -1.5, 0.6, 0.6), (12, 0, 0.6, 0.6), (2, 15, 16, 1.2)], (-18, -12)),
]

# Pallet training: the pallets (x, z, yaw), their points (x, z, yaw), racks, floor.
PALLET_TASKS = [
    ("One pallet", (40, 30), [(-8, 0, 90)], [(10, 0, 90)], [(1, 11.5, 10, 1.2), (1, -11.5, 10, 1.2)]),
    ("Around the rack", (40, 30), [(-8, 2, 90)], [(10, -2, 90)], [(1, 0, 1.2, 8)]),
    ("Two pallets", (42, 30), [(-8, 3, 90), (-8, -3, 90)], [(11, -4, 90), (11, 4, 90)], [(2, 12, 12, 1.2)]),
    ("Turned point", (42, 30), [(-9, 4, 90), (-9, -4, 90)], [(9, 8, 0), (13, -2, 90)], [(2, -11.5, 12, 1.2)]),
    ("Three pallets", (44, 32), [(-9, 5, 90), (-9, 0, 90), (-9, -5, 90)], [(12, 0, 90), (12, 5, 90), (12, -5, 90)],
     [(2, 12.5, 12, 1.2), (2, -12.5, 12, 1.2)]),
    ("Busy floor", (44, 32), [(-9, 6, 90), (-6, -4, 90), (-10, -1, 90)], [(13, -5, 90), (9, 8, 0), (13, 2, 90)],
     [(2, 0, 0.6, 0.6), (2, 12.5, 10, 1.2), (-1, -12.5, 10, 1.2)]),
]


def course_level(n, name, size, points, racks, finish_at):
    W, D = size
    hw, hd = W / 2, D / 2
    floor_m, wall_m, rack_m = LOOKS[n % len(LOOKS)]
    start = (-hw + 5, 0)
    legs = [start] + points
    for a, b in zip(legs, legs[1:]):
        for rk in racks:
            rect = (rk[0], rk[1], rk[2] / 2, rk[3] / 2)
            room = seg_rect_distance(a, b, rect)
            if room < COURSE_ROOM:
                raise ValueError(f"t_{n}: the leg {a} -> {b} passes {room:.2f} m from the rack at {rk[:2]}")
    objects = [
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        {"name": "Warehouse", "children": walls(W, D, floor_m, wall_m) + [
            box(f"Rack{k}", (x, 1.5, z), (sx, 3, sz), rack_m) for k, (x, z, sx, sz) in enumerate(racks)]},
        {"template": "Forklift", "name": "Forklift", "position": vec(start[0], 0, 0), "rotation": [0, 90, 0]},
        {"template": "CameraRig"},
    ]
    checkpoints = []
    for k, (x, z) in enumerate(points):
        path = f"Checkpoints/Checkpoint{k}"
        checkpoints.append({
            "name": f"Checkpoint{k}", "active": False, "position": vec(x, 0, z),
            "components": [
                {"type": "checkpoint", "_ActiveState": f"{path}/Active", "_CollectedState": f"{path}/Collected"},
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.25, 0], "size": [3.5, 2.5, 3.5]},
            ],
            "children": [
                {"name": "Active", "active": False, "components": [
                    {"type": "Renderer", "mesh": "cylinder", "size": [3, 0.05, 3], "material": "checkpoint_active"}]},
                {"name": "Collected", "active": False, "components": [
                    {"type": "Renderer", "mesh": "cylinder", "size": [3, 0.05, 3], "material": "checkpoint_collected"}]},
            ]})
    objects.append({"name": "Checkpoints", "children": checkpoints})
    objects.append({"name": "Pallets"})
    objects.append({"name": "DeliveryPoints"})
    objects.append(finish_zone(*finish_at))
    objects.append({"name": "LevelManager", "components": [{
        "type": "LevelManager",
        "_thisIsTraining": True,
        "_Checkpoints": [f"Checkpoints/Checkpoint{k}" for k in range(len(points))],
        "_palletsContainer": "Pallets",
        "_palletsPickupLocations": [],
        "_palletsDeliveryLocations": [],
        "_palletsDeliveryLocationsFolder": "DeliveryPoints",
        "_finishLocation": "Finish",
        "_experienceForFinishing": r(0.5 + 0.1 * n),
    }]})
    desc = (f"Driving training {n + 1} ({name}): a {W} x {D} m floor, {len(points)} checkpoints to drive through in "
            f"order, then park. Generated by scripts/content/training.py; edit the table there, not this file.")
    return {"description": desc, "objects": objects}


def delivery_level(n, title, size, pallets, points, racks, flags, extra_objects=(), hard_time=None, xp=0.6,
                   what="Pallet training"):
    W, D = size
    hw, hd = W / 2, D / 2
    floor_m, wall_m, rack_m = LOOKS[n % len(LOOKS)]
    objects = [
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        {"name": "Warehouse", "children": walls(W, D, floor_m, wall_m) + [
            box(f"Rack{k}", (x, 1.5, z), (sx, 3, sz), rack_m) for k, (x, z, sx, sz) in enumerate(racks)]},
        {"template": "Forklift", "name": "Forklift", "position": vec(-hw + 5, 0, 0), "rotation": [0, 90, 0]},
        {"template": "CameraRig"},
    ]
    objects += list(extra_objects)
    objects.append({"name": "Pallets", "children": [
        pallet(f"Pallet{i}", x, z, rot, 150 + 40 * i) for i, (x, z, rot) in enumerate(pallets)]})
    objects.append({"name": "Markers", "children": [marker(i) for i in range(len(pallets))]})
    objects.append({"name": "DeliveryPoints", "children": [
        delivery_point(i, x, z, rot) for i, (x, z, rot) in enumerate(points)]})
    objects.append(finish_zone(-hw + 5, -hd + 5))
    manager = {"type": "LevelManager"}
    manager.update(flags)
    if hard_time is not None:
        manager["_finishInTimeHardChallenge"] = hard_time
        manager["_finishInTimeEasyChallenge"] = 2 * hard_time
    manager.update({
        "_palletsContainer": "Pallets",
        "_palletsPickupLocations": [f"Markers/Marker{i}" for i in range(len(pallets))],
        "_palletsDeliveryLocations": [f"DeliveryPoints/DeliveryPoint{i}" for i in range(len(points))],
        "_palletsDeliveryLocationsFolder": "DeliveryPoints",
        "_finishLocation": "Finish",
        "_experienceForFinishing": r(xp),
    })
    objects.append({"name": "LevelManager", "components": [manager]})
    desc = (f"{what} ({title}): a {W} x {D} m floor, {len(pallets)} pallet{'s' if len(pallets) != 1 else ''} "
            f"to deliver, then park. Generated by scripts/content/training.py; edit the table there, not this file.")
    return {"description": desc, "objects": objects}


def pallets_level(n, title, size, pallets, points, racks):
    return delivery_level(n, title, size, pallets, points, racks, {"_thisIsPalletsTraining": True},
                          xp=0.6 + 0.1 * (n - 6), what=f"Pallet training {n - 5}")


def fork_level(n, title, size, spots, racks):
    W, D = size
    hw, hd = W / 2, D / 2
    floor_m, wall_m, rack_m = LOOKS[n % len(LOOKS)]
    objects = [
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        {"name": "Warehouse", "children": walls(W, D, floor_m, wall_m) + [
            box(f"Rack{k}", (x, 1.5, z), (sx, 3, sz), rack_m) for k, (x, z, sx, sz) in enumerate(racks)]},
        {"template": "Forklift", "name": "Forklift", "position": vec(-hw + 5, 0, 0), "rotation": [0, 90, 0]},
        {"template": "CameraRig"},
        {"name": "Collectibles", "children": [letter(ch, x, z) for ch, (x, z) in zip("FORK", spots)]},
        {"name": "Pallets"},
        {"name": "DeliveryPoints"},
        finish_zone(-hw + 5, -hd + 5),
        {"name": "LevelManager", "components": [{
            "type": "LevelManager",
            "_thisIsChallengesTrainingFork": True,
            "_palletsContainer": "Pallets",
            "_palletsPickupLocations": [],
            "_palletsDeliveryLocations": [],
            "_palletsDeliveryLocationsFolder": "DeliveryPoints",
            "_finishLocation": "Finish",
            "_experienceForFinishing": r(0.8 + 0.2 * (n - 12)),
        }]},
    ]
    desc = (f"Challenge training {n - 11} ({title}): collect the letters F, O, R and K on a {W} x {D} m floor; the "
            f"parking zone shows with the fourth. Generated by scripts/content/training.py; edit the table there, "
            f"not this file.")
    return {"description": desc, "objects": objects}


def crates(spots):
    return {"name": "Obstacles", "children": [
        {"template": "CrashableCrate" if k % 2 == 0 else "Cone", "name": f"Prop{k}", "position": vec(x, y, z)}
        for k, (x, y, z) in enumerate(spots)]}


def training_scenes():
    out = {}
    for n, (name, size, points, racks, finish_at) in enumerate(COURSES):
        out[f"t_{n}"] = course_level(n, name, size, points, racks, finish_at)
    for k, (title, size, pallets, points, racks) in enumerate(PALLET_TASKS):
        out[f"t_{6 + k}"] = pallets_level(6 + k, title, size, pallets, points, racks)
    out["t_12"] = fork_level(12, "Letters", (40, 30), [(-6, 5), (2, -5), (9, 6), (13, -3)], [(2, 11.5, 10, 1.2)])
    out["t_13"] = fork_level(13, "Letters round the racks", (44, 32), [(-8, 8), (0, -9), (8, 9), (14, -2)],
                             [(0, 2, 10, 1.2), (8, -4, 1.2, 6)])
    flag = {"_thisIsChallengesTrainingTime": True}
    out["t_14"] = delivery_level(14, "Against the clock", (40, 30), [(-8, 0, 90)], [(10, 0, 90)],
                                 [(1, 11.5, 10, 1.2)], flag, hard_time=45, xp=1.0, what="Challenge training 3")
    out["t_15"] = delivery_level(15, "Two against the clock", (42, 30), [(-8, 3, 90), (-8, -3, 90)],
                                 [(11, -4, 90), (11, 4, 90)], [(2, 12, 12, 1.2)], flag, hard_time=90, xp=1.2,
                                 what="Challenge training 4")
    flag = {"_thisIsChallengesTrainingCrashes": True}
    out["t_16"] = delivery_level(16, "Mind the crates", (40, 30), [(-8, 0, 90)], [(10, 0, 90)],
                                 [(1, -11.5, 10, 1.2)], flag, xp=1.0, what="Challenge training 5",
                                 extra_objects=[crates([(0, 0.5, 9), (6, 0, 11.5), (-4, 0.5, -10), (12, 0, -11)])])
    out["t_17"] = delivery_level(17, "Crates in the aisles", (42, 30), [(-8, 3, 90), (-8, -3, 90)],
                                 [(11, -4, 90), (11, 4, 90)], [(2, 12, 12, 1.2)], flag, xp=1.2,
                                 what="Challenge training 6",
                                 extra_objects=[crates([(2, 0.5, 9), (-2, 0, -11), (6, 0.5, -10), (16, 0, 12),
                                                        (16, 0.5, -12)])])
    return out


# ---- The tutorial ---------------------------------------------------------------------------------

# Zones of the course: (id, x, z). The forklift starts facing the first one (only the pedals work
# there); 99, the last, is the parking zone, shown once the pallet is delivered.
TUTORIAL_ZONES = [(4, -9, 0), (6, 0, 6), (8, 9, 6), (10, 14, -2)]
TUTORIAL_DIALOGUES = 22


def tutorial_scene():
    W, D = 44, 28
    hw, hd = W / 2, D / 2
    floor_m, wall_m, rack_m = LOOKS[0]
    racks = [(0, 12.7, 14, 1.2), (-2, -12.7, 10, 1.2)]
    zones = []
    for zid, x, z in TUTORIAL_ZONES:
        path = f"TutorialZones/Zone{zid}"
        zones.append({
            "name": f"Zone{zid}", "position": vec(x, 0, z),
            "components": [
                {"type": "tutorialElement", "_tutorialID": zid, "_infoSign": f"{path}/Sign"},
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.25, 0], "size": [4, 2.5, 4]},
            ],
            "children": [{"name": "Sign", "position": [0, 0.01, 0], "components": [
                {"type": "Renderer", "mesh": "plane", "size": [4, 1, 4], "material": "tutorial_sign"}]}]})
    end = finish_zone(-hw + 5, -hd + 5, "TutorialEnd", [{"type": "tutorialElement", "_tutorialID": 99}])
    objects = [
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        {"name": "Warehouse", "children": walls(W, D, floor_m, wall_m) + [
            box(f"Rack{k}", (x, 1.5, z), (sx, 3, sz), rack_m) for k, (x, z, sx, sz) in enumerate(racks)]},
        {"template": "Forklift", "name": "Forklift", "position": vec(-hw + 5, 0, 0), "rotation": [0, 90, 0]},
        {"template": "CameraRig"},
        {"name": "TutorialZones", "children": zones},
        {"name": "Pallets", "children": [pallet("Pallet0", 4, -7, 90, 180)]},
        {"name": "Markers", "children": [marker(0)]},
        {"name": "DeliveryPoints", "children": [delivery_point(0, 15, -9, 90)]},
        end,
        {"name": "LevelManager", "components": [{
            "type": "LevelManager",
            "_palletsContainer": "Pallets",
            "_palletsPickupLocations": ["Markers/Marker0"],
            "_palletsDeliveryLocations": ["DeliveryPoints/DeliveryPoint0"],
            "_palletsDeliveryLocationsFolder": "DeliveryPoints",
            "_finishLocation": "TutorialEnd",
            "_experienceForFinishing": 0.5,
        }]},
    ]
    desc = ("The tutorial: the shift manager explains the pedals, then zones along the course reveal steering (4), "
            "the forks (6), the camera (8) and the mast tilt (10); one pallet to deliver, and the parking zone (99) "
            "ends the tutorial. Generated by scripts/content/training.py; edit it there, not this file.")
    return {"description": desc, "objects": objects}


def talking_manager_template():
    dialogues = []
    for k in range(TUTORIAL_DIALOGUES):
        dialogues.append({"name": f"Dialogue{k}", "active": False, "components": [
            {"type": "Label", "width": 1000, "height": 200, "depth": 91, "key": f"TutorialDialogue_{k}"}]})
    return {
        # Above the driving controls at the bottom, below the head-up display at the top.
        "name": "TalkingManager", "active": False, "position": [0, 230, 0],
        "components": [{"type": "ManagerTalking",
                        "_dialogues": [f"TalkingManager/DialogueWindow/Dialogue{k}" for k in range(TUTORIAL_DIALOGUES)]}],
        "children": [
            {"name": "Character", "position": [-700, 0, 0], "components": [
                {"type": "Sprite", "spriteName": "popup_background", "width": 260, "height": 320, "depth": 90}]},
            {"name": "DialogueWindow", "active": False, "position": [100, 0, 0], "components": [
                {"type": "Sprite", "spriteName": "panel_background", "width": 1200, "height": 300, "depth": 90,
                 "raycastTarget": True}],
             "children": dialogues},
        ],
    }


# ---- Random delivery levels -----------------------------------------------------------------------

# Variants of Random_1: floor, look, and per list the prepared positions. Pallet spawns stand in the
# west half (pocket axis east-west), delivery points in the east; cones along the walls, obstacles
# in the corners but the south-west (the parking zone), letters spread, optional objects off the
# lanes between spawns and points.
RANDOM_LEVELS = {
    2: dict(size=(42, 32), look=1, pallets=(2, 3),
            spawns=[(-7, -6), (-7, 6), (-10, -10), (-10, 3), (-3, -4)],
            points=[(13, -6), (13, 6), (13, -1), (17, -10), (17, 10)],
            cones=[(-12, -14.5), (-4, -14.5), (12, -14.5), (-6, 14.5), (12, 14.5), (19.5, 0)],
            obstacles=[(15, -14), (15, 14), (-18, 14), (0, 14.5)],
            letters=[(-11, -2), (-1, 3), (10, 11), (16, 1), (0, -9), (8, -5), (-13, 7), (17, 4)],
            specials=[(3, -3), (6, 2), (11, -13)], racks=[(3, 12.5, 10, 1.2), (3, -12.5, 10, 1.2)],
            pillars=[(3, 0)]),
    3: dict(size=(44, 32), look=2, pallets=(2, 3),
            spawns=[(-8, 6), (-8, -6), (-11, 10), (-11, -3), (-4, 4)],
            points=[(14, 6), (14, -6), (14, 1), (18, 10), (18, -10)],
            cones=[(-14, 14.5), (-6, 14.5), (10, 14.5), (-8, -14.5), (10, -14.5), (20.5, 4)],
            obstacles=[(16, 14), (16, -14), (-19, 14), (2, -14.5)],
            letters=[(-12, 2), (-2, -3), (8, -10), (17, 3), (2, 9), (9, 5), (-14, -6), (18, -3)],
            specials=[(4, 3), (5, -3), (11, 12)], racks=[(4, 12, 10, 1.2), (4, -12, 10, 1.2)],
            pillars=[(4, 0)]),
    4: dict(size=(44, 34), look=3, pallets=(3, 4),
            spawns=[(-6, 8), (-6, -4), (-10, 11), (-10, 2), (-4, -10)],
            points=[(13, 8), (13, -4), (13, 2), (17, 12), (17, -10)],
            cones=[(-12, 15.5), (-4, 15.5), (12, 15.5), (-6, -15.5), (12, -15.5), (20.5, 5)],
            obstacles=[(15, 15), (15, -15), (-19, 15), (0, -15.5)],
            letters=[(-10, 5), (-1, -1), (9, -12), (16, 5), (0, 10), (8, 9), (-12, -5), (17, -2)],
            specials=[(3, 5), (6, -8), (11, 14)], racks=[(4, 13.5, 8, 1.2), (4, -13.5, 8, 1.2)],
            pillars=[(3, 2)]),
    5: dict(size=(46, 32), look=4, pallets=(2, 5),
            spawns=[(-9, 6), (-9, -6), (-12, 10), (-12, -2), (-5, 3), (-5, -9)],
            points=[(15, 6), (15, -6), (15, 0), (19, 10), (19, -10), (11, 12)],
            cones=[(-15, 14.5), (-7, 14.5), (9, 14.5), (-9, -14.5), (9, -14.5), (21.5, 0)],
            obstacles=[(17, 14), (17, -14), (-20, 14), (1, -14.5)],
            letters=[(-13, 2), (-2, -3), (7, -11), (18, 3), (0, 9), (7, 5), (-14, -7), (19, -3)],
            specials=[(4, 0), (6, -7), (12, -13)], racks=[(4, 12.5, 10, 1.2), (4, -12.5, 10, 1.2)],
            pillars=[(4, 6)]),
}


def random_scene(n, layout):
    W, D = layout["size"]
    hw, hd = W / 2, D / 2
    floor_m, wall_m, rack_m = LOOKS[layout["look"]]
    spawns = layout["spawns"]
    objects = [
        {"name": "Directional Light", "rotation": [60, 0, -25]},
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        {"name": "Warehouse", "children": walls(W, D, floor_m, wall_m) + [
            box(f"Rack{k}", (x, 1.5, z), (sx, 3, sz), rack_m) for k, (x, z, sx, sz) in enumerate(layout["racks"])] + [
            box(f"Pillar{k}", (x, 1.5, z), (0.6, 3, 0.6), "concrete") for k, (x, z) in enumerate(layout["pillars"])]},
        {"template": "Forklift", "name": "Forklift", "position": vec(-hw + 5, 0, 0), "rotation": [0, 90, 0]},
        {"template": "CameraRig"},
    ]
    objects.append({"name": "PalletSpawns", "children": [
        {"name": f"PalletSpawn{k}", "position": vec(x, 0, z), "children": [
            pallet(f"Pallet{k}A", 0, 0, 90, 180 + 20 * k, active=False, position=False),
            pallet(f"Pallet{k}B", 0, 0, 90, 240 + 20 * k, active=False, position=False)]}
        for k, (x, z) in enumerate(spawns)]})
    objects.append({"name": "Pallets"})
    objects.append({"name": "Markers", "children": [marker(k, active=False) for k in range(len(spawns))]})
    objects.append({"name": "DeliveryPoints", "children": [
        delivery_point(k, x, z, 90, active=False) for k, (x, z) in enumerate(layout["points"])]})
    objects.append({"name": "ConeSpawns", "children": [
        {"name": f"ConeSpawn{k}", "position": vec(x, 0, z), "children": [
            {"template": "Cone", "name": "Cone", "active": False},
            {"template": "Cone", "name": "ConeTurned", "active": False, "rotation": [0, 45, 0]}]}
        for k, (x, z) in enumerate(layout["cones"])]})
    barrier = {"name": "Barrier", "position": [0, 0.5, 0], "active": False, "rotation": [0, 90, 0],
               "components": [{"type": "BoxCollider", "size": [0.3, 1, 2]},
                              {"type": "Renderer", "mesh": "box", "size": [0.3, 1, 2], "material": "barrier_striped"}]}
    objects.append({"name": "ObstacleSpawns", "children": [
        {"name": f"ObstacleSpawn{k}", "position": vec(x, 0, z), "children": [
            barrier, {"template": "CrashableCrate", "name": "Crate", "active": False, "position": [0, 0.5, 0]}]}
        for k, (x, z) in enumerate(layout["obstacles"])]})
    objects.append({"name": "LetterPositions", "children": [
        {"name": f"LetterPosition{k}", "position": vec(x, 1, z)} for k, (x, z) in enumerate(layout["letters"])]})
    objects.append({"name": "Collectibles", "children": [letter(ch, 0, 0, active=False) for ch in "FORK"]})

    def crate(name, x, z):
        return {"name": name, "tag": "PhysicalObject", "position": vec(x, 0.5, z), "active": False,
                "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                               {"type": "Renderer", "mesh": "box", "size": [1, 1, 1], "material": "crate"},
                               {"type": "Rigidbody", "mass": 30},
                               {"type": "TimePenaltyOnCollision", "_penalty": 5}]}
    (ax, az), (bx, bz), (cx, cz) = layout["specials"]
    objects.append({"name": "SpecialObjects", "children": [
        crate("CrateStack", ax, az),
        {"name": "Barrier", "position": vec(bx, 0.5, bz), "active": False,
         "components": [{"type": "BoxCollider", "size": [0.3, 1, 3]},
                        {"type": "Renderer", "mesh": "box", "size": [0.3, 1, 3], "material": "barrier_striped"}]},
        crate("CornerCrate", cx, cz)]})
    objects.append(finish_zone(-hw + 5, -hd + 5))
    objects.append({"name": "LevelManager", "components": [{
        "type": "LevelManager", "_RandomMode": True, "_forkCollectTimeHardChallenge": 30,
        "_finishInTimeHardChallenge": 45, "_palletsContainer": "Pallets", "_palletsPickupLocations": [],
        "_palletsDeliveryLocations": [], "_palletsDeliveryLocationsFolder": "DeliveryPoints",
        "_finishLocation": "Finish", "_experienceForFinishing": 1.0}]})
    lo, hi = layout["pallets"]
    objects.append({"name": "RandomLevelCreator", "components": [{
        "type": "RandomLevelCreator",
        "PalletsSpawnPositions": [f"PalletSpawns/PalletSpawn{k}" for k in range(len(spawns))],
        "_PalletsPickupObjects": [f"Markers/Marker{k}" for k in range(len(spawns))],
        "_PalletsDeliveryObjects": [f"DeliveryPoints/DeliveryPoint{k}" for k in range(len(layout["points"]))],
        "_PalletsFolder": "Pallets", "_MinPalletsToSpawn": lo, "_MaxPalletsToSpawn": hi,
        "ConeSpawnPositions": [f"ConeSpawns/ConeSpawn{k}" for k in range(len(layout["cones"]))],
        "_MinConesToSpawn": 2, "_MaxConesToSpawn": 5,
        "PotykaczSpawnPositions": [f"ObstacleSpawns/ObstacleSpawn{k}" for k in range(len(layout["obstacles"]))],
        "_MinPotykaczToSpawn": 1, "_MaxPotykaczToSpawn": 3,
        "LettersObjects": [f"Collectibles/Letter{ch}" for ch in "FORK"],
        "LettersPositions": [f"LetterPositions/LetterPosition{k}" for k in range(len(layout["letters"]))],
        "SpecialObjectsSpawnPositions": ["SpecialObjects/CrateStack", "SpecialObjects/Barrier",
                                         "SpecialObjects/CornerCrate"],
        "_MinSpecialObjectsToSpawn": 0, "_MaxSpecialObjectsToSpawn": 2,
        "_lm": "LevelManager"}]})
    desc = (f"Random delivery level {n}: a {W} x {D} m floor with prepared positions. At the start {lo} to {hi} of "
            f"{len(spawns)} pallet spawn positions (each with two pallet variants) and as many of "
            f"{len(layout['points'])} delivery points on the east side are drawn, with cones along the walls, "
            f"obstacles in the corners, the letters F, O, R, K at four of {len(layout['letters'])} positions and up to "
            f"two optional crates or barriers; the seed decides. Generated by scripts/content/training.py; edit the "
            f"table there, not this file.")
    return {"description": desc, "objects": objects}


# ---- Output -------------------------------------------------------------------------------------

def outputs():
    files = {}
    for name, scene in training_scenes().items():
        files[name] = (SCENES / f"{name}.json", scene)
    files["0"] = (SCENES / "0.json", tutorial_scene())
    for n, layout in RANDOM_LEVELS.items():
        files[f"Random_{n}"] = (SCENES / f"Random_{n}.json", random_scene(n, layout))
    files["TalkingManager"] = (TEMPLATES / "TalkingManager.json", talking_manager_template())
    return files


def with_camera_walls(doc):
    """A scene with the camera's wall groups (as the career generator builds them); templates pass as they are."""
    if "objects" not in doc:
        return doc
    import importlib.util
    spec = importlib.util.spec_from_file_location("levels", Path(__file__).resolve().parent / "levels.py")
    levels = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(levels)
    return dict(doc, objects=levels.with_camera_walls(doc["objects"]))


def render(doc):
    return json.dumps(with_camera_walls(doc), indent=1) + "\n"


def main(argv):
    check = "--check" in argv
    wanted = {a for a in argv if not a.startswith("--")}
    files = outputs()
    unknown = wanted - set(files)
    if unknown:
        print(f"training.py: nothing called {', '.join(sorted(unknown))}", file=sys.stderr)
        return 2
    stale = []
    for name, (path, doc) in files.items():
        if wanted and name not in wanted:
            continue
        text = render(doc)
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        else:
            path.write_text(text)
    if stale:
        print("training.py: out of date: " + " ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
