"""Chapter 2: flights between the pads on top of towers."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.hud import *  # noqa: F401,F403
from level1.missions import *  # noqa: F401,F403

HELICOPTERS = [("Helicopter", (0.85, 0.18, 0.15)), ("HelicopterBlue", (0.15, 0.35, 0.85))]


def pad_tower(name, x, z, height):
    """A landing tower on a junction: a solid shaft with a glowing pad on top, so the
    helicopter has a roof to land on wherever a level needs one."""
    return obj(name, pos=(x, 0, z), children=[
        obj("Shaft", mesh("box", "building_grey"), solid(), pos=(0, height / 2, 0),
            scale=(12, height, 12)),
        piece("Pad", "box", "pad_marking", (0, height + 0.02, 0), (9, 0.04, 9), shadows=False),
        piece("PadRing", "box", "glow_green", (0, height + 0.03, 0), (11, 0.02, 11),
              shadows=False)])


def pad_stop(name, x, z, height, yaw, drop_target, path, shirt, stop_type):
    """A passenger stop on a tower's pad: the stop's volume stands on the pad, the
    passenger waits on it (a pick-up) or appears there (a drop-off)."""
    is_drop = name == "Drop"
    trigger = comp("PickDropTrigger", type=stop_type, Cutscene=f"{path}/{name}/StopCutscene",
                   GroundCamera="carCamera", DropTarget=drop_target,
                   Driver=f"{path}/{name}/" + ("ArrivedPassenger" if is_drop else
                                               "WaitingPassenger"))
    kids = [person("ArrivedPassenger" if is_drop else "WaitingPassenger", shirt,
                   pos=(1, -CAR_Y + 0.05, -3.6), active=not is_drop),
            stop_cutscene(-1)]
    sound = comp("AudioSource", clip="dropoff" if is_drop else "pickup", volume=0.9)
    return inst("Stop", name=name, pos=(x, height + CAR_Y + 0.04, z), rot=(0, yaw, 0),
                active=False, components=[trigger, sound], children=kids)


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


def heading_deg(ax, az, bx, bz):
    return math.degrees(math.atan2(bx - ax, bz - az))


# Chapter 2: start on a junction, fly to a tower's pad for the passenger, through the
# rings in the air, and on to the drop-off's tower. Each entry: start (x, z), pick-up
# tower (x, z, height), rings ((x, y, z) ...), drop tower (x, z, height).
HELI_LEVELS = [
    ((-120, 40), (-120, 120, 14), [(-80, 30, 160)], (-40, 200, 20)),
    ((40, -120), (120, -120, 18), [(160, 34, -80), (200, 30, 0)], (200, 80, 24)),
]


def heli_level(index, base_path):
    (sx, sz), (px, pz, ph), rings, (dx, dz, dh) = HELI_LEVELS[index]
    path = f"{base_path}/Level{index + 1:02d}"
    start_yaw = heading_deg(sx, sz, px, pz)
    shirt = [(0.2, 0.4, 0.8), (0.85, 0.3, 0.6), (0.9, 0.7, 0.2)][index % 3]
    pick_lm = nearest_landmark(px, pz)
    drop_lm = nearest_landmark(dx, dz)
    # The caught helicopter faces the stop's forward turned +90 (pick-up) or -90 (drop).
    first = rings[0]
    pick_yaw = heading_deg(px, pz, first[0], first[2]) - 90
    drop_yaw = heading_deg(rings[-1][0], rings[-1][2], dx, dz) + 90
    ring_objs = []
    prev = (px, pz)
    for k, (rx, ry, rz) in enumerate(rings):
        ring_objs.append(air_ring(f"CheckPoint{k + 1}", rx, ry, rz,
                                  heading_deg(prev[0], prev[1], rx, rz)))
        prev = (rx, rz)
    kids = [obj("PlayerPos", pos=(sx, 1.5, sz), rot=(0, start_yaw, 0)),
            pad_tower("PickUpTower", px, pz, ph), pad_tower("DropTower", dx, dz, dh),
            pad_stop("PickUp", px, pz, ph, pick_yaw, f"{path}/Drop", path, shirt, 0),
            pad_stop("Drop", dx, dz, dh, drop_yaw, None, path, shirt, 1),
            obj("Checkpoints", children=ring_objs)]
    objective = (f"Take off, land on the tower's pad by {pick_lm} for the passenger, fly "
                 f"through the rings and land on the pad by {drop_lm}.")
    fields = {"PlayerPos": f"{path}/PlayerPos", "delay": 0, "hasCutScene": False,
              "isParking": False, "Cars": [{"template": h[0]} for h in HELICOPTERS],
              "picDropTarget": f"{path}/PickUp", "checkpointObject": f"{path}/Checkpoints",
              "checkpoints": [f"{path}/Checkpoints/{r['name']}" for r in ring_objs],
              "mainObjective": objective, "levelObjective": "Fly the passenger"}
    return obj(f"Level{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip="whoosh", volume=0.9), active=False, children=kids,
               comment=objective)
