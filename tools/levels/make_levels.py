#!/usr/bin/env python3
"""Writes the two level templates, data/templates/LevelForest.json (levels 0-7) and
data/templates/LevelMine.json (8 and up), from the layout below. Run it after changing the layout
and commit its output; the game reads only the JSON."""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import iridium  # noqa: E402
import lab  # noqa: E402
import production as prod  # noqa: E402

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


def site(name, pos, lines, reveals=(), active=True, roof=None, icon=None, building=None, calls=()):
    """A build site from the shared template, with its price, what its completion reveals, the
    colour of its house's roof and the resource icon on its pad. A site that raises a production
    building names it as `building` (it pops up in place of the house); `calls` are further
    (target, method) pairs its completion runs, after the sites it reveals."""
    o = {"template": "templates/BuildSite", "name": name, "transform": {"position": list(pos)}}
    if not active:
        o["active"] = False
    fields = {"requiredResources": lines}
    if building:
        fields["unlockedWrapper"] = "@" + building
    events = [{"target": "@" + path + ":Unlockable", "method": "ActivateAndInitialize"} for path in reveals]
    events += [{"target": target, "method": method} for target, method in calls]
    if events:
        fields["OnResourcesCompletedEvent"] = events
    o["overrides"] = {"": {"Unlockable": fields}}
    if roof:
        for side in ("RoofL", "RoofR"):
            o["overrides"]["Unlocked/Building/" + side] = {"MeshRenderer": {"sharedMaterials": ["material:" + roof]}}
    if icon:
        o["overrides"]["Pad/Frame/Icon"] = {"Image": {"sprite": "sprite:" + icon}}
    return o


def pad_look(size, icon, material="pad", y=0.02):
    """What a pad shows: a see-through square, a white frame and an icon, flat on the ground."""
    px = int(size * 100)
    return [
        obj("Mark", (0, y, 0), scale=(size, 1, size), components=[
            {"type": "NavMeshModifier", "ignoreFromBuild": True}, mesh("Plane", material, cast=False)]),
        obj("Frame", (0, y + 0.01, 0), rot=(90, 0, 0), scale=0.01, components=[
            {"type": "RectTransform", "sizeDelta": [px, px]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[
                {"name": "Border", "components": [{"type": "RectTransform", "sizeDelta": [px, px]},
                                                  {"type": "Image", "sprite": "sprite:pad_frame",
                                                   "raycastTarget": False}]},
                {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [px // 2, px // 2]},
                                                {"type": "Image", "sprite": "sprite:" + icon,
                                                 "color": [1, 1, 1, 0.9], "raycastTarget": False}]}]),
    ]


def seated_woodcutter():
    """The woodcutter sitting on the boat: legs forward on the bench, overalls, red shirt, beard
    and hard hat, arms on the wheel; the colours of the avatar."""
    return [
        obj("Bench", (0, 0.12, -0.25), scale=(0.8, 0.24, 0.4), components=[mesh("Box", "boat_trim")]),
        obj("Wheel", (0, 0.75, 0.55), rot=(60, 0, 0), scale=(0.5, 0.05, 0.5), components=[mesh("Cylinder", "tree_log")]),
        obj("Legs", (0, 0.3, 0.05), scale=(0.42, 0.16, 0.55), components=[mesh("Box", "overalls_blue")]),
        obj("BootL", (-0.12, 0.2, 0.36), scale=(0.14, 0.22, 0.16), components=[mesh("Box", "boots_brown")]),
        obj("BootR", (0.12, 0.2, 0.36), scale=(0.14, 0.22, 0.16), components=[mesh("Box", "boots_brown")]),
        obj("Torso", (0, 0.62, -0.22), scale=(0.46, 0.5, 0.3), components=[mesh("Box", "shirt_red")]),
        obj("Bib", (0, 0.55, -0.06), scale=(0.32, 0.3, 0.02), components=[mesh("Box", "overalls_blue", cast=False)]),
        obj("ArmL", (-0.24, 0.68, 0.12), rot=(70, 0, 0), scale=(0.12, 0.4, 0.12), components=[mesh("Box", "shirt_red")]),
        obj("ArmR", (0.24, 0.68, 0.12), rot=(70, 0, 0), scale=(0.12, 0.4, 0.12), components=[mesh("Box", "shirt_red")]),
        obj("Head", (0, 1.02, -0.2), scale=(0.32, 0.32, 0.32), components=[mesh("Sphere", "skin")]),
        obj("Beard", (0, 0.93, -0.06), scale=(0.26, 0.16, 0.08), components=[mesh("Box", "beard_brown", cast=False)]),
        obj("HatBrim", (0, 1.15, -0.2), scale=(0.42, 0.04, 0.42), components=[mesh("Cylinder", "hat_yellow")]),
        obj("HatTop", (0, 1.22, -0.2), scale=(0.3, 0.12, 0.3), components=[mesh("Sphere", "hat_yellow")]),
    ]


def wake_trail():
    """A white wake line behind the stern while the boat sails."""
    return {"type": "TrailRenderer", "time": 1.2, "minVertexDistance": 0.2, "emitting": True,
            "startWidth": 0.6, "endWidth": 0, "startColor": [1, 1, 1, 0.8], "endColor": [1, 1, 1, 0]}


def pine(name, pos, height, material="tree_pine_0"):
    """A decor pine outside the play area: a trunk and three cones, no collider."""
    h = height
    return obj(name, pos, rot=(0, (pos[0] * 37 + pos[2] * 11) % 360, 0), children=[
        obj("Trunk", (0, 0.25 * h, 0), scale=(0.25 * h / 3, 0.25 * h, 0.25 * h / 3), components=[mesh("Cylinder", "tree_log")]),
        obj("Low", (0, 0.45 * h, 0), scale=(0.62 * h, 0.4 * h, 0.62 * h), components=[mesh("Cone", material)]),
        obj("Mid", (0, 0.68 * h, 0), scale=(0.48 * h, 0.34 * h, 0.48 * h), components=[mesh("Cone", material)]),
        obj("Top", (0, 0.88 * h, 0), scale=(0.3 * h, 0.26 * h, 0.3 * h), components=[mesh("Cone", material)]),
    ])


def rock(name, pos, size, material="cliff", turn=0):
    """A decor boulder or cliff block: two turned boxes, no collider."""
    sx, sy, sz = size
    return obj(name, pos, rot=(0, turn, 0), children=[
        obj("Block", (0, sy / 2, 0), rot=(4, 0, -3), scale=(sx, sy, sz), components=[mesh("Box", material)]),
        obj("Cap", (sx * 0.12, sy * 0.95, -sz * 0.08), rot=(0, 20, 6), scale=(sx * 0.6, sy * 0.3, sz * 0.6),
            components=[mesh("Box", "cliff_dark" if material == "cliff" else "stone_grey")]),
    ])


def decor(forest, ground_y):
    """Everything outside the fences, plus the shore: only looks, nothing the player meets."""
    out = []
    # The land around the play area, a little lower so the play area reads as a raised meadow.
    out.append(obj("Surroundings", (0, ground_y - 0.6, 0), scale=(160, 1, 160), components=[
        {"type": "NavMeshModifier", "ignoreFromBuild": True}, mesh("Plane", "grass_outer" if forest else "cliff", cast=False)]))
    out.append(obj("Shore", (0, ground_y - 0.1, 20.4), scale=(44, 0.2, 1.4), components=[
        {"type": "NavMeshModifier", "ignoreFromBuild": True}, mesh("Box", "sand", cast=False)]))
    spots = []
    for i in range(9):
        spots.append((-27 - (i % 3) * 3.5, -18 + i * 4.6))
        spots.append((27 + (i % 3) * 3.5, -18 + i * 4.6))
    for i in range(10):
        spots.append((-20 + i * 4.5, -25 - (i % 2) * 3))
    for i in range(12):
        spots.append((-33 + i * 6, 44 + (i % 2) * 3))
    for i, (x, z) in enumerate(spots):
        if forest:
            out.append(pine(f"Pine{i}", (x, ground_y - 0.6, z), 4.5 + (i * 7 % 5) * 0.6))
        else:
            out.append(rock(f"Cliff{i}", (x, ground_y - 0.6, z), (3.5 + i % 3, 3 + (i * 5 % 4), 3 + (i * 3 % 3)),
                            turn=(i * 47) % 360))
    if forest:
        # Bushes and flowers along the fences, inside the play area's edges.
        for i in range(14):
            x = -20.5 if i % 2 == 0 else 20.5
            z = -17 + i * 2.6
            out.append(obj(f"Bush{i}", (x, ground_y + 0.3, z), scale=(1.2, 0.8, 1.1), components=[
                mesh("Sphere", "bush")], children=[
                obj("Flower", (0.2, 0.45, -0.3), scale=(0.22, 0.22, 0.22),
                    components=[mesh("Sphere", "flower_pink" if i % 3 else "flower_white", cast=False)])]))
    else:
        # Violet crystals in the rock walls.
        for i, (x, z) in enumerate([(-21, -12), (21, -4), (-21, 8), (21, 12), (-12, -21), (12, -21)]):
            out.append(obj(f"Crystal{i}", (x, ground_y, z), rot=(12, i * 40, 8), scale=(0.5, 1.4, 0.5),
                           components=[mesh("Cone", "crystal")]))
    return out


def fence_look(i, x, z, sx, sz, ground_y):
    """Posts and two rails along a fence's collider, drawn without one big shadow."""
    parts = []
    length = max(sx, sz)
    along_x = sx > sz
    posts = int(length // 2.5) + 1
    for k in range(posts):
        t = -length / 2 + k * length / (posts - 1)
        px, pz = (x + t, z) if along_x else (x, z + t)
        parts.append(obj(f"Post{k}", (px, ground_y + 0.5, pz), scale=(0.22, 0.5, 0.22),
                         components=[mesh("Cylinder", "tree_log")]))
    for k, y in enumerate((0.45, 0.8)):
        parts.append(obj(f"Rail{k}", (x, ground_y + y, z), scale=(sx, 0.12, 0.12) if along_x else (0.12, 0.12, sz),
                         components=[mesh("Box", "wall_wood", cast=False)]))
    return obj(f"FenceLook{i}", children=parts)


# The boat's price per slot: the forest uses slots 0 to 3 (levels 4 to 7 multiply the wood and
# the bricks of slot 3), the mine slots 0 to 7. From the second level of a world on the boat asks
# for what the level's factories make; from the level the iridium counter shows (14) iridium takes
# the place of oil, which the trucks still burn.
FOREST_BOAT = [
    [("WOOD", 40)],
    [("WOOD", 50), ("BRICK", 10)],
    [("WOOD", 60), ("BRICK", 16), ("CORN", 6)],
    [("WOOD", 40), ("BRICK", 10), ("CORN", 10)],
    [("WOOD", 40), ("BRICK", 10), ("CORN", 10)],
    [("WOOD", 40), ("BRICK", 10), ("CORN", 10)],
    [("WOOD", 40), ("BRICK", 10), ("CORN", 10)],
    [("WOOD", 40), ("BRICK", 10), ("CORN", 10)],
]
MINE_BOAT = [
    [("STONE", 40), ("TITANIUM", 6)],
    [("STONE", 60), ("TITANIUM", 12)],
    [("STONE", 80), ("TITANIUM", 20), ("OIL", 6)],
    [("STONE", 110), ("TITANIUM", 40), ("OIL", 12)],
    [("STONE", 200), ("TITANIUM", 100), ("OIL", 24)],
    [("STONE", 260), ("TITANIUM", 140), ("OIL", 32)],
    [("STONE", 320), ("TITANIUM", 190), ("IRIDIUM", 10)],
    [("STONE", 400), ("TITANIUM", 260), ("IRIDIUM", 16)],
]


def production_chain(forest, g):
    """The chain of build sites and what each raises. The first site pays with the harvest; each
    reveals the next ones; the production buildings pop up in place of their sites' houses."""
    out = []
    if forest:
        out.append(prod.lumber_mill((8, g, -11)))
        out.append(prod.brickworks((-8, g, -11)))
        out.append(prod.carrier("MillCarrier", g, [(3.4, -9.8, 0.8), (-3.6, -10, 0.8)],
                                pickup="@LumberMill/PickupPad:FactoryExchangeTrigger",
                                deliver="@Brickworks/DeliverPad:FactoryExchangeTrigger"))
        out.append(prod.cornfield((14, g, 2)))
        # The hay ground and the carrier that drives across it come with one site.
        hay = prod.hay_ground((-15, g, 4))
        hay_carrier = prod.carrier("HayGround/HayCarrier", g,
                                   [(-8.6, -12.6, 0.8), (-15, 1.5, 0), (-15, 6.5, 0), (-3.4, -10, 0.8)],
                                   pickup="@ExtraWorkers/Shed/PickupPad:FactoryExchangeTrigger",
                                   deliver="@Brickworks/DeliverPad:FactoryExchangeTrigger", vehicle=True)
        hay_carrier["name"] = "HayCarrier"
        hay_carrier["active"] = True
        # Its loop is in world space; as a child of the hay ground it starts at its last point.
        hay_carrier["transform"]["position"] = [0, 0, 0]
        hay["children"].append(hay_carrier)
        out.append(hay)
        out.append(prod.extra_workers((-15, g, -12)))
        wood, brick, corn = "WOOD", "BRICK", "CORN"
        out.append(site("Site1", (3.75, g, -8.5), [price(wood, 10)], reveals=["Site2"], icon="icon_wood",
                        building="LumberMill"))
        out.append(site("Site2", (-3.75, g, -8.5), [price(wood, 20)], reveals=["Site3"], active=False,
                        icon="icon_wood", building="Brickworks"))
        out.append(site("Site3", (9, g, -4.5), [price(wood, 30)], reveals=["Site4", "Site5"], active=False,
                        icon="icon_wood", building="MillCarrier", calls=[("@:Level", "CheckMoveToBoat")]))
        out.append(site("Site4", (15, g, -5.5), [price(wood, 20), price(brick, 4)], reveals=["Site6"],
                        active=False, icon="icon_brick", building="LumberMill/MillB",
                        calls=[("@LumberMill:LumbermanFactory", "Initialize")]))
        out.append(site("Site5", (9, g, 1.5), [price(wood, 20), price(brick, 4)], reveals=["Site7"],
                        active=False, icon="icon_brick", building="CornField"))
        out.append(site("Site6", (-10, g, 2), [price(wood, 20), price(brick, 6)], active=False,
                        icon="icon_brick", building="HayGround"))
        out.append(site("Site7", (4, g, -16), [price(brick, 6), price(corn, 3)], active=False, icon="icon_corn",
                        roof="roof_teal", calls=[("@LumberMill/MillA:SingleMill", "UnlockUpgrade"),
                                                 ("@LumberMill/MillB:SingleMill", "UnlockUpgrade")]))
    else:
        out.append(prod.miner_truck("Truck1", (8, g, -11)))
        out.append(prod.smithy((-8, g, -11)))
        out.append(prod.carrier("TruckCarrier", g, [(3.4, -9.8, 0.8), (-3.6, -10, 0.8)],
                                pickup="@Truck1/PickupPad:FactoryExchangeTrigger",
                                pickup2="@Truck2/PickupPad:FactoryExchangeTrigger",
                                deliver="@Smithy/DeliverPad:FactoryExchangeTrigger"))
        out.append(prod.miner_truck("Truck2", (16, g, -11), feeder_id=2))
        out.append(prod.oil_pump((-15, g, 3)))
        out.append(prod.carrier("OilCarrier", g, [(-10.3, 3, 1.0), (12, -7, 1.5), (-10.3, 2, 0)],
                                pickup="@OilPump/PickupPad:FactoryExchangeTrigger", cap=6,
                                feeder=("MinerFeeder", 1, 2)))
        stone, titanium, oil = "STONE", "TITANIUM", "OIL"
        out.append(site("Site1", (3.75, g, -8.5), [price(stone, 10)], reveals=["Site2"], icon="icon_stone",
                        building="Truck1"))
        out.append(site("Site2", (-3.75, g, -8.5), [price(stone, 20)], reveals=["Site3"], active=False,
                        icon="icon_stone", building="Smithy"))
        out.append(site("Site3", (9, g, -4.5), [price(stone, 30)], reveals=["Site4", "Site5"], active=False,
                        icon="icon_stone", building="TruckCarrier", calls=[("@:Level", "CheckMoveToBoat")]))
        out.append(site("Site4", (15, g, -5.5), [price(stone, 20), price(titanium, 4)], active=False,
                        icon="icon_titanium", building="Truck2"))
        out.append(site("Site5", (-10, g, 0), [price(stone, 20), price(titanium, 4)], reveals=["Site6"],
                        active=False, icon="icon_titanium", building="OilPump"))
        out.append(site("Site6", (9, g, 1.5), [price(titanium, 6), price(oil, 2)], active=False,
                        icon="icon_oil", building="OilCarrier"))
    return out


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
            {"type": "BoxCollider"}]))
        children.append(fence_look(i, x, z, sx, sz, ground_y))
    children.extend(decor(forest, ground_y))

    # The level is laid out as a column in front of the spawn, so that a tall phone screen and a
    # wide one both show the avatar, the trees or stones ahead and the open build site.
    children.append(obj("PlayerSpawn", (0, ground_y, -10)))
    children.append(obj("WeaponSpawn", (-1.5, ground_y, -5.5)))

    # The harvest segment: a level asks for up to 14 nodes (11 plain and 3 golden), and a node
    # takes a random free slot, so the slots are half again as many: 21 trees or 20 stones, in
    # three staggered rows ahead of the spawn.
    slots = 21 if forest else 20
    waypoints = []
    for i in range(slots):
        row, col = i // 7, i % 7
        x = -6 + col * 2 + (1 if row == 1 else 0)
        z = -1 + row * 3.5
        waypoints.append(obj(f"Waypoint{i}", (x, ground_y, z), components=[{"type": "TreeWaypoint"}]))
    seg_type = "TreeSegment" if forest else "StoneSegment"
    seg_fields = {"type": seg_type, "RespawnInterval": 3,
                  "waypoints": [f"@Segment/Waypoint{i}:TreeWaypoint" for i in range(slots)]}
    children.append(obj("Segment", components=[seg_fields], children=waypoints))

    children.extend(production_chain(forest, ground_y))
    icon = "icon_wood" if forest else "icon_stone"

    # The boat at the shore, its pad before it, and the boat-fill pad beside it.
    boat_table = {"levelResources": [{"resourceList": [price(t, n) for t, n in slot]}
                                     for slot in (FOREST_BOAT if forest else MINE_BOAT)]}
    children.append({
        "name": "Boat", "transform": {"position": [0, ground_y, 17]},
        "components": [
            {"type": "UnlockableBoat", "boatResources": boat_table, "boatModel": "@Boat/Model",
             "playerAnimator": "@Boat/Model/Seat:Animator",
             "boatPS": "@Boat/Model/Splash:ParticleSystem", "extraFillPS": "@Boat/FillSparkles:ParticleSystem",
             "canvas": "@Boat/Canvas:UnlockableCanvas", "deliveryTransform": "@Boat/Model",
             "exchangeTrigger": "@Boat/Pad:UnlockableExchangeTrigger",
             "OnResourcesCompletedEvent": [{"target": "@:Level", "method": "OnBoatCompleted"}]}],
        "children": [
            obj("Model", (0, 0, 4), components=[{"type": "BoatRotator"}], children=[
                obj("Hull", (0, 0.3, 0), scale=(3, 1, 6), components=[mesh("Box", "boat_hull")]),
                obj("Bow", (0, 0.3, 3), rot=(0, 45, 0), scale=(2.12, 1, 2.12), components=[mesh("Box", "boat_hull")]),
                obj("Stripe", (0, 0.55, 0), scale=(3.04, 0.14, 6.04), components=[mesh("Box", "boat_trim", cast=False)]),
                obj("Deck", (0, 0.81, 0.2), scale=(2.7, 0.04, 5.6), components=[mesh("Box", "boat_deck", cast=False)]),
                obj("Cabin", (0, 1.45, -1.2), scale=(2, 1.3, 2), components=[mesh("Box", "boat_trim")], children=[
                    obj("Roof", (0, 0.55, 0), scale=(1.15, 0.15, 1.15), components=[mesh("Box", "roof_blue")]),
                    obj("Window", (0, 0.1, 0.51), scale=(0.6, 0.3, 0.02), components=[mesh("Box", "window_glass", cast=False)])]),
                obj("Mast", (0, 2.8, 0.9), scale=(0.12, 2, 0.12), components=[mesh("Cylinder", "tree_log")]),
                obj("Flag", (0.45, 4.4, 0.9), scale=(0.8, 0.5, 0.04), components=[mesh("Box", "roof_red", cast=False)]),
                # The woodcutter at the helm, in front of the mast, facing the bow.
                obj("Seat", (0, 0.83, 1.9), scale=1.5, active=False, components=[
                    {"type": "Animator", "controller": "animators/Character"}], children=seated_woodcutter()),
                # The model lies along the shore and sails out broadside (its local -x is the
                # world's +z): spray off the side it pushes into the water, and a wake line from
                # each end of the side it leaves behind.
                obj("Splash", (-1.6, 0.1, 0), rot=(0, 0, 60), components=[
                    {"type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 8,
                     "rateOverTime": 25, "startLifetime": [0.5, 0.9], "startSpeed": [2, 3.5],
                     "startSize": [0.15, 0.35], "startColor": "#F2FAFFE6", "gravityModifier": 0.6,
                     "maxParticles": 60, "shape": "Cone", "shapeRadius": 0.8, "shapeAngle": 35,
                     "simulationSpace": "World"}]),
                obj("WakeL", (1.3, 0.05, -2.5), active=False, components=[wake_trail()]),
                obj("WakeR", (1.3, 0.05, 2.5), active=False, components=[wake_trail()]),
            ]),
            # Gold sparkles over the boat when the boat-fill offer pays.
            obj("FillSparkles", (0, 2, 4), components=[
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 1,
                 "rateOverTime": 0, "startLifetime": [0.8, 1.4], "startSpeed": [2, 4],
                 "startSize": [0.15, 0.3], "startColor": "#FFD640FF", "gravityModifier": 0.4,
                 "maxParticles": 80, "shape": "Sphere", "shapeRadius": 1.5, "simulationSpace": "World"}]),
            obj("Pad", (0, 0.5, 0), components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [3, 1, 3]},
                {"type": "UnlockableExchangeTrigger"}], children=pad_look(3, icon, y=-0.48)),
            # Half as large again as the sites' rows: the boat is the farthest thing in the opening view.
            obj("Canvas", (0, 3.5, 0.5), rot=(45, 0, 0), scale=0.03, components=[
                {"type": "RectTransform", "sizeDelta": [400, 100]},
                {"type": "Canvas", "renderMode": "WorldSpace"},
                {"type": "UnlockableCanvas", "entriesParent": "@Boat/Canvas/Entries", "unlockable": "@Boat:UnlockableBoat"}],
                # The size modifier sets a plain scale of 1.5, so it sits on the rows (scale 1),
                # not on the canvas, whose scale turns pixels into world units.
                children=[obj("Entries", components=[{"type": "RectTransform", "sizeDelta": [400, 60]},
                                                     {"type": "BoatCanvasSizeModifier"}])]),
        ]})
    children.append(obj("BoatFillPad", (-5, ground_y, 14), components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [2.5, 1, 2.5], "center": [0, 0.5, 0]},
        {"type": "ExtraFillBoatTrigger", "progressCanvas": "@BoatFillPad/Progress",
         "fillImage": "@BoatFillPad/Progress/Canvas/Ring:Image"}], children=[
        *pad_look(2.5, "icon_video", material="pad_offer"),
        prod.offer_ring((0, 2, 0), 0.01)]))
    # The pad's shown scale comes from its pop-in tween (1.3), so its look is authored at 1.
    children.append(obj("ExtraTreePad", (-14, ground_y, 14), active=False, components=[
        mesh("Plane", "pad_offer", cast=False),
        {"type": "BoxCollider", "isTrigger": True, "size": [1, 1, 1], "center": [0, 0.5, 0]},
        {"type": "ExtraTreeTrigger", "progressCanvas": "@ExtraTreePad/Progress",
         "fillImage": "@ExtraTreePad/Progress/Canvas/Ring:Image",
         "treesWrapper": "@ExtraTreePad/Label/Trees:Image", "stonesWrapper": "@ExtraTreePad/Label/Stones:Image",
         "nameText": "@ExtraTreePad/Label/Name:Text", "amountText": "@ExtraTreePad/Label/Amount:Text"}],
        scale=(2.5, 1, 2.5), children=[
        # The ring stands over the player's head, as on the other offer pads.
        prod.offer_ring((0, 2, 0), 0.008),
        # The offer's name, picture and boost, standing up behind the pad.
        obj("Label", (0, 1.6, 2.4), rot=(30, 0, 0), scale=0.01, components=[
            {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[
                {"name": "Trees", "components": [{"type": "RectTransform", "sizeDelta": [70, 70], "anchoredPosition": [-60, 30]},
                                                 {"type": "Image", "sprite": "sprite:icon_wood", "raycastTarget": False}]},
                {"name": "Stones", "components": [{"type": "RectTransform", "sizeDelta": [70, 70], "anchoredPosition": [-60, 30]},
                                                  {"type": "Image", "sprite": "sprite:icon_stone", "raycastTarget": False}]},
                {"name": "Name", "components": [{"type": "RectTransform", "sizeDelta": [120, 60], "anchoredPosition": [30, 40]},
                                                {"type": "Text", "text": "", "fontSize": 36, "alignment": "MiddleCenter",
                                                 "color": [1.0, 0.84, 0.25, 1], "raycastTarget": False}]},
                # Its text carries a size tag for the first line, so it is authored at size 1 and
                # scaled up to its pixel size.
                {"name": "Amount", "transform": {"scale": [44, 44, 1]},
                 "components": [{"type": "RectTransform", "sizeDelta": [4.5, 2], "anchoredPosition": [0, -40]},
                                {"type": "Text", "text": "", "fontSize": 1, "alignment": "MiddleCenter",
                                 "raycastTarget": False}]}]),
        obj("Frame", (0, 0.01, 0), rot=(90, 0, 0), scale=0.01, components=[
            {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[{"name": "Border", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
                                                        {"type": "Image", "sprite": "sprite:pad_frame",
                                                         "raycastTarget": False}]},
                      {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [50, 50]},
                                                      {"type": "Image", "sprite": "sprite:icon_video",
                                                       "raycastTarget": False}]}])]))

    # Where the treasure chest lands and where the golden-axe pickup waits.
    for i, (x, z) in enumerate([(-10, -4), (10, 8), (-4, 10)]):
        children.append(obj(f"ChestSpawn{i}", (x, ground_y, z)))
    for i, (x, z) in enumerate([(-9, -4), (-8, 9), (3, 10)]):
        children.append(obj(f"GoldenAxeSpawn{i}", (x, ground_y, z)))

    # The starting pile and its stack: logs side by side with a gap between their ends, stones a
    # hand apart, six by six to a layer, so even the largest pile (250) is a low heap of items.
    cell = (0.8, 0.28, 0.34) if forest else (0.52, 0.32, 0.38)
    children.append(obj("StartingPile", (-3.5, ground_y, -13.5), components=[
        {"type": "PickableStack", "MAX_X_ROWS": 6, "MAX_Z_ROWS": 6,
         "X_SPACING": cell[0], "Y_SPACING": cell[1], "Z_SPACING": cell[2],
         "X_OFFSET": -2.5 * cell[0], "Y_OFFSET": 0.15, "Z_OFFSET": -2.5 * cell[2],
         "SphericalMoveAnimation": False, "REFRESH_DEBUG_UPDATE": False},
        {"type": "PickablePile", "Type": res, "stack": "@StartingPile:PickableStack"}]))

    # The level label. The game writes the world's name as "<size=0.5>...</size>", half of the
    # text's own size, so the texts are authored at size 1 and scaled up to their pixel size.
    children.append(obj("Label", components=[{"type": "Canvas", "sortingOrder": 5}], children=[
        obj("LevelText", scale=[36, 36, 1], components=[
            {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
             "anchoredPosition": [-24, -20], "sizeDelta": [8, 2.6]},
            {"type": "Text", "fontSize": 1, "alignment": "UpperRight", "color": [1, 1, 1, 1]}]),
        obj("LevelText2", scale=[72, 72, 1], components=[
            {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
             "anchoredPosition": [0, 120], "sizeDelta": [10, 2.4]},
            {"type": "Text", "fontSize": 1, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}]),
    ]))
    if not forest:
        # The canvas is a screen root whose placement the UI layout sets every frame, so the part
        # that is shown and shrunk away is its child.
        children.append(obj("MoreLevelsCanvas", components=[{"type": "Canvas", "sortingOrder": 6}],
                            children=[obj("Panel", active=False, components=[
                                {"type": "RectTransform", "sizeDelta": [640, 160]}], children=[
                                obj("Text", components=[
                                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                     "sizeDelta": [-40, -20]},
                                    {"type": "Text", "text": "MORE LEVELS SOON", "fontSize": 56,
                                     "alignment": "MiddleCenter"}])])]))
        # The point the camera presents when the mine first loads.
        children.append(obj("MineViewpoint", (-9.5, -3.25, 6.2)))
    children.append(lab.lab(forest, ground_y))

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
        "boatTRs": ["@Boat/Model/WakeL:TrailRenderer", "@Boat/Model/WakeR:TrailRenderer"],
    }
    level_fields["treeSegment" if forest else "stoneSegment"] = "@Segment:" + seg_type
    if not forest:
        level_fields["moreLevelsCanvas"] = "@MoreLevelsCanvas/Panel"
    else:
        level_fields["extraLumbermansMgr"] = "@ExtraWorkers"
    if not forest:
        children.extend(iridium.field(ground_y, site, price))
    return {"name": "LevelForest" if forest else "LevelMine", "components": [level_fields],
            "children": children}


for kind, fname in (("forest", "LevelForest.json"), ("mine", "LevelMine.json")):
    with open(os.path.join(ROOT, fname), "w") as f:
        json.dump(level(kind), f, indent=1, ensure_ascii=False)
        f.write("\n")
