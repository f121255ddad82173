"""Opening cutscenes for the helicopter levels: the chosen helicopter waiting at its start
with the street's traffic driving past behind it, then a look at the pick-up's tower.

A level calls it and adds what it returns:

    cut, fields = heli_cutscene(path, (sx, sz), start_yaw, HELICOPTERS, CITY_CARS,
                                pickup=(px, ph, pz))
    kids.append(cut)
    level_fields.update(fields)     # hasCutScene, cutscene, limoPart, girlPart
"""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.missions import camera_shot, cutscene_car, look_at, PART_SECONDS  # noqa: F401

# Street traffic in the first part: CutsceneAnim speed (m/s) and how far out each car
# starts along the street behind the helicopter. In the part's 4 s behind the fade a
# car covers 4 x speed metres, so the approaching ones stop short of the junction.
TRAFFIC_SPEED = 9.0
APPROACHING = (52.0, 70.0)    # heading towards the start, far lanes
LEAVING = (14.0, 34.0)        # heading away from it, past the start


def _street_axes(x, z):
    """The grid directions of the streets that run through (x, z): a street along Z
    where x is on a centre line, along X where z is."""
    axes = []
    if any(abs(x - g) <= HALF_ROAD for g in GRID):
        axes.append("N")
    if any(abs(z - g) <= HALF_ROAD for g in GRID):
        axes.append("E")
    return axes


def street_traffic(start, away_yaw, cars, rng):
    """Cutscene cars on the street through `start` whose direction is nearest to
    `away_yaw` (the view's background): some coming in from far off in their right-hand
    lanes, some driving off; every one straight ahead (CutsceneAnim) with its wheels
    turning (TyreRotator). None when no street runs through the start."""
    x, z = start
    axes = _street_axes(x, z)
    if not axes:
        return []
    ax, az = math.sin(math.radians(away_yaw)), math.cos(math.radians(away_yaw))
    best = max(((d, s) for d in axes for s in (1, -1)),
               key=lambda ds: s_dot(ds, ax, az))
    d, sign = best
    dx, dz = DIRS[d]
    dx, dz = dx * sign, dz * sign                # along the street, away from the view
    rx, rz = dz, -dx                              # right of a car heading (dx, dz)
    out_yaw = math.degrees(math.atan2(dx, dz))
    kids = []
    for k, along in enumerate(APPROACHING):
        # Heading back towards the start: its right-hand lanes are on our left.
        lane = INNER_LANE if k % 2 == 0 else OUTER_LANE
        px, pz = x + dx * along - rx * lane, z + dz * along - rz * lane
        kids.append(traffic_car(f"Incoming{k}", rng.choice(cars), (px, pz), out_yaw + 180))
    for k, along in enumerate(LEAVING):
        lane = OUTER_LANE if k % 2 == 0 else INNER_LANE
        px, pz = x + dx * along + rx * lane, z + dz * along + rz * lane
        kids.append(traffic_car(f"Leaving{k}", rng.choice(cars), (px, pz), out_yaw))
    return kids


def s_dot(ds, ax, az):
    d, sign = ds
    dx, dz = DIRS[d]
    return sign * (dx * ax + dz * az)


def traffic_car(name, car, at, yaw):
    """One car of the cutscene's traffic: the car's cutscene model driving straight on."""
    return inst(cutscene_name(car[0]), name=name, pos=(at[0], 0, at[1]), rot=(0, yaw, 0),
                components=[comp("TyreRotator", isRotating=True),
                            comp("CutsceneAnim", AnimSpeed=TRAFFIC_SPEED)])


def heli_cutscene(path, start, start_yaw, helicopters, street_cars, pickup=None, seed=0):
    """The opening of a helicopter level at `path` starting at `start` (x, z), heading
    `start_yaw`. Part one: the chosen helicopter (CutsceneCarMatcher over the cutscene
    models of `helicopters`) on the start, rotors idling, seen from ahead and above as
    traffic (`street_cars`' models) drives by behind it. Part two, with `pickup`
    (x, height, z): a glide towards the pick-up tower's pad. Returns the Cutscene object
    and the LevelHandler fields that play it."""
    rng = random.Random(seed)
    x, z = start
    fx, fz = math.sin(math.radians(start_yaw)), math.cos(math.radians(start_yaw))
    parts = []
    # Part one: the camera stands 16 m ahead and 6 m up, looking back at the helicopter.
    part1 = f"{path}/Cutscene/LimoPart"
    cam = (x + fx * 16, 6.0, z + fz * 16)
    target = (x, 1.5, z)
    pitch, yaw = look_at(cam, target)
    local = lambda p: (p[0] - cam[0], p[1] - cam[1], p[2] - cam[2])  # noqa: E731
    tweener, poses = camera_shot(part1, (0, 0, 0), local(target), PART_SECONDS[0],
                                 pull_back=5.0, rise=2.0)
    heli = cutscene_car(part1, helicopters, local((x, 0, z)), start_yaw)
    traffic = [dict(c, position=r2(local(c["position"]))) for c in
               street_traffic(start, start_yaw + 180, street_cars, rng)]
    parts.append(obj("LimoPart", tweener, active=False, pos=cam, children=[
        obj("Camera", comp("Camera", depth=6, field_of_view=50), rot=(pitch, yaw, 0)),
        *poses, heli, obj("Traffic", children=traffic)]))
    fields = {"hasCutScene": True, "cutscene": f"{path}/Cutscene", "limoPart": part1}
    if pickup:
        # Part two: from beside the start's side of the tower, up to its pad.
        px, ph, pz = pickup
        d = math.hypot(x - px, z - pz) or 1.0
        ux, uz = (x - px) / d, (z - pz) / d
        part2 = f"{path}/Cutscene/GirlPart"
        cam2 = (px + ux * 26, ph + 10, pz + uz * 26)
        pad = (px, ph, pz)
        pitch2, yaw2 = look_at(cam2, pad)
        local2 = lambda p: (p[0] - cam2[0], p[1] - cam2[1], p[2] - cam2[2])  # noqa: E731
        tweener2, poses2 = camera_shot(part2, (0, 0, 0), local2(pad), PART_SECONDS[1],
                                       pull_back=10.0, rise=4.0)
        parts.append(obj("GirlPart", tweener2, active=False, pos=cam2, children=[
            obj("Camera", comp("Camera", depth=6, field_of_view=50), rot=(pitch2, yaw2, 0)),
            *poses2]))
        fields["girlPart"] = part2
    return obj("Cutscene", active=False, children=parts), fields


def with_heli_opening(level, helicopters, street_cars, seed=0):
    """`level` (a helicopter level's object, as heli_levels.py writes it) with the opening
    added: the start and heading come from its PlayerPos, the tower from its first
    target (picDropTarget), so any level of the chapter can take it."""
    level = dict(level, children=list(level["children"]),
                 components=[dict(c) for c in level["components"]])
    handler = next(c for c in level["components"] if c["type"] == "LevelHandler")
    handler["fields"] = dict(handler["fields"])
    lf = handler["fields"]
    path = lf["PlayerPos"].rsplit("/", 1)[0]

    def child(field):
        name = lf[field].rsplit("/", 1)[1]
        return next(c for c in level["children"] if c.get("name") == name)
    start = child("PlayerPos")
    sx, _, sz = start["position"]
    start_yaw = start.get("rotation", [0, 0, 0])[1]
    pickup = None
    if lf.get("picDropTarget"):
        px, py, pz = child("picDropTarget")["position"]
        pickup = (px, py - CAR_Y, pz)
    cut, fields = heli_cutscene(path, (sx, sz), start_yaw, helicopters, street_cars,
                                pickup=pickup, seed=seed)
    level["children"].append(cut)
    lf.update(fields)
    return level
