"""The hazards of the ground levels: water with a respawn checkpoint before it, earthquakes
that drop rocks across the road, fatal falling blocks, repair pickups and the chase
camera's pull-in where a hazard narrows the street.

A level gets its hazards from one call, `level_hazards(chapter, index, path, route)`, which
reads only the route's `start`, `pickup`, `drop` and `path` ((node, heading) pairs, each the
street from that junction the way it heads). Nothing here draws from the scene's shared
random stream, so adding or moving a hazard leaves every other level as it was.
"""
import math
import random

from level1.common import *  # noqa: F401,F403
from level1.city import BRIDGE_XS, PIER_Z

# --- Which level gets which hazard ------------------------------------------------------
# Water needs the river or the harbour beside the route: the route turns at the north ring
# road coming from the south (the river is straight ahead), or at the east ring road coming
# from the west (the harbour), or runs along one of them. Only chapters 0 and 1 show the
# water (the dusk chapters hide it).
WATER_LEVELS = {(0, 3), (0, 7), (1, 4), (1, 5)}
# An earthquake on a street after the pick-up: rocks fall across the far half of the road
# and the kerb, ahead of the car, while the screen shakes.
QUAKE_LEVELS = {(0, 6), (1, 7), (3, 3), (5, 5)}
# A block that drops over the kerb lane and rises again, on a street after the pick-up.
FALLING_LEVELS = {(0, 8), (1, 8), (3, 7), (5, 3)}
# Routes at least this long (metres of road after the pick-up) get a repair pickup.
REPAIR_MIN_ROAD = 500
# In the dusk chapters (whose chase camera sits 12 m back) the camera pulls in to 9.5 m
# where rocks or a falling block narrow the street.
CAMERA_PULL_CHAPTERS = {3, 5}

ROCK_MASS = 150          # kg: a car pushes one aside, slowly
QUAKE_AT = 8.0           # metres along the street: the quake's volume, just past the junction
ROCK_ALONG = (50.0, 68.0)  # where the rocks land, well in sight of the quake's volume
BLOCK_ALONG = 24.0       # the falling block, clear of the checkpoint arch at 40 m
BLOCK_LOW, BLOCK_HIGH = 0.7, 11.0   # bottom of the block at its lowest and highest, metres
BLOCK_SIZE = (3.2, 2.2, 3.0)        # across the kerb lane, tall, along the street
WATER_TOP = -0.8         # under the water's surface (-0.55) and the bridges' decks (-0.4)
RIVERBED_TOP = -4.0
# The harbour crane's legs and the pier stand on the quay at these z: no slipway there.
# The slipway: the stunt ramp widened to 8.4 m, its middle 3 m right of the centre line,
# so it takes a car going straight on from either right-hand lane or the centre line.
SLIP_WIDEN = 1.4
SLIP_LANE = 3.0
QUAY_BLOCKED = [(-50.0, -30.0), (PIER_Z[0] - 10, PIER_Z[1] + 10)]


def level_hazards(chapter, index, path, route):
    """The level's hazards as children of its object (an empty list when it has none)."""
    key = (chapter, index)
    base = f"{path}/Hazards"
    kids = []
    if key in WATER_LEVELS:
        if chapter in (3, 5):
            raise RuntimeError(f"level {key}: the dusk chapters hide the water (waterobj); "
                               "take it out of WATER_LEVELS in hazards.py")
        kids += water(route, base, key)
    if key in QUAKE_LEVELS:
        street = hazard_street(route, key)
        kids += earthquake(street, base)
        kids += camera_pull(chapter, street, "QuakeCameraPull")
    if key in FALLING_LEVELS:
        street = hazard_street(route, key)
        kids += falling_block(street)
        kids += camera_pull(chapter, street, "BlockCameraPull")
    if route_length(route) >= REPAIR_MIN_ROAD:
        kids += repair_pickup(route, base)
    return [obj("Hazards", children=kids, comment="This level's hazards (tools/content/level1/"
                                                 "hazards.py).")] if kids else []


def route_length(route):
    """Metres of road from the pick-up to the drop-off along the route's streets (80 m from
    junction to junction)."""
    after = route_streets_after_pickup(route)
    if not after:
        return route.drop[2] - route.pickup[2]
    return (80 - route.pickup[2]) + 80 * (len(after) - 1) + route.drop[2]


def hazard_street(route, key):
    """The middle street driven after the pick-up's, never the drop-off's."""
    streets = route_streets_after_pickup(route)[:-1]
    if not streets:
        raise RuntimeError(f"level {key}: its route has no street between the pick-up's and "
                           "the drop-off's for a hazard; give it a longer route or take it "
                           "out of the hazard table in hazards.py")
    return streets[len(streets) // 2]


def route_streets_after_pickup(route):
    i = next(k for k, (n, d) in enumerate(route.path)
             if n == route.pickup[0] and d == route.pickup[1])
    return route.path[i + 1:]


# --- Water ---------------------------------------------------------------------------------

def water(route, base, key):
    """The water volume over the river and the harbour, a respawn checkpoint on the street
    before the water and a slipway where a car that misses the turn goes in."""
    place = water_place(route)
    if place is None:
        raise RuntimeError(f"level {key}: its route never reaches the river or the harbour; "
                           "a water level needs a turn at (or a street along) the north or "
                           "east ring road (see WATER_LEVELS in hazards.py)")
    (sx, sz), slip_yaw, (node, d), spawn_along = place
    river_x = (-330.0, 440.0)
    river_z = (RIVER[0], RIVER[1])
    harbour_x = (HARBOUR_X, 440.0)
    harbour_z = (-340.0, RIVER[0])
    depth = WATER_TOP - RIVERBED_TOP

    def volume(xs, zs):
        return box_collider((xs[1] - xs[0], depth, zs[1] - zs[0]),
                            center=((xs[0] + xs[1]) / 2, (WATER_TOP + RIVERBED_TOP) / 2,
                                    (zs[0] + zs[1]) / 2), trigger=True)

    cx, cz = lane_point(node, d, spawn_along, 0)
    return [
        obj("Water", volume(river_x, river_z), volume(harbour_x, harbour_z),
            comp("WaterTrigger"), comp("AudioSource", clip="splash", volume=1.0),
            comment="The river and the harbour under their surface: the first fall is put "
                    "back at the respawn point (with a splash), the second fails the level."),
        obj("RespawnCheckpoint", box_collider((ROAD_W, 4, 3), center=(0, 2, 0), trigger=True),
            comp("SpawnTransform"), pos=(cx, 0, cz), rot=(0, YAW[d], 0),
            comment="Passing here moves the respawn point to the car."),
        slipway((sx, sz), slip_yaw),
    ]


def water_place(route):
    """Where the route meets the water: ((x, z) of the slipway's middle, its yaw, the
    street the respawn checkpoint goes on, metres along it), or None."""
    edge = GRID[-1]
    quay = (edge + HALF_ROAD + HARBOUR_X) / 2   # middle of the quay / river wall strip
    path = route.path
    # A turn at the ring road with the water straight ahead.
    for (n, d), (m, _) in zip(path, path[1:]):
        if d == "N" and m[1] == edge and m[0] not in BRIDGE_XS:
            return (m[0] + SLIP_LANE, quay), 0, (n, d), 30.0
        if d == "E" and m[0] == edge and not quay_blocked(m[1] - SLIP_LANE):
            return (quay, m[1] - SLIP_LANE), 90, (n, d), 30.0
    # A street along the water: the slipway off its water side, about half way along and
    # clear of the level's stops (a stop's shelter on the pavement would block the ramp).
    stops = [lane_point(*at, 0) for at in (route.pickup, route.drop)]

    def clear_of_stops(x, z):
        return all(math.hypot(x - sx, z - sz) > 18 for sx, sz in stops)
    for n, d in path:
        for along in (55.0, 30.0, 68.0, 20.0):
            if n[1] == edge and d in ("E", "W"):
                x, _ = lane_point(n, d, along, 0)
                if all(abs(x - b) > 12 for b in BRIDGE_XS) and clear_of_stops(x, quay):
                    return (x, quay), 0, (n, d), min(10.0, along - 8)
            if n[0] == edge and d in ("N", "S"):
                _, z = lane_point(n, d, along, 0)
                if not quay_blocked(z) and clear_of_stops(quay, z):
                    return (quay, z), 90, (n, d), min(10.0, along - 8)
    return None


def quay_blocked(z):
    return any(a - 5 <= z <= b + 5 for a, b in QUAY_BLOCKED)


def slipway(at, yaw):
    """A broken-down slipway across the quay: a ramp up over the railing into the water,
    marked by striped posts either side. Drive up it and the car lands in the water."""
    x, z = at
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    rx, rz = fz, -fx
    posts = []
    for k, s in enumerate((-1, 1)):
        # Light props (as lamps are): a car that clips one knocks it over.
        px, pz = x - fx * 6.5 + rx * s * 4.6, z - fz * 6.5 + rz * s * 4.6
        posts.append(obj(f"WarningPost{k}", pos=(px, 0.1, pz), children=[
            light_prop("Post", 30, (0, 0.7, 0), [
                piece("Pole", "box", "car_yellow", (0, 0, 0), (0.3, 1.4, 0.3), collider=True),
                *[piece(f"Stripe{j}", "box", "roof", (0, -0.4 + 0.45 * j, 0),
                        (0.32, 0.15, 0.32), decorative=True) for j in range(3)],
                piece("Lamp", "sphere", "glow_yellow", (0, 0.85, 0), (0.3, 0.3, 0.3),
                      shadows=False, collider=True)])]))
    return obj("Slipway", comment="Where a car that goes straight on drops into the water.",
               children=[inst("Ramp", name="Ramp", pos=(x, 0, z), rot=(0, yaw, 0),
                              scale=(SLIP_WIDEN, 1, 1)), *posts])


# --- Earthquake --------------------------------------------------------------------------

def earthquake(street, base):
    """The quake's volume across the road just past the junction; rocks that fall from
    8-12 m onto the road 40-60 m ahead, on the far half and the kerb, leaving the
    near lane open (the rocks can be pushed, slowly)."""
    node, d = street
    qx, qz = lane_point(node, d, QUAKE_AT, 0)
    local = random.Random(f"quake{node}{d}")
    # (metres right of the centre line, along the street, size)
    spots = [(-5.2, 0.0, 2.3), (-2.6, 0.3, 1.9), (-0.7, 0.55, 1.2), (-4.0, 0.8, 2.0),
             (6.2, 0.2, 1.6), (2.4, 1.0, 1.0)]
    rocks = []
    for k, (lane, t, size) in enumerate(spots):
        along = ROCK_ALONG[0] + (ROCK_ALONG[1] - ROCK_ALONG[0]) * t
        x, z = lane_point(node, d, along, lane)
        h = 8 + local.uniform(0, 4)
        grey = local.uniform(0.38, 0.5)
        # A boulder: a squashed sphere in a box collider (it tumbles and settles, never rolls).
        rocks.append(obj(f"Rock{k}", mesh("sphere", color=(grey + 0.06, grey, grey - 0.05)),
                         box_collider(), comp("Rigidbody", mass=ROCK_MASS, drag=0.2,
                                              angular_drag=0.8),
                         pos=(x, h, z), rot=r2([local.uniform(0, 40) for _ in range(3)]),
                         scale=(size, size * 0.8, size * 1.1), active=False))
    return [obj("Earthquake", box_collider((ROAD_W, 6, 4), center=(0, 3, 0), trigger=True),
                comp("EarthquakeManager", earthQuake="carCamera",
                     rocks=[f"{base}/Rocks/{r['name']}" for r in rocks]),
                comp("AudioSource", clip="earthquake", volume=1.0),
                pos=(qx, 0, qz), rot=(0, YAW[d], 0),
                comment="Shakes the screen and drops the rocks the first time the car "
                        "passes."),
            obj("Rocks", children=rocks)]


# --- Falling block -----------------------------------------------------------------------

def falling_block(street):
    """A gantry over the kerb lane whose concrete block drops to just above the road and
    rises again, round and round: a car under it when it comes down fails the level. The
    near (inner) lane stays clear."""
    node, d = street
    bx, bz = lane_point(node, d, BLOCK_ALONG, OUTER_LANE)
    half = BLOCK_SIZE[1] / 2
    low, high = BLOCK_LOW + half, BLOCK_HIGH + half
    # Up, a little higher (a pause at the top while it creeps), then the drop.
    points = [[bx, high, bz], [bx, high + 1.5, bz], [bx, high, bz], [bx, low, bz]]
    # One post on the pavement, its arm out over the kerb lane: nothing stands in the road.
    px, pz = lane_point(node, d, BLOCK_ALONG, HALF_ROAD + 1.4)
    ax, az = lane_point(node, d, BLOCK_ALONG, (OUTER_LANE - 1.8 + HALF_ROAD + 1.6) / 2)
    arm = HALF_ROAD + 1.6 - (OUTER_LANE - 1.8)
    gantry = [piece("Post", "box", "car_yellow", (px, 7.6, pz), (0.5, 15.2, 0.5), collider=True),
              piece("Arm", "box", "car_yellow", (ax, 15.4, az),
                    (0.5, 0.5, arm) if d in ("E", "W") else (arm, 0.5, 0.5))]
    # Drawn without a solid on purpose: the block's whole volume is the fatal trigger.
    block = obj("Block", mesh("box", "pavement"), comp("Rigidbody", is_kinematic=True,
                                                       use_gravity=False),
                box_collider(trigger=True), comp("FallingLimmoScript"),
                comp("PathMover", points=r2(points), speed=5.5, loop=True,
                     face_direction=False),
                pos=points[0], rot=(0, YAW[d], 0), scale=BLOCK_SIZE,
                comment="Any body it comes down on fails the level.",
                children=[piece("Hazard", "box", "car_yellow", (0, -0.45, 0),
                                (1.02, 0.12, 1.02), shadows=False)])
    return [obj("FallingBlock", comment="A block that drops over the kerb lane and rises "
                                        "again.", children=gantry + [block])]


# --- Camera pull-in ----------------------------------------------------------------------

def camera_pull(chapter, street, name):
    """Where a hazard narrows the street, the dusk chapters' far chase camera pulls in."""
    if chapter not in CAMERA_PULL_CHAPTERS:
        return []
    node, d = street
    x, z = lane_point(node, d, 3.0, 0)
    return [obj(name, box_collider((ROAD_W, 5, 2), center=(0, 2.5, 0), trigger=True),
                comp("CameraTriger", camera="carCamera"), pos=(x, 0, z), rot=(0, YAW[d], 0),
                comment="The chase camera comes in to 9.5 m where the street narrows.")]


# --- Repair pickup -----------------------------------------------------------------------

def repair_pickup(route, base):
    """A floating green box with a white cross over the near lane, two thirds of the way,
    with a green glow on the road under it."""
    streets = route_streets_after_pickup(route)
    node, d = streets[(2 * len(streets)) // 3 - 1] if len(streets) > 1 else streets[0]
    x, z = lane_point(node, d, 28.0, INNER_LANE)
    path = f"{base}/RepairPickup"
    bars = [piece("CrossV", "box", "pad_marking", (0, 0, 0), (1.03, 0.7, 0.22),
                  shadows=False),
            piece("CrossH", "box", "pad_marking", (0, 0, 0), (1.03, 0.22, 0.7),
                  shadows=False),
            piece("CrossV2", "box", "pad_marking", (0, 0, 0), (0.22, 0.7, 1.03),
                  shadows=False),
            piece("CrossH2", "box", "pad_marking", (0, 0, 0), (0.7, 0.22, 1.03),
                  shadows=False)]
    # Driven through, not into: its meshes have no solid (the content tests know pickups).
    return [obj("RepairPickup", mesh("box", "glow_green", shadows=False),
                box_collider((2.2, 2.2, 2.2), trigger=True),
                comp("RepairDamage", OnCollidePartice=f"{path}/RepairBurst",
                     RepairSoundPickUp=path),
                comp("AudioSource", clip="pickup", volume=0.9),
                pos=(x, 1.4, z), rot=(0, YAW[d] + 45, 0), scale=(1.1, 1.1, 1.1),
                comment="Repair: fills the damage bar and vanishes.",
                children=[obj("Icon", children=bars),
                          piece("Glow", "cylinder", "glow_green", (0, -1.2, 0),
                                (2.4, 0.01, 2.4), shadows=False),
                          obj("RepairBurst", comp("ParticleEffect", burst=True, burst_count=50,
                                                  lifetime=1.0, speed=5, speed_spread=0.4,
                                                  size=0.3, colour=[0.3, 1, 0.4, 1],
                                                  spread=80, seed=13),
                              active=False)])]
