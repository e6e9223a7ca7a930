"""The iridium field of the mine template: crystal nodes in a middle part and two side parts, the
rocks that wall off each side until its build site is paid, the field's boundary zone, the rental
site at its front edge with the parked vehicle, the spot the avatar hops to, the refill ring, and
decorative crystals round the field. make_levels.py adds it to the mine; it comes after the boat in
the level's hierarchy, so the save indexes of the sites before it stay as they were."""

from production import _mesh, _obj

ROOT = "IridiumField"
# The field's middle: three columns of nodes across x, four rows along z.
MID_X = (15.5, 17.0, 18.5)
MID_Z = (0.6, 2.0, 3.4, 4.8)
# The side parts, one column each, behind a wall of rocks.
LEFT_X, RIGHT_X = 13.3, 20.6
SIDE_Z = (0.9, 2.6, 4.3)
LEFT_WALL_X, RIGHT_WALL_X = 14.4, 19.55
# The boundary zone: the ride ends when the avatar leaves it.
ZONE_CENTRE, ZONE_SIZE = (17.0, 2.4), (9.4, 8.6)
# The rental site in front of the field, the parked vehicle and where the avatar lands.
RENTAL_AT = (12.0, -3.2)
PARKED_AT = (15.0, -0.9)
JUMP_AT = (15.0, -1.0)
# The side sites, on foot outside the zone, before each side.
LEFT_SITE_AT = (10.6, 4.6)
RIGHT_SITE_AT = (19.6, 9.0)

# The nodes' layer (the harvester on the avatar's vehicle searches it).
LAYER = "Iridium"


def _crystal_models(material):
    """Two looks of a crystal cluster: spikes out of one centre, so any turn looks grown."""
    spikes = [((0, 0.22, 0), (0, 0, 0), (0.32, 0.7, 0.32)),
              ((0.14, 0.12, 0.05), (0, 0, -38), (0.22, 0.5, 0.22)),
              ((-0.12, 0.1, -0.08), (20, 0, 40), (0.2, 0.45, 0.2)),
              ((0.02, 0.08, 0.16), (42, 0, 0), (0.18, 0.4, 0.18))]
    blocks = [((0, 0.18, 0), (0, 45, 0), (0.3, 0.6, 0.3)),
              ((0.16, 0.08, 0.1), (18, 20, -30), (0.2, 0.42, 0.2)),
              ((-0.15, 0.06, 0.06), (-25, 10, 32), (0.18, 0.38, 0.18))]
    return [
        _obj("Model0", children=[_obj(f"Spike{i}", p, rot=r, scale=s, components=[_mesh("Cone", material)])
                                 for i, (p, r, s) in enumerate(spikes)]),
        _obj("Model1", children=[_obj(f"Block{i}", p, rot=r, scale=s, components=[_mesh("Box", material)])
                                 for i, (p, r, s) in enumerate(blocks)]),
    ]


def _node(path, name, x, z, g):
    p = f"{path}/{name}"
    node = _obj(name, (x, g, z), components=[
        {"type": "SphereCollider", "isTrigger": True, "center": [0, 0.45, 0], "radius": 0.45},
        {"type": "IridiumNode", "models": [f"@{p}/Crystal/Model0", f"@{p}/Crystal/Model1"],
         "scaleWrapper": f"@{p}/Crystal", "col": f"@{p}:SphereCollider",
         "hitPS": f"@{p}/Chips:ParticleSystem", "shinePS": f"@{p}/Shine:ParticleSystem"}],
        children=[
            _obj("Crystal", (0, 0.45, 0), children=_crystal_models("pickable_iridium")),
            _obj("Chips", (0, 0.5, 0), components=[{
                "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.3,
                "rateOverTime": 0, "startLifetime": [0.3, 0.6], "startSpeed": [2, 4], "startSize": [0.06, 0.14],
                "startColor": "#B58CFFFF", "gravityModifier": 1, "maxParticles": 30, "shape": "Sphere",
                "shapeRadius": 0.2, "simulationSpace": "World"}]),
            _obj("Shine", (0, 0.7, 0), components=[{
                "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 2,
                "rateOverTime": 2, "startLifetime": [0.6, 1.0], "startSpeed": [0.1, 0.3],
                "startSize": [0.08, 0.16], "startColor": "#F2E6FFCC", "gravityModifier": -0.05,
                "maxParticles": 6, "shape": "Sphere", "shapeRadius": 0.35, "simulationSpace": "World"}]),
        ])
    node["layer"] = LAYER
    return node


def _rock(name, x, z, g, turn):
    """A blocking rock: a collider the avatar and the vehicle drive round."""
    return _obj(name, (x, g, z), rot=(0, turn, 0), children=[
        _obj("Block", (0, 0.55, 0), rot=(3, 0, -4), scale=(1.0, 1.1, 1.7),
             components=[_mesh("Box", "cliff"), {"type": "BoxCollider"}]),
        _obj("Cap", (0.1, 1.15, -0.1), rot=(0, 25, 5), scale=(0.6, 0.35, 1.0), components=[_mesh("Box", "cliff_dark")]),
    ])


def _parked_vehicle():
    """The harvesting vehicle standing at the field's front, the grinder ahead of its cab."""
    return [
        _obj("Cab", (0, 0.7, 0.6), scale=(1.2, 0.9, 0.9), components=[_mesh("Box", "metal_blue")]),
        _obj("Window", (0, 0.85, 1.06), scale=(0.9, 0.35, 0.02), components=[_mesh("Box", "window_glass", cast=False)]),
        _obj("Bed", (0, 0.5, -0.6), scale=(1.3, 0.5, 1.5), components=[_mesh("Box", "metal_steel")]),
        _obj("Grinder", (0, 0.3, 1.3), rot=(0, 0, 90), scale=(0.5, 0.7, 0.5), components=[_mesh("Cylinder", "stone_dark")]),
        *[_obj(f"Wheel{i}", (x, 0.25, z), rot=(0, 0, 90), scale=(0.5, 0.12, 0.5), components=[_mesh("Cylinder", "eye_dark")])
          for i, (x, z) in enumerate([(-0.68, 0.6), (0.68, 0.6), (-0.68, -0.8), (0.68, -0.8)])],
    ]


def _refill_ring(at):
    return _obj("Refill", at, rot=(45, 0, 0), scale=0.01, active=False, components=[
        {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
        children=[_obj("Ring", components=[{"type": "RectTransform", "sizeDelta": [150, 150]},
                                           {"type": "Image", "sprite": "sprite:progress_ring",
                                            "color": [0.72, 0.52, 1.0, 1], "imageType": "Filled",
                                            "fillMethod": "Radial360", "fillAmount": 1}]),
                  _obj("Icon", components=[{"type": "RectTransform", "sizeDelta": [70, 70]},
                                           {"type": "Image", "sprite": "sprite:icon_iridium", "raycastTarget": False}])])


def _decor_crystals(g):
    spots = [(12.6, -1.8), (21.2, -1.6), (12.4, 6.6), (21.3, 6.4), (14.6, 6.9), (19.4, 7.0), (21.4, 2.4)]
    out = []
    for i, (x, z) in enumerate(spots):
        p = f"{ROOT}/Decor{i}"
        out.append(_obj(f"Decor{i}", (x, g + 0.35, z), components=[
            {"type": "IridiumPlaceholderRandomizer", "models": [f"@{p}/Model0", f"@{p}/Model1"]}],
            children=_crystal_models("crystal")))
    return out


def field(g, site, price):
    """The field's objects for the mine at ground height g; `site` and `price` make the three
    build sites from the shared template."""
    kids = [
        _obj("Floor", (17.0, g + 0.015, 2.4), scale=(9.2, 1, 7.4), components=[
            {"type": "NavMeshModifier", "ignoreFromBuild": True}, _mesh("Plane", "stone_dark", cast=False)]),
        _obj("Zone", (ZONE_CENTRE[0], g, ZONE_CENTRE[1]), components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [ZONE_SIZE[0], 3, ZONE_SIZE[1]], "center": [0, 1.5, 0]},
            {"type": "IridiumFieldEntryTrigger", "fieldActivator": f"@{ROOT}:IridiumFieldActivator"}]),
        _obj("ParkedVehicle", (PARKED_AT[0], g, PARKED_AT[1]), children=_parked_vehicle()),
        _obj("JumpTarget", (JUMP_AT[0], g, JUMP_AT[1])),
        _refill_ring((PARKED_AT[0], g + 2.6, PARKED_AT[1])),
        # What the rental and the side sites raise when paid: nothing stands up in their place.
        _obj("RentalPaid", active=False),
        _obj("LeftOpen", active=False),
        _obj("RightOpen", active=False),
    ]
    mid, left, right, left_rocks, right_rocks = [], [], [], [], []
    for r, z in enumerate(MID_Z):
        for c, x in enumerate(MID_X):
            name = f"Mid{len(mid)}"
            kids.append(_node(ROOT, name, x + (0.35 if r % 2 else 0), z, g))
            mid.append(f"@{ROOT}/{name}:IridiumNode")
    for i, z in enumerate(SIDE_Z):
        kids.append(_node(ROOT, f"Left{i}", LEFT_X, z, g))
        left.append(f"@{ROOT}/Left{i}:IridiumNode")
        kids.append(_node(ROOT, f"Right{i}", RIGHT_X, z, g))
        right.append(f"@{ROOT}/Right{i}:IridiumNode")
    for i, z in enumerate((-0.1, 1.6, 3.3, 5.0)):
        kids.append(_rock(f"LeftRock{i}", LEFT_WALL_X, z, g, (i * 23) % 40 - 20))
        left_rocks.append(f"@{ROOT}/LeftRock{i}")
        kids.append(_rock(f"RightRock{i}", RIGHT_WALL_X, z, g, (i * 31) % 40 - 20))
        right_rocks.append(f"@{ROOT}/RightRock{i}")
    kids.extend(_decor_crystals(g))

    out = [_obj(ROOT, components=[
        {"type": "IridiumField", "midNodes": mid, "leftNodes": left, "rightNodes": right,
         "leftUnlockable": "@IridiumLeftSite:Unlockable", "rightUnlockable": "@IridiumRightSite:Unlockable",
         "leftSideStones": left_rocks, "rightSideStones": right_rocks},
        {"type": "IridiumFieldActivator", "iridiumField": f"@{ROOT}:IridiumField",
         "unlockable": "@IridiumRental:Unlockable", "placeholderVehicle": f"@{ROOT}/ParkedVehicle",
         "targetPlayerJumpPosition": f"@{ROOT}/JumpTarget", "refillImage": f"@{ROOT}/Refill/Ring:Image",
         "refillImageWrapper": f"@{ROOT}/Refill", "RefillTime": 10}], children=kids)]
    # The rental asks for made goods only, so it opens once the smithy and the oil pump stand; the
    # side sites cost more and add a column of nodes each.
    out.append(site("IridiumRental", (RENTAL_AT[0], g, RENTAL_AT[1]), [price("TITANIUM", 4), price("OIL", 2)],
                    icon="icon_iridium", building=f"{ROOT}/RentalPaid",
                    calls=[(f"@{ROOT}:IridiumFieldActivator", "OnAllCollected")]))
    out.append(site("IridiumLeftSite", (LEFT_SITE_AT[0], g, LEFT_SITE_AT[1]),
                    [price("STONE", 40), price("TITANIUM", 12)], icon="icon_iridium", building=f"{ROOT}/LeftOpen",
                    calls=[(f"@{ROOT}:IridiumField", "Initialize")]))
    out.append(site("IridiumRightSite", (RIGHT_SITE_AT[0], g, RIGHT_SITE_AT[1]),
                    [price("STONE", 40), price("TITANIUM", 12)], icon="icon_iridium", building=f"{ROOT}/RightOpen",
                    calls=[(f"@{ROOT}:IridiumField", "Initialize")]))
    return out
