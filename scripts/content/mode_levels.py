#!/usr/bin/env python3
"""Writes the levels of the game-modes screen that have a scene of their own besides the career:
data/scenes/Sandbox.json (the sandbox: a small floor to drive and lift freely, its counters and
timer hidden) and data/scenes/Daily_1.json (the daily delivery). They are built like the career's
generated levels (scripts/content/levels.py), from the rows below.

    scripts/content/mode_levels.py            # write both
    scripts/content/mode_levels.py --check    # exit 1 when a checked-in file differs

Their level ids are in src/core/LevelIds.h (190 and 191): their summaries write their own entries.
"""

import importlib.util
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
_module_spec = importlib.util.spec_from_file_location("levels", HERE / "levels.py")
levels = importlib.util.module_from_spec(_module_spec)
_module_spec.loader.exec_module(levels)

# scene, title, materials (floor, wall, rack), layout, size (x, z), seed, pallets, mechanics, manager fields.
ROWS = [
    ("Sandbox", "Sandbox (free driving)", ("warehouse_floor", "warehouse_wall", "rack_steel"), "open", (40, 30), 9001,
     3, (), {"_SandboxMode": True}),
    ("Daily_1", "Daily delivery", ("floor_concrete_light", "wall_brick", "rack_green"), "islands", (42, 32), 9101,
     3, ("pallets",), {}),
]


def build(row):
    scene, title, materials, layout, size, seed, pallets, mechanics, fields = row
    # The shared builder names its level by the career's table; these levels bring their own look.
    original = levels.look_of
    levels.look_of = lambda _id: (title, materials, 0, title)
    try:
        level = levels.build(scene, layout, size, seed, pallets, mechanics)
    finally:
        levels.look_of = original
    for o in level["objects"]:
        if o.get("name") == "LevelManager":
            o["components"][0].update(fields)
    # Their summaries record no challenges of a career level.
    level.pop("skillChallenges", None)
    level["description"] = level["description"].replace("scripts/content/levels.py", "scripts/content/mode_levels.py")
    return level


def main(argv):
    check = "--check" in argv
    outputs = ((levels.SCENES / f"{row[0]}.json", levels.render(build(row))) for row in ROWS)
    return levels.write_or_check("mode_levels.py", outputs, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
