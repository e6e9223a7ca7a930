"""The production chains of the two level templates: factories with their pads, stacks and
counters, the lumber mill with its workers, carriers between pads, the corn field, the hay ground,
the extra workers, the miner trucks, the smithy and the oil pump. make_levels.py places them; every
piece here starts hidden and is revealed by the build site that names it."""


def _obj(name, pos=(0, 0, 0), rot=None, scale=None, components=(), children=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    t = {"position": [round(v, 3) for v in pos]}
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


def _mesh(kind, material, cast=True):
    m = {"type": "MeshRenderer", "mesh": kind, "sharedMaterials": ["material:" + material]}
    if not cast:
        m["castShadows"] = False
    return m


ICONS = {"WOOD": "icon_wood", "BRICK": "icon_brick", "CORN": "icon_corn", "STONE": "icon_stone",
         "TITANIUM": "icon_titanium", "OIL": "icon_oil"}


def _pad_look(size, icon, y=-0.48):
    px = int(size * 100)
    return [
        _obj("Mark", (0, y, 0), scale=(size, 1, size), components=[
            {"type": "NavMeshModifier", "ignoreFromBuild": True}, _mesh("Plane", "pad", cast=False)]),
        _obj("Frame", (0, y + 0.01, 0), rot=(90, 0, 0), scale=0.01, components=[
            {"type": "RectTransform", "sizeDelta": [px, px]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[
                {"name": "Border", "components": [{"type": "RectTransform", "sizeDelta": [px, px]},
                                                  {"type": "Image", "sprite": "sprite:pad_frame",
                                                   "raycastTarget": False}]},
                {"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [px // 2, px // 2]},
                                                {"type": "Image", "sprite": "sprite:" + icon,
                                                 "color": [1, 1, 1, 0.9], "raycastTarget": False}]}]),
    ]


def exchange_pad(name, local, kind, icon, size=2.6):
    """A factory pad: a trigger box standing on the ground, with the pad's look."""
    return _obj(name, (local[0], 0.5, local[2]), components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [size, 1, size]},
        {"type": "FactoryExchangeTrigger", "exchangeType": kind}], children=_pad_look(size, icon))


def counter(path, name, local, kind, factory_ref, with_icon=True):
    """A floating counter of a factory's input or output ("12/40" beside the resource's icon)."""
    base = f"{path}/{name}"
    fields = {"type": "FactoryCanvas", "canvasType": kind, "amountText": f"@{base}/Row/Amount:Text",
              "factory": factory_ref}
    row = [{"name": "Background", "components": [
        {"type": "RectTransform", "sizeDelta": [170, 60]},
        {"type": "Image", "color": "#1E2836C0", "raycastTarget": False, "sprite": "sprite:panel"}]},
        {"name": "Amount", "components": [
            {"type": "RectTransform", "sizeDelta": [110, 50], "anchoredPosition": [22 if with_icon else 0, 0]},
            {"type": "Text", "text": "0/0", "fontSize": 30, "alignment": "MiddleCenter", "raycastTarget": False}]}]
    if with_icon:
        fields["icon"] = f"@{base}/Row/Icon:Image"
        row.append({"name": "Icon", "components": [
            {"type": "RectTransform", "sizeDelta": [44, 44], "anchoredPosition": [-52, 0]},
            {"type": "Image", "raycastTarget": False}]})
    return _obj(name, local, rot=(45, 0, 0), scale=0.02, components=[
        {"type": "RectTransform", "sizeDelta": [180, 70]}, {"type": "Canvas", "renderMode": "WorldSpace"},
        fields], children=[_obj("Row", components=[{"type": "RectTransform", "sizeDelta": [170, 60]}],
                                children=row)])


def output_stack(name, local):
    return _obj(name, local, components=[{
        "type": "PickableStack", "MAX_X_ROWS": 3, "MAX_Z_ROWS": 3, "X_SPACING": 0.55, "Y_SPACING": 0.3,
        "Z_SPACING": 0.55, "X_OFFSET": -0.55, "Y_OFFSET": 0.15, "Z_OFFSET": -0.55,
        "SphericalMoveAnimation": False, "REFRESH_DEBUG_UPDATE": False}])


def energy_bar(path, name, local):
    base = f"{path}/{name}"
    return _obj(name, local, scale=0.01, components=[
        {"type": "RectTransform", "sizeDelta": [120, 22]}, {"type": "Canvas", "renderMode": "WorldSpace"},
        {"type": "EnergyCanvas", "fillImage": f"@{base}/Fill:Image"}], children=[
        {"name": "Back", "components": [{"type": "RectTransform", "sizeDelta": [120, 22]},
                                        {"type": "Image", "color": "#1E2836C0", "raycastTarget": False}]},
        {"name": "Fill", "components": [{"type": "RectTransform", "sizeDelta": [114, 16]},
                                        {"type": "Image", "color": "#4CD964FF", "imageType": "Filled",
                                         "fillMethod": "Horizontal", "fillAmount": 1, "raycastTarget": False}]}])


def hungry_sign(name, local, icon):
    return _obj(name, local, scale=0.01, active=False, components=[
        {"type": "RectTransform", "sizeDelta": [60, 60]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
        children=[{"name": "Icon", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]},
                                                  {"type": "Image", "sprite": "sprite:" + icon,
                                                   "raycastTarget": False}]}])


def figure(shirt="shirt_red", hat="hat_yellow"):
    """A standing worker in the avatar's colours, facing +z, feet at the object's origin."""
    return [
        _obj("LegL", (-0.12, 0.35, 0), scale=(0.16, 0.7, 0.18), components=[_mesh("Box", "overalls_blue")]),
        _obj("LegR", (0.12, 0.35, 0), scale=(0.16, 0.7, 0.18), components=[_mesh("Box", "overalls_blue")]),
        _obj("Torso", (0, 0.98, 0), scale=(0.46, 0.56, 0.3), components=[_mesh("Box", shirt)]),
        _obj("ArmL", (-0.3, 1.0, 0.12), rot=(-50, 0, 0), scale=(0.12, 0.46, 0.12), components=[_mesh("Box", shirt)]),
        _obj("ArmR", (0.3, 1.0, 0.12), rot=(-50, 0, 0), scale=(0.12, 0.46, 0.12), components=[_mesh("Box", shirt)]),
        _obj("Axe", (0, 1.05, 0.45), rot=(-30, 0, 0), scale=(0.06, 0.06, 0.5), components=[_mesh("Box", "tree_log")]),
        _obj("Head", (0, 1.45, 0), scale=(0.32, 0.32, 0.32), components=[_mesh("Sphere", "skin")]),
        _obj("Hat", (0, 1.6, 0), scale=(0.36, 0.1, 0.36), components=[_mesh("Cylinder", hat)]),
    ]


def house(material="wall_wood", roof="roof_red", size=(3, 2.4, 3)):
    """A factory's building: walls with a collider the avatar walks round, a roof, a door."""
    sx, sy, sz = size
    return _obj("Body", (0, sy / 2, 0), children=[
        _obj("Walls", scale=(sx, sy, sz), components=[_mesh("Box", material), {"type": "BoxCollider"}]),
        _obj("Roof", (0, sy / 2 + 0.2, 0), scale=(sx + 0.3, 0.4, sz + 0.3), components=[_mesh("Box", roof)]),
        _obj("Door", (0, -sy / 2 + 0.6, sz / 2 + 0.01), scale=(0.7, 1.2, 0.02),
             components=[_mesh("Box", "door_dark", cast=False)]),
        _obj("Chimney", (sx * 0.3, sy / 2 + 0.8, -sz * 0.2), scale=(0.4, 0.9, 0.4), components=[_mesh("Box", "stone_dark")]),
    ])


def factory_fields(kind, **fields):
    f = {"type": kind}
    f.update(fields)
    return f


# ---- forest ----------------------------------------------------------------------------------

def mill_worker(path, name, pos, tree_pos, feeder_id=1, active=True):
    """A mill worker beside his own tree: he faces the tree and chops it."""
    me = f"{path}/{name}"
    return [
        _obj(name, pos, active=active, rot=(0, 90 if tree_pos[0] > pos[0] else -90, 0), components=[
            {"type": "Lumberman", "animator": f"@{me}:Animator", "energyCanvas": f"@{me}/Bar:EnergyCanvas",
             "hungryCanvas": f"@{me}/Hungry", "FeederId": feeder_id, "tree": f"@{path}/{name}Tree:Tree"},
            {"type": "Animator", "controller": "animators/Character"},
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "CapsuleCollider", "isTrigger": True, "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}],
            children=[*figure(shirt="overalls_blue", hat="hat_yellow"),
                      energy_bar(me, "Bar", (0, 2.2, 0)), hungry_sign("Hungry", (0, 2.7, 0), "icon_corn")]),
        {"template": "templates/Tree", "name": f"{name}Tree", "active": active,
         "transform": {"position": list(tree_pos)},
         "overrides": {"": {"Tree": {"lumberman": f"@{me}:Lumberman"}}}},
    ]


def lumber_mill(at):
    """The first lumber mill: two mill groups of workers beside their trees (the second group
    hired by a site of its own), and a pickup pad before the mill's output stack."""
    p = "LumberMill"
    ref = f"@{p}:LumbermanFactory"
    groups = []
    # Workers stand in two columns beside the mill, each facing his tree farther out; the avatar
    # reaches every one of them from the open side.
    rows = {"MillA": [(3.0, -1.4), (3.0, 1.6)], "MillB": [(6.2, -1.4), (6.2, 1.6)]}
    for gname, spots in rows.items():
        gp = f"{p}/{gname}"
        workers = []
        kids = []
        for i, (x, z) in enumerate(spots):
            wname = f"W{i}"
            tx, tz = x + 1.5, z
            kids += mill_worker(gp, wname, (x, 0, z), (tx, 0, tz))
            workers.append(f"@{gp}/{wname}:Lumberman")
        # The hired group waits hidden; its site shows it and recounts the mill's workers.
        groups.append(_obj(gname, components=[{"type": "SingleMill", "workers": workers}], children=kids,
                           active=gname == "MillA"))
    return _obj(p, at, active=False, components=[factory_fields(
        "LumbermanFactory", AutomaticProduction=False, ProductionType="WOOD", IsLumbermillFactory=True,
        IsLumbermillWeighting=True, WeightedProductionEnabled=True, WeightedProductionRequiredProductionCap=300,
        productionStack=f"@{p}/Output:PickableStack", stack=f"@{p}/Output:PickableStack",
        ProductionSpawnTransform=f"@{p}/Output", factoryCanvas2=f"@{p}/OutCounter:FactoryCanvas",
        attackInterval=1.2, singleMills=[f"@{p}/MillA:SingleMill", f"@{p}/MillB:SingleMill"])],
        children=[house("wall_wood", "roof_red"), output_stack("Output", (-2.6, 0, 1.2)),
                  counter(p, "OutCounter", (-2.6, 4.2, 1.2), "PRODUCTION", ref),
                  exchange_pad("PickupPad", (-4.6, 0, 1.2), "PICKUP", "icon_wood"), *groups])


def brickworks(at):
    """The brick factory: wood in on the deliver pad, bricks out on the pickup pad."""
    p = "Brickworks"
    ref = f"@{p}:UnlockableFactory"
    return _obj(p, at, active=False, components=[factory_fields(
        "UnlockableFactory", DeliveryEnabled=True, DeliveryType="WOOD", DeliveryCap=30,
        DeliveryTargetTransform=f"@{p}/Body", DeliveryConsumeAmountOnProduction=2, ProductionEnabled=True,
        ProductionType="BRICK", ProductionAmountPerTick=1, ProductionInterval=3.0, ProductionCap=20,
        WeightedProductionEnabled=True, WeightedProductionRequiredProductionCap=100,
        ProductionSpawnTransform=f"@{p}/Output", productionStack=f"@{p}/Output:PickableStack",
        factoryCanvas=f"@{p}/InCounter:FactoryCanvas", factoryCanvas2=f"@{p}/OutCounter:FactoryCanvas")],
        children=[house("wall_plaster", "roof_red"), output_stack("Output", (0, 0, 2.3)),
                  counter(p, "InCounter", (3.2, 3.4, 1.0), "DELIVERY", ref),
                  counter(p, "OutCounter", (0, 3.8, 2.3), "PRODUCTION", ref),
                  exchange_pad("DeliverPad", (4.4, 0, 1.0), "DELIVER", "icon_wood"),
                  exchange_pad("PickupPad", (0, 0, 4.2), "PICKUP", "icon_brick")])


def carrier(name, ground_y, points, pickup=None, pickup2=None, deliver=None, vehicle=False, cap=12,
            feeder=None, speed=3.0):
    """A carrier walking its loop for ever; `points` are (x, z, stop seconds) in world space."""
    p = name
    comps = [{"type": "ResourceMover", "MoveSpeed": speed, "animator": f"@{p}:Animator",
              "stack": f"@{p}/Load:PickableStack", "Cap": cap,
              "waypoints": [{"targetPos": [x, ground_y, z], "stopTime": s} for x, z, s in points]},
             {"type": "Animator", "controller": "animators/Character"},
             {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
             # No pickup zone: the carriers load only at their pads, so the starting pile and the
             # player's dropped items beside their paths stay where they are.
             {"type": "CapsuleCollider", "isTrigger": True, "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}]
    mover = comps[0]
    if pickup:
        mover["pickupTargetTrigger"] = pickup
    if pickup2:
        mover["pickupTargetTrigger2"] = pickup2
    if deliver:
        mover["deliveryTargetTrigger"] = deliver
    kids = [_obj("Body", children=figure(shirt="metal_blue", hat="hat_yellow")),
            _obj("Load", (0, 0.9, -0.45), components=[{
                "type": "PickableStack", "MAX_X_ROWS": 2, "MAX_Z_ROWS": 1, "X_SPACING": 0.5, "Y_SPACING": 0.3,
                "Z_SPACING": 0.4, "X_OFFSET": -0.25, "Y_OFFSET": 0, "Z_OFFSET": 0,
                "SphericalMoveAnimation": False, "REFRESH_DEBUG_UPDATE": False}])]
    if vehicle:
        mover["vehicle"] = f"@{p}:Vehicle"
        comps.append({"type": "Vehicle", "animator": f"@{p}:Animator", "moveWrapper": f"@{p}/Body",
                      "localPositionNormal": [0, 0, 0], "localPositionDriving": [0, 0.45, 0],
                      "truck": f"@{p}/Truck"})
        kids.append(_obj("Truck", active=False, children=[
            _obj("Chassis", (0, 0.3, 0), scale=(1.1, 0.4, 1.8), components=[_mesh("Box", "roof_red")]),
            _obj("WheelFL", (-0.6, 0.2, 0.6), rot=(0, 0, 90), scale=(0.4, 0.1, 0.4), components=[_mesh("Cylinder", "stone_dark")]),
            _obj("WheelFR", (0.6, 0.2, 0.6), rot=(0, 0, 90), scale=(0.4, 0.1, 0.4), components=[_mesh("Cylinder", "stone_dark")]),
            _obj("WheelBL", (-0.6, 0.2, -0.6), rot=(0, 0, 90), scale=(0.4, 0.1, 0.4), components=[_mesh("Cylinder", "stone_dark")]),
            _obj("WheelBR", (0.6, 0.2, -0.6), rot=(0, 0, 90), scale=(0.4, 0.1, 0.4), components=[_mesh("Cylinder", "stone_dark")])]))
    if feeder:
        kind, mask, fid = feeder
        field = "lumbermanMask" if kind == "LumbermanFeeder" else "mask"
        kids.append(_obj("Feeder", components=[{"type": kind, "IsPlayer": False, field: mask, "FeederId": fid,
                                                "nonPlayerStack": f"@{p}/Load:PickableStack"}]))
    x, z, _ = points[-1]
    return _obj(p, (x, ground_y, z), active=False, components=comps, children=kids)


def cornfield(at, rows=3, cols=3, gap=1.6):
    p = "CornField"
    plants = []
    refs = []
    for r in range(rows):
        for c in range(cols):
            name = f"Corn{r * cols + c}"
            x = (c - (cols - 1) / 2) * gap
            z = (r - (rows - 1) / 2) * gap
            plants.append(_obj(name, (x, 0, z), components=[
                {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 1.2, 1.0], "center": [0, 0.6, 0]},
                {"type": "Corn", "cornfield": f"@{p}:Cornfield"}], children=[
                _obj("Stalk", (0, 0.55, 0), scale=(0.12, 0.55, 0.12), components=[_mesh("Cylinder", "bush")]),
                _obj("Cob", (0.08, 0.8, 0), scale=(0.18, 0.34, 0.18), components=[_mesh("Sphere", "pickable_corn")]),
                _obj("Leaf", (-0.1, 0.6, 0), rot=(0, 0, 35), scale=(0.05, 0.4, 0.2), components=[_mesh("Box", "bush", cast=False)])]))
            refs.append(f"@{p}/{name}:Corn")
    size = gap * max(rows, cols) + 0.6
    return _obj(p, at, active=False, components=[{
        "type": "Cornfield", "respawnInterval": 12, "corn": refs, "cornFieldFill": f"@{p}/Soil",
        "respawnFillCanvas": f"@{p}/Ring", "respawnFillImage": f"@{p}/Ring/Image:Image"}], children=[
        _obj("Soil", (0, 0.02, 0), scale=(size, 1, size), components=[
            {"type": "NavMeshModifier", "ignoreFromBuild": True}, _mesh("Plane", "boots_brown", cast=False)]),
        *plants,
        _obj("Ring", (0, 2.0, 0), rot=(45, 0, 0), scale=0.01, active=False, components=[
            {"type": "RectTransform", "sizeDelta": [120, 120]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[{"name": "Image", "components": [
                {"type": "RectTransform", "sizeDelta": [120, 120]},
                {"type": "Image", "sprite": "sprite:progress_ring", "color": [1, 0.84, 0.25, 1],
                 "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0}]}])])


def hay_ground(at, size=(6, 5)):
    sx, sz = size
    return _obj("HayGround", at, active=False, components=[
        {"type": "BoxCollider", "isTrigger": True, "size": [sx, 2, sz], "center": [0, 1, 0]},
        {"type": "HayGroundPlayerEntryTrigger"}], children=[
        _obj("Hay", (0, 0.02, 0), scale=(sx, 1, sz), components=[
            {"type": "NavMeshModifier", "ignoreFromBuild": True}, _mesh("Plane", "hat_yellow", cast=False)]),
        *[_obj(f"Bale{i}", (x, 0.3, z), rot=(0, 0, 90), scale=(0.6, 0.5, 0.6), components=[_mesh("Cylinder", "hat_yellow")])
          for i, (x, z) in enumerate([(-sx / 2 - 0.6, -sz / 3), (sx / 2 + 0.6, sz / 3), (-sx / 3, sz / 2 + 0.6)])]])


def offer_ring(at, scale):
    """The progress ring of an offer pad, hidden (scale 0 from the pad's creation hook). The pad
    scales the ring's holder between 0 and 1; the canvas inside keeps the scale that turns its
    pixels into world units."""
    return _obj("Progress", at, rot=(45, 0, 0), children=[
        _obj("Canvas", scale=scale, components=[
            {"type": "RectTransform", "sizeDelta": [150, 150]}, {"type": "Canvas", "renderMode": "WorldSpace"}],
            children=[_obj("Ring", components=[{"type": "RectTransform", "sizeDelta": [150, 150]},
                                               {"type": "Image", "sprite": "sprite:progress_ring",
                                                "color": [1.0, 0.84, 0.25, 1], "imageType": "Filled",
                                                "fillMethod": "Radial360", "fillAmount": 0}])])])


def extra_workers(at):
    """The extra-worker manager: their small factory with its pickup pad, three workers beside
    their trees (shown as they are earned) and the three offer pads of the free slots."""
    p = "ExtraWorkers"
    fp = f"{p}/Shed"
    fref = f"@{fp}:UnlockableFactory"
    workers, trees, kids, pads = [], [], [], []
    for i in range(3):
        wp = f"{p}/Extra{i}"
        x = -2.2 + i * 2.2
        kids.append(_obj(f"Extra{i}", (x, 0, -2.4), active=False, rot=(0, 180, 0), components=[
            {"type": "ExtraLumberman", "animator": f"@{wp}:Animator", "tree": f"@{p}/ExtraTree{i}:Tree",
             "factory": fref},
            {"type": "ExtraLumbermanAttackListener", "extraLumberman": f"@{wp}:ExtraLumberman"},
            {"type": "Animator", "controller": "animators/Character"}], children=figure(shirt="roof_teal")))
        kids.append({"template": "templates/Tree", "name": f"ExtraTree{i}",
                     "transform": {"position": [x, 0, -4.0]},
                     "overrides": {"": {"Tree": {"lumberman": f"@{wp}:ExtraLumberman"}}}})
        workers.append(f"@{wp}:ExtraLumberman")
        op = f"{p}/Offer{i}"
        pads.append(_obj(f"Offer{i}", (x, 0, 1.8), active=False, components=[
            {"type": "BoxCollider", "isTrigger": True, "size": [1.8, 1, 1.8], "center": [0, 0.5, 0]},
            {"type": "ExtraLumbermanAdTrigger", "progressCanvas": f"@{op}/Progress",
             "fillImage": f"@{op}/Progress/Canvas/Ring:Image"}],
            children=[*_pad_look(1.8, "icon_video", y=0.02), offer_ring((0, 2, 0), 0.01)]))
    shed = _obj("Shed", (0, 0, -0.6), components=[factory_fields(
        "UnlockableFactory", AutomaticProduction=False, ProductionType="WOOD", ProductionCap=10,
        productionStack=f"@{fp}/Output:PickableStack", ProductionSpawnTransform=f"@{fp}/Output",
        factoryCanvas2=f"@{fp}/OutCounter:FactoryCanvas")], children=[
        output_stack("Output", (4.2, 0, 0)), counter(fp, "OutCounter", (4.2, 3.0, 0), "PRODUCTION", fref),
        exchange_pad("PickupPad", (6.4, 0, 0), "PICKUP", "icon_wood", size=2.2)])
    # The factory stands before the workers: a worker writes its capacity when he is first shown.
    return _obj(p, at, active=False, components=[{"type": "ExtraLumbermansMgr", "lumbermans": workers,
                                                  "adTriggers": [f"@{p}/Offer{i}" for i in range(3)]}],
                children=[shed, *kids, *pads])


# ---- mine ------------------------------------------------------------------------------------

def miner_truck(name, at, feeder_id=2):
    p = name
    ref = f"@{p}:Factory_Miner"
    return _obj(p, at, active=False, components=[
        factory_fields("Factory_Miner", ProductionEnabled=True, ProductionType="STONE", ProductionAmountPerTick=1,
                       ProductionInterval=1.6, ProductionCap=20, ProductionSpawnTransform=f"@{p}/Output",
                       WeightedProductionEnabled=True, WeightedProductionRequiredProductionCap=100,
                       productionStack=f"@{p}/Output:PickableStack", factoryCanvas2=f"@{p}/OutCounter:FactoryCanvas",
                       energyCanvas=f"@{p}/Bar:EnergyCanvas", hungryCanvas=f"@{p}/Hungry",
                       truckBladeRotator=f"@{p}/Body/Blade:TruckBladeRotator",
                       truckShaker=f"@{p}/Body:MinerTruckShaker", stonesPS=f"@{p}/Stones:ParticleSystem",
                       FeederId=feeder_id),
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False}], children=[
        _obj("Body", components=[{"type": "MinerTruckShaker"}], children=[
            _obj("Chassis", (0, 0.9, 0), scale=(2.4, 1.2, 3.4), components=[_mesh("Box", "hat_yellow"), {"type": "BoxCollider"}]),
            _obj("Cab", (0, 1.9, -0.8), scale=(1.8, 0.9, 1.3), components=[_mesh("Box", "hat_yellow")]),
            _obj("Window", (0, 2.0, -0.14), scale=(1.4, 0.5, 0.02), components=[_mesh("Box", "window_glass", cast=False)]),
            _obj("Blade", (0, 0.8, 2.0), rot=(0, 0, 90), components=[{"type": "TruckBladeRotator"}], children=[
                _obj("Drum", scale=(0.7, 1.1, 0.7), components=[_mesh("Cylinder", "metal_steel")])]),
            *[_obj(f"Wheel{i}", (x, 0.4, z), rot=(0, 0, 90), scale=(0.8, 0.2, 0.8), components=[_mesh("Cylinder", "stone_dark")])
              for i, (x, z) in enumerate([(-1.25, 1.0), (1.25, 1.0), (-1.25, -1.0), (1.25, -1.0)])]]),
        _obj("Stones", (0, 0.8, 2.4), components=[{
            "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1, "rateOverTime": 12,
            "startLifetime": [0.4, 0.7], "startSpeed": [2, 3.5], "startSize": [0.1, 0.2],
            "startColor": "#8A8F99FF", "gravityModifier": 1, "maxParticles": 30, "shape": "Cone",
            "shapeRadius": 0.4, "shapeAngle": 30, "simulationSpace": "World"}]),
        output_stack("Output", (-2.8, 0, 0.8)),
        counter(p, "OutCounter", (-2.8, 3.6, 0.8), "PRODUCTION", ref),
        energy_bar(p, "Bar", (0, 3.4, 0)), hungry_sign("Hungry", (0, 4.0, 0), "icon_oil"),
        exchange_pad("PickupPad", (-4.8, 0, 0.8), "PICKUP", "icon_stone")])


def smithy(at):
    """The smithy: stone in, titanium out, its hammer swinging while it works."""
    p = "Smithy"
    ref = f"@{p}:UnlockableFactory"
    return _obj(p, at, active=False, components=[factory_fields(
        "UnlockableFactory", DeliveryEnabled=True, DeliveryType="STONE", DeliveryCap=30,
        DeliveryTargetTransform=f"@{p}/Body", DeliveryConsumeAmountOnProduction=3, ProductionEnabled=True,
        ProductionType="TITANIUM", ProductionAmountPerTick=1, ProductionInterval=3.0, ProductionCap=20,
        WeightedProductionEnabled=True, WeightedProductionRequiredProductionCap=100,
        ProductionSpawnTransform=f"@{p}/Output", productionStack=f"@{p}/Output:PickableStack",
        factoryCanvas=f"@{p}/InCounter:FactoryCanvas", factoryCanvas2=f"@{p}/OutCounter:FactoryCanvas")],
        children=[house("stone_grey", "roof_blue"), output_stack("Output", (0, 0, 2.3)),
                  _obj("Hammer", (-1.2, 0, 2.0), components=[
                      {"type": "Blacksmith", "factory": ref, "animator": f"@{p}/Hammer:Animator",
                       "ps": f"@{p}/Hammer/Sparks:ParticleSystem"},
                      {"type": "Animator", "controller": "animators/Character"}], children=[
                      _obj("Anvil", (0, 0.35, 0), scale=(0.6, 0.7, 0.4), components=[_mesh("Box", "metal_steel")]),
                      _obj("Handle", (0, 1.0, -0.3), rot=(40, 0, 0), scale=(0.08, 0.7, 0.08), components=[_mesh("Box", "tree_log")]),
                      _obj("Head", (0, 1.25, 0.0), scale=(0.3, 0.2, 0.2), components=[_mesh("Box", "metal_blue")]),
                      _obj("Sparks", (0, 0.8, 0), components=[{
                          "type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.3,
                          "rateOverTime": 0, "startLifetime": [0.2, 0.4], "startSpeed": [2, 4],
                          "startSize": [0.05, 0.1], "startColor": "#FFB030FF", "gravityModifier": 0.5,
                          "maxParticles": 20, "shape": "Sphere", "shapeRadius": 0.1, "simulationSpace": "World"}])]),
                  counter(p, "InCounter", (3.2, 3.4, 1.0), "DELIVERY", ref),
                  counter(p, "OutCounter", (0, 3.8, 2.3), "PRODUCTION", ref),
                  exchange_pad("DeliverPad", (4.4, 0, 1.0), "DELIVER", "icon_stone"),
                  exchange_pad("PickupPad", (0, 0, 4.2), "PICKUP", "icon_titanium")])


def oil_pump(at):
    """The oil pump with its floor button: oil comes out on its own, slowly."""
    p = "OilPump"
    ref = f"@{p}:Factory_Oil"
    return _obj(p, at, active=False, components=[factory_fields(
        "Factory_Oil", ProductionEnabled=True, ProductionType="OIL", ProductionAmountPerTick=1,
        ProductionInterval=3.0, ProductionCap=10, ProductionSpawnTransform=f"@{p}/Output",
        WeightedProductionEnabled=True, WeightedProductionRequiredProductionCap=100,
        productionStack=f"@{p}/Output:PickableStack", factoryCanvas2=f"@{p}/OutCounter:FactoryCanvas",
        pumpAnimator=f"@{p}/Rig:Animator", bubblePS=f"@{p}/Bubbles:ParticleSystem")], children=[
        _obj("Base", (0, 0.3, 0), scale=(2.6, 0.6, 2.6), components=[_mesh("Box", "stone_dark"), {"type": "BoxCollider"}]),
        _obj("Rig", (0, 0.6, 0), components=[{"type": "Animator", "controller": "animators/Character"}], children=[
            _obj("Tower", (0, 1.4, 0), scale=(0.3, 2.8, 0.3), components=[_mesh("Box", "metal_steel")]),
            _obj("Beam", (0, 2.8, 0.3), rot=(10, 0, 0), scale=(0.3, 0.3, 3.2), components=[_mesh("Box", "metal_blue")]),
            _obj("Horse", (0, 2.4, 1.9), scale=(0.5, 0.9, 0.4), components=[_mesh("Box", "metal_blue")])]),
        _obj("Bubbles", (0, 1.0, 1.2), components=[{
            "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1, "rateOverTime": 8,
            "startLifetime": [0.6, 1.0], "startSpeed": [0.5, 1.2], "startSize": [0.12, 0.25],
            "startColor": "#20242AFF", "gravityModifier": -0.1, "maxParticles": 20, "shape": "Sphere",
            "shapeRadius": 0.3, "simulationSpace": "World"}]),
        output_stack("Output", (2.7, 0, 0)),
        counter(p, "OutCounter", (2.7, 3.4, 0), "PRODUCTION", ref),
        exchange_pad("PickupPad", (4.7, 0, 0), "PICKUP", "icon_oil"),
        _obj("Button", (0, 0.05, -2.6), components=[
            {"type": "OilRiddleButton", "oilFactory": ref, "mr": f"@{p}/Button:MeshRenderer",
             "col": f"@{p}/Button:BoxCollider"},
            _mesh("Cylinder", "oil_button_off", cast=False),
            {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 1, 1.2], "center": [0, 0.5, 0]}],
            scale=(1.0, 0.1, 1.0))])
