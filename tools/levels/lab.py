"""The lab of both level templates: the lab building, its own build site (which the lab re-prices
for each experiment and unlocks itself), the sign to the boat, and the experiments with the objects
they reveal around the lab. make_levels.py places it with one call; the level shows it from the
second level on."""

from production import _mesh, _obj


def _part(name, pos, scale, kind, material, rot=None, solid=False):
    """One primitive of an experiment's object; `solid` ones block the way."""
    comps = [_mesh(kind, material)]
    if solid:
        comps.append({"type": "BoxCollider"})
    return _obj(name, pos, rot=rot, scale=scale, components=comps)


def _price(*lines):
    return [{"type": kind, "requiredAmount": amount} for kind, amount in lines]


# The lab stands at the east side of the meadow; its site lies to the west of it, towards the trees.
LAB_AT = (14, 10)
SITE_AT = (-5.5, 1)
# Where the experiments' objects stand, in the world's x and z: along the east fence and along the
# shore, clear of the corn field, the pads and the ways between them.
SPOTS = [(19, 4), (19, 8.5), (19, 13), (19.5, 17.5), (14, 16), (9.5, 16), (19.5, -1), (5, 17.5)]
# The mine's iridium field and its side sites take the east fence in front of the lab: the
# objects that would stand there go behind the lab, towards the shore.
MINE_SPOTS = [(16.6, 13.6), (11.4, 13.8), (19, 13), (19.5, 17.5), (14, 16), (9.5, 16), (16.5, 18.3), (5, 17.5)]


# ---- the forest's objects ----

def beehives():
    return [_part(f"Hive{i}", (x, 0.45, z), (0.7, 0.9, 0.7), "Box", "hat_yellow", solid=True)
            for i, (x, z) in enumerate([(-0.9, 0), (0.9, 0), (0, 1.1)])] + [
        _part(f"Lid{i}", (x, 0.95, z), (0.85, 0.1, 0.85), "Box", "wall_wood")
        for i, (x, z) in enumerate([(-0.9, 0), (0.9, 0), (0, 1.1)])]


def coal_kiln():
    return [
        _part("Dome", (0, 0.8, 0), (2.2, 1.6, 2.2), "Sphere", "stone_dark", solid=True),
        _part("Mouth", (0, 0.45, -1.05), (0.7, 0.6, 0.1), "Box", "door_dark"),
        _part("Chimney", (0.5, 1.9, 0.3), (0.3, 0.9, 0.3), "Cylinder", "stone_grey"),
        _part("Coal", (-1.3, 0.2, -0.6), (0.7, 0.4, 0.7), "Sphere", "eye_dark"),
    ]


def windmill():
    return [
        _part("Tower", (0, 1.6, 0), (1.6, 1.6, 1.6), "Cylinder", "wall_plaster", solid=True),
        _part("Cap", (0, 3.45, 0), (1.8, 0.9, 1.8), "Cone", "roof_red"),
        _part("Hub", (0, 2.9, -0.9), (0.3, 0.3, 0.3), "Sphere", "tree_log"),
        _part("SailA", (0, 2.9, -1.0), (0.35, 3.4, 0.05), "Box", "wall_wood", rot=(0, 0, 45)),
        _part("SailB", (0, 2.9, -1.0), (0.35, 3.4, 0.05), "Box", "wall_wood", rot=(0, 0, -45)),
    ]


def greenhouse():
    return [
        _part("Base", (0, 0.15, 0), (3, 0.3, 2.2), "Box", "wall_wood", solid=True),
        _part("Glass", (0, 0.95, 0), (2.8, 1.3, 2.0), "Box", "window_glass"),
        _part("Ridge", (0, 1.7, 0), (2.9, 0.12, 0.2), "Box", "wall_plaster"),
        _part("Plant", (0.7, 0.7, 0), (0.5, 0.6, 0.5), "Sphere", "bush"),
    ]


def water_tower():
    return [_part(f"Leg{i}", (x, 1.2, z), (0.15, 1.2, 0.15), "Cylinder", "tree_log")
            for i, (x, z) in enumerate([(-0.7, -0.7), (0.7, -0.7), (0.7, 0.7), (-0.7, 0.7)])] + [
        _part("Tank", (0, 3.0, 0), (1.9, 1.1, 1.9), "Cylinder", "wall_wood", solid=True),
        _part("Roof", (0, 4.3, 0), (2.1, 0.8, 2.1), "Cone", "roof_teal"),
    ]


def saw_bench():
    return [
        _part("Table", (0, 0.5, 0), (2.4, 0.2, 1.0), "Box", "wall_wood", solid=True),
        _part("LegL", (-1.0, 0.2, 0), (0.2, 0.4, 0.8), "Box", "tree_log"),
        _part("LegR", (1.0, 0.2, 0), (0.2, 0.4, 0.8), "Box", "tree_log"),
        _part("Blade", (0, 0.75, 0), (0.7, 0.04, 0.7), "Cylinder", "metal_steel", rot=(90, 0, 0)),
        _part("Logs", (0, 0.3, 1.0), (0.35, 1.2, 0.35), "Cylinder", "tree_log", rot=(0, 0, 90)),
    ]


def observatory():
    return [
        _part("Walls", (0, 1.0, 0), (2.6, 2.0, 2.6), "Cylinder", "wall_plaster", solid=True),
        _part("Dome", (0, 2.1, 0), (2.5, 2.0, 2.5), "Sphere", "metal_blue"),
        _part("Telescope", (0.4, 3.0, -0.4), (0.3, 1.2, 0.3), "Cylinder", "metal_steel", rot=(-40, 0, 0)),
    ]


def lighthouse():
    return [
        _part("Tower", (0, 2.2, 0), (1.3, 2.2, 1.3), "Cylinder", "wall_plaster", solid=True),
        _part("Band", (0, 2.6, 0), (1.34, 0.4, 1.34), "Cylinder", "roof_red"),
        _part("Lamp", (0, 4.7, 0), (0.9, 0.6, 0.9), "Cylinder", "hat_yellow"),
        _part("Top", (0, 5.3, 0), (1.1, 0.6, 1.1), "Cone", "roof_red"),
    ]


# ---- the mine's objects ----

def crystal_lamps():
    return [part for i, (x, z) in enumerate([(-0.9, 0), (0.9, 0.3), (0, 1.1)]) for part in (
        _part(f"Post{i}", (x, 0.8, z), (0.15, 0.8, 0.15), "Cylinder", "metal_steel", solid=True),
        _part(f"Crystal{i}", (x, 1.9, z), (0.35, 0.6, 0.35), "Cone", "crystal"))]


def drill_rig():
    return [
        _part("Base", (0, 0.3, 0), (2.2, 0.6, 2.2), "Box", "stone_dark", solid=True),
        _part("Mast", (0, 2.2, 0), (0.4, 3.2, 0.4), "Box", "hat_yellow"),
        _part("Bit", (0, 0.6, -0.8), (0.25, 0.6, 0.25), "Cone", "metal_steel", rot=(180, 0, 0)),
        _part("Motor", (0.6, 1.0, 0.4), (0.7, 0.6, 0.7), "Box", "metal_blue"),
    ]


def ore_cart():
    return [
        _part("Rails", (0, 0.05, 0), (0.9, 0.1, 3.0), "Box", "rail"),
        _part("Tub", (0, 0.7, 0), (1.2, 0.8, 1.6), "Box", "metal_steel", solid=True),
        _part("Ore", (0, 1.15, 0), (1.0, 0.4, 1.3), "Sphere", "crystal"),
        _part("WheelF", (0, 0.25, -0.5), (0.5, 0.08, 0.5), "Cylinder", "eye_dark", rot=(0, 0, 90)),
        _part("WheelB", (0, 0.25, 0.5), (0.5, 0.08, 0.5), "Cylinder", "eye_dark", rot=(0, 0, 90)),
    ]


def radio_mast():
    return [
        _part("Hut", (0, 0.6, 0.6), (1.4, 1.2, 1.2), "Box", "wall_plaster", solid=True),
        _part("Mast", (0, 2.6, -0.4), (0.12, 2.6, 0.12), "Cylinder", "metal_steel"),
        _part("Dish", (0, 4.0, -0.6), (0.9, 0.15, 0.9), "Cylinder", "metal_blue", rot=(60, 0, 0)),
        _part("Light", (0, 5.25, -0.4), (0.2, 0.2, 0.2), "Sphere", "roof_red"),
    ]


def furnace():
    return [
        _part("Body", (0, 1.0, 0), (2.2, 2.0, 2.0), "Box", "stone_dark", solid=True),
        _part("Glow", (0, 0.7, -1.01), (0.9, 0.6, 0.04), "Box", "hat_yellow"),
        _part("Stack", (0.6, 2.8, 0.4), (0.45, 1.6, 0.45), "Cylinder", "metal_steel"),
    ]


def crane():
    return [
        _part("Base", (0, 0.25, 0), (1.6, 0.5, 1.6), "Box", "stone_dark", solid=True),
        _part("Tower", (0, 2.5, 0), (0.35, 4.0, 0.35), "Box", "hat_yellow"),
        _part("Jib", (0.9, 4.5, 0), (3.2, 0.3, 0.3), "Box", "hat_yellow"),
        _part("Hook", (2.2, 3.6, 0), (0.06, 1.6, 0.06), "Cylinder", "metal_steel"),
        _part("Load", (2.2, 2.7, 0), (0.6, 0.4, 0.6), "Box", "metal_blue"),
    ]


def conveyor():
    return [
        _part("Belt", (0, 0.8, 0), (0.9, 0.15, 3.2), "Box", "eye_dark", rot=(15, 0, 0), solid=True),
        _part("LegA", (0, 0.35, -1.2), (0.15, 0.7, 0.15), "Box", "metal_steel"),
        _part("LegB", (0, 0.6, 1.2), (0.15, 1.2, 0.15), "Box", "metal_steel"),
        _part("Rock", (0, 1.05, 0.3), (0.5, 0.35, 0.5), "Sphere", "stone_grey"),
    ]


def beacon():
    return [
        _part("Plinth", (0, 0.4, 0), (1.6, 0.8, 1.6), "Box", "stone_grey", solid=True),
        _part("Spire", (0, 2.2, 0), (0.6, 2.8, 0.6), "Cone", "metal_blue"),
        _part("Crystal", (0, 3.9, 0), (0.7, 0.9, 0.7), "Sphere", "crystal"),
    ]


# The experiments of each world in the order the lab sells them: name, the level it is meant
# for, its object's parts and its price. Prices are about half of what the boat asks on the same
# level, made goods included, and never below the level before, so that a level's own buildings
# pay them. The forest's first level sells two: the lab's opening (the card "Open the lab") and the
# kiln (the card "Pay for an experiment").
FOREST = [
    ("Beehives", 1, beehives, _price(("WOOD", 20))),
    ("CoalKiln", 1, coal_kiln, _price(("WOOD", 25), ("BRICK", 5))),
    ("Windmill", 2, windmill, _price(("WOOD", 30), ("BRICK", 8), ("CORN", 3))),
    ("Greenhouse", 3, greenhouse, _price(("WOOD", 35), ("BRICK", 10), ("CORN", 5))),
    ("WaterTower", 4, water_tower, _price(("WOOD", 40), ("BRICK", 35), ("CORN", 5))),
    ("SawBench", 5, saw_bench, _price(("WOOD", 60), ("BRICK", 40), ("CORN", 5))),
    ("Observatory", 6, observatory, _price(("WOOD", 80), ("BRICK", 45), ("CORN", 5))),
    ("Lighthouse", 7, lighthouse, _price(("WOOD", 100), ("BRICK", 50), ("CORN", 5))),
]
MINE = [
    ("CrystalLamps", 8, crystal_lamps, _price(("STONE", 20), ("TITANIUM", 3))),
    ("DrillRig", 9, drill_rig, _price(("STONE", 30), ("TITANIUM", 6))),
    ("OreCart", 10, ore_cart, _price(("STONE", 40), ("TITANIUM", 10), ("OIL", 3))),
    ("RadioMast", 11, radio_mast, _price(("STONE", 55), ("TITANIUM", 20), ("OIL", 6))),
    ("Furnace", 12, furnace, _price(("STONE", 100), ("TITANIUM", 50), ("OIL", 12))),
    ("Crane", 13, crane, _price(("STONE", 130), ("TITANIUM", 70), ("OIL", 16))),
    ("Conveyor", 14, conveyor, _price(("STONE", 160), ("TITANIUM", 95), ("OIL", 20))),
    ("Beacon", 15, beacon, _price(("STONE", 200), ("TITANIUM", 130), ("OIL", 25))),
]


def _sign():
    """The sign over the lab that sends the player to the boat: a dark panel with its words and an
    arrow, standing up like the price rows."""
    return _obj("GoToBoat", (0, 4.6, -0.5), rot=(45, 0, 0), scale=0.02, components=[
        {"type": "RectTransform", "sizeDelta": [300, 90]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
        children=[
            {"name": "Background", "components": [
                {"type": "RectTransform", "sizeDelta": [300, 90]},
                {"type": "Image", "color": "#1E2836C0", "raycastTarget": False, "sprite": "sprite:panel"}]},
            {"name": "Text", "components": [
                {"type": "RectTransform", "sizeDelta": [220, 80], "anchoredPosition": [-25, 0]},
                {"type": "Text", "text": "TO THE BOAT", "fontSize": 32, "alignment": "MiddleCenter",
                 "raycastTarget": False}]},
            # The boat lies to the west and north: the arrow turns that way.
            {"name": "Arrow", "transform": {"rotation": [0, 0, -135]}, "components": [
                {"type": "RectTransform", "sizeDelta": [50, 50], "anchoredPosition": [115, 0]},
                {"type": "Image", "sprite": "sprite:arrow_down", "raycastTarget": False}]}])


def _building():
    """The lab itself: a plastered house with a purple dome, a door and a flask on the roof."""
    return _obj("Building", (0, 1, 0), scale=(3, 2, 3), components=[_mesh("Box", "wall_plaster"),
                                                                     {"type": "BoxCollider"}], children=[
        _obj("Dome", (0, 0.5, 0), scale=(0.8, 0.7, 0.8), components=[_mesh("Sphere", "lab_purple")]),
        _obj("Door", (0, -0.2, -0.505), scale=(0.25, 0.55, 0.02), components=[_mesh("Box", "door_dark", cast=False)]),
        _obj("Flask", (0.32, 0.75, -0.3), scale=(0.12, 0.3, 0.12), components=[_mesh("Cylinder", "crystal")])])


def lab(forest, ground_y):
    """The Lab object with its component, its building, site, sign and experiments."""
    experiments = FOREST if forest else MINE
    objects = []
    entries = []
    for (name, level, parts, lines), (x, z) in zip(experiments, SPOTS if forest else MINE_SPOTS):
        objects.append(_obj(name, (x - LAB_AT[0], 0, z - LAB_AT[1]), active=False, children=parts()))
        entries.append({"requiredResources": lines, "unlockAtLevel": level,
                        "gobToUnlock": f"@Lab/Experiments/{name}"})
    icon = "icon_wood" if forest else "icon_stone"
    site = {"template": "templates/BuildSite", "name": "Site",
            "transform": {"position": [SITE_AT[0], 0, SITE_AT[1]]},
            "overrides": {"": {"Unlockable": {"ManualUnlock": True, "requiredResources": []}},
                          "Pad/Frame/Icon": {"Image": {"sprite": "sprite:" + icon}}}}
    return _obj("Lab", (LAB_AT[0], ground_y, LAB_AT[1]), active=False, components=[
        {"type": "Lab", "labResources": entries, "unlockable": "@Lab/Site:Unlockable",
         "goToBoatCanvas": "@Lab/GoToBoat"}],
        children=[_building(), site, _sign(), _obj("Experiments", children=objects)])
