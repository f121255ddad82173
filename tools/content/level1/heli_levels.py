"""Chapter 2: passenger flights between landing pads on towers, roofs, the park and the
harbour, through rings in the air and past cranes, masts and chimneys ("hurdles")."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.hud import *  # noqa: F401,F403
from level1.missions import *  # noqa: F401,F403
from level1.cutscenes import with_heli_opening

HELICOPTERS = [("Helicopter", (0.85, 0.18, 0.15)), ("HelicopterBlue", (0.15, 0.35, 0.85))]
HELI_Y = 1.35  # the helicopter's origin above the surface its skids rest on


def pad_marking(top):
    """An H in a circle, painted on a pad whose surface is at local height `top`."""
    y = top + 0.02
    return [piece("PadRing", "cylinder", "glow_green", (0, y, 0), (11, 0.02, 11), shadows=False,
                  decorative=True),
            piece("PadDisc", "cylinder", "pad", (0, y + 0.01, 0), (9.6, 0.02, 9.6),
                  shadows=False, decorative=True),
            piece("HLeft", "box", "pad_marking", (-1.6, y + 0.02, 0), (0.8, 0.02, 5),
                  shadows=False, decorative=True),
            piece("HRight", "box", "pad_marking", (1.6, y + 0.02, 0), (0.8, 0.02, 5),
                  shadows=False, decorative=True),
            piece("HBar", "box", "pad_marking", (0, y + 0.02, 0), (2.4, 0.02, 0.8),
                  shadows=False, decorative=True)]


def pad(name, kind, x, z, top):
    """A landing pad whose surface is at world height `top`: on a tower of its own
    ("tower": a solid shaft up to `top`), or a solid slab laid on a roof, a lawn or a quay
    that is already there ("roof", "park", "harbour")."""
    if kind == "tower":
        base = [obj("Shaft", mesh("box", "building_grey"), solid(), pos=(0, top / 2, 0),
                    scale=(12, top, 12))]
    else:
        base = [obj("Slab", mesh("box", "roof"), solid(), pos=(0, top - 0.15, 0),
                    scale=(12, 0.3, 12))]
    return obj(name, pos=(x, 0, z), children=base + pad_marking(top))


def landing_pad(rest):
    """The drop-off's landing pad: a volume 14 m wide rising 10 m over the pad, where the
    helicopter is taken over and glided onto the rest pose (the stop's own pose), and the
    glowing circle it shows until then."""
    return obj("LandingPad", mesh("cylinder", "glow_green", shadows=False, decorative=True),
               box_collider((1.4, 250, 1.4), center=(0, 125, 0), trigger=True),
               comp("LandingManager", targetTransform=rest),
               pos=(0, -HELI_Y + 0.05, 0), scale=(10, 0.04, 10))


def heli_stop(name, x, z, top, yaw, drop_target, path, shirt, stop_type):
    """A passenger stop on a pad: the helicopter is caught when it sinks into the low
    volume over the pad (a pick-up) or glides into it (the drop-off's landing pad); the
    passenger waits beside the pad or appears there."""
    is_drop = stop_type == 1
    trigger = comp("PickDropTrigger", type=stop_type, Cutscene=f"{path}/{name}/StopCutscene",
                   GroundCamera="carCamera", DropTarget=drop_target,
                   Driver=f"{path}/{name}/" + ("ArrivedPassenger" if is_drop else
                                               "WaitingPassenger"))
    # The pick-up's volume reaches 6 m past the pad's edge: a helicopter set down beside
    # the pad (the engine force takes seconds to build, so short hops are hard) is taken
    # onto it.
    volume = box_collider((6, 1.5, 6), trigger=True) if is_drop else \
        box_collider((24, 3.5, 24), center=(0, 0.75, 0), trigger=True)
    kids = [person("ArrivedPassenger" if is_drop else "WaitingPassenger", shirt,
                   pos=(3, -HELI_Y + 0.05, -4.2), active=not is_drop),
            stop_cutscene(-1)]
    if is_drop:
        kids += [obj("Rest"), landing_pad(f"{path}/{name}/Rest")]
    sound = comp("AudioSource", clip="dropoff" if is_drop else "pickup", volume=0.9)
    return obj(name, volume, trigger, sound, pos=(x, top + HELI_Y, z), rot=(0, yaw, 0),
               active=False, children=kids)


def air_ring(name, x, y, z, yaw):
    """A checkpoint in the air: a glowing square frame 14 m across around its volume."""
    half = 7.0
    bars = [piece("Top", "box", "glow_yellow", (0, half, 0), (2 * half, 0.5, 0.5)),
            piece("Bottom", "box", "glow_yellow", (0, -half, 0), (2 * half, 0.5, 0.5)),
            piece("Left", "box", "glow_yellow", (-half, 0, 0), (0.5, 2 * half, 0.5)),
            piece("Right", "box", "glow_yellow", (half, 0, 0), (0.5, 2 * half, 0.5))]
    return obj(name, comp("AudioSource", clip="checkpoint", volume=0.8), pos=(x, y, z),
               rot=(0, yaw, 0), children=[
                   obj("Gate", box_collider((2 * half, 2 * half, 4), trigger=True),
                       comp("CheckPointHandler")), *bars])


def hurdle(name, shape):
    """An obstacle to fly round or over, every solid part tagged "hurdles":
    ("mast", x, z, height)                    a striped radio mast with a light on top;
    ("crane", x, z, height, yaw, jib)         a building crane, its jib at the top;
    ("chimney", x, z, height)                 a brick chimney 6 m square."""
    kind, x, z, h = shape[:4]
    if kind == "mast":
        stripes = [piece(f"Stripe{k}", "box", "car_red" if k % 2 else "pad_marking",
                         (0, h * (k + 0.5) / 6, 0), (1.3, h / 6, 1.3), decorative=True)
                   for k in range(6)]
        return obj(name, pos=(x, 0, z), children=[
            obj("Pole", box_collider((1.2, h, 1.2), center=(0, h / 2, 0)), tag="hurdles"),
            *stripes,
            piece("Light", "sphere", "car_red", (0, h + 0.6, 0), (1.2, 1.2, 1.2), shadows=False)])
    if kind == "crane":
        yaw, jib = shape[4], shape[5]
        return obj(name, pos=(x, 0, z), rot=(0, yaw, 0), children=[
            obj("Mast", mesh("box", "car_yellow"), solid(), pos=(0, h / 2, 0),
                scale=(2, h, 2), tag="hurdles"),
            obj("Jib", mesh("box", "car_yellow"), solid(), pos=(jib / 2 - 6, h + 1, 0),
                scale=(jib, 1.6, 1.6), tag="hurdles"),
            obj("Counterweight", mesh("box", "roof"), solid(), pos=(-8, h, 0),
                scale=(4, 3, 3), tag="hurdles"),
            piece("Cable", "cylinder", "metal", (jib - 10, h - 6, 0), (0.1, 6, 0.1),
                  shadows=False, decorative=True)])
    return obj(name, pos=(x, 0, z), children=[
        obj("Stack", mesh("box", "building_brick"), solid(), pos=(0, h / 2, 0),
            scale=(6, h, 6), tag="hurdles"),
        piece("Rim", "box", "roof", (0, h + 0.3, 0), (6.6, 0.6, 6.6))])


def heading_deg(ax, az, bx, bz):
    return math.degrees(math.atan2(bx - ax, bz - az))


# Existing tops the pads are laid on: the hospital's roof (over its red cross), the
# station hall, the market hall, the park's lawn, the quay and the pier.
HOSPITAL_ROOF = 30.45
STATION_ROOF = 12.45
MARKET_ROOF = 10.45
LAWN = 0.5
QUAY = 1.3
PIER = 0.4

# Chapter 2, made by hand and getting harder: longer flights, more rings, rings lower
# between buildings, cranes and masts across the line. The first flights' rings hang at
# 40-44 m, where a throttle held up levels the helicopter off (48 m); later ones lower,
# where the throttle must be worked. Each entry: the objective, the
# start (x, z) on open ground, the pick-up pad and the drop-off pad (kind, x, z, surface
# height), the rings in order (x, y, z), the hurdles (see `hurdle`), and the opening
# cutscene ("street": the chosen helicopter waits on its street as traffic goes by,
# then the view glides to the pick-up; None: no opening).
HELI_LEVELS = [
    dict(objective="Take off, fly up the street to the tower pad for the passenger, on "
                   "through the ring and right to the tower pad by the cinema.",
         start=(-120, 40), pick=("tower", -120, 120, 14),
         rings=[(-120, 44, 200)], drop=("tower", -40, 200, 20), hurdles=[], cutscene=None),
    dict(objective="Pick up the doctor on the hospital roof and fly her through two rings "
                   "to the tower pad by the school.",
         start=(120, -120), pick=("roof", 160, -160, HOSPITAL_ROOF),
         rings=[(120, 44, -200), (80, 42, -200)], drop=("tower", 40, -240, 16), hurdles=[],
         cutscene=None),
    dict(objective="A traveller waits on the station roof. Mind the mast, fly the rings "
                   "and land in the park.",
         start=(-200, -200), pick=("roof", -160, -160, STATION_ROOF),
         rings=[(-200, 44, -80), (-200, 40, 0)], drop=("park", -160, 80, LAWN),
         hurdles=[("mast", -200, -120, 55)], cutscene="street"),
    dict(objective="Fly the chef from the market roof down the river to the harbour quay.",
         start=(-280, 200), pick=("roof", -240, 240, MARKET_ROOF),
         rings=[(-120, 38, 280), (40, 32, 280), (200, 28, 280)], drop=("harbour", 294, 120, QUAY),
         hurdles=[("crane", 120, 250, 45, 90, 30)], cutscene=None),
    dict(objective="The harbour crane swings over the quay: collect the sailor on the pier "
                   "and fly him to the hospital roof.",
         start=(280, -200), pick=("harbour", 330, -120, PIER),
         rings=[(280, 36, -40), (200, 38, -80)], drop=("roof", 160, -160, HOSPITAL_ROOF),
         hurdles=[("mast", 280, -90, 60)], cutscene=None),
    dict(objective="Between the masts: pick up the fan on a tower by the stadium and fly "
                   "the rings to the fire station.",
         start=(120, 80), pick=("tower", 120, 200, 24),
         rings=[(200, 30, 200), (200, 30, 120), (280, 35, 80)], drop=("tower", 200, 40, 18),
         hurdles=[("mast", 160, 212, 70), ("mast", 212, 160, 70)], cutscene=None),
    dict(objective="Low and fast over the avenues: from the park to the museum's tower pad "
                   "through four rings.",
         start=(-200, 40), pick=("park", -160, 80, LAWN),
         rings=[(-120, 20, 40), (-120, 20, -40), (-40, 22, -40), (-40, 20, -120)],
         drop=("tower", -120, -120, 22),
         hurdles=[("crane", -80, -50, 40, -90, 24), ("chimney", -120, 0, 50)], cutscene="street"),
    dict(objective="Cranes at the docks: take the engineer from the quay through the rings "
                   "round the harbour to the school.",
         start=(280, 0), pick=("harbour", 294, 40, QUAY),
         rings=[(280, 35, -120), (200, 30, -200), (120, 30, -280)], drop=("tower", 40, -280, 14),
         hurdles=[("crane", 240, -160, 50, 45, 30), ("mast", 160, -240, 65),
                  ("chimney", 280, -60, 45)], cutscene=None),
    dict(objective="Across the city: market roof to the hospital roof, five rings, "
                   "masts in the way.",
         start=(-280, 280), pick=("roof", -240, 240, MARKET_ROOF),
         rings=[(-200, 30, 120), (-200, 30, 40), (-120, 25, -40), (-40, 30, -120),
                (40, 35, -120)],
         drop=("roof", 160, -160, HOSPITAL_ROOF),
         hurdles=[("mast", -200, 80, 60), ("crane", -160, -40, 45, 90, 26),
                  ("mast", 0, -120, 70)], cutscene=None),
    dict(objective="The last run: from the pier round the stadium and the tower, six rings "
                   "and every hurdle, to the station roof.",
         start=(280, -280), pick=("harbour", 330, -120, PIER),
         rings=[(280, 30, 40), (200, 35, 120), (120, 30, 280), (-40, 30, 280),
                (-120, 30, 120), (-200, 30, -80)],
         drop=("roof", -160, -160, STATION_ROOF),
         hurdles=[("crane", 240, 80, 45, 0, 28), ("mast", 40, 280, 70),
                  ("chimney", -120, 200, 55), ("mast", -200, 20, 60)], cutscene=None),
]


def heli_level(index, base_path):
    level = HELI_LEVELS[index]
    sx, sz = level["start"]
    pick_kind, px, pz, ptop = level["pick"]
    drop_kind, dx, dz, dtop = level["drop"]
    rings = level["rings"]
    path = f"{base_path}/Level{index + 1:02d}"
    start_yaw = heading_deg(sx, sz, px, pz)
    shirt = [(0.2, 0.4, 0.8), (0.85, 0.3, 0.6), (0.9, 0.7, 0.2)][index % 3]
    # The caught helicopter faces the stop's forward turned +90 (pick-up) or -90 (drop):
    # towards the first ring after the pick-up, along its arrival at the drop-off.
    first = rings[0]
    pick_yaw = heading_deg(px, pz, first[0], first[2]) - 90
    drop_yaw = heading_deg(rings[-1][0], rings[-1][2], dx, dz) + 90
    ring_objs = []
    prev = (px, pz)
    for k, (rx, ry, rz) in enumerate(rings):
        ring_objs.append(air_ring(f"CheckPoint{k + 1}", rx, ry, rz,
                                  heading_deg(prev[0], prev[1], rx, rz)))
        prev = (rx, rz)
    kids = [obj("PlayerPos", pos=(sx, HELI_Y + 0.2, sz), rot=(0, start_yaw, 0)),
            pad("PickUpPad", pick_kind, px, pz, ptop), pad("DropPad", drop_kind, dx, dz, dtop),
            heli_stop("PickUp", px, pz, ptop, pick_yaw, f"{path}/Drop", path, shirt, 0),
            heli_stop("Drop", dx, dz, dtop, drop_yaw, None, path, shirt, 1),
            obj("Checkpoints", children=ring_objs)]
    if level["hurdles"]:
        kids.append(obj("Hurdles", children=[hurdle(f"Hurdle{k + 1}", h)
                                             for k, h in enumerate(level["hurdles"])]))
    objective = level["objective"]
    fields = {"PlayerPos": f"{path}/PlayerPos", "delay": 0, "hasCutScene": False,
              "isParking": False, "Cars": [{"template": h[0]} for h in HELICOPTERS],
              "picDropTarget": f"{path}/PickUp", "checkpointObject": f"{path}/Checkpoints",
              "checkpoints": [f"{path}/Checkpoints/{r['name']}" for r in ring_objs],
              "mainObjective": objective, "levelObjective": "Fly the passenger"}
    lv = obj(f"Level{index + 1:02d}", comp("LevelHandler", **fields),
             comp("AudioSource", clip="whoosh", volume=0.9), active=False, children=kids,
             comment=objective)
    if level["cutscene"]:
        # The chosen helicopter on its street with the traffic going by, then its pick-up.
        lv = with_heli_opening(lv, HELICOPTERS, CITY_CARS, seed=index)
    return lv
