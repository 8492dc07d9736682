#!/usr/bin/env python3
"""Writes data/templates/GarageScreen.json: the main menu's garage screen (category tabs, one grid
of tiles per category as data/config/garage_items.json lists them, the driver and forklift
previews, buy, unlock and advert buttons, counters and the forklift stats).

The menu scene adds it with one line, {"template": "GarageScreen"}. The screen's root carries the
`GarageScreen` component, whose handlers its buttons call; the menu controller on "UI Root" is its
host. The menu's own forklift and driver join through the entry's overrides:

    {"template": "GarageScreen", "overrides": {"GarageScreen": {
        "_mainForkliftCustomizationComponents": ["MenuForklift/Customization"],
        "_mainDriverCustomizationComponent": "MenuDriver"}}}

Run it again after changing the item table's counts: scripts/content/garage_screen.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
ITEMS = json.loads((ROOT / "data/config/garage_items.json").read_text())
CATEGORIES = [("drivers", "Drivers", "SwitchDriver"), ("forklift_types", "ForkliftTypes", "SwitchType"),
              ("paints", "Paints", "SwitchColor"), ("others", "Others", "ShowThisOther")]
TILE = 150
COLUMNS = 5


def count(key):
    return max(r["to"] for r in ITEMS["categories"][key]) + 1


def on_click(handler, **bound):
    binding = {"target": "GarageScreen", "handler": handler}
    binding.update(bound)
    return {"onClick": [binding]}


def widget(kind, width, height, depth=1, **fields):
    component = {"type": kind, "width": width, "height": height, "depth": depth}
    component.update(fields)
    return component


def button(name, handler, position, label_key, width=300, height=90, active=True, **bound):
    return {
        "name": name, "active": active, "position": position,
        "components": [dict(widget("Button", width, height, 3), **on_click(handler, **bound)),
                       widget("Sprite", width, height, 3, spriteName="button_" + name.lower())],
        "children": [
            {"name": "SelectedBg", "components": [widget("Sprite", width, height, 3, spriteName="button_selected")]},
            {"name": "NotSelectedBg", "active": False,
             "components": [widget("Sprite", width, height, 3, spriteName="button_not_selected")]},
            {"name": "Label", "components": [widget("Label", width, height, 4, key=label_key)]},
            {"name": "Price", "position": [0, -30, 0], "components": [widget("Label", width, 40, 4, text="")]},
        ],
    }


def tile(grid_path, number, handler):
    path = f"{grid_path}/{number}"
    state = lambda name, sprite, active=False, children=(): {
        "name": name, "active": active, "components": [widget("Sprite", TILE, TILE, 2, spriteName=sprite)],
        **({"children": list(children)} if children else {})}
    # The price and its currency belong to the buyable look: a locked tile shows its lock, an owned
    # one its item, neither a price.
    tag = lambda name, sprite: {"name": name, "position": [8, -55, 0],
                                "components": [widget("Sprite", TILE - 24, 36, 3, spriteName=sprite)]}
    price = [tag("CanBuy", "price_can_buy"), tag("CantBuy", "price_cant_buy"),
             {"name": "Price", "position": [0, -55, 0], "components": [widget("Label", TILE, 36, 4, text="")]},
             {"name": "Icon", "position": [-55, -55, 0], "components": [widget("Sprite", 30, 30, 4, spriteName="currency_yellow")]}]
    col, row = number % COLUMNS, number // COLUMNS
    return {
        "name": str(number),
        "position": [(col - (COLUMNS - 1) / 2) * (TILE + 10), -row * (TILE + 10), 0],
        "components": [
            dict(widget("Button", TILE, TILE, 2), **on_click(handler)),
            {"type": "shopItem",
             "_lockedState": f"{path}/Locked", "_unlockedState": f"{path}/Unlocked",
             "_purchasedState": f"{path}/Purchased", "_usedState": f"{path}/Used",
             "_priceLabel": f"{path}/Unlocked/Price", "_canBuyBg": f"{path}/Unlocked/CanBuy",
             "_cantBuyBg": f"{path}/Unlocked/CantBuy", "_canBuyTextColor": "#FFD200FF", "_Ficon": f"{path}/Unlocked/Icon",
             "_FiconYellow": "currency_yellow", "_FiconGrey": "currency_grey",
             "_selection": f"{path}/Selection", "_selectionWhenLocked": f"{path}/SelectionLocked"},
        ],
        "children": [
            {"name": "New", "active": False, "position": [55, 55, 0],
             "components": [widget("Sprite", 36, 36, 5, spriteName="new_item")]},
            state("Locked", "tile_locked", True), state("Purchased", "tile_purchased"),
            state("Unlocked", "tile_unlocked", children=price), state("Used", "tile_used"),
            state("Selection", "tile_selection"), state("SelectionLocked", "tile_selection_locked"),
            {"name": "Picture", "components": [widget("Sprite", TILE - 30, TILE - 30, 3, spriteName=f"{grid_path.split('/')[1].lower()}_{number}")]},
        ],
    }


def grid(key, name, handler, index):
    """A tab's page: its tiles in a scroll view between the tabs and the advert buttons (the first
    row's top at y 340), its own owned-count label beside the tabs, and for the tabs with a fee its
    unlock-by-fee button beside the advert button."""
    grid_path = f"GarageScreen/{name}/Scroll/Content"
    children = [
        {"name": "Scroll", "position": [0, -270, 0],
         "components": [widget("ScrollView", COLUMNS * (TILE + 10), 740, 1, movement=1, content=grid_path)],
         "children": [{"name": "Content", "position": [0, 285, 0],
                       "children": [tile(grid_path, n, handler) for n in range(count(key))]}]},
        label(f"Owned{name}", [420, 170, 0], width=320),
    ]
    if name in FEE_BUTTONS:
        fee_name, fee_handler = FEE_BUTTONS[name]
        # At (500, -220) on the screen, above the advert button; hidden until a locked tile is chosen.
        children.append(button(fee_name, fee_handler, [920, -470, 0], "UnlockForCashLabel", active=False))
    return {"name": name, "active": index == 0, "position": [-420, 250, 0], "children": children}


FEE_BUTTONS = {"ForkliftTypes": ("FeeForklift", "PayCashToUnlockForklift"),
               "Paints": ("FeePaint", "PayCashToUnlockPaint"),
               "Others": ("FeeOther", "PayCashToUnlockOther")}


def bar(name, position):
    return {"name": name, "position": position, "components": [widget("ProgressBar", 300, 24, 2)]}


def label(name, position, text="", key=None, width=300):
    fields = {"key": key} if key else {"text": text}
    return {"name": name, "position": position, "components": [widget("Label", width, 40, 4, **fields)]}


# The previews stand in the garage's own corner of the world, on a layer only the preview camera
# draws; the camera draws them into a picture the screen shows in its preview frame.
PREVIEW_LAYER = 8
PREVIEW_AT = [0, -2000, 0]


def look(name, mesh, position, material="paint_0", size=(1, 1, 1), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["position"] = position
    o["components"] = [{"type": "Renderer", "mesh": mesh, "size": list(size), "material": material, "layer": PREVIEW_LAYER}]
    return o


def forklift_preview():
    base = "GarageScreen/ForkliftPreview"
    # The extras and exhausts where the level's forklift carries them.
    slot_at = {1: [0, 2.31, -0.35], 2: [0.62, 1.0, -0.6], 3: [0, 1.35, -1.45], 4: [0, 2.45, 0.95]}
    slot1 = [look(f"Slot1_{i}", f"extra_{i}", slot_at[1], active=False) for i in range(4)]
    slots = {s: [look(f"Slot{s}_{i}", f"extra_{4 * (s - 1) + i}", slot_at[s], active=False) for i in range(4)] for s in (2, 3, 4)}
    exhausts = [look(f"Exhaust{i}", f"exhaust_{i}", [-0.45, 1.3, -1.05], active=False) for i in range(4)]
    wheels = [look(f"Wheel{i}", "truck_wheel", [x, y, z], "tyre", (0.24, 2 * y, 2 * y))
              for i, (x, y, z) in enumerate([(-0.5, 0.3, 0.55), (0.5, 0.3, 0.55), (-0.45, 0.23, -0.85), (0.45, 0.23, -0.85)])]
    return {
        "name": "ForkliftPreview", "active": False, "position": PREVIEW_AT,
        "children": [look("Body", "forklift_body", [0, 0, 0]), look("Mast", "forklift_mast", [0, 1.25, 0.95]),
                     look("Forks", "forklift_carriage", [0, 0, 0])] + wheels + slot1 + slots[2] + slots[3] + slots[4] + exhausts + [
            {"name": "Customization", "components": [{
                "type": "CustomizationComponent",
                "_specialsSlot1_1": [f"{base}/Slot1_0"], "_specialsSlot1_2": [f"{base}/Slot1_1"],
                "_specialsSlot1_3": [f"{base}/Slot1_2"], "_specialsSlot1_4": [f"{base}/Slot1_3"],
                "_specialsSlot2": [f"{base}/Slot2_{i}" for i in range(4)],
                "_specialsSlot3": [f"{base}/Slot3_{i}" for i in range(4)],
                "_specialsSlot4": [f"{base}/Slot4_{i}" for i in range(4)],
                "_exhausts": [f"{base}/Exhaust{i}" for i in range(4)],
                "_normalForkliftMaterials": [f"paint_{i}" for i in range(count("paints"))],
                "_lockedMaterial": "locked"}]},
        ],
    }


def driver_preview():
    # Seated as on the forklift: the model's origin is the hips, on a stool.
    models = [look(f"Driver{n}", f"driver_{n}", [0, 1.0, 0], f"driver_{n}", active=n == 0) for n in range(count("drivers"))]
    stool = look("Stool", "cylinder", [0, 0.47, -0.05], "steel", (0.5, 0.94, 0.5))
    return {
        "name": "DriverPreview", "position": PREVIEW_AT,
        "components": [{"type": "Animator", "controller": "driver_preview"},
                       {"type": "CustomizationComponent", "_isHuman": True, "_lockedMaterial": "locked",
                        "_humanModels": [f"GarageScreen/DriverPreview/Driver{n}" for n in range(count("drivers"))]}],
        "children": models + [stool],
    }


def preview_picture():
    """The camera over the previews and the frame that shows its picture."""
    x, y, z = PREVIEW_AT
    return [
        {"name": "PreviewCamera", "position": [x + 3.9, y + 2.5, z + 4.3], "rotation": [15, 229, 0],
         "components": [{"type": "Camera", "fieldOfView": 42, "nearClipPlane": 0.3, "farClipPlane": 40, "depth": -10,
                         "cullingMask": 1 << PREVIEW_LAYER, "clearFlags": 1, "backgroundColor": [0.34, 0.4, 0.47, 1],
                         "targetTexture": "GarageScreen/PreviewPicture"}]},
        {"name": "PreviewPicture", "position": [500, -50, 0],
         "components": [{"type": "RenderTexture", "width": 480, "height": 480},
                        widget("RawImage", 480, 480, 1, texture="GarageScreen/PreviewPicture")]},
    ]


def screen():
    tabs = []
    for i, (key, name, _) in enumerate(CATEGORIES):
        tab = button(str(i), "SelectCategory", [-800 + 190 * i, 420, 0], "Garage" + name, width=180)
        tab["children"].insert(0, {"name": "Open"})  # the first child: the tab can be opened
        tab["children"].append({"name": "NewIcon", "active": False, "position": [80, 35, 0],
                                "components": [widget("Sprite", 36, 36, 5, spriteName="new_item")]})
        tabs.append(tab)
    garage = {"type": "GarageScreen"}
    garage.update(FIELDS)
    return {
        "name": "GarageScreen", "active": False,
        "components": [garage],
        "children": [
            {"name": "Categories", "children": tabs},
            *[grid(key, name, handler, i) for i, (key, name, handler) in enumerate(CATEGORIES)],
            driver_preview(),
            forklift_preview(),
            *preview_picture(),
            {"name": "OthersCustomization", "active": False},
            {"name": "OtherModels", "children": [{"name": f"OtherModel{i}", "active": i == 0} for i in range(4)]},
            {"name": "Buttons", "children": [
                button("BuyDriver", "BuyThisDriver", [500, -420, 0], "BuyLabel", active=False),
                button("BuyPaint", "BuyThisPaint", [500, -420, 0], "BuyLabel", active=False),
                button("BuyForklift", "BuyThisForklift", [500, -420, 0], "BuyLabel", active=False),
                button("BuyOther", "BuyThisOther", [500, -420, 0], "BuyLabel", active=False),
                button("AdDriver", "WatchAdToUnlockDriver", [500, -320, 0], "WatchAdToUnlock", active=False),
                button("AdForklift", "WatchAdToUnlockForklift", [500, -320, 0], "WatchAdToUnlock", active=False),
                button("AdPaint", "WatchAdToUnlockPaint", [500, -320, 0], "WatchAdToUnlock", active=False),
                button("AdOther", "WatchAdToUnlockOther", [500, -320, 0], "WatchAdToUnlock", active=False),
                button("AdCash", "WatchAdtoGetCash", [-800, -460, 0], "GetCashByAdLabel"),
                button("AdLetters", "WatchAdtoGetLetters", [-480, -460, 0], "GetLettersByAdLabel"),
            ]},
            # The forklift's stats at the right, inside the screen: each label above its bars.
            {"name": "Stats", "children": [
                label("WeightLabel", [700, 300, 0]), label("MaxSpeedLabel", [700, 210, 0]),
                label("LiftCapacityLabel", [700, 120, 0]),
                bar("WeightBar", [700, 265, 0]), bar("MaxSpeedBar", [700, 175, 0]), bar("LiftCapacityBar", [700, 85, 0]),
                bar("WeightBarChange", [700, 265, 0]), bar("MaxSpeedBarChange", [700, 175, 0]),
                bar("LiftCapacityBarChange", [700, 85, 0]),
            ]},
        ],
    }


# The garage's fields, pointing into the screen.
FIELDS = {
    "_categoryButtons": [f"GarageScreen/Categories/{i}" for i in range(4)],
    "_categoryGrids": [f"GarageScreen/{name}" for _, name, _ in CATEGORIES],
    "_categoriesNewIcons": [f"GarageScreen/Categories/{i}/NewIcon" for i in range(3)],
    "_driverMenuAnimator": "GarageScreen/DriverPreview",
    "_forkliftCustomization": "GarageScreen/ForkliftPreview",
    "_othersCustomization": "GarageScreen/OthersCustomization",
    "_otherModels": [f"GarageScreen/OtherModels/OtherModel{i}" for i in range(4)],
    "_customizationComponents": ["GarageScreen/ForkliftPreview/Customization"],
    "_buyButton": "GarageScreen/Buttons/BuyDriver",
    "_buyButtonColors": "GarageScreen/Buttons/BuyPaint",
    "_buyButtonForklifts": "GarageScreen/Buttons/BuyForklift",
    "_buyButtonOthers": "GarageScreen/Buttons/BuyOther",
    "_unlockByWatchingAdButton": "GarageScreen/Buttons/AdDriver",
    "_unlockByWatchingAdButtonForklifts": "GarageScreen/Buttons/AdForklift",
    "_unlockByWatchingAdButtonPaints": "GarageScreen/Buttons/AdPaint",
    "_unlockByWatchingAdButtonOthers": "GarageScreen/Buttons/AdOther",
    "_getCashByWatchingAdButton": "GarageScreen/Buttons/AdCash",
    "_getLettersByWatchingAdButton": "GarageScreen/Buttons/AdLetters",
    "_unlockByCashButtonForklifts": "GarageScreen/ForkliftTypes/FeeForklift",
    "_unlockByCashButtonPaints": "GarageScreen/Paints/FeePaint",
    "_unlockByCashButtonOthers": "GarageScreen/Others/FeeOther",
    "_totalDriversUnlocked": "GarageScreen/Drivers/OwnedDrivers",
    "_totalForkliftsUnlocked": "GarageScreen/ForkliftTypes/OwnedForkliftTypes",
    "_totalPaintsUnlocked": "GarageScreen/Paints/OwnedPaints",
    "_totalOthersUnlocked": "GarageScreen/Others/OwnedOthers",
    "_weigthLabel": "GarageScreen/Stats/WeightLabel",
    "_maxSpeedLabel": "GarageScreen/Stats/MaxSpeedLabel",
    "_liftCapacityLabel": "GarageScreen/Stats/LiftCapacityLabel",
    "_weigthPB": "GarageScreen/Stats/WeightBar",
    "_maxSpeedPB": "GarageScreen/Stats/MaxSpeedBar",
    "_liftCapacityPB": "GarageScreen/Stats/LiftCapacityBar",
    "_weigthPBChange": "GarageScreen/Stats/WeightBarChange",
    "_maxSpeedPBChange": "GarageScreen/Stats/MaxSpeedBarChange",
    "_liftCapacityPBChange": "GarageScreen/Stats/LiftCapacityBarChange",
}

if __name__ == "__main__":
    out = ROOT / "data/templates/GarageScreen.json"
    out.write_text(json.dumps(screen(), indent=1) + "\n")
    print(f"wrote {out.relative_to(ROOT)}")
