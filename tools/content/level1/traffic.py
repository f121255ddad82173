"""Street life: the city's traffic (cars going round loops of streets, in the
right-hand inner lane, turning right at the corners) and each ride level's
pedestrians (walking the pavements beside the route and crossing its streets).

A traffic car is a kinematic body driven by its PathMover; its TrafficAI stops it
while the player's car ("Player") or another car's hull ("Traffic") is in its
sensor, a box just ahead of the bonnet. A pedestrian is tagged "Passenger" (a
car that runs into it knocks it down); a volume round it tagged "Traffic" makes
traffic wait for it on a crossing.

Nothing here draws on the scene's shared random stream: the rest of the scene
is the same with or without street life.
"""
import random

from level1.common import *  # noqa: F401,F403

TRAFFIC_ROOT = "StreetTraffic"
TRAFFIC_SPEED = 8.0          # m/s (about 29 km/h), slower than the player's cruise
TRAFFIC_LANE = INNER_LANE    # the kerb lane is for stops and parked cars
CAR_LENGTH, CAR_WIDTH, CAR_HEIGHT = 4.2, 1.8, 1.3
# The sensor: from 0.3 m to 6.3 m ahead of the bonnet, 0.7 m wider than the car
# on each side (a car coming in from the side at a junction is seen before it is
# hit; a car in the next lane, 3.5 m over, is not). The mover stops at once, so a
# car that finds something there stops with at least 0.3 m to spare; at 8 m/s a
# physics step covers 0.16 m.
SENSOR_LENGTH = 6.0
SENSOR_WIDTH = CAR_WIDTH + 1.4
SENSOR_GAP = 0.3
CORNER_R = HALF_ROAD - TRAFFIC_LANE   # turning radius about the block's corner
WALK_SPEED = 1.3             # m/s
PAVEMENT = HALF_ROAD + 1.8   # a walker's line from the centre line: on the slab

# (south-west node, north-east node, cars) of each loop; each goes round clockwise
# seen from above (north, east, south, west), so every corner is a right turn and
# the block it goes round is always on its right.
LOOPS = [
    ((-280, -280), (280, 280), 6),   # the ring road
    ((-40, -40), (40, 40), 3),       # round the tower
    ((-200, -200), (-40, -40), 4),   # round the museum's quarter
    ((40, 40), (200, 120), 3),
    ((-200, 120), (-40, 200), 3),
    ((120, -200), (200, -40), 3),
    ((40, -120), (120, -40), 2),
]
COLOURS = [(0.75, 0.12, 0.1), (0.1, 0.3, 0.7), (0.9, 0.9, 0.88), (0.15, 0.15, 0.17),
           (0.85, 0.65, 0.1), (0.2, 0.55, 0.3), (0.55, 0.55, 0.6), (0.45, 0.2, 0.5)]


def loop_legs(sw, ne):
    """(node, heading, length) of each straight of the loop round sw..ne, clockwise."""
    (x0, z0), (x1, z1) = sw, ne
    return [((x0, z0), "N", z1 - z0), ((x0, z1), "E", x1 - x0), ((x1, z1), "S", z1 - z0),
            ((x1, z0), "W", x1 - x0)]


def corner(node, d_in, steps=4):
    """Points of the right turn at `node` from heading d_in, round the block's corner."""
    d_out = RIGHT[d_in]
    ox, oz = DIRS[d_out]
    bx, bz = DIRS[BACK[d_in]]
    cx, cz = node[0] + HALF_ROAD * (ox + bx), node[1] + HALF_ROAD * (oz + bz)
    ux, uz = DIRS[LEFT[d_in]]
    vx, vz = DIRS[d_in]
    out = []
    for k in range(steps + 1):
        t = (math.pi / 2) * k / steps
        c, s = math.cos(t), math.sin(t)
        out.append((cx + CORNER_R * (c * ux + s * vx), cz + CORNER_R * (c * uz + s * vz)))
    return out


def loop_points(sw, ne):
    """The waypoints of one lap, starting where the first straight leaves its corner."""
    pts = []
    legs = loop_legs(sw, ne)
    for node, d, length in legs:
        end = step_to(node, d, length)
        pts.append(lane_point(node, d, HALF_ROAD, TRAFFIC_LANE))
        pts += corner(end, d)
    return pts


def step_to(node, d, length):
    dx, dz = DIRS[d]
    return (node[0] + dx * length, node[1] + dz * length)


def lap_length(pts):
    return sum(math.dist(a, b) for a, b in zip(pts, pts[1:] + pts[:1]))


def split_lap(pts, fraction):
    """The lap's waypoints begun at `fraction` of its length (a point inserted there)."""
    total = lap_length(pts)
    want = total * fraction
    run = 0.0
    for i, a in enumerate(pts):
        b = pts[(i + 1) % len(pts)]
        seg = math.dist(a, b)
        if run + seg >= want and seg > 0:
            u = (want - run) / seg
            at = (a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u)
            rest = pts[i + 1:] + pts[:i + 1]
            return [at] + [p for p in rest if math.dist(p, at) > 0.05]
        run += seg
    return list(pts)


def wheel(name, x, z):
    """A wheel holder (what TrafficAI turns) with a tyre and a spoke that shows the turn."""
    return obj(name, pos=(x, -0.3, z), children=[
        piece("Tyre", "cylinder", None, (0, 0, 0), (0.62, 0.11, 0.62), rot=(0, 0, 90),
              color=(0.08, 0.08, 0.09), shadows=False),
        piece("Spoke", "box", None, (0.12 * (1 if x > 0 else -1), 0, 0), (0.02, 0.5, 0.08),
              color=(0.8, 0.8, 0.82), shadows=False, decorative=True)])


def traffic_car_template():
    """The traffic car: body, wheels and the sensor; its loop comes with each instance."""
    wx, wz = CAR_WIDTH / 2 - 0.05, CAR_LENGTH / 2 - 0.75
    wheels = [wheel(f"Wheel{k}", sx * wx, sz * wz)
              for k, (sx, sz) in enumerate([(-1, 1), (1, 1), (-1, -1), (1, -1)])]
    sensor_z = CAR_LENGTH / 2 + SENSOR_GAP + SENSOR_LENGTH / 2
    return obj(
        "TrafficCar",
        comp("Rigidbody", is_kinematic=True, use_gravity=False),
        comp("PathMover", speed=TRAFFIC_SPEED, loop=True, keep_level=True),
        comp("TrafficAI", wheels=[f"./{w['name']}" for w in wheels]),
        comment="A traffic car: a kinematic body on a looping path that stops while the "
                "player or another car is in its sensor (the box ahead of the bonnet).",
        children=[
            obj("Hull", mesh("box", color=(0.5, 0.5, 0.55)), box_collider(), tag="Traffic",
                pos=(0, 0.05, 0), scale=(CAR_WIDTH, CAR_HEIGHT - 0.5, CAR_LENGTH)),
            piece("Cabin", "box", "glass", (0, 0.6, -0.2), (CAR_WIDTH - 0.2, 0.55, 2.2),
                  decorative=True),
            piece("Lights", "box", "glow_yellow", (0, 0.1, CAR_LENGTH / 2 + 0.01),
                  (CAR_WIDTH - 0.3, 0.15, 0.05), shadows=False, decorative=True),
            obj("Sensor", box_collider((SENSOR_WIDTH, 1.6, SENSOR_LENGTH),
                                       center=(0, 0.2, sensor_z), trigger=True)),
            *wheels])


def traffic_car(name, pts, colour):
    """One traffic car driving the loop `pts` (world x, z pairs) from its first point."""
    first, second = pts[0], pts[1]
    yaw = math.degrees(math.atan2(second[0] - first[0], second[1] - first[1]))
    return inst("TrafficCar", name=name, pos=(first[0], CAR_Y, first[1]), rot=(0, yaw, 0),
                components=[comp("PathMover", points=[r2([x, CAR_Y, z]) for x, z in pts])],
                override={"Hull": {"components": [mesh("box", color=colour)]}})


def traffic_world():
    """Every traffic car of the city, at least twenty, spread evenly round their loops."""
    cars = []
    k = 0
    for sw, ne, count in LOOPS:
        lap = loop_points(sw, ne)
        for j in range(count):
            cars.append(traffic_car(f"Traffic{k:02d}", split_lap(lap, (j + 0.3) / count),
                                    COLOURS[k % len(COLOURS)]))
            k += 1
    return obj(TRAFFIC_ROOT, children=cars,
               comment="The city's traffic: cars on loops of streets that stop for the player, "
                       "for each other and for people crossing.")


def cars_crossing(points, reach=16.0):
    """Scene paths of the traffic cars whose loop passes within `reach` metres of any of
    `points` ((x, z)): a dusk run closes those loops while it is on (TrafficClosure)."""
    def near(lap):
        for a, b in zip(lap, lap[1:] + lap[:1]):
            for p in points:
                ax, az = a
                bx, bz = b
                vx, vz = bx - ax, bz - az
                t = max(0.0, min(1.0, ((p[0] - ax) * vx + (p[1] - az) * vz) /
                                 max(vx * vx + vz * vz, 1e-9)))
                if math.dist(p, (ax + vx * t, az + vz * t)) <= reach:
                    return True
        return False
    names, k = [], 0
    for sw, ne, count in LOOPS:
        crossing = near(loop_points(sw, ne))
        for _ in range(count):
            if crossing:
                names.append(f"{TRAFFIC_ROOT}/Traffic{k:02d}")
            k += 1
    return names


# --- Pedestrians -------------------------------------------------------------------

SHIRTS = [(0.85, 0.3, 0.2), (0.2, 0.45, 0.8), (0.9, 0.75, 0.2), (0.3, 0.65, 0.35),
          (0.7, 0.3, 0.7), (0.95, 0.95, 0.95)]


def swing(side, phase):
    """The walk clip's tracks for one leg (or arm) holder: a swing there and back.
    The outer joint swings from -a to +a in the first half; the inner one adds -2a in
    the second, so the pose runs -a, +a, -a and the loop joins without a jump."""
    a = 28.0 * phase
    half = 0.42
    return [{"target": f"Figure/{side}", "turn": True, "from_rotation": [-a, 0, 0],
             "to_rotation": [a, 0, 0], "duration": half, "ease": "smooth"},
            {"target": f"Figure/{side}/Joint", "turn": True, "from_rotation": [0, 0, 0],
             "to_rotation": [-2 * a, 0, 0], "delay": half, "duration": half,
             "ease": "smooth"}]


def limb(name, x, y, length, thick, colour):
    return obj(name, pos=(x, y, 0), children=[obj("Joint", children=[
        piece("Limb", "box", None, (0, -length / 2, 0), (thick, length, thick), color=colour,
              shadows=False)])])


def pedestrian_template():
    """The pedestrian: a figure with its walk and death clips, the volume a car knocks it
    down by (tagged "Passenger") and the one traffic waits for (tagged "Traffic")."""
    trousers = (0.15, 0.17, 0.25)
    shirt = SHIRTS[0]
    walk = {"name": "walk", "loop": True,
            "tracks": swing("LegL", 1) + swing("LegR", -1) + swing("ArmL", -0.7) +
            swing("ArmR", 0.7)}
    death = {"name": "death", "tracks": [
        {"target": "Figure", "turn": True, "to_rotation": [-88, 0, 0], "from_current": True,
         "duration": 0.45, "ease": "smooth"},
        {"target": "Figure", "move": True, "to_position": [0, 0.15, -0.6],
         "from_current": True, "duration": 0.45, "ease": "smooth"}]}
    return obj(
        "Pedestrian",
        comp("Rigidbody", is_kinematic=True, use_gravity=False),
        box_collider((0.8, 1.8, 0.8), center=(0, 0.9, 0), trigger=True),
        comp("PathMover", speed=WALK_SPEED, loop=True, keep_level=True),
        comp("LegacyAnimation", clips=[walk, death], clip="walk", play_automatically=True),
        comp("CharacterAnimScript"),
        tag="Passenger",
        comment="A pedestrian walking its path; a car that runs into it knocks it down.",
        children=[
            obj("Figure", children=[
                limb("LegL", -0.1, 0.9, 0.88, 0.16, trousers),
                limb("LegR", 0.1, 0.9, 0.88, 0.16, trousers),
                piece("Torso", "capsule", None, (0, 1.2, 0), (0.44, 0.3, 0.28), color=shirt,
                      shadows=False),
                limb("ArmL", -0.29, 1.45, 0.62, 0.11, shirt),
                limb("ArmR", 0.29, 1.45, 0.62, 0.11, shirt),
                piece("Head", "sphere", None, (0, 1.63, 0), (0.24, 0.26, 0.24),
                      color=(0.85, 0.66, 0.5), shadows=False)]),
            obj("Presence", box_collider((1.2, 1.8, 1.2), center=(0, 0.9, 0), trigger=True),
                tag="Traffic")])


def pedestrian(name, pts, shirt, speed=WALK_SPEED):
    """A walker going round `pts` (world x, y, z points) for ever, in a shirt of its own."""
    return inst("Pedestrian", name=name, pos=pts[0],
                components=[comp("PathMover", points=[r2(list(p)) for p in pts], speed=speed)],
                override={"Figure/Torso": {"components": [mesh("capsule", color=shirt,
                                                               shadows=False)]}})


def street_templates():
    """The templates street life is made of, by name."""
    return {"TrafficCar": traffic_car_template(), "Pedestrian": pedestrian_template()}


KERB = HALF_ROAD - 0.3        # where a walker is down on the road
SLAB_Y, ROAD_Y = 0.15, 0.02


def crossing_walk(node, d, along, stretch):
    """A walk round a crossing of the street leaving `node` heading `d`, `along` metres
    out: along the right-hand pavement, down the kerb and over the road, back along the
    far pavement and over again (x, y, z points)."""
    def at(a, lane, y):
        x, z = lane_point(node, d, a, lane)
        return (x, y, z)
    far = along + stretch
    return [at(along, PAVEMENT, SLAB_Y), at(far, PAVEMENT, SLAB_Y), at(far, KERB, ROAD_Y),
            at(far, -KERB, ROAD_Y), at(far, -PAVEMENT, SLAB_Y), at(along, -PAVEMENT, SLAB_Y),
            at(along, -KERB, ROAD_Y), at(along, KERB, ROAD_Y)]


def zebra(name, node, d, along):
    """Zebra stripes across the street where a walker crosses it, so a driver sees the
    crossing coming: one thin slab on the road's surface (as its centre line: 4 to 4.8 cm
    above the ground), 3 m deep, whose texture draws seven white bars across the road."""
    x, z = lane_point(node, d, along, 0)
    return obj(name, mesh("box", "zebra", shadows=False), pos=(x, 0.044, z), rot=(0, YAW[d], 0),
               scale=(12.6, 0.008, 3.0))


def pavement_walk(node, d, along, stretch, side):
    """Up and down one pavement beside the street (x, y, z points), never on the road."""
    a = lane_point(node, d, along, side * PAVEMENT)
    b = lane_point(node, d, along + stretch, side * PAVEMENT)
    return [(a[0], SLAB_Y, a[1]), (b[0], SLAB_Y, b[1])]


def level_people(chapter, index, path, route):
    """The pedestrians of one ride level, as children of the level object at `path`:
    people crossing the streets of the route after the pick-up and walking the pavement
    by the pick-up, at least three on or near the route (only chapter 0 counts what a
    car does to them)."""
    rng = random.Random(f"people {chapter} {index}")
    streets = [(n, d) for n, d in route.path[1:]] or [route.path[0]]
    people, zebras = [], []
    for k, (node, d) in enumerate(streets[:3]):
        # Mid-street, clear of the checkpoint arches (40 m) and the junctions' corners.
        along = rng.choice([18.0, 48.0])
        people.append(pedestrian(f"Crossing{k}", crossing_walk(node, d, along, 16.0),
                                 SHIRTS[(index + k) % len(SHIRTS)]))
        zebras += [zebra(f"Zebra{k}a", node, d, along), zebra(f"Zebra{k}b", node, d, along + 16.0)]
    node, d, at = route.pickup
    people.append(pedestrian("Stroller", pavement_walk(node, d, max(10.0, at - 25.0), 30.0, -1),
                             SHIRTS[(index + 4) % len(SHIRTS)], speed=1.1))
    return [obj("People", children=people,
                comment="Pedestrians on the route: hitting one costs 50 coins in chapter 0; "
                        "the third fails the level."),
            obj("Crossings", children=zebras,
                comment="The zebra stripes where the people above cross the route's streets.")]
