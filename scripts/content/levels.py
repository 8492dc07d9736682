#!/usr/bin/env python3
"""Writes the generated level scenes (data/scenes/<id>.json) from the table of levels below.

Deterministic: the same table gives the same files, byte for byte (a level's seed drives every
random choice in it). The output is checked in; run this after changing the table and review the
diff like code:

    scripts/content/levels.py            # write every generated level
    scripts/content/levels.py 2 17       # write only these
    scripts/content/levels.py --check    # exit 1 when a checked-in file differs from the table

Career level 1 is hand-made and not written here.

A level is a walled floor (x east, z north). The forklift starts on the west side facing east, the
pallets stand in columns in the west part, their delivery points in the east part, the parking
zone in the south-west corner; the layout kind decides what stands in between. Each warehouse has
its own look (materials, floor size) and adds one mechanic; the tenth level of a warehouse has
every mechanic met so far.
"""

import copy
import json
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCENES = ROOT / "data" / "scenes"
TEMPLATES = ROOT / "data" / "templates"

# Warehouse: name, materials (floor, wall, rack), base floor size (x, z), the mechanic it adds.
WAREHOUSES = [
    ("Depot", ("warehouse_floor", "warehouse_wall", "rack_steel"), (40, 30), "pallets"),
    ("Cold store", ("floor_epoxy_white", "wall_insulated", "rack_white"), (42, 32), "narrow"),
    ("Docks", ("floor_asphalt", "wall_corrugated", "rack_orange"), (44, 32), "doors"),
    ("Parcel hub", ("floor_concrete_light", "wall_brick", "rack_green"), (46, 34), "conveyors"),
    ("Foundry", ("floor_steel_plate", "wall_concrete_dark", "rack_red"), (46, 34), "scales"),
    ("Market hall", ("floor_tiles", "wall_glass", "rack_wood"), (48, 36), "walkers"),
    ("Return centre", ("floor_concrete_stained", "wall_panel_grey", "rack_yellow"), (48, 36), "reversed"),
    ("Mega store", ("floor_polished", "wall_panel_blue", "rack_blue"), (50, 38), "hazards"),
]

LAYOUTS = ("open", "aisles", "islands", "pillars", "zigzag")

# Walk point gaits and gestures (the walker's behaviour and idle-break numbers).
WALK, CARRY, CARRY_BIG_BOX, JOG = 2, 3, 4, 8
GESTURES = (2, 3, 6, 7, 9)  # wave, look around, arm stretching, arm gesture, pointing

# The special warehouse's five sets of twelve: scene prefix, look, floor size, the mechanic of
# the set (the ids are in src/core/LevelIds.h).
SPECIAL_SETS = [
    ("winter", "Winter yard", ("floor_snow", "wall_timber", "rack_frosted"), (42, 32), "snowball"),
    ("easter", "Spring market", ("floor_grass_mat", "wall_pastel", "rack_pastel"), (42, 32), "walkers"),
    ("summer", "Beach depot", ("floor_sand", "wall_beach_hut", "rack_bamboo"), (44, 34), "conveyors"),
    ("haloween", "Haunted barn", ("floor_straw", "wall_barn", "rack_rotten_wood"), (44, 34), "hazards"),
    ("xxx", "Festive hall", ("floor_red_carpet", "wall_gold", "rack_festive"), (46, 36), "scales"),
]

def table_rows():
    """The first draft of the table: layouts cycling (neighbours never share one), floors growing
    a little within a warehouse, pallet counts growing across the career."""
    rows = []
    kind = 1
    for w, (_, _, (bx, bz), mechanic) in enumerate(WAREHOUSES):
        for n in range(1, 11):
            level = w * 10 + n
            if level == 1:
                continue
            pallets = 2 + (level - 1) // 16 + (1 if n == 10 else 0)
            size = (bx + 2 * ((n - 1) // 5), bz + 2 * ((n - 1) // 7))
            earlier = [WAREHOUSES[i][3] for i in range(w)]
            mechanics = tuple(earlier + [mechanic]) if n == 10 else (mechanic,) if n >= 3 or w > 0 else ()
            rows.append((str(level), LAYOUTS[kind % len(LAYOUTS)], size, 1000 + level, pallets, mechanics))
            kind += 1
    for s, (prefix, _, _, (bx, bz), mechanic) in enumerate(SPECIAL_SETS):
        for k in range(12):
            pallets = 2 + k // 4
            size = (bx + 2 * (k // 6), bz)
            mechanics = (mechanic, "narrow") if k == 11 else (mechanic,) if k % 2 else ()
            rows.append((f"{prefix}_{k}", LAYOUTS[(k * 2 + s) % len(LAYOUTS)], size, 5000 + 100 * s + k, pallets,
                         mechanics))
    return rows


def look_of(level_id):
    """(warehouse name, materials, warehouse index for rewards, what the level is called)."""
    if "_" in level_id:
        prefix = level_id.split("_")[0]
        for prefix_, name, materials, _, _ in SPECIAL_SETS:
            if prefix_ == prefix:
                return name, materials, 4, f"Special level {level_id} ({name})"
        raise ValueError(f"no special set '{prefix}'")
    w = (int(level_id) - 1) // 10
    name, materials, _, _ = WAREHOUSES[w]
    return name, materials, w, f"Career level {level_id} ({name}, warehouse {w + 1})"


# id, layout kind, size (x, z), seed, pallets, mechanics.
LEVELS = table_rows()


def r(v):
    """Coordinates rounded to centimetres, written without a trailing .0 where whole."""
    v = round(float(v), 2)
    return int(v) if v == int(v) else v


def vec(*vs):
    return [r(v) for v in vs]


def box(name, pos, size, material, tag=None, extra=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["position"] = vec(*pos)
    comps = [{"type": "BoxCollider", "size": vec(*size)},
             {"type": "Renderer", "mesh": "box", "size": vec(*size), "material": material}]
    comps += extra or []
    o["components"] = comps
    return o


def pallet(i, x, z, rot, weight):
    def part(name, pos, size, material=None, mesh_comp=True):
        c = [{"type": "BoxCollider", "size": size}]
        if mesh_comp:
            c.append({"type": "Renderer", "mesh": "box", "size": size, "material": material})
        return {"name": name, "tag": "Paleta", "position": pos, "components": c}

    probe = {"name": "DeliveryProbe", "tag": "PaletaDeliveryPoint", "position": [0, 0.05, 0],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [0.5, 0.1, 0.4]}]}
    return {
        "name": f"Pallet{i}", "position": vec(x, 0, z), "rotation": [0, rot, 0],
        "components": [{"type": "palletBase", "_weight": weight}],
        "children": [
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
        ],
    }


def marker(i):
    return {"name": f"Marker{i}", "children": [{
        "name": "Pointer", "position": [0, 1.3, 0],
        "components": [
            {"type": "Animator", "controller": "marker", "parameters": ["Delivered", "FinalDestination"]},
            {"type": "Renderer", "mesh": "arrow_down", "size": [0.5, 0.5, 0.5], "material": "marker_yellow"},
        ]}]}


def delivery_point(i, x, z, rot):
    return {
        "name": f"DeliveryPoint{i}", "position": vec(x, 0, z), "rotation": [0, rot, 0],
        "components": [
            {"type": "DeliveryTrigger", "_timout": 1.0},
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.3, 0], "size": [1.4, 0.6, 1.2]},
        ],
        "children": [{"name": "FloorMarking", "position": [0, 0.005, 0],
                      "components": [{"type": "Renderer", "mesh": "plane", "size": [1.4, 1, 1.2],
                                      "material": "delivery_marking"}]}],
    }


# ---- The camera's wall groups ---------------------------------------------------------------

WALL_SIDES = ("WallNorth", "WallEast", "WallSouth", "WallWest")
# Per view quadrant (the camera's yaw), the walls drawn in full; the others, between the camera
# and the floor, are drawn as a low rim so the floor stays in sight.
QUADRANT_FULL = {
    "Walls45": ("WallNorth", "WallEast"),     # yaw 0..90: the camera stands south-west
    "Walls135": ("WallSouth", "WallEast"),    # 90..180: north-west
    "Walls225": ("WallSouth", "WallWest"),    # 180..270: north-east
    "Walls315": ("WallNorth", "WallWest"),    # 270..360: south-east
}
RIM_HEIGHT = 0.4


def with_camera_walls(objects):
    """Moves the look of the warehouse's four walls into the camera's wall groups and returns the
    objects with the groups added: a group per view quadrant ("Walls45" .. "Walls315"), "WallsTop"
    (from above: a rim all round), "WallsBase" (first person: every wall in full) and
    "PlayerOutsideState" (the forklift outside: every wall in full). The walls keep their
    colliders, so nothing about driving changes. A camera trigger ("CameraInTrigger") over the
    forklift's start tells the camera the forklift is inside from the first step. Levels without
    the four walls are returned as they are; the objects given are not changed."""
    objects = copy.deepcopy(objects)
    warehouse = next((o for o in objects if o.get("name") == "Warehouse"), None)
    if warehouse is None:
        return objects
    walls = {c["name"]: c for c in warehouse.get("children", []) if c.get("name") in WALL_SIDES}
    if len(walls) != 4:
        return objects
    looks = {}
    for name, wall in walls.items():
        renderer = next((c for c in wall["components"] if c["type"] == "Renderer"), None)
        if renderer is None:
            return objects  # already moved
        looks[name] = (wall["position"], renderer["size"], renderer["material"])
        wall["components"] = [c for c in wall["components"] if c["type"] != "Renderer"]

    def piece(name, full):
        (x, y, z), (sx, sy, sz), material = looks[name]
        height = sy if full else RIM_HEIGHT
        bottom = y - sy / 2
        return {"name": name, "position": vec(x, bottom + height / 2, z),
                "components": [{"type": "Renderer", "mesh": "box", "size": vec(sx, height, sz), "material": material}]}

    def group(group_name, full):
        return {"name": group_name, "active": False, "children": [piece(n, n in full) for n in WALL_SIDES]}

    groups = [group(g, full) for g, full in QUADRANT_FULL.items()]
    groups += [group("WallsTop", ()), group("WallsBase", WALL_SIDES), group("PlayerOutsideState", WALL_SIDES)]
    out = list(objects)
    at = out.index(warehouse) + 1
    out[at:at] = [{"name": "CameraWalls", "children": groups}]
    forklift = next((o for o in objects if o.get("name") == "Forklift"), None)
    if forklift is not None:
        fx, _, fz = forklift.get("position", [0, 0, 0])
        out.insert(at + 1, {"template": "CameraInTrigger", "name": "InsideAtStart", "position": vec(fx, 0, fz),
                            "overrides": {"BoxCollider": {"size": [4, 3, 4]}}})
    return out


def build(level_id, layout, size, seed, pallets, mechanics):
    rng = random.Random(seed)
    wname, (floor_m, wall_m, rack_m), w, title = look_of(level_id)
    W, D = size
    hw, hd = W / 2, D / 2
    narrow = "narrow" in mechanics

    # One column of pallets in the west, one of delivery points in the east, rows along z.
    spacing = min(4.5 if narrow else 4.0, (D - 10) / max(1, pallets - 1))
    rows = [(k - (pallets - 1) / 2) * spacing for k in range(pallets)]
    xp, xd = -hw + 11, hw - 8
    spots_p = [(xp, z) for z in rows]
    spots_d = [(xd, z) for z in rows]
    rng.shuffle(spots_d)  # which point belongs to which pallet
    zone_l, zone_r = -hw + 15, hw - 17
    zone_c, zone_w = (zone_l + zone_r) / 2, zone_r - zone_l
    reach = max(abs(z) for z in rows) + 1.5

    # Footprints (centre x, z, half sizes) of what stands on the floor, and the strips kept clear:
    # the pallets' and the points' rows with their straight runs, and the parking zone.
    solids = []
    keep = [(-hw + 8.5, 0, 5.5, reach), (xd - 4, 0, 6, reach), (-hw + 5, -hd + 5, 2.5, 3.5)]

    def clear_of(x, z, hx, hz, room, wall=None):
        wall = room if wall is None else wall
        if abs(x) + hx > hw - wall or abs(z) + hz > hd - wall:
            return False
        for cx, cz, chx, chz in solids:
            if abs(x - cx) < hx + chx + room and abs(z - cz) < hz + chz + room:
                return False
        return True

    def outside_keep(x, z, hx, hz):
        return all(abs(x - cx) >= hx + chx or abs(z - cz) >= hz + chz for cx, cz, chx, chz in keep)

    def place(hx, hz, room=2.0, tries=60, x_range=(zone_l, zone_r), z_range=None, rand=None):
        rand = rand or rng
        z_range = z_range or (-hd + 2, hd - 2)
        for _ in range(tries):
            x, z = rand.uniform(*x_range), rand.uniform(*z_range)
            if clear_of(x, z, hx, hz, room) and outside_keep(x, z, hx, hz):
                solids.append((x, z, hx, hz))
                return x, z
        return None

    def solid_box(name, pos, size, material, tag=None):
        solids.append((pos[0], pos[2], size[0] / 2, size[2] / 2))
        return box(name, pos, size, material, tag)

    walls = [
        box("Floor", (0, -0.1, 0), (W, 0.2, D), floor_m, "WallColliders"),
        box("WallNorth", (0, 1.5, hd + 0.15), (W + 0.6, 3, 0.3), wall_m, "WallColliders"),
        box("WallSouth", (0, 1.5, -hd - 0.15), (W + 0.6, 3, 0.3), wall_m, "WallColliders"),
        box("WallEast", (hw + 0.15, 1.5, 0), (0.3, 3, D), wall_m, "WallColliders"),
        box("WallWest", (-hw - 0.15, 1.5, 0), (0.3, 3, D), wall_m, "WallColliders"),
    ]
    racks = []
    # Racks against the long walls over the middle of the floor, in every layout.
    racks.append(solid_box("RackNorthWall", (zone_c, 1.5, hd - 0.6), (zone_w + 4, 3, 1.2), rack_m))
    if "conveyors" not in mechanics:
        racks.append(solid_box("RackSouthWall", (zone_c, 1.5, -hd + 0.6), (zone_w + 4, 3, 1.2), rack_m))
    if layout == "open":
        racks.append(solid_box("Pillar", (zone_c, 1.5, 0), (0.6, 3, 0.6), "concrete"))
    elif layout == "aisles":
        for k, z in enumerate((hd / 2, -hd / 2)):
            racks.append(solid_box(f"AisleRack{k}", (zone_c, 1.5, z), (max(3, zone_w - 3), 3, 1.2), rack_m))
    elif layout == "islands":
        for k, dz in enumerate((1, -1)):
            racks.append(solid_box(f"Island{k}", (zone_c + dz * zone_w / 6, 1.5, dz * hd / 2.5), (2.4, 3, 2.4), rack_m))
    elif layout == "pillars":
        for k, (dx, dz) in enumerate(((-1, -1), (-1, 1), (0, 0), (1, -1), (1, 1))):
            racks.append(solid_box(f"Pillar{k}", (zone_c + dx * zone_w / 3, 1.5, dz * hd / 2.5), (0.6, 3, 0.6), "concrete"))
    elif layout == "zigzag":
        length = D * 0.33
        for k, dx in enumerate((-1, 1)):
            side = 1 if k == 0 else -1
            racks.append(solid_box(f"Zigzag{k}", (zone_c + dx * zone_w / 4, 1.5, side * (hd - 1.2 - length / 2)),
                                   (1.2, 3, length), rack_m))
    if narrow:
        # Bays: a short rack between neighbouring delivery points, towards the east wall.
        zs = sorted(rows)
        for k in range(len(zs) - 1):
            racks.append(solid_box(f"BayRack{k}", (xd + 2.6, 1.5, (zs[k] + zs[k + 1]) / 2), (2.6, 3, 0.4), rack_m))

    objects = [
        {"name": "Level UI", "components": [{"type": "ui_loader"}]},
        {"name": "Warehouse", "children": walls + racks},
        {"template": "Forklift", "name": "Forklift", "position": vec(-hw + 5, 0, 0), "rotation": [0, 90, 0]},
    ]
    if (TEMPLATES / "CameraRig.json").exists():
        objects.append({"template": "CameraRig"})

    # Props and hazards, in the middle of the floor with room around them.
    def prop(template, name, hx, hz, y=0, rotation=None, **kw):
        at = place(hx, hz, **kw)
        if at is None:
            return None
        o = {"template": template, "name": name, "position": vec(at[0], y, at[1])}
        if rotation is not None:
            o["rotation"] = [0, rotation, 0]
        return o

    obstacles = []
    easy_hide = []
    for o in [prop("CrashableCrate", "CrateStack", 0.5, 0.5, 0.5)]:
        if o:
            obstacles.append(o)
            easy_hide.append("Obstacles/CrateStack")
    if "hazards" in mechanics:
        for k in range(4):
            o = prop("Cone", f"Cone{k}", 0.2, 0.2, room=1.6)
            if o:
                obstacles.append(o)
                easy_hide.append(f"Obstacles/Cone{k}")
    if "conveyors" in mechanics:
        # Along the south wall, where the wall rack stands elsewhere.
        solids.append((zone_c, -hd + 1.0, 4.0, 0.8))
        obstacles.append({"template": "ConveyorBelt", "name": "Conveyor", "position": vec(zone_c, 0, -hd + 1.0),
                          "rotation": [0, 90, 0]})
    if "scales" in mechanics:
        o = prop("WeighingScales", "Scales", 1.0, 1.3)
        if o:
            obstacles.append(o)
    if "doors" in mechanics:
        o = prop("BigDoor", "Door", 0.3, 2.0)
        if o:
            obstacles.append(o)
    objects.append({"name": "Obstacles", "children": obstacles})

    if "walkers" in mechanics:
        # A worker pacing along the north wall rack.
        zwalk = hd - 2.2
        path = {"name": "WalkPath", "children": []}
        refs = []
        # At each end the worker waits, makes a gesture and walks on in another gait.
        habits = random.Random(seed * 7 + 1)
        for k, x in enumerate((zone_l + 1, zone_r - 1)):
            gait = habits.choice((WALK, CARRY, CARRY_BIG_BOX, JOG)) if k else WALK
            point = {"template": "WalkPoint", "name": f"P{k}", "position": vec(x, 0, zwalk),
                     "overrides": {"walkPoint": {"_walkPointBehaviourChangeTo": gait,
                                                 "_walkPointidleBreak": habits.choice(GESTURES),
                                                 "_walkPointWaitTime": habits.choice((1.5, 2, 3))}}}
            path["children"].append(point)
            refs.append(f"WalkPath/P{k}")
        solids.append((zone_c, zwalk, zone_w / 2, 0.5))
        objects.append(path)
        objects.append({"template": "Walker", "name": "Walker", "position": vec(zone_l + 1, 0, zwalk),
                        "overrides": {"HumanAnimatedBase": {"_waypoints": refs, "_loop": True}}})

    # Letters and the poster: spread over the floor with room around, the poster in a corner.
    for x, z in spots_p + spots_d:
        solids.append((x, z, 0.6, 0.6))
    collectibles = []
    for k, name in enumerate("FORK"):
        span = (W - 10) / 4
        x0 = -hw + 5 + k * span
        at = None
        for _ in range(80):
            x, z = rng.uniform(x0, x0 + span), rng.uniform(-hd + 3, hd - 3)
            if clear_of(x, z, 0.6, 0.6, 2.2, wall=4.0):
                at = (x, z)
                break
        if at is None:
            at = (x0 + span / 2, 0)
        solids.append((at[0], at[1], 0.6, 0.6))
        collectibles.append({"template": "Letter", "name": f"Letter{name}", "position": vec(at[0], 1, at[1]),
                             "overrides": {"CollectibleObject": {"_collectibleName": name}}})
    corners = [(hw - 4.5, hd - 4.5), (-hw + 4.5, hd - 4.5), (hw - 4.5, -hd + 4.5), (0, hd - 4.5), (0, -hd + 4.5)]
    rng.shuffle(corners)
    poster = next((c for c in corners if clear_of(c[0], c[1], 0.6, 0.6, 2.2, wall=3.5)), corners[0])
    collectibles.append({"template": "SafetyPoster", "name": "SafetyPoster", "position": vec(poster[0], 1, poster[1])})
    solids.append((poster[0], poster[1], 0.6, 0.6))
    objects.append({"name": "Collectibles", "children": collectibles})

    barrier = place(0.15, 1.5, room=2.2) or (zone_c, 0)
    objects.append({"name": "HardObstacles", "children": [
        box("Barrier", (barrier[0], 0.5, barrier[1]), (0.3, 1, 3), "barrier_striped")]})

    # What each warehouse adds besides its mechanic, placed last and from a random stream of its
    # own so that the layout above stays as it was.
    extra = random.Random(seed * 7 + 2)
    winter = level_id.startswith("winter_")
    features = []

    def feature(template, name, hx, hz, y=0, rotation=None, room=2.0, offset=(0, 0), **more):
        at = place(hx, hz, room=room, rand=extra)
        if at is None:
            return None
        o = {"template": template, "name": name, "position": vec(at[0] + offset[0], y, at[1] + offset[1])}
        if rotation is not None:
            o["rotation"] = [0, rotation, 0]
        o.update(more)
        features.append(o)
        return o

    if winter:
        # Snow ground over the whole floor (the snowball grows three times as fast on it), the
        # snowball and the nutcrackers to crack (they crack at a touch: drive through them).
        features.append({"name": "SnowGround", "tag": "Snow", "position": [0, 0.05, 0], "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": vec(W - 1, 0.1, D - 1)}]})
        if not feature("SnowBall", "SnowBall", 0.5, 0.5, 0.5, room=2.5):
            features.append({"template": "SnowBall", "name": "SnowBall", "position": vec(zone_c, 0.5, -hd + 3)})
        for k in range(2 if int(level_id.split("_")[1]) < 6 else 3):
            feature("Nutcracker", f"Nutcracker{k}", 0.25, 0.25, room=2.2,
                    overrides={"BoxCollider": {"isTrigger": True}})
    if "doors" in mechanics:
        # A lorry backed up to the dock, and the dock apron past the door counts as outside.
        feature("Truck", "Truck", 3.75, 1.2, rotation=90, room=2.2)
        door = next((o for o in obstacles if o.get("name") == "Door"), None)
        if door:
            dx, _, dz = door["position"]
            features.append({"template": "CameraOutTrigger", "name": "ToTheApron", "position": vec(dx + 1.2, 0, dz),
                             "rotation": [0, 90, 0], "overrides": {"BoxCollider": {"size": [4, 3, 0.6]}}})
            features.append({"template": "CameraInTrigger", "name": "BackInside", "position": vec(dx - 1.2, 0, dz),
                             "rotation": [0, 90, 0], "overrides": {"BoxCollider": {"size": [4, 3, 0.6]}}})
    if "conveyors" in mechanics:
        # Rollers feed a pallet onto the belt, and the belt carries it to its end.
        cx, cz = zone_c, -hd + 1.0
        features.append({"template": "TransmissionRoller", "name": "FeedRollers", "position": vec(cx - 4.8, 0, cz),
                         "rotation": [0, 90, 0]})
        solids.append((cx - 4.8, cz, 0.8, 0.6))
        rider = pallet(0, cx - 4.6, cz, 90, 150)
        rider["name"] = "RidingPallet"
        rider["position"] = vec(cx - 4.6, 0.5, cz)
        rider["components"].append({"type": "ConveyorHelper"})
        features.append(rider)
        # A board over the belt showing the pallets of the day, one after another.
        features.append({"name": "PalletBoard", "position": vec(cx, 2.4, -hd + 0.05),
                         "components": [{"type": "rotationPalletsVideo", "_timeOut": 2.5}],
                         "children": [{"name": f"Slide{k}", "active": k == 0, "components": [
                             {"type": "Renderer", "mesh": "plane", "size": [2, 1, 1.2], "material": m}]}
                             for k, m in enumerate(("cardboard_boxes", "pallet_wood", "delivery_marking"))]})
    if "scales" in mechanics:
        # A plate that lifts a barrier arm while something heavy stands on it.
        feature("PressurePlate", "PlateAndArm", 3.4, 0.9, room=2.0, offset=(-2.5, 0))
    if "walkers" in mechanics:
        # A security gate the loads pass through; its lamp flashes as something goes in.
        gate = feature("SecurityGate", "SecurityGate", 1.5, 0.5, room=2.2)
        if gate:
            gx, _, gz = gate["position"]
            features.append({"name": "GateLamp", "position": vec(gx - 1.8, 2.4, gz), "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [1.8, -1.2, 0], "size": [3, 2.4, 1]},
                {"type": "Renderer", "mesh": "sphere", "size": [0.25, 0.25, 0.25], "material": "lamp_green"},
                {"type": "Animator", "controller": "lamp", "parameters": ["Flash"]},
                {"type": "AnimationTrigger", "_animator": "GateLamp", "_animationToPlay": "Flash"}]})
    if "reversed" in mechanics:
        # A shuttle carries a pallet along the south wall once, on a kerbed track.
        tx0, tx1, tz = zone_l + 1.5, zone_r - 1.5, -hd + 2.1
        mid, half = (tx0 + tx1) / 2, (tx1 - tx0) / 2
        free = all(abs(tz - sz) > shz + 0.8 or abs(sx - mid) > shx + half + 0.8 for sx, sz, shx, shz in solids)
        if "conveyors" not in mechanics and free:
            solids.append(((tx0 + tx1) / 2, tz, (tx1 - tx0) / 2 + 0.8, 0.8))
            features.append(box("ShuttleTrack", ((tx0 + tx1) / 2, 0.06, tz), (tx1 - tx0 + 1.6, 0.12, 1.5), "barrier_striped"))
            features.append({"template": "MovingPallet", "name": "Shuttle", "position": vec(tx0, 0.12, tz),
                             "overrides": {"PalletMoverBase": {"_waypoints": [vec(tx0, 0.12, tz), vec(tx1, 0.12, tz)]},
                                           "movingPallet": {"speed": 0.6}},
                             "children": [
                                 {"name": "Deck", "position": [0, 0.13, 0], "components": [
                                     {"type": "Renderer", "mesh": "box", "size": [1.2, 0.26, 1.0], "material": "pallet_wood"}]},
                                 {"name": "Load", "position": [0, 0.6, 0], "components": [
                                     {"type": "Renderer", "mesh": "box", "size": [1.0, 0.7, 0.9], "material": "cardboard_boxes"}]}]})
    if "hazards" in mechanics:
        # A wet-floor sign that stops swaying once something knocks it.
        sign = feature("Cone", "WetFloorSign", 0.3, 0.3, room=1.8)
        if sign:
            sign["components"] = [
                {"type": "Animator", "controller": "sign", "parameters": ["stopped"]},
                {"type": "StopAnimatingOnCollision", "_animator": "Obstacles/WetFloorSign"}]
            features.remove(sign)
            obstacles.append(sign)
            easy_hide.append("Obstacles/WetFloorSign")
    if features:
        objects.append({"name": "Features", "children": features})

    weights = [rng.randrange(120, 400, 10) for _ in range(pallets)]
    objects.append({"name": "Pallets", "children": [pallet(i, x, z, 90, weights[i]) for i, (x, z) in enumerate(spots_p)]})
    objects.append({"name": "Markers", "children": [marker(i) for i in range(pallets)]})
    reversed_mode = "reversed" in mechanics
    if reversed_mode:
        # Every pallet goes to the one point in turn; it vanishes once delivered.
        spots_d = [(hw - 8, 0)]
    objects.append({"name": "DeliveryPoints",
                    "children": [delivery_point(i, x, z, 90) for i, (x, z) in enumerate(spots_d)]})
    objects.append({
        "name": "Finish", "active": False, "position": vec(-hw + 5, 0, -hd + 5),
        "components": [{"type": "FinishLine"},
                       {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.25, 0], "size": [3.5, 2.5, 5]}],
        "children": [{"name": "ParkingZone", "position": [0, 0.005, 0], "components": [
            {"type": "Renderer", "mesh": "plane", "size": [3.5, 1, 5], "material": "finish_zone"},
            {"type": "Animator", "controller": "finish", "parameters": ["Delivered"]}]}],
    })

    # Time limits from the work in the level: a good run takes about `good` seconds; Hard's time
    # challenge allows that, Normal's twice it (the level manager doubles it).
    carry = sum(abs(dx - px) + abs(dz - pz) for (px, pz), (dx, dz) in
                zip(spots_p, spots_d * pallets if reversed_mode else spots_d))
    # Each mechanic past the first costs a little time too (a door to wait for, a scale to stop
    # on, a walker to let by).
    good = 26 + 16 * pallets + carry / 1.4 + (12 if narrow else 0) + 6 * max(0, len(mechanics) - 1) + \
        (6 if set(mechanics) & {"doors", "scales", "walkers", "hazards", "conveyors"} else 0)
    manager = {
        "type": "LevelManager",
        "_easyModeToHide": easy_hide,
        "_hardModeToShow": "HardObstacles",
        "_ReversedMode": reversed_mode,
        "_forkCollectTimeHardChallenge": int(round(12 + W / 2)),
        "_finishInTimeHardChallenge": int(5 * round(good / 5 + 0.5)),
        "_palletsContainer": "Pallets",
        "_palletsPickupLocations": [f"Markers/Marker{i}" for i in range(pallets)],
        "_palletsDeliveryLocations": [f"DeliveryPoints/DeliveryPoint{i}" for i in range(len(spots_d))],
        "_palletsDeliveryLocationsFolder": "DeliveryPoints",
        "_finishLocation": "Finish",
        "_experienceForFinishing": round(1.0 + 0.25 * w + 0.05 * pallets, 2),
    }
    objects.append({"name": "LevelManager", "components": [manager]})
    objects = with_camera_walls(objects)

    mech = ", ".join(mechanics) if mechanics else "none"
    desc = (f"{title}: a {W} x {D} m floor, layout '{layout}', "
            f"{pallets} pallets, mechanics: {mech}. Generated by scripts/content/levels.py (seed {seed}); "
            f"edit the table there, not this file.")
    return {"description": desc, "skillChallenges": skill_challenges(winter), "objects": objects}


def skill_challenges(winter):
    """The challenges of a career or special level that only a person's skill earns: the hard
    letters time and the hard time (and with it the Extreme challenge) are a good driver's pace;
    in a winter level the snowball's two sizes ask for a ball rolled a long way on snow."""
    pace = ["hard_letters", "hard_time", "extreme"]
    return ["time"] + pace if winter else pace


def write_or_check(tool, outputs, check):
    """Writes each (path, text) of outputs; with check, writes nothing and names the checked-in files
    that differ. The exit status: 1 when a file is out of date, else 0. Every generator here ends so."""
    stale = []
    for path, text in outputs:
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(path.name)
        else:
            path.write_text(text)
    if stale:
        print(f"{tool}: out of date: " + " ".join(stale), file=sys.stderr)
        return 1
    return 0


def render(scene):
    return json.dumps(scene, indent=1) + "\n"


def main(argv):
    check = "--check" in argv
    wanted = {a for a in argv if not a.startswith("--")}
    ids = [row[0] for row in LEVELS]
    unknown = wanted - set(ids)
    if unknown:
        print(f"levels.py: no generated level {', '.join(sorted(unknown))}", file=sys.stderr)
        return 2
    for prev, cur in zip(LEVELS, LEVELS[1:]):
        if prev[1] == cur[1]:
            print(f"levels.py: levels {prev[0]} and {cur[0]} share the layout '{cur[1]}'", file=sys.stderr)
            return 2
    outputs = ((SCENES / f"{row[0]}.json", render(build(*row))) for row in LEVELS if not wanted or row[0] in wanted)
    return write_or_check("levels.py", outputs, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
