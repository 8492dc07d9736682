#!/usr/bin/env python3
"""Writes the main menu's level and settings screens as templates:

  data/templates/CareerScreens.json     the career overview, the eight level pages, the level panel
                                        with its difficulty bar, the start panel (root: CareerView)
  data/templates/GameModeScreens.json   the game-modes screen's two pages of tiles, the training,
                                        special warehouse and pallet-pressure screens (root: GameModesView)
  data/templates/SettingsControls.json  the settings screen's controls on its two pages (root: SettingsView)

The menu scene places each with one entry ({"template": "CareerScreens"} under "UI Root", the
settings controls under "_SettingsScreen"). Every button calls the view at its template's root,
which passes the call to the menu controller. Deterministic; the output is checked in:

    scripts/content/menu_screens.py            # write the three templates
    scripts/content/menu_screens.py --check    # exit 1 when a checked-in file differs
"""
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TEMPLATES = ROOT / "data" / "templates"
# The switches' on and off looks.
ICONS = {"On": "tick", "Off": "mark_failed", "High": "icon_sensitivity_high", "Normal": "icon_sensitivity_normal"}


# ---- Widgets --------------------------------------------------------------------------------

def obj(name, position=None, components=None, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [position[0], position[1], 0]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def label(name, position, key=None, text=None, width=300, height=60, depth=2, active=True):
    c = {"type": "Label", "width": width, "height": height, "depth": depth}
    if key:
        c["key"] = key
    if text is not None:
        c["text"] = text
    return obj(name, position, [c], active=active)


def sprite(name, position, sprite_name, width, height, depth=1, active=True, color=None, children=None):
    c = {"type": "Sprite", "spriteName": sprite_name, "width": width, "height": height, "depth": depth}
    if color:
        c["color"] = color
    return obj(name, position, [c], children, active=active)


def button(view, name, position, handler, width=220, height=90, depth=3, children=(), extra=(), active=True, **bound):
    binding = {"target": view["root"], "component": view["type"], "handler": handler}
    binding.update(bound)
    comps = [{"type": "Button", "width": width, "height": height, "depth": depth, "onClick": [binding]},
             {"type": "Sprite", "spriteName": "button_blue", "width": width, "height": height, "depth": depth}]
    comps.extend(extra)
    return obj(name, position, comps, list(children), active=active)


def bar(path, name, position, width=300):
    return obj(name, position, [{"type": "ProgressBar", "width": width, "height": 20, "depth": 2,
                                 "foreground": f"{path}/{name}/Fill"}],
               [sprite("Fill", None, "bar_fill", width, 20, depth=2)])


def screen(name, title_key, children):
    return obj(name, None, [{"type": "Sprite", "spriteName": "panel_background", "width": 1920, "height": 1080,
                             "depth": 0}], [label("Title", (0, 440), title_key, width=600)] + children, active=False)


def back(view, name, position=(-820, -470)):
    return button(view, name, position, "Back", children=[label("Label", None, "UI_Back", width=200, depth=4)])


def menu_button(view, path, name, position, handler, caption, open_=False, stars=False, progress=False,
                width=180, height=160):
    """A `mainMenuButton`: first child the open look, second the locked look."""
    here = f"{path}/{name}"
    kids = [sprite("Open", None, "tile_unlocked", width, height, 3, active=open_),
            sprite("Locked", None, "tile_locked", width, height, 3, active=not open_),
            sprite("SelectedBg", None, "button_selected", width + 10, height + 10, 2, active=False),
            sprite("NotSelectedBg", None, "button_not_selected", width, height, 2),
            label("Label", (0, 40 if stars else 0), text=caption[1:] if caption.startswith("=") else None,
                  key=None if caption.startswith("=") else caption, width=width - 20, depth=4)]
    fields = {"type": "mainMenuButton", "_NameLabel": f"{here}/Label", "_selectedBg": f"{here}/SelectedBg",
              "_notSelectedBg": f"{here}/NotSelectedBg"}
    if progress:
        kids.append(label("Progress", (0, -45), text="0%", width=width - 20, depth=4))
        fields["_buttonProgress"] = f"{here}/Progress"
    if stars:
        kids.append(sprite("StarsBg", (0, -40), "dim_background", width - 20, 50, 3, color=[1, 1, 1, 0.5]))
        kids.append(obj("Stars", (0, -40), children=[sprite(str(i), ((i - 1) * 50, 0), "coin_gold", 40, 40, 4,
                                                            color=[0.3, 0.3, 0.3, 1]) for i in range(3)]))
        kids.append(sprite("FullyCompleted", (0, 65), "mark_completed", 40, 40, 4, active=False))
        fields.update({"_stars": [f"{here}/Stars/{i}" for i in range(3)], "_levelFullyCompleted": f"{here}/FullyCompleted",
                       "_StarsBg": f"{here}/StarsBg"})
    b = button(view, name, position, handler, width, height, 3, kids, [fields])
    return b


def mode_tile(view, path, name, position, handler, caption_key, how_to=True, new_marker=True, extra_children=()):
    """A `GameModeMenuButton` tile: open, locked and alpha looks, the locked one telling what opens it."""
    here = f"{path}/{name}"
    # What opens the tile: room for two or three lines under its name.
    locked = [label("HowTo", (0, -15), text="", width=300, height=90, depth=5)] if how_to else []
    kids = [sprite("Unlocked", None, "tile_unlocked", 300, 200, 3, active=False),
            sprite("Locked", None, "tile_locked", 300, 200, 3, children=locked),
            sprite("LockedAlpha", None, "tile_selection_locked", 300, 200, 3, active=False),
            label("Label", (0, 60), caption_key, width=280, depth=4)]
    if new_marker:
        kids.append(sprite("NewMarker", (130, 90), "new_item", 40, 40, 5))
    kids.extend(extra_children)
    fields = {"type": "GameModeMenuButton", "_lockedState": f"{here}/Locked", "_lockedStateAlpha": f"{here}/LockedAlpha",
              "_unlockedState": f"{here}/Unlocked"}
    return button(view, name, position, handler, 300, 200, 3, kids, [fields])


def write(name, template, check, stale):
    text = json.dumps(template, indent=1, ensure_ascii=False) + "\n"
    path = TEMPLATES / f"{name}.json"
    if check:
        if not path.exists() or path.read_text() != text:
            stale.append(path.name)
    else:
        path.write_text(text)


# ---- Career ---------------------------------------------------------------------------------

def career():
    R = "CareerScreens"
    view = {"root": R, "type": "CareerView"}
    ov = f"{R}/_CareerScreen"
    warehouses = [menu_button(view, f"{ov}/Warehouses", str(w), (-720 + 205 * w, 250), "SelectWarehouse",
                              f"UI_Menu_Warehouse{w + 1}", open_=(w == 0), progress=True, width=200, height=140)
                  for w in range(8)]
    images = [sprite(f"Image{w}", (0, -30), "tile_unlocked", 700, 260, 1, active=(w == 0)) for w in range(8)]
    counts = [label(n, (-780 + 170 * i, 0), text="0/30", width=160) for i, n in
              enumerate(["Stars", "Easy", "Normal", "Hard", "Extreme"])]
    overview = screen("_CareerScreen", "UI_Menu_Career", [
        label("CareerStars", (700, 440), text="0/240", width=300),
        obj("Warehouses", children=warehouses),
        obj("WarehouseImages", children=images),
        obj("WarehouseLabels", (0, -250), children=counts),
        button(view, "Button_OpenWarehouse", (600, -250), "WarehouseScreen",
               children=[label("Label", None, "UI_Menu_OpenWarehouse", width=200, depth=4)]),
        label("UnlockHint", (600, -340), text="", width=300, active=False),
        button(view, "Button_CareerHelp", (880, 330), "ToggleCareerHelpPopup", width=90,
               children=[label("Label", None, "UI_Menu_Help", width=80, depth=4)]),
        back(view, "Button_BackToHome"),
    ])
    pages = []
    for w in range(8):
        page = f"{R}/Warehouse{w + 1}"
        levels = []
        for i in range(10):
            level_id = w * 10 + i + 1
            levels.append(menu_button(view, f"{page}/Levels", str(level_id), (-820 + 190 * (i % 5), 200 - 230 * (i // 5)),
                                      "SelectLevel", f"={i + 1}", open_=False, stars=True))
        pages.append(screen(f"Warehouse{w + 1}", f"UI_Menu_Warehouse{w + 1}", [
            obj("Levels", children=levels), back(view, "Button_BackToCareerScreen")]))

    panel = f"{R}/_levelPanel"
    groups = []
    for g, name in enumerate(["Easy", "Normal", "Hard", "Extreme"]):
        groups.append(sprite(name, (200 + 160 * g, 300), "challenge_badge", 150, 150, 1, children=[
            sprite("Icon", (0, 20), f"challenge_{name.lower() if name != 'Normal' else 'time'}", 60, 60, 2, active=(g < 2)),
            sprite("Locked", (0, 20), "challenge_locked", 60, 60, 2, active=(g >= 2)),
            label("Count", (0, -45), text="0/1", width=140)]))
    level_panel = obj("_levelPanel", None, children=[
        obj("Groups", children=groups),
        sprite("ExtremeBase", (680, 380), "challenge_extreme", 60, 60, 2, active=False),
        sprite("DifficultyBar", (440, 80), "blocker", 620, 100, 1, color=[0.2, 0.6, 1, 1]),
        button(view, "Button_DifficultyLeft", (190, 80), "SetDifficultyLeft", width=100,
               children=[label("Label", None, text="<", width=80, depth=4)]),
        label("DifficultyLabel", (440, 80), "NormalLabel", width=360),
        button(view, "Button_DifficultyRight", (690, 80), "SetDifficultyRight", width=100,
               children=[label("Label", None, text=">", width=80, depth=4)]),
        button(view, "Button_DifficultyInfo", (830, 80), "ToggleDifficultyInformation", width=90,
               children=[label("Label", None, "UI_Menu_Help", width=80, depth=4)]),
        label("Description", (440, -10), "UI_NormalModeDescription", width=700),
        label("LockedReason", (440, -100), text="", width=700, active=False),
    ], active=False)
    start_panel = obj("_careerStartPanel", None, children=[
        button(view, "_levelStartButton", (440, -300), "StartLevel", width=300,
               children=[label("Label", None, "UI_Start", width=280, depth=4)]),
        label("ExtremeLockedPrompt", (440, -220), "UI_ExtremeLockedPrompt", width=700, active=False),
    ], active=False)
    info = obj("_difficultyInfoPanel", None, children=[
        sprite("Background", (440, 240), "panel_background", 640, 160, 6),
        label("Label", (440, 240), text="", width=600, depth=7)], active=False)

    fields = {
        "type": "CareerView",
        "_warehouseButtons": [f"{ov}/Warehouses/{w}" for w in range(8)],
        "_warehouseImages": [f"{ov}/WarehouseImages/Image{w}" for w in range(8)],
        "_levelsButtons": [f"{R}/Warehouse{w + 1}/Levels/{w * 10 + i + 1}" for w in range(8) for i in range(10)],
        "_careerStarsLabels": [f"{ov}/CareerStars"],
        "_warehouseLabels": f"{ov}/WarehouseLabels",
        "_warehouseStarsLabel": f"{ov}/WarehouseLabels/Stars",
        "_warehouseEasyLabel": f"{ov}/WarehouseLabels/Easy",
        "_warehouseNormalLabel": f"{ov}/WarehouseLabels/Normal",
        "_warehouseHardLabel": f"{ov}/WarehouseLabels/Hard",
        "_warehouseExtremeLabel": f"{ov}/WarehouseLabels/Extreme",
        "_openWarehouseButton": f"{ov}/Button_OpenWarehouse",
        "_unlockHint": f"{ov}/UnlockHint",
        "_levelPanel": panel,
        "_levelEasyLabel": f"{panel}/Groups/Easy/Count",
        "_levelNormalLabel": f"{panel}/Groups/Normal/Count",
        "_levelHardLabel": f"{panel}/Groups/Hard/Count",
        "_levelExtremeLabel": f"{panel}/Groups/Extreme/Count",
        "_challengeGroupSprites": [f"{panel}/Groups/{g}" for g in ["Easy", "Normal", "Hard", "Extreme"]],
        "_challengeGroupIcons": [f"{panel}/Groups/{g}/Icon" for g in ["Easy", "Normal", "Hard", "Extreme"]],
        "_challengeGroupLocked": [f"{panel}/Groups/{g}/Locked" for g in ["Easy", "Normal", "Hard", "Extreme"]],
        "_extremeBaseIcon": f"{panel}/ExtremeBase",
        "_difficultyBarLabel": f"{panel}/DifficultyLabel",
        "_difficultyDescription": f"{panel}/Description",
        "_difficultyBarBackground": f"{panel}/DifficultyBar",
        "_levelsStartButton": f"{R}/_careerStartPanel",
        "_levelStartButton": f"{R}/_careerStartPanel/_levelStartButton",
        "_extremeLockedPrompt": f"{R}/_careerStartPanel/ExtremeLockedPrompt",
        "_levelLockedReason": f"{panel}/LockedReason",
        "_difficultyInfoPanel": f"{R}/_difficultyInfoPanel",
        "_difficultyInfoLabel": f"{R}/_difficultyInfoPanel/Label",
    }
    return {"name": R, "components": [fields], "children": [overview] + pages + [level_panel, start_panel, info]}


# ---- Game modes -----------------------------------------------------------------------------

def game_modes():
    R = "GameModeScreens"
    view = {"root": R, "type": "GameModesView"}
    play = f"{R}/_PlayScreen"
    p1, p2 = f"{play}/_page1", f"{play}/_page2"
    page1 = obj("_page1", children=[
        button(view, "Button_Career", (-700, 250), "CareerScreen", 300, 200, children=[
            label("Label", (0, 60), "UI_Menu_Career", width=280, depth=4),
            label("CareerStars", (0, 0), text="0/240", width=280, depth=4),
            bar(f"{p1}/Button_Career", "CareerBar", (0, -60), 260)]),
        label("GreenChallenges", (-700, 60), text="0/180", width=300),
        bar(p1, "GreenChallengesBar", (-700, 20)),
        label("RedChallenges", (-700, -30), text="0/130", width=300),
        bar(p1, "RedChallengesBar", (-700, -70)),
        button(view, "Button_Training", (-250, 250), "TrainingScreen", 300, 200, int=0, children=[
            label("Label", (0, 60), "UI_Menu_Training", width=280, depth=4),
            label("TrainingStars", (0, 0), text="0/18", width=280, depth=4),
            bar(f"{p1}/Button_Training", "TrainingBar", (0, -60), 260),
            sprite("NewMarker", (130, 90), "new_item", 40, 40, 5)]),
        mode_tile(view, p1, "Button_Rodeo", (200, 250), "RodeoScreen", "ForkliftRodeoGameMode", new_marker=False,
                  extra_children=[label("RodeoStars", (0, -70), text="0/30", width=280, depth=4)]),
        mode_tile(view, p1, "Button_PalletPressure", (650, 250), "PalletPressureScreen", "UI_PalletPressure",
                  extra_children=[label("PalletPressureStars", (0, -70), text="0/30", width=280, depth=4),
                                  bar(f"{p1}/Button_PalletPressure", "PalletPressureBar", (0, -95), 260)]),
        button(view, "Button_SpecialWarehouse", (200, -150), "SpecialWarehouseScreen", 300, 200, children=[
            sprite("Unlocked", None, "tile_unlocked", 300, 200, 3, active=False),
            sprite("Locked", None, "tile_locked", 300, 200, 3),
            label("Label", (0, 60), "UI_Menu_SpecialWarehouse", width=280, depth=4),
            label("Timer", (0, -60), text="", width=280, depth=4)],
            extra=[{"type": "SpecialWarehouseButton", "_lockedState": f"{p1}/Button_SpecialWarehouse/Locked",
                    "_unlockedState": f"{p1}/Button_SpecialWarehouse/Unlocked",
                    "_timerLabel": f"{p1}/Button_SpecialWarehouse/Timer"}]),
        button(view, "Button_NextPage", (700, -470), "GameModesNextPage",
               children=[label("Label", None, "UI_Menu_NextPage", width=200, depth=4)]),
    ])
    page2 = obj("_page2", active=False, children=[
        mode_tile(view, p2, "Button_RandomDelivery", (-500, 150), "RandomDeliveryStart", "RandomDeliveryMode"),
        mode_tile(view, p2, "Button_Sandbox", (0, 150), "SandboxStart", "SandboxMode"),
        button(view, "Button_DailyDelivery", (500, 150), "DailyDeliveryStart", 300, 200,
               children=[label("Label", (0, 60), "UI_Menu_DailyDelivery", width=280, depth=4)]),
        button(view, "Button_PreviousPage", (700, -470), "GameModesPreviousPage",
               children=[label("Label", None, "UI_Menu_PreviousPage", width=200, depth=4)]),
    ])
    play_screen = screen("_PlayScreen", "UI_Menu_GameModes", [page1, page2, back(view, "Button_BackToHome")])

    tr = f"{R}/_TrainingScreen"
    categories = [menu_button(view, f"{tr}/CategoryButtons", str(c), (-500 + 500 * c, 300), "SelectTrainingCategory",
                              key, open_=True, progress=True, width=300, height=120)
                  for c, key in enumerate(["UI_Training_Driving", "UI_Training_Pallets", "UI_Training_Challenges"])]
    grids = []
    for c in range(3):
        buttons = []
        for k in range(6):
            n = c * 6 + k
            here = f"{tr}/Category{c}/{n}"
            buttons.append(button(view, str(n), (-750 + 300 * k, 80), "SelectTrainingLevel", 240, 160, children=[
                sprite("Locked", None, "tile_locked", 240, 160, 3),
                sprite("Unlocked", None, "tile_unlocked", 240, 160, 3, active=False),
                sprite("Completed", (90, 60), "mark_completed", 40, 40, 5, active=False),
                sprite("Selected", None, "button_selected", 250, 170, 2, active=False),
                sprite("SelectedLocked", None, "tile_selection_locked", 240, 160, 3, active=False),
                label("Label", None, text=f"{k + 1}", width=200, depth=4)],
                extra=[{"type": "trainingLevelButton", "_lockedState": f"{here}/Locked", "_unlockedState": f"{here}/Unlocked",
                        "_completedState": f"{here}/Completed", "_selectedState": f"{here}/Selected",
                        "_selectedLockedState": f"{here}/SelectedLocked", "buttonName": f"{here}/Label"}]))
        grids.append(obj(f"Category{c}", children=buttons, active=(c == 0)))
    training = screen("_TrainingScreen", "UI_Menu_Training", [
        label("TrainingStars", (700, 440), text="0/18")] + [obj("CategoryButtons", children=categories)] + grids + [
        button(view, "_trainingStartButton", (600, -300), "StartTrainingLevel", 300, active=False,
               children=[label("Label", (0, 20), "UI_Start", width=280, depth=4),
                         label("Description", (0, -25), text="", width=280, depth=4)]),
        back(view, "Button_BackToPlayScreen")])

    sp = f"{R}/_SpecialWarehouseScreen"
    special = screen("_SpecialWarehouseScreen", "UI_Menu_SpecialWarehouse", [
        bar(sp, "TreesBar", (0, 200), 600), bar(sp, "EasyBar", (0, 120), 600), bar(sp, "HardBar", (0, 40), 600),
        button(view, "Button_SpecialLevels", (0, -150), "SpecialWarehouseShowLevels", 300,
               children=[label("Label", None, "UI_Menu_SpecialLevels", width=280, depth=4)]),
        back(view, "Button_BackToPlayScreen")])
    sl = f"{R}/_specialWarehouseLevelsScreen"
    special_levels = screen("_specialWarehouseLevelsScreen", "UI_Menu_SpecialWarehouse", [
        obj("Levels", children=[menu_button(view, f"{sl}/Levels", str(k), (-800 + 200 * (k % 6), 200 - 230 * (k // 6)),
                                            "SelectSpecialLevel", f"={k + 1}", open_=False, stars=True)
                                for k in range(12)]),
        obj("Challenges", children=[label(n, (650, 250 - 70 * i), text="0/1" if n in ("Easy", "Extreme") else "0/3"
                                          if n == "Normal" else "0/2", width=240)
                                    for i, n in enumerate(["Easy", "Normal", "Hard", "Extreme"])]),
        button(view, "_specialStartButton", (600, -300), "StartSpecialLevel", 300, active=False,
               children=[label("Label", None, "UI_Start", width=280, depth=4)]),
        back(view, "Button_BackToSpecialWarehouse")])
    pp = f"{R}/_PalletPressureScreen"
    pressure = screen("_PalletPressureScreen", "UI_PalletPressure", [
        label("PalletPressureStars", (700, 440), text="0/30"),
        obj("Levels", children=[menu_button(view, f"{pp}/Levels", str(n), (-800 + 200 * ((n - 1) % 5), 200 - 230 * ((n - 1) // 5)),
                                            "SelectPalletPressureLevel", f"={n}", open_=False, stars=True)
                                for n in range(1, 11)]),
        label("HowTo", (600, -200), text="", width=500, active=False),
        button(view, "_palletPressureStartButton", (600, -300), "StartPalletPressureLevel", 300, active=False,
               children=[label("Label", None, "UI_Start", width=280, depth=4)]),
        back(view, "Button_BackToPlayScreen")])

    fields = {
        "type": "GameModesView",
        "_careerBar": f"{p1}/Button_Career/CareerBar",
        "_careerStarsLabels": [f"{p1}/Button_Career/CareerStars"],
        "_greenChallengesBar": f"{p1}/GreenChallengesBar",
        "_greenChallengesLabel": f"{p1}/GreenChallenges",
        "_redChallengesBar": f"{p1}/RedChallengesBar",
        "_redChallengesLabel": f"{p1}/RedChallenges",
        "_rodeoTile": f"{p1}/Button_Rodeo",
        "_palletPressureTile": f"{p1}/Button_PalletPressure",
        "_randomTile": f"{p2}/Button_RandomDelivery",
        "_sandboxTile": f"{p2}/Button_Sandbox",
        "_rodeoHowTo": f"{p1}/Button_Rodeo/Locked/HowTo",
        "_palletPressureHowTo": f"{p1}/Button_PalletPressure/Locked/HowTo",
        "_randomHowTo": f"{p2}/Button_RandomDelivery/Locked/HowTo",
        "_sandboxHowTo": f"{p2}/Button_Sandbox/Locked/HowTo",
        "_rodeoStarsLabel": f"{p1}/Button_Rodeo/RodeoStars",
        "_trainingNewMarker": f"{p1}/Button_Training/NewMarker",
        "_palletPressureNewMarker": f"{p1}/Button_PalletPressure/NewMarker",
        "_randomNewMarker": f"{p2}/Button_RandomDelivery/NewMarker",
        "_sandboxNewMarker": f"{p2}/Button_Sandbox/NewMarker",
        "_trainingStarsLabels": [f"{p1}/Button_Training/TrainingStars", f"{tr}/TrainingStars"],
        "_trainingBar": f"{p1}/Button_Training/TrainingBar",
        "_palletPressureStarsLabels": [f"{p1}/Button_PalletPressure/PalletPressureStars", f"{pp}/PalletPressureStars"],
        "_palletPressureBar": f"{p1}/Button_PalletPressure/PalletPressureBar",
        "_specialTile": f"{p1}/Button_SpecialWarehouse",
        "_specialWarehouseAvailable": False,
        "_specialWarehouseStartDate": "2026-12-01",
        "_specialWarehouseEndDate": "2027-01-07",
        "_currentSpecialWarehouseName": "Winter",
        "_trainingCategoryButtons": [f"{tr}/CategoryButtons/{c}" for c in range(3)],
        "_trainingGrids": [f"{tr}/Category{c}" for c in range(3)],
        "_trainingLevelButtons": [f"{tr}/Category{n // 6}/{n}" for n in range(18)],
        "_trainingStartButton": f"{tr}/_trainingStartButton",
        "_trainingStartDescription": f"{tr}/_trainingStartButton/Description",
        "_specialTreesBar": f"{sp}/TreesBar",
        "_specialEasyBar": f"{sp}/EasyBar",
        "_specialHardBar": f"{sp}/HardBar",
        "_specialLevelButtons": [f"{sl}/Levels/{k}" for k in range(12)],
        "_specialStartButton": f"{sl}/_specialStartButton",
        "_specialChallengeLabels": [f"{sl}/Challenges/{n}" for n in ["Easy", "Normal", "Hard", "Extreme"]],
        "_palletPressureLevelButtons": [f"{pp}/Levels/{n}" for n in range(1, 11)],
        "_palletPressureLevelHowTo": f"{pp}/HowTo",
        "_palletPressureStartButton": f"{pp}/_palletPressureStartButton",
        "_modesLockedReason": f"{R}/LockedReason",
    }
    return {"name": R, "components": [fields], "children": [
        play_screen, training, special, special_levels, pressure,
        label("LockedReason", (0, -380), text="", width=900, depth=8, active=False)]}


# ---- Settings -------------------------------------------------------------------------------

def settings():
    R = "SettingsControls"
    view = {"root": R, "type": "SettingsView"}

    def stepper(name, heading_key, value_key, x, y, left, right):
        return [label(f"{name}Heading", (x, y + 70), heading_key, width=360),
                button(view, f"Button_{name}Left", (x - 200, y), left, width=100,
                       children=[label("Label", None, text="<", width=80, depth=4)]),
                label(f"{name}Label", (x, y), value_key, text=None if value_key else "", width=260),
                button(view, f"Button_{name}Right", (x + 200, y), right, width=100,
                       children=[label("Label", None, text=">", width=80, depth=4)])]

    def switch(name, caption_key, x, y, handler, on_name="On", off_name="Off"):
        return button(view, f"Button_{name}", (x, y), handler, 260, 90, children=[
            label("Label", (0, 70), caption_key, width=260, depth=4),
            sprite(on_name, (90, 0), ICONS[on_name], 50, 50, 4, active=False),
            sprite(off_name, (90, 0), ICONS[off_name], 50, 50, 4)])

    page1 = obj("Page1", children=stepper("Language", "UI_Settings_Language", None, -600, 180, "ChangeLanguageLeft",
                                          "ChangeLanguageRight")
                + stepper("Quality", "UI_Settings_Quality", "UI_Settings_Quality_Ultra", 0, 180, "ToggleQualityLeft",
                          "ToggleQualityRight")
                + stepper("FrameRate", "UI_Settings_FrameRate", None, 600, 180, "FPSLimitLeft", "FPSLimitRight")
                + stepper("Difficulty", "UI_Settings_Difficulty", "NormalLabel", -600, 10, "ToggleDifficultyLeft",
                          "ToggleDifficultyRight")
                + [switch("Sound", "UI_Settings_Sound", 0, 10, "ToggleSoundEffects"),
                   switch("Music", "UI_Settings_Music", 350, 10, "ToggleMusic")])
    page2 = obj("Page2", active=False, children=[
        button(view, "Button_Controls", (-600, 120), "ToggleControls", 260, 120, children=[
            label("Label", (0, 90), "UI_Settings_Controls", width=260, depth=4),
            sprite("Wheel", None, "icon_wheel", 80, 80, 4),
            sprite("Buttons", None, "icon_buttons", 80, 80, 4, active=False),
            sprite("Gamepad", None, "icon_gamepad", 80, 80, 4, active=False)]),
        button(view, "Button_ControlsWheel", (-250, 120), "ToggleControls_Wheel",
               children=[label("Label", None, "UI_Settings_Wheel", width=200, depth=4)]),
        button(view, "Button_ControlsButtons", (0, 120), "ToggleControls_Buttons",
               children=[label("Label", None, "UI_Settings_Buttons", width=200, depth=4)]),
        button(view, "Button_ControlsGamepad", (250, 120), "ToggleControls_Gamepad",
               children=[label("Label", None, "UI_Settings_Gamepad", width=200, depth=4)]),
        switch("Sensitivity", "UI_Settings_Sensitivity", 600, 120, "ToggleSensitivity", "High", "Normal"),
        switch("InvertY", "UI_Settings_InvertY", -300, -130, "ToggleInvertYAxis"),
        switch("SkipParking", "UI_Settings_SkipParking", 300, -130, "ToggleSkipParking"),
        switch("ChaseCamera", "UI_Settings_ChaseCamera", 0, -300, "ToggleChaseCamera"),
        button(view, "Button_SettingsPreviousPage", (700, -470), "SettingsPageToggle",
               children=[label("Label", None, "UI_Settings_PreviousPage", width=200, depth=4)]),
    ])
    p1, p2 = f"{R}/Page1", f"{R}/Page2"
    fields = {
        "type": "SettingsView",
        "_page1": p1, "_page2": p2,
        "_languageLabel": f"{p1}/LanguageLabel",
        "_qualityLabel": f"{p1}/QualityLabel",
        "_fpsLabel": f"{p1}/FrameRateLabel",
        "_difficultyLabel": f"{p1}/DifficultyLabel",
        "_soundOnIcon": f"{p1}/Button_Sound/On", "_soundOffIcon": f"{p1}/Button_Sound/Off",
        "_musicOnIcon": f"{p1}/Button_Music/On", "_musicOffIcon": f"{p1}/Button_Music/Off",
        "_invertOnIcon": f"{p2}/Button_InvertY/On", "_invertOffIcon": f"{p2}/Button_InvertY/Off",
        "_skipParkingOnIcon": f"{p2}/Button_SkipParking/On", "_skipParkingOffIcon": f"{p2}/Button_SkipParking/Off",
        "_chaseCameraOnIcon": f"{p2}/Button_ChaseCamera/On", "_chaseCameraOffIcon": f"{p2}/Button_ChaseCamera/Off",
        "_wheelIcon": f"{p2}/Button_Controls/Wheel", "_buttonsIcon": f"{p2}/Button_Controls/Buttons",
        "_gamepadIcon": f"{p2}/Button_Controls/Gamepad",
        "_sensitivityNormalIcon": f"{p2}/Button_Sensitivity/Normal",
        "_sensitivityHighIcon": f"{p2}/Button_Sensitivity/High",
        "_gamepadButton": f"{p2}/Button_ControlsGamepad",
        "_gamepadLabels": [f"{p2}/Button_ControlsGamepad/Label"],
    }
    return {"name": R, "components": [fields], "children": [page1, page2]}


def main(argv):
    check = "--check" in argv
    stale = []
    write("CareerScreens", career(), check, stale)
    write("GameModeScreens", game_modes(), check, stale)
    write("SettingsControls", settings(), check, stale)
    if stale:
        print("menu_screens.py: out of date: " + " ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
