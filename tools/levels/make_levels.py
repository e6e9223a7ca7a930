#!/usr/bin/env python3
"""Writes the two level templates, data/templates/LevelForest.json (levels 0-7) and
data/templates/LevelMine.json (8 and up), from the layout below. Run it after changing the layout
and commit its output; the game reads only the JSON."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "data", "templates")


def obj(name, pos=(0, 0, 0), rot=None, scale=None, components=(), children=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    t = {"position": list(pos)}
    if rot is not None:
        t["rotation"] = list(rot)
    if scale is not None:
        t["scale"] = scale if isinstance(scale, (int, float)) else list(scale)
    o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def mesh(kind, material, cast=True):
    m = {"type": "MeshRenderer", "mesh": kind, "sharedMaterials": ["material:" + material]}
    if not cast:
        m["castShadows"] = False
    return m


def price(kind, amount):
    return {"type": kind, "requiredAmount": amount}


def site(name, pos, lines, reveals=(), active=True, building=None):
    """A build site from the shared template, with its price and what its completion reveals."""
    o = {"template": "templates/BuildSite", "name": name, "transform": {"position": list(pos)}}
    if not active:
        o["active"] = False
    fields = {"requiredResources": lines}
    if reveals:
        fields["OnResourcesCompletedEvent"] = [
            {"target": "@" + path + ":Unlockable", "method": "ActivateAndInitialize"} for path in reveals]
    o["overrides"] = {"": {"Unlockable": fields}}
    if building:
        o["overrides"]["Unlocked/Building"] = {"MeshRenderer": {"mesh": building[0],
                                                              "sharedMaterials": ["material:" + building[1]]}}
    return o


def level(kind):
    forest = kind == "forest"
    ground_y = -1.6 if forest else -2.7
    node = "Tree" if forest else "Stone"
    res = "WOOD" if forest else "STONE"
    children = []

    # Walkable ground and the water or chasm behind the boat.
    children.append(obj("Ground", (0, ground_y - 0.5, 0), scale=(44, 1, 40), components=[
        {"type": "NavMeshModifier", "walkable": True},
        mesh("Box", "ground", cast=False),
        {"type": "BoxCollider"}]))
    children.append(obj("Water", (0, ground_y - 0.7, 30), scale=(80, 1, 20), components=[
        {"type": "NavMeshModifier", "ignoreFromBuild": True}, mesh("Box", "water", cast=False)]))
    # Low fences along the sides keep the player on the ground.
    for i, (x, z, sx, sz) in enumerate([(-22, 0, 1, 40), (22, 0, 1, 40), (0, -20, 44, 1)]):
        children.append(obj(f"Fence{i}", (x, ground_y + 0.4, z), scale=(sx, 0.8, sz), components=[
            mesh("Box", "tree_log"), {"type": "BoxCollider"}]))

    children.append(obj("PlayerSpawn", (0, ground_y, -10)))
    children.append(obj("WeaponSpawn", (4, ground_y, -7)))

    # The harvest segment: 14 slots (11 nodes + 3 golden) in two arcs north of the spawn.
    waypoints = []
    for i in range(14):
        row = i // 7
        x = -9 + (i % 7) * 3 + (1.5 if row else 0)
        z = 3 + row * 4
        waypoints.append(obj(f"Waypoint{i}", (x, ground_y, z), components=[{"type": "TreeWaypoint"}]))
    seg_type = "TreeSegment" if forest else "StoneSegment"
    seg_fields = {"type": seg_type, "RespawnInterval": 3,
                  "waypoints": [f"@Segment/Waypoint{i}:TreeWaypoint" for i in range(14)]}
    children.append(obj("Segment", components=[seg_fields], children=waypoints))

    # The chain of build sites: the first pays with the harvest, each reveals the next.
    children.append(site("Site1", (8, ground_y, -8), [price(res, 10)], reveals=["Site2"],
                         building=("Box", "tree_log")))
    children.append(site("Site2", (-8, ground_y, -8), [price(res, 20)], reveals=["Site3"], active=False,
                         building=("Cylinder", "tree_log")))
    children.append(site("Site3", (12, ground_y, 0), [price(res, 30)], active=False,
                         building=("Cone", "lockedBG")))

    # The boat at the shore, its pad before it, and the boat-fill pad beside it.
    slots = ([30, 40, 60, 80, 80, 80, 80, 80] if forest else [30, 40, 50, 60, 70, 80, 90, 100])
    boat_table = {"levelResources": [{"resourceList": [price(res, n)]} for n in slots]}
    children.append({
        "name": "Boat", "transform": {"position": [0, ground_y, 17]},
        "components": [
            {"type": "UnlockableBoat", "boatResources": boat_table, "boatModel": "@Boat/Model",
             "playerAnimator": "@Boat/Model/Seat:Animator",
             "canvas": "@Boat/Canvas:UnlockableCanvas", "deliveryTransform": "@Boat/Model",
             "exchangeTrigger": "@Boat/Pad:UnlockableExchangeTrigger",
             "OnResourcesCompletedEvent": [{"target": "@:Level", "method": "OnBoatCompleted"}]}],
        "children": [
            obj("Model", (0, 0, 4), components=[{"type": "BoatRotator"}], children=[
                obj("Hull", (0, 0.3, 0), scale=(3, 1, 6), components=[mesh("Box", "tree_log")]),
                obj("Cabin", (0, 1.2, -1), scale=(2, 1.2, 2), components=[mesh("Box", "lockedBG")]),
                obj("Seat", (0, 1, 1), active=False, components=[
                    {"type": "Animator", "controller": "animators/Character"}], children=[
                    obj("Figure", (0, 0.6, 0), scale=(0.6, 0.6, 0.6), components=[mesh("Capsule", "cube_blue")])]),
            ]),
            obj("Pad", (0, 0.5, 0), components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [3, 1, 3]},
                {"type": "UnlockableExchangeTrigger"}], children=[
                obj("Mark", (0, -0.48, 0), scale=(3, 1, 3), components=[
                    {"type": "NavMeshModifier", "ignoreFromBuild": True}, mesh("Plane", "ground", cast=False)])]),
            obj("Canvas", (0, 3.5, 0), rot=(45, 0, 0), scale=0.01, components=[
                {"type": "RectTransform", "sizeDelta": [400, 100]},
                {"type": "Canvas", "renderMode": "WorldSpace"},
                {"type": "BoatCanvasSizeModifier"},
                {"type": "UnlockableCanvas", "entriesParent": "@Boat/Canvas/Entries", "unlockable": "@Boat:UnlockableBoat"}],
                children=[obj("Entries", components=[{"type": "RectTransform", "sizeDelta": [400, 60]}])]),
        ]})
    children.append(obj("BoatFillPad", (-5, ground_y, 14), components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [2.5, 1, 2.5], "center": [0, 0.5, 0]},
        {"type": "ExtraFillBoatTrigger", "progressCanvas": "@BoatFillPad/Progress",
         "fillImage": "@BoatFillPad/Progress/Ring:Image"}], children=[
        obj("Mark", (0, 0.02, 0), scale=(2.5, 1, 2.5), components=[
            {"type": "NavMeshModifier", "ignoreFromBuild": True}, mesh("Plane", "lockedBG", cast=False)]),
        obj("Progress", (0, 2, 0), rot=(45, 0, 0), scale=0.01, components=[
            {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[obj("Ring", components=[{"type": "RectTransform", "sizeDelta": [150, 150]},
                                               {"type": "Image", "fillMethod": "Radial360", "fillAmount": 0}])])]))
    children.append(obj("ExtraTreePad", (-12, ground_y, 4), active=False, components=[
        mesh("Plane", "lockedBG", cast=False)], scale=(2.5, 1, 2.5)))

    # Where the treasure chest lands and where the golden-axe pickup waits.
    for i, (x, z) in enumerate([(-10, -4), (10, 8), (-4, 10)]):
        children.append(obj(f"ChestSpawn{i}", (x, ground_y, z)))
    for i, (x, z) in enumerate([(6, -3), (-6, -2), (2, 9)]):
        children.append(obj(f"GoldenAxeSpawn{i}", (x, ground_y, z)))

    # The starting pile and its stack.
    children.append(obj("StartingPile", (-3, ground_y, -12), components=[
        {"type": "PickableStack", "MAX_X_ROWS": 4, "MAX_Z_ROWS": 4},
        {"type": "PickablePile", "Type": res, "stack": "@StartingPile:PickableStack"}]))

    # The level label.
    children.append(obj("Label", components=[{"type": "Canvas", "sortingOrder": 5}], children=[
        obj("LevelText", components=[
            {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
             "anchoredPosition": [0, -40], "sizeDelta": [600, 120]},
            {"type": "Text", "fontSize": 48, "alignment": "UpperCenter", "color": [1, 1, 1, 1]}]),
        obj("LevelText2", components=[
            {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
             "anchoredPosition": [0, 120], "sizeDelta": [700, 160]},
            {"type": "Text", "fontSize": 64, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}]),
    ]))
    if not forest:
        children.append(obj("MoreLevelsCanvas", active=False, components=[{"type": "Canvas", "sortingOrder": 6}],
                            children=[obj("Text", components=[
                                {"type": "RectTransform", "sizeDelta": [800, 200]},
                                {"type": "Text", "text": "MORE LEVELS SOON", "fontSize": 56,
                                 "alignment": "MiddleCenter"}])]))
        # The point the camera presents when the mine first loads.
        children.append(obj("MineViewpoint", (-9.5, -3.25, 6.2)))
    children.append(obj("Lab", (14, ground_y, 10), active=False, components=[mesh("Box", "lockedBG")],
                        scale=(3, 2, 3)))

    level_fields = {
        "type": "Level",
        "boat": "@Boat/Model", "lab": "@Lab", "unlockableBoat": "@Boat:UnlockableBoat",
        "startingPickablePile": "@StartingPile:PickablePile",
        "levelText": "@Label/LevelText:Text", "levelText2": "@Label/LevelText2:Text",
        "playerSpawnTransform": "@PlayerSpawn", "newWeaponSpawnTransform": "@WeaponSpawn",
        "chestSpawnPoints": [f"@ChestSpawn{i}" for i in range(3)],
        "goldenAxeSpawnPoints": [f"@GoldenAxeSpawn{i}" for i in range(3)],
        "extraTreeTrigger": "@ExtraTreePad",
        "extraFillBoatTrigger": "@BoatFillPad:ExtraFillBoatTrigger",
    }
    level_fields["treeSegment" if forest else "stoneSegment"] = "@Segment:" + seg_type
    if not forest:
        level_fields["moreLevelsCanvas"] = "@MoreLevelsCanvas"
    return {"name": "LevelForest" if forest else "LevelMine", "components": [level_fields],
            "children": children}


for kind, fname in (("forest", "LevelForest.json"), ("mine", "LevelMine.json")):
    with open(os.path.join(ROOT, fname), "w") as f:
        json.dump(level(kind), f, indent=1, ensure_ascii=False)
        f.write("\n")
