#!/usr/bin/env python3
"""Writes data/templates/RewardBoxPanel.json: the in-level reward box (the closed box and its open
button, the reward panel with one picture per item the box can unlock and per cash tier, and its
collect button). The in-level interface adds it under "UI Root" with the summary's objects given
through overrides:

    {"template": "RewardBoxPanel", "overrides": {"RewardBoxPanel": {
        "summaryCashEarned": "SummaryCashEarned", "summaryContinueButton": "SummaryContinueButton"}}}
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
# Pictures per group: the box draws forklift types 0-7, paints 0-29, drivers 0-44, other items
# 0-15, and five cash tiers.
GROUPS = [("ForkliftImages", "forklift_types", 8), ("PaintImages", "paints", 30), ("DriverImages", "drivers", 45),
          ("OtherImages", "others", 16), ("CashImages", "cash", 5)]


def sprite(name, sprite_name, width, height, depth, active=True, position=(0, 0, 0)):
    return {"name": name, "active": active, "position": list(position),
            "components": [{"type": "Sprite", "spriteName": sprite_name, "width": width, "height": height, "depth": depth}]}


def blocker(entry):
    entry["components"][0]["raycastTarget"] = True
    return entry


def button(name, handler, position, text_key):
    return {"name": name, "active": False, "position": list(position),
            "components": [{"type": "Button", "width": 420, "height": 110, "depth": 67,
                            "onClick": [{"target": "RewardBoxPanel", "handler": handler}]},
                           {"type": "Sprite", "spriteName": "button_green", "width": 420, "height": 110, "depth": 67}],
            "children": [{"name": "Label", "components": [{"type": "Label", "key": text_key, "width": 400, "height": 90, "depth": 68}]}]}


def panel():
    groups = []
    for name, key, count in GROUPS:
        prefix = "cash_reward" if key == "cash" else f"{key}"
        groups.append({"name": name, "children": [sprite(str(i), f"{prefix}_{i}", 360, 360, 66, active=False) for i in range(count)]})
    base = "RewardBoxPanel"
    return {
        "name": "RewardBoxPanel",
        "components": [{
            "type": "RewardBoxPanel",
            "_BoxCollectPanel": f"{base}/BoxCollectPanel", "_BoxCollectPanelBG": f"{base}/BoxCollectPanelBG",
            "_BoxCollectButton": f"{base}/BoxCollectButton",
            "_RandomRewardPanel": f"{base}/RandomRewardPanel",
            "_RandomRewardCollectButton": f"{base}/RandomRewardCollectButton",
            "_randomRewardForkliftsImages": f"{base}/RandomRewardPanel/ForkliftImages",
            "_randomRewardPaintsImages": f"{base}/RandomRewardPanel/PaintImages",
            "_randomRewardDriversImages": f"{base}/RandomRewardPanel/DriverImages",
            "_randomRewardOthersImages": f"{base}/RandomRewardPanel/OtherImages",
            "_randomRewardCashImages": f"{base}/RandomRewardPanel/CashImages",
            "_ShowSummarySound": "ShowSummary", "_lootPalletUnlockedSound": "LootPalletUnlocked", "_clickSound": "Click"}],
        "children": [
            # Over the summary (depths 60-62), on a dimmed layer that takes the taps: the summary's
            # buttons behind wait for the box.
            blocker(sprite("BoxCollectPanelBG", "dim_background", 4000, 4000, 64, active=False)),
            {"name": "BoxCollectPanel", "active": False, "position": [0, 4000, 0],
             "children": [sprite("Box", "reward_box_closed", 420, 420, 65),
                          {"name": "Title", "position": [0, 300, 0],
                           "components": [{"type": "Label", "key": "RewardBoxTitle", "width": 800, "height": 90, "depth": 66}]}]},
            dict(button("BoxCollectButton", "OpenBox", (0, -2000, 0), "OpenBoxLabel")),
            {"name": "RandomRewardPanel", "active": False, "position": [0, 2000, 0],
             "children": [sprite("Glow", "reward_glow", 600, 600, 65)] + groups},
            dict(button("RandomRewardCollectButton", "ClaimRandomReward", (0, -2000, 0), "CollectLabel")),
        ],
    }


if __name__ == "__main__":
    out = ROOT / "data/templates/RewardBoxPanel.json"
    out.write_text(json.dumps(panel(), indent=1) + "\n")
    print(f"wrote {out.relative_to(ROOT)}")
