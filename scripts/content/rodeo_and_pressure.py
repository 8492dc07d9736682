#!/usr/bin/env python3
"""Writes the rodeo levels r_2..r_10 and the pallet-pressure levels pp_2..pp_10 (data/scenes/) from
the two tables below. r_1 and pp_1 are hand-made and not written here.

Deterministic: the same tables give the same files, byte for byte. The output is checked in; run
this after changing a table and review the diff like code:

    scripts/content/rodeo_and_pressure.py            # write every level of the tables
    scripts/content/rodeo_and_pressure.py r_5 pp_7   # write only these
    scripts/content/rodeo_and_pressure.py --check    # exit 1 when a checked-in file differs

A level is a walled floor (x east, z north) with the forklift on the west side facing east, built
with the career generator's pieces (scripts/content/levels.py).

Rodeo: each pallet has its own point; the kinds are "pallets" (carry them over), "bowling" (knock
every pin out of place: a row of pins down a lane, "BowlingLane" marks where the run ends) and
"basketball" (push the ball into the goal, "BallGoal", without it touching a wall or a pallet).
Hazards that fail the level outright: pedestrians (standing in the way, or walking behind a
railing) and red disqualification zones.

Pallet pressure: pallets drop in rounds onto the drop zones in the middle; the storage bays along
the north and south walls ("StorageBays") are where a player (and the bot) clears them to. The
schedules grow over the ten levels: more drops a round, more rounds, more pallets a drop.
"""

import importlib.util
import json
import math
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
_spec = importlib.util.spec_from_file_location("levels", HERE / "levels.py")
levels = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(levels)

SCENES = levels.SCENES
box, vec, pallet, marker, delivery_point = levels.box, levels.vec, levels.pallet, levels.marker, levels.delivery_point
with_camera_walls = levels.with_camera_walls

LOOKS = {
    "depot": ("warehouse_floor", "warehouse_wall", "rack_steel"),
    "cold": ("floor_epoxy_white", "wall_insulated", "rack_white"),
    "docks": ("floor_asphalt", "wall_corrugated", "rack_orange"),
    "hub": ("floor_concrete_light", "wall_brick", "rack_green"),
    "foundry": ("floor_steel_plate", "wall_concrete_dark", "rack_red"),
    "market": ("floor_tiles", "wall_glass", "rack_wood"),
}

# ---- Rodeo -----------------------------------------------------------------------------------
# n: kind, look, floor (x, z), task id (_leadeboardID), best time (s), and what stands in the level:
#   pallets:  [(pallet x, z, rotation), ...] with points [(x, z, rotation), ...]
#   pins:     pin positions (bowling), ball / goal (basketball)
#   standing: pedestrians standing still; walkway: a pedestrian pacing behind a railing at this z
#   zones:    disqualification zones (x, z); racks: (x, z, size x, size z); cones: (x, z)
RODEO = {
    2: dict(kind="pallets", look="cold", size=(40, 30), task=3, best=55,
            pallets=[(-8, 6, 90), (-8, -6, 90)], points=[(11, -6, 90), (11, 6, 90)],
            racks=[(2, 0, 1.2, 10)], cones=[(2, 9), (2, -9)]),
    3: dict(kind="bowling", look="docks", size=(40, 26), task=4, best=14,
            pins=[(2, 0), (4, 0), (6, 0), (8, 0), (10, 0)], lane=(15, 0)),
    4: dict(kind="pallets", look="hub", size=(42, 30), task=44, best=75,
            pallets=[(-8, 7, 90), (-8, 0, 90), (-8, -7, 90)], points=[(12, 0, 90), (12, 7, 90), (12, -7, 90)],
            standing=[(2, 3.5), (2, -3.5)], walkway=11.5),
    5: dict(kind="basketball", look="depot", size=(40, 28), task=1, best=12,
            ball=(-4, 0), goal=(8, 0)),
    6: dict(kind="pallets", look="foundry", size=(44, 32), task=5, best=80,
            pallets=[(-10, 8, 90), (-10, 0, 90), (-10, -8, 90)], points=[(13, -8, 0), (13, 8, 0), (13, 0, 0)],
            zones=[(1, 11), (1, -11), (6, 0)]),
    7: dict(kind="bowling", look="market", size=(44, 30), task=4, best=40,
            pins=[(0, 5), (2, 5), (4, 5), (6, 5), (8, 5), (0, -5), (2, -5), (4, -5), (6, -5), (8, -5)],
            lanes=[(13, 5), (13, -5)]),
    8: dict(kind="pallets", look="docks", size=(46, 32), task=44, best=130,
            pallets=[(-11, 9, 90), (-11, 3, 90), (-11, -3, 90), (-11, -9, 90)],
            points=[(14, 3, 90), (14, -9, 90), (14, 9, 90), (14, -3, 90)],
            standing=[(2, 6), (2, -6)], walkway=-13, zones=[(2, 0)]),
    9: dict(kind="basketball", look="hub", size=(42, 30), task=1, best=16,
            ball=(-2, -4), goal=(11, -4), racks=[(4, 5, 10, 1.2)], cones=[(0, 9), (8, 9)]),
    10: dict(kind="pallets", look="foundry", size=(48, 34), task=2, best=120,
             pallets=[(-12, 10, 90), (-12, 3.5, 90), (-12, -3.5, 90), (-12, -10, 90)],
             points=[(15, -10, 0), (15, 10, 0), (15, -3.5, 0), (15, 3.5, 0)],
             racks=[(2, 0, 1.2, 8)], standing=[(-5, -13)], walkway=15, zones=[(2, -13), (2, 7)],
             cones=[(7, 3)]),
}

# ---- Pallet pressure ---------------------------------------------------------------------------
# n: look, floor (x, z), pallets a drop (spawn count), spawn positions (x, z), schedule (drops a
# round), seconds between drops in each round, loot chance (percent), pillars (x, z).
PRESSURE = {
    2: dict(look="cold", size=(40, 30), count=1, spawns=[(2, 0)], schedule=[3, 3], times=[60, 60], loot=2),
    3: dict(look="docks", size=(40, 30), count=1, spawns=[(2, 4), (2, -4)], schedule=[3, 4], times=[60, 60],
            loot=2, pillars=[(-14, 10), (-14, -10)]),
    4: dict(look="hub", size=(42, 30), count=1, spawns=[(0, 4), (4, -4)], schedule=[3, 3, 3], times=[60, 60, 60],
            loot=2),
    5: dict(look="foundry", size=(42, 32), count=2, spawns=[(2, 5), (2, -5)], schedule=[2, 3], times=[150, 150],
            loot=3),
    6: dict(look="market", size=(44, 32), count=1, spawns=[(0, 5), (4, 0), (0, -5)], schedule=[4, 4, 3],
            times=[60, 58, 58], loot=2, pillars=[(-15, 11), (-15, -11)]),
    7: dict(look="depot", size=(44, 32), count=3, spawns=[(2, 6), (2, 0), (2, -6)], schedule=[2, 3],
            times=[150, 150], loot=2),
    8: dict(look="cold", size=(46, 34), count=3, spawns=[(3, 6), (3, 0), (3, -6)], schedule=[1, 2, 1],
            times=[185, 185, 185], loot=3),
    9: dict(look="docks", size=(46, 34), count=1, spawns=[(1, 5), (5, 0), (1, -5)], schedule=[4, 4, 4],
            times=[58, 56, 56], loot=3, pillars=[(-16, 12), (-16, -12)]),
    10: dict(look="foundry", size=(50, 36), count=1, spawns=[(1, 6), (5, 0), (1, -6)], schedule=[4, 5, 5],
             times=[56, 55, 54], loot=4),
}


def warehouse(size, look, floor_tag="WallColliders"):
    """The floor and four walls. A basketball level's floor is not a wall: the ball rolls on it."""
    floor_m, wall_m, _ = LOOKS[look]
    W, D = size
    hw, hd = W / 2, D / 2
    return {"name": "Warehouse", "children": [
        box("Floor", (0, -0.1, 0), (W, 0.2, D), floor_m, floor_tag),
        box("WallNorth", (0, 1.5, hd + 0.15), (W + 0.6, 3, 0.3), wall_m, "WallColliders"),
        box("WallSouth", (0, 1.5, -hd - 0.15), (W + 0.6, 3, 0.3), wall_m, "WallColliders"),
        box("WallEast", (hw + 0.15, 1.5, 0), (0.3, 3, D), wall_m, "WallColliders"),
        box("WallWest", (-hw - 0.15, 1.5, 0), (0.3, 3, D), wall_m, "WallColliders"),
    ]}


def common_start(size):
    hw = size[0] / 2
    return [
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        None,  # the warehouse
        {"template": "Forklift", "name": "Forklift", "position": vec(-hw + 5, 0, 0), "rotation": [0, 90, 0]},
        {"template": "CameraRig", "name": "CameraRig"},
    ]


def pedestrians(layout, size):
    """Standing pedestrians and one pacing behind a railing, the railing between it and the floor."""
    hw = size[0] / 2
    out = []
    children = []
    for k, (x, z) in enumerate(layout.get("standing", [])):
        children.append({"template": "RodeoPedestrian", "name": f"Standing{k}", "position": vec(x, 0, z),
                         "rotation": [0, 270, 0], "overrides": {"HumanAnimatedBase": {"_behaviour": 0}}})
    if "walkway" in layout:
        z = layout["walkway"]
        side = 1 if z > 0 else -1
        x0, x1 = -hw + 10, hw - 8
        children += [
            {"template": "WalkPoint", "name": "WalkWest", "position": vec(x0, 0, z)},
            {"template": "WalkPoint", "name": "WalkEast", "position": vec(x1, 0, z)},
            {"template": "RodeoPedestrian", "name": "Walker", "position": vec(x0, 0, z),
             "overrides": {"HumanAnimatedBase": {"_waypoints": ["Pedestrians/WalkWest", "Pedestrians/WalkEast"],
                                                 "_pingpong": True}}},
        ]
        out.append(box("Railing", (0, 0.5, z - side * 1.6), (x1 - x0 + 4, 1, 0.2), "barrier_striped"))
    if children:
        out.append({"name": "Pedestrians", "children": children})
    return out


def hazards(layout, look):
    rack_m = LOOKS[look][2]
    solids = [box(f"Rack{k}", (x, 1.5, z), (sx, 3, sz), rack_m) for k, (x, z, sx, sz) in enumerate(layout.get("racks", []))]
    out = []
    if solids:
        out.append({"name": "Racks", "children": solids})
    zones = [{"template": "DisqualifyZone", "name": f"DisqualifyZone{k}", "position": vec(x, 0, z)}
             for k, (x, z) in enumerate(layout.get("zones", []))]
    if zones:
        out.append({"name": "DisqualifyZones", "children": zones})
    cones = [{"template": "Cone", "name": f"Cone{k}", "position": vec(x, 0, z)} for k, (x, z) in enumerate(layout.get("cones", []))]
    if cones:
        out.append({"name": "Cones", "children": cones})
    return out


def goal_volume(name, x, z, sx, sz, tag=None, material="finish_zone"):
    """A floor marking with a trigger volume over it."""
    o = {"name": name, "position": vec(x, 0, z),
         "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": vec(sx, 2, sz)}],
         "children": [{"name": "Marking", "position": [0, 0.005, 0],
                       "components": [{"type": "Renderer", "mesh": "plane", "size": vec(sx, 1, sz), "material": material}]}]}
    if tag:
        o["tag"] = tag
    return o


def _segment_distance(p, a, b):
    ax, az = a
    bx, bz = b
    dx, dz = bx - ax, bz - az
    t = 0 if dx == dz == 0 else max(0, min(1, ((p[0] - ax) * dx + (p[1] - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(p[0] - ax - t * dx, p[1] - az - t * dz)


def free_spots(size, layout, room=3.0):
    """Floor points (a 1 m grid) well clear of what a rodeo or pressure level holds: the start, the
    pallets and points, pins, the ball's line to the goal, zones, racks, pedestrians and their
    walkway, cones, bays, drop zones and pillars."""
    W, D = size
    hw, hd = W / 2, D / 2
    near = [((-hw + 5, 0), 4.5)]
    for key in ("pallets", "points"):
        near += [((x, z), room) for x, z, _ in layout.get(key, [])]
    near += [((x, z), room) for x, z in layout.get("pins", [])]
    near += [((x, z), 4.0) for x, z in layout.get("lanes", [layout["lane"]] if "lane" in layout else [])]
    near += [((x, z), 4.5) for x, z in layout.get("zones", [])]
    near += [((x, z), 4.0) for x, z in layout.get("standing", [])]
    near += [((x, z), 2.0) for x, z in layout.get("cones", []) + layout.get("pillars", [])]
    near += [((x, z), room) for x, z in layout.get("bays", []) + layout.get("spawns", [])]
    out = []
    for ix in range(int(-hw + 3), int(hw - 2)):
        for iz in range(int(-hd + 3), int(hd - 2)):
            p = (float(ix), float(iz))
            if any(math.dist(p, c) < r for c, r in near):
                continue
            if any(abs(p[0] - x) < sx / 2 + 2 and abs(p[1] - z) < sz / 2 + 2 for x, z, sx, sz in layout.get("racks", [])):
                continue
            if "walkway" in layout and abs(p[1] - layout["walkway"]) < 3.5:
                continue
            if "ball" in layout and _segment_distance(p, layout["ball"], (layout["goal"][0] + 3, layout["goal"][1])) < 3.5:
                continue
            if "parking" in layout:
                x0, z0, x1, z1 = layout["parking"]
                if x0 - 2 < p[0] < x1 + 2 and z0 - 2 < p[1] < z1 + 2:
                    continue
            out.append(p)
    return out


def spread(spots, size, count, lean=(1, -1, 1, -1)):
    """`count` of the spots, one per equal strip of the floor from west to east, each the one
    nearest its strip's middle at a quarter of the floor's depth to the north or south in turn."""
    W, D = size
    chosen = []
    for k in range(count):
        x0 = -W / 2 + k * W / count
        strip = [p for p in spots if x0 <= p[0] < x0 + W / count and all(math.dist(p, q) >= 4 for q in chosen)]
        if not strip:
            continue
        target = (x0 + W / count / 2, lean[k % len(lean)] * D / 4)
        chosen.append(min(strip, key=lambda p: (math.dist(p, target), p)))
    return chosen


def rodeo_letters(size, layout):
    """The four letters, spread over the floor clear of the task and its hazards."""
    spots = spread(free_spots(size, layout), size, 4)
    if len(spots) < 4:
        raise ValueError(f"rodeo level: room for {len(spots)} letters of 4")
    return {"name": "Collectibles", "children": [
        {"template": "Letter", "name": f"Letter{name}", "position": vec(x, 1, z),
         "overrides": {"CollectibleObject": {"_collectibleName": name}}} for name, (x, z) in zip("FORK", spots)]}


def rodeo(n):
    s = RODEO[n]
    size = s["size"]
    objects = common_start(size)
    objects[1] = warehouse(size, s["look"], None if s["kind"] == "basketball" else "WallColliders")
    objects += hazards(s, s["look"])
    objects += pedestrians(s, size)
    manager = {"type": "RodeoLevelManager", "_palletsContainer": "Pallets", "_palletsPickupLocations": [],
               "_palletsDeliveryLocations": [], "_palletsDeliveryLocationsFolder": "DeliveryPoints",
               "_leadeboardID": s["task"], "_timeForBestScore": s["best"]}
    if s["kind"] == "pallets":
        ps, ds = s["pallets"], s["points"]
        objects.append({"name": "Pallets", "children": [pallet(i, x, z, rot, 160 + 20 * i) for i, (x, z, rot) in enumerate(ps)]})
        objects.append({"name": "Markers", "children": [marker(i) for i in range(len(ps))]})
        objects.append({"name": "DeliveryPoints",
                        "children": [delivery_point(i, x, z, rot) for i, (x, z, rot) in enumerate(ds)]})
        manager["_palletsPickupLocations"] = [f"Markers/Marker{i}" for i in range(len(ps))]
        manager["_palletsDeliveryLocations"] = [f"DeliveryPoints/DeliveryPoint{i}" for i in range(len(ds))]
        what = f"deliver {len(ps)} pallets onto their own points"
    elif s["kind"] == "bowling":
        pins = s["pins"]
        lanes = s.get("lanes", [s.get("lane")])
        objects.append({"name": "BowlingPins", "children": [
            {"template": "BowlingPin", "name": f"Pin{k}", "position": vec(x, 0, z)} for k, (x, z) in enumerate(pins)]})
        objects.append({"name": "BowlingLanes", "children": [
            goal_volume(f"BowlingLane{k}", x, z, 3, 3) for k, (x, z) in enumerate(lanes)]})
        objects += [{"name": "Pallets"}, {"name": "Markers"}, {"name": "DeliveryPoints"}]
        manager.update({"_isBowling": True, "_bowlingCount": len(pins)})
        what = f"knock down all {len(pins)} bowling pins"
    else:
        bx, bz = s["ball"]
        gx, gz = s["goal"]
        objects.append({"template": "Basketball", "name": "Basketball", "position": vec(bx, 0.6, bz)})
        objects.append(goal_volume("BallGoal", gx, gz, 3, 4, tag="RodeoFinishTrigger", material="delivery_marking"))
        # A bin beside the goal: a ball pushed wide rolls into it and slows down.
        objects.append(box("TrashBin", (gx, 0.5, gz + 3.2), (0.8, 1, 0.8), "rack_green", tag="RodeoTrash"))
        objects += [{"name": "Pallets"}, {"name": "Markers"}, {"name": "DeliveryPoints"}]
        manager["_isBasketball"] = True
        what = "push the ball into the goal without it touching a wall"
    objects.append(rodeo_letters(size, s))
    objects.append({"name": "RodeoLevelManager", "components": [manager]})
    objects = with_camera_walls(objects)
    extras = [k for k in ("standing", "walkway", "zones", "cones", "racks") if k in s]
    desc = (f"Rodeo level {n} ({s['kind']}): {what} as fast as you can ({s['best']} s for the full score) on a "
            f"{size[0]} x {size[1]} m floor; " + (f"with {', '.join(extras)}. " if extras else "nothing else in the way. ") +
            "Generated by scripts/content/rodeo_and_pressure.py; edit the table there, not this file.")
    desc += " The letters F, O, R, K stand about the floor."
    return {"description": desc, "objects": objects}


def survival_pallet(name, load_height, loot=False):
    p = pallet(0, 0, 0, 0, 180)
    p["name"] = name
    body = p["children"][2]
    body["components"][1]["_thisIsSurvivalPallet"] = True
    if loot:
        body["components"][1]["_isLootBox"] = True
    for part in body["children"]:
        if part["name"] == "Load":
            part["position"] = vec(0, 0.15 + load_height / 2, 0)
            for c in part["components"]:
                c["size"] = vec(1.0 if not loot else 0.8, load_height, 0.9 if not loot else 0.8)
    return p


def pressure(n):
    s = PRESSURE[n]
    size = s["size"]
    W, D = size
    hw, hd = W / 2, D / 2
    objects = common_start(size)
    objects[1] = warehouse(size, s["look"])
    if s.get("pillars"):
        objects[1]["children"] += [box(f"Pillar{k}", (x, 1.5, z), (0.6, 3, 0.6), "concrete")
                                   for k, (x, z) in enumerate(s["pillars"])]
    variants = {"name": "PalletTemplate", "children": [survival_pallet("BoxesPallet", 0.7),
                                                       survival_pallet("LowPallet", 0.4)]}
    loot = survival_pallet("LootPallet", 0.5, loot=True)
    loot["active"] = False
    objects += [variants, loot]
    spawns = s["spawns"]
    objects.append({"name": "SpawnPositions", "children": [
        {"name": f"Spawn{k}", "position": vec(x, 3, z), "rotation": [0, 90, 0]} for k, (x, z) in enumerate(spawns)]})
    objects.append({"name": "DropFX", "children": [
        {"name": f"FX{k}", "position": vec(x, 0, z), "components": [{"type": "ParticleSystem", "duration": 0.6}]}
        for k, (x, z) in enumerate(spawns)]})
    # Bays along the north and south walls, clear of the drop zones and the parking corner; room
    # for every pallet the level drops and the loot pallets it may add.
    total = sum(s["schedule"]) * s["count"]
    drop_x = [x for x, _ in spawns]
    xs = []
    x = -hw + 7
    while x <= hw - 4:
        if all(abs(x - dx) > 3.5 for dx in drop_x):
            xs.append(x)
        x += 3.2
    bays = []
    for row_z in (hd - 4.5, -(hd - 4.5)):
        for bx in xs:
            if row_z < 0 and bx < -hw + 9:
                continue  # the parking corner
            bays.append((bx, row_z))
    z = -hd + 9
    while z <= hd - 9:
        bays.append((hw - 4.5, z))  # and down the east wall
        z += 3.2
    # The nearest to the drop zones first: a free bay is taken in this order.
    cx = sum(drop_x) / len(drop_x)
    bays.sort(key=lambda b: (round(abs(b[0] - cx) + abs(b[1]), 2), b[0], b[1]))
    need = total + 4
    if len(bays) < need:
        raise ValueError(f"pp_{n}: {len(bays)} storage bays for {need} pallets")
    bays = bays[:need]
    objects.append({"name": "StorageBays", "children": [
        {"name": f"Bay{k}", "position": vec(x, 0, z), "rotation": [0, 90, 0],
         "children": [{"name": "Marking", "position": [0, 0.005, 0],
                       "components": [{"type": "Renderer", "mesh": "plane", "size": [1.4, 1, 1.2],
                                       "material": "delivery_marking"}]}]}
        for k, (x, z) in enumerate(bays)]})
    # Crates about the floor, clear of the bays, the drop zones and the parking corner: knocking one
    # counts a crash.
    keep = dict(bays=bays, spawns=spawns, pillars=s.get("pillars", []),
                parking=(-hw + 5 - 1.75, -hd + 5 - 2.5, -hw + 5 + 1.75, -hd + 5 + 2.5))
    crates = spread(free_spots(size, keep, room=2.6), size, 3, lean=(1, -1, 1))
    objects.append({"name": "Obstacles", "children": [
        {"template": "CrashableCrate", "name": f"Crate{k}", "position": vec(x, 0.5, z)} for k, (x, z) in enumerate(crates)]})
    objects += [{"name": "DroppedPallets"}, {"name": "Pallets"}]
    objects.append({
        "name": "Finish", "active": False, "position": vec(-hw + 5, 0, -hd + 5),
        "components": [{"type": "FinishLine"},
                       {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.25, 0], "size": [3.5, 2.5, 5]}],
        "children": [{"name": "ParkingZone", "position": [0, 0.005, 0], "components": [
            {"type": "Renderer", "mesh": "plane", "size": [3.5, 1, 5], "material": "finish_zone"},
            {"type": "Animator", "controller": "finish", "parameters": ["Delivered"]}]}],
    })
    objects.append({"name": "LevelManager", "components": [
        {"type": "LevelManager", "_survivalMode": True, "_palletsContainer": "Pallets", "_palletsPickupLocations": [],
         "_palletsDeliveryLocations": [], "_finishLocation": "Finish",
         "_survivalModePalletDropParticles": [f"DropFX/FX{k}" for k in range(len(spawns))]},
        {"type": "SurvivalManager", "_randomPalletTemplate": "PalletTemplate", "_lootPallet": "LootPallet",
         "_spawnPositions": [f"SpawnPositions/Spawn{k}" for k in range(len(spawns))], "_spawnCount": s["count"],
         "_deliverySchedule": s["schedule"], "_deliverySpawnTime": s["times"], "_lootPalletChance": s["loot"],
         "_droppedPalletsParent": "DroppedPallets"}]})
    objects = with_camera_walls(objects)
    rounds = len(s["schedule"])
    desc = (f"Pallet pressure {n}: {total} pallets drop in {rounds} rounds ({'+'.join(map(str, s['schedule']))} drops of "
            f"{s['count']}) onto {len(spawns)} drop zones on a {W} x {D} m floor. Clear every landed pallet to a storage "
            f"bay along the north and south walls before the next drop; never touch a falling pallet, and mind the "
            f"crates (a knocked one counts a crash). After the last round park in the south-west corner. Generated by scripts/content/rodeo_and_pressure.py; edit the table "
            f"there, not this file.")
    return {"description": desc, "objects": objects}


def scenes():
    out = {f"r_{n}": (lambda n=n: rodeo(n)) for n in RODEO}
    out.update({f"pp_{n}": (lambda n=n: pressure(n)) for n in PRESSURE})
    return out


def main(argv):
    check = "--check" in argv
    wanted = {a for a in argv if not a.startswith("--")}
    table = scenes()
    unknown = wanted - set(table)
    if unknown:
        print(f"rodeo_and_pressure.py: no generated level {', '.join(sorted(unknown))}", file=sys.stderr)
        return 2
    outputs = ((SCENES / f"{name}.json", levels.render(make())) for name, make in table.items()
               if not wanted or name in wanted)
    return levels.write_or_check("rodeo_and_pressure.py", outputs, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
