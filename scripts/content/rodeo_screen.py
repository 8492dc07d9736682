#!/usr/bin/env python3
"""Writes data/templates/RodeoScreen.json: the main menu's rodeo level screen (ten level buttons in
two rows, each with its open and locked looks, its selection and three stars; the how-to-unlock
text, the start button, the rodeo star counter and bar, the help button).

The screen's root carries the `MenuRodeo` component, whose handlers its buttons call; the menu
controller on "UI Root" opens it. The menu scene places it with one entry, whose back button (a
handler of the menu controller, outside the template) is the entry's own child:

    {"template": "RodeoScreen", "name": "_RodeoScreen", "active": false, "children": [<back button>]}

    scripts/content/rodeo_screen.py            # write the template
    scripts/content/rodeo_screen.py --check    # exit 1 when the checked-in file differs
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "data/templates/RodeoScreen.json"
LEVELS = 10
COLUMNS = 5
BUTTON = (260, 200)


def widget(kind, width, height, depth=1, **fields):
    component = {"type": kind, "width": width, "height": height, "depth": depth}
    component.update(fields)
    return component


def on_click(handler):
    return {"onClick": [{"target": "RodeoScreen", "component": "MenuRodeo", "handler": handler}]}


def label(name, position, width=600, height=60, depth=2, active=True, **fields):
    o = {"name": name, "position": position, "components": [widget("Label", width, height, depth, **fields)]}
    if not active:
        o["active"] = False
    return o


def sprite(name, width, height, depth, sprite_name, position=(0, 0, 0), active=True):
    o = {"name": name, "position": list(position), "components": [widget("Sprite", width, height, depth,
                                                                          spriteName=sprite_name)]}
    if not active:
        o["active"] = False
    return o


def level_button(n):
    col, row = (n - 1) % COLUMNS, (n - 1) // COLUMNS
    w, h = BUTTON
    return {
        "name": f"RodeoLevel{n}",
        "position": [(col - (COLUMNS - 1) / 2) * (w + 40), 160 - row * (h + 60), 0],
        "components": [dict(widget("Button", w, h, 3), **on_click("SelectRodeoLevel"))],
        "children": [
            sprite("Open", w, h, 1, "tile_unlocked", active=False),
            sprite("Locked", w, h, 1, "tile_locked"),
            sprite("Selected", w + 16, h + 16, 0, "tile_selection", active=False),
            label("Number", [0, 30, 0], 120, 80, 2, text=str(n)),
            {"name": "Stars", "position": [0, -55, 0],
             "children": [sprite(f"Star{i}", 50, 50, 2, "coin_gold", ((i - 2) * 60, 0, 0)) for i in (1, 2, 3)]},
        ],
    }


def screen():
    return {
        "name": "RodeoScreen",
        "components": [
            widget("Sprite", 1920, 1080, 0, spriteName="panel_background"),
            {"type": "MenuRodeo",
             "_rodeoLevelButtons": [f"RodeoScreen/Levels/RodeoLevel{n}" for n in range(1, LEVELS + 1)],
             "_rodeoStartButton": "RodeoScreen/_rodeoStartButton",
             "_howToUnlockLabel": "RodeoScreen/HowToUnlock",
             "_rodeoStarsCounters": ["RodeoScreen/RodeoStars"],
             "_rodeoStarsBar": "RodeoScreen/RodeoStarsBar"},
        ],
        "children": [
            label("Title", [0, 440, 0], depth=1, key="ForkliftRodeoGameMode"),
            {"name": "Button_RodeoHelp", "position": [820, 440, 0],
             "components": [dict(widget("Button", 220, 90, 2), **on_click("ToggleRodeoHelpPopup"))],
             "children": [label("Label", [0, 0, 0], 200, 60, 2, key="UI_Menu_Help")]},
            {"name": "Levels", "children": [level_button(n) for n in range(1, LEVELS + 1)]},
            label("HowToUnlock", [0, -250, 0], 900, 60, 2, active=False, text=""),
            label("RodeoStars", [0, -330, 0], depth=1, text="0/30"),
            {"name": "RodeoStarsBar", "position": [0, -380, 0],
             "components": [widget("ProgressBar", 600, 20, 1, foreground="RodeoScreen/RodeoStarsBar/Fill")],
             "children": [sprite("Fill", 600, 20, 1, "bar_fill")]},
            {"name": "_rodeoStartButton", "active": False, "position": [700, -470, 0],
             "components": [dict(widget("Button", 300, 100, 2), **on_click("StartRodeoLevel")),
                            widget("Sprite", 300, 100, 2, spriteName="button_green")],
             "children": [label("Label", [0, 0, 0], 280, 60, 3, key="UI_Start")]},
        ],
    }


def text():
    return json.dumps(screen(), indent=1) + "\n"


if __name__ == "__main__":
    if "--check" in sys.argv[1:]:
        if not OUT.exists() or OUT.read_text() != text():
            print(f"{OUT.relative_to(ROOT)} differs from scripts/content/rodeo_screen.py: run it and review the diff")
            sys.exit(1)
        print(f"{OUT.relative_to(ROOT)} matches")
        sys.exit(0)
    OUT.write_text(text())
    print(f"wrote {OUT.relative_to(ROOT)}")
