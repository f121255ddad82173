"""Chapter 4, free roam: the player drives the whole city; markers on the streets switch
into a taxi ride or a helicopter flight and open a short mission drawn at random.

The chapter entry carries the FreeModeHandler: the ground vehicles by vehicle number (the
menu's city cars), a helicopter for each of them, the start points and the marker group.
The level controller lists the missions: five rides (pick up, checkpoints, drop off, each
in its own part of the city) and five flights (a tower's pad for the passenger, rings in
the air, a pad on another tower to land on).

Free roam draws from its own seeded generator, so adding it leaves every other chapter's
levels as they were.
"""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.hud import *  # noqa: F401,F403
from level1.missions import *  # noqa: F401,F403
from level1.heli_levels import HELICOPTERS, air_ring, heading_deg


def pad_tower(name, x, z, height):
    """A landing tower on a junction: a solid shaft with a glowing pad on top, so a flight
    has a roof to land on wherever a mission needs one."""
    return obj(name, pos=(x, 0, z), children=[
        obj("Shaft", mesh("box", "building_grey"), solid(), pos=(0, height / 2, 0),
            scale=(12, height, 12)),
        piece("Pad", "box", "pad_marking", (0, height + 0.02, 0), (9, 0.04, 9), shadows=False),
        piece("PadRing", "box", "glow_green", (0, height + 0.03, 0), (11, 0.02, 11),
              shadows=False)])


class RandomRoute:
    """A free-roam ride's drive along grid streets, drawn from the chapter's own seeded
    generator: a start, then points along lanes, with turns at nodes (the authored ground
    levels use ground_table.Route instead)."""

    def __init__(self, rng, min_len, max_len, turn_before_pickup, pickup_gap):
        for _ in range(500):
            if self._try(rng, min_len, max_len, turn_before_pickup, pickup_gap):
                return
        raise RuntimeError("no route fits the grid")

    def _try(self, rng, min_len, max_len, turn_before_pickup, pickup_gap):
        inner = [(x, z) for x in GRID[1:-1] for z in GRID[1:-1]]
        node = rng.choice(inner)
        d = rng.choice(list(DIRS))
        if not node_ok(step(node, d)):
            return False
        self.start = (node, d, 18.0)
        path = [(node, d)]
        if turn_before_pickup:
            node = step(node, d)
            d = rng.choice([LEFT[d], RIGHT[d]])
            if not node_ok(step(node, d)):
                return False
            path.append((node, d))
            self.pickup = (node, d, 40.0)
        else:
            self.pickup = (node, d, 18.0 + pickup_gap)
        # From the pick-up, drive on until the length is reached, then stop mid-street.
        length = 80 - self.pickup[2]
        target = rng.uniform(min_len, max_len)
        visited = {node}
        cur, cd = step(node, d), d
        while True:
            visited.add(cur)
            options = [o for o in (cd, LEFT[cd], RIGHT[cd])
                       if node_ok(step(cur, o)) and step(cur, o) not in visited]
            if not options:
                return False
            weights = [2 if o == cd else 1 for o in options]
            nd = rng.choices(options, weights)[0]
            path.append((cur, nd))
            if length + 40 >= target:
                self.drop = (cur, nd, 40.0)
                self.road_length = length + 40
                break
            length += 80
            cur, cd = step(cur, nd), nd
        self.path = path
        return min_len <= self.road_length <= max_len

    def edges_after_pickup(self):
        """The (node, heading) of each street driven after the pick-up's street."""
        i = next(k for k, (n, d) in enumerate(self.path) if n == self.pickup[0] and
                 d == self.pickup[1])
        return self.path[i + 1:]


FREE_ROAM_BASE = "Levels/Chapter4"
FREE_ROAM_CARS = CITY_CARS
MARKERS = f"{FREE_ROAM_BASE}/Markers"

# Ride ("taxi") and fly ("helicopter") markers: the middle of a street, given by the node
# it leaves and the heading. Each lies on a street a driver passes on the way between
# parts of the city; the nearest is the HUD's and the minimap's current target.
RIDE_MARKERS = [((-200, -40), "E"), ((40, 120), "E"), ((120, -200), "N"), ((-120, 200), "E")]
FLY_MARKERS = [((-40, -120), "E"), ((200, 40), "N"), ((-200, 120), "N"), ((40, -200), "E")]

# Where a visit starts: the inner lane, 20 m into a street none of the markers is on.
START_POINTS = [((-120, -120), "N"), ((120, 40), "W"), ((-40, 200), "S"), ((200, -120), "W"),
                ((-200, -200), "E"), ((40, 40), "N")]

# The ride missions' pick-ups: one in each part of the city (centre x, z, radius metres).
RIDE_REGIONS = [("north-west", -180, 180, 100), ("north-east", 180, 180, 100),
                ("south-west", -180, -180, 100), ("south-east", 180, -180, 100),
                ("centre", 0, 0, 90)]

# The flights: start (x, z) on a street, pick-up tower (x, z, height) and drop-off tower
# on junctions, rings (x, y, z) above the streets between them. One flight a part of the
# city; the rings fly above the buildings there (the tallest near the edge are ~30 m).
FLY_MISSIONS = [
    ((-240, 200), (-200, 200, 16), [(-160, 38, 160)], (-120, 120, 20)),
    ((80, 200), (120, 200, 18), [(200, 40, 200)], (200, 120, 22)),
    ((-240, -120), (-200, -120, 16), [(-200, 36, -200)], (-120, -200, 20)),
    ((240, -200), (200, -200, 18), [(120, 38, -200)], (120, -120, 22)),
    ((80, 40), (120, 40, 16), [(200, 38, 40)], (200, -40, 20)),
]

SHIRTS = [(0.2, 0.4, 0.8), (0.85, 0.3, 0.6), (0.9, 0.7, 0.2), (0.3, 0.7, 0.4), (0.6, 0.3, 0.9)]


def marker(name, kind, node, heading):
    """A free-roam marker across the whole street: a trigger from kerb to kerb tagged
    "ridemode" or "flymode" (any vehicle entering it switches), a tall light column seen from
    afar, and a shape of its own, so the two kinds differ by more than their colour. A taxi
    marker is round: two round posts and a glowing ring on the road. A helicopter marker is
    square: four square posts and a painted H."""
    x, z = lane_point(node, heading, 40.0, 0)
    ride = kind == "ride"
    tag = "ridemode" if ride else "flymode"
    glow = "glow_green" if ride else "glow_purple"
    gate = obj("Gate", box_collider((ROAD_W + 1, 5, 8), center=(0, 2.5, 0), trigger=True),
               comp("CheckPoints"), tag=tag)
    post_x = HALF_ROAD + 0.6
    if ride:
        shape = [piece("PostL", "cylinder", glow, (-post_x, 3.5, 0), (0.7, 3.5, 0.7),
                       collider=True),
                 piece("PostR", "cylinder", glow, (post_x, 3.5, 0), (0.7, 3.5, 0.7),
                       collider=True),
                 piece("Ring", "cylinder", glow, (0, 0.05, 0), (11, 0.03, 11), shadows=False,
                       decorative=True),
                 piece("Hub", "cylinder", "road_marking", (0, 0.07, 0), (8, 0.03, 8),
                       shadows=False, decorative=True),
                 piece("Sign", "box", "glow_yellow", (0, 7.4, 0), (ROAD_W + 2, 1.2, 0.4)),
                 piece("SignDisc", "sphere", glow, (0, 9.4, 0), (2.4, 2.4, 2.4),
                       shadows=False)]
    else:
        shape = [piece(f"Post{k}", "box", glow, (sx * post_x, 3.5, sz * 3.5), (0.6, 7, 0.6),
                       collider=True)
                 for k, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])]
        shape += [piece("HLeft", "box", "pad_marking", (-2.2, 0.06, 0), (1, 0.03, 6),
                        shadows=False, decorative=True),
                  piece("HRight", "box", "pad_marking", (2.2, 0.06, 0), (1, 0.03, 6),
                        shadows=False, decorative=True),
                  piece("HBar", "box", "pad_marking", (0, 0.06, 0), (3.4, 0.03, 1),
                        shadows=False, decorative=True),
                  piece("Square", "box", glow, (0, 0.04, 0), (ROAD_W - 1, 0.02, 8),
                        shadows=False, decorative=True),
                  piece("Sign", "box", "glow_blue", (0, 7.4, 0), (ROAD_W + 2, 1.2, 0.4)),
                  piece("SignCube", "box", glow, (0, 9.4, 0), (2.2, 2.2, 2.2),
                        rot=(0, 45, 0), shadows=False)]
    what = "a taxi ride" if ride else "a helicopter flight"
    return obj(name, comp("AudioSource", clip="checkpoint", volume=0.9), pos=(x, 0, z),
               rot=(0, YAW[heading], 0),
               comment=f"Opens {what} near {nearest_landmark(x, z)}.",
               children=[gate, inst("Beam", pos=(0, 40, 0), scale=(2.4, 40, 2.4)), *shape])


def markers():
    kids = [marker(f"TaxiMarker{k + 1}", "ride", n, d) for k, (n, d) in enumerate(RIDE_MARKERS)]
    kids += [marker(f"HeliMarker{k + 1}", "fly", n, d) for k, (n, d) in enumerate(FLY_MARKERS)]
    return obj("Markers", active=False, children=kids,
               comment="Shown by the free-roam handler when free roam starts, hidden as soon "
                       "as a marker opens a mission.")


def start_points():
    out = []
    for k, (node, heading) in enumerate(START_POINTS):
        (x, y, z), yaw = pose((node, heading, 20.0), INNER_LANE)
        out.append(obj(f"Start{k + 1}", pos=(x, y, z), rot=(0, yaw, 0)))
    return obj("StartPoints", children=out)


def in_region(route, region):
    _, cx, cz, radius = region
    (px, _, pz), _ = pose(route.pickup, OUTER_LANE)
    (dx, _, dz), _ = pose(route.drop, OUTER_LANE)
    return all(math.hypot(x - cx, z - cz) <= radius + 40 * (k == 1)
               for k, (x, z) in enumerate([(px, pz), (dx, dz)]))


def ride_mission(rng, index, base_path):
    """A taxi ride: to the passenger's stop, through the checkpoints, to the drop-off, all in
    one part of the city. Its PlayerPos (a street lane) is where the helicopter first appears
    when a helicopter marker draws this index."""
    region = RIDE_REGIONS[index]
    for _ in range(4000):
        route = RandomRoute(rng, 200, 340, False, rng.uniform(35, 44))
        if in_region(route, region):
            break
    else:
        raise RuntimeError(f"no ride route fits the {region[0]} of the city")
    path = f"{base_path}/Ride{index + 1:02d}"
    start_pos, start_yaw = pose(route.start, INNER_LANE)
    shirt = SHIRTS[index % len(SHIRTS)]
    kids = [obj("PlayerPos", pos=start_pos, rot=(0, start_yaw, 0)),
            stop_object("PickUp", route.pickup, f"{path}/Drop", f"{path}/PickUp/StopCutscene",
                        f"{path}/PickUp/WaitingPassenger", shirt, stop_type=0),
            stop_object("Drop", route.drop, None, f"{path}/Drop/StopCutscene",
                        f"{path}/Drop/ArrivedPassenger", shirt, stop_type=1)]
    # Arches on the streets after the pick-up (never the drop's street); a short ride
    # gets one on the pick-up's street ahead of the stop.
    edges = route.edges_after_pickup()[:-1]
    cps = [checkpoint(f"CheckPoint{k + 1}", (n, d, 40.0), 0)
           for k, (n, d) in enumerate(edges[:2])]
    if not cps:
        cps.append(checkpoint("CheckPoint1", (route.pickup[0], route.pickup[1],
                                              min(76.0, route.pickup[2] + 14)), 0))
    kids.append(obj("Checkpoints", children=cps))
    pick_lm = nearest_landmark(*pose(route.pickup, OUTER_LANE)[0][::2])
    drop_lm = nearest_landmark(*pose(route.drop, OUTER_LANE)[0][::2])
    where = f"a stop on the far side of {drop_lm}" if drop_lm == pick_lm else drop_lm
    objective = f"Taxi: pick up the passenger by {pick_lm} and take them to {where}."
    fields = {"PlayerPos": f"{path}/PlayerPos", "hasCutScene": False, "isParking": False,
              "Cars": [{"template": c[0]} for c in FREE_ROAM_CARS],
              "picDropTarget": f"{path}/PickUp", "checkpointObject": f"{path}/Checkpoints",
              "checkpoints": [f"{path}/Checkpoints/{c['name']}" for c in cps],
              "mainObjective": objective, "levelObjective": "Pick up and drop off"}
    return obj(f"Ride{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip="phone_ring", volume=0.9), active=False, children=kids,
               comment=f"{objective} ({region[0]}, {route.road_length:.0f} m of road after the "
                       f"pick-up)")


def landing_stop(name, x, z, height, yaw, drop_target, path, shirt, stop_type):
    """A passenger stop covering a tower's whole pad and 6 m of air above it: a helicopter
    that sinks onto the pad anywhere is caught, as a car pulling up by a kerb stop is."""
    is_drop = name == "Drop"
    trigger = comp("PickDropTrigger", type=stop_type, Cutscene=f"{path}/{name}/StopCutscene",
                   GroundCamera="carCamera", DropTarget=drop_target,
                   Driver=f"{path}/{name}/" + ("ArrivedPassenger" if is_drop else
                                               "WaitingPassenger"))
    kids = [person("ArrivedPassenger" if is_drop else "WaitingPassenger", shirt,
                   pos=(1, -CAR_Y + 0.05, -3.6), active=not is_drop),
            stop_cutscene(-1)]
    sound = comp("AudioSource", clip="dropoff" if is_drop else "pickup", volume=0.9)
    return obj(name, box_collider((10, 6, 10), center=(0, 2.3, 0), trigger=True), trigger, sound,
               pos=(x, height + CAR_Y + 0.04, z), rot=(0, yaw, 0), active=False, children=kids)


def fly_mission(index, base_path):
    """A helicopter flight: land on a tower's pad for the passenger, fly through the rings,
    land on the pad of the drop-off's tower."""
    (sx, sz), (px, pz, ph), rings, (dx, dz, dh) = FLY_MISSIONS[index]
    path = f"{base_path}/Fly{index + 1:02d}"
    shirt = SHIRTS[(index + 2) % len(SHIRTS)]
    pick_lm, drop_lm = nearest_landmark(px, pz), nearest_landmark(dx, dz)
    pick_yaw = heading_deg(px, pz, rings[0][0], rings[0][2]) - 90
    drop_yaw = heading_deg(rings[-1][0], rings[-1][2], dx, dz) + 90
    ring_objs, prev = [], (px, pz)
    for k, (rx, ry, rz) in enumerate(rings):
        ring_objs.append(air_ring(f"CheckPoint{k + 1}", rx, ry, rz,
                                  heading_deg(prev[0], prev[1], rx, rz)))
        prev = (rx, rz)
    kids = [obj("PlayerPos", pos=(sx, 1.5, sz), rot=(0, heading_deg(sx, sz, px, pz), 0)),
            pad_tower("PickUpTower", px, pz, ph), pad_tower("DropTower", dx, dz, dh),
            landing_stop("PickUp", px, pz, ph, pick_yaw, f"{path}/Drop", path, shirt, 0),
            landing_stop("Drop", dx, dz, dh, drop_yaw, None, path, shirt, 1),
            obj("Checkpoints", children=ring_objs)]
    objective = (f"Helicopter: land on the tower's pad by {pick_lm} for the passenger, fly "
                 f"through the ring and land on the pad by {drop_lm}.")
    fields = {"PlayerPos": f"{path}/PlayerPos", "hasCutScene": False, "isParking": False,
              "Cars": [{"template": h[0]} for h in HELICOPTERS],
              "picDropTarget": f"{path}/PickUp", "parkingSpot": f"{path}/Drop",
              "checkpointObject": f"{path}/Checkpoints",
              "checkpoints": [f"{path}/Checkpoints/{r['name']}" for r in ring_objs],
              "mainObjective": objective, "levelObjective": "Fly the passenger"}
    return obj(f"Fly{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip="whoosh", volume=0.9), active=False, children=kids,
               comment=objective)


def free_roam_handler():
    """The FreeModeHandler's fields on the chapter entry: a ground vehicle and a helicopter
    for every vehicle number the menu offers in free roam, the start points, the markers."""
    base = FREE_ROAM_BASE
    return comp("FreeModeHandler",
                rideCars=[{"template": c[0]} for c in FREE_ROAM_CARS],
                PlayerPos=[f"{base}/StartPoints/Start{k + 1}" for k in range(len(START_POINTS))],
                flyingCars=[{"template": HELICOPTERS[n % len(HELICOPTERS)][0]}
                            for n in range(len(FREE_ROAM_CARS))],
                Checkpoint=MARKERS)


def free_roam_children():
    """The chapter entry's children: start points, markers and the missions."""
    rng = random.Random(SEED + 4)
    rides = [ride_mission(rng, i, f"{FREE_ROAM_BASE}/RideMissions")
             for i in range(len(RIDE_REGIONS))]
    flights = [fly_mission(i, f"{FREE_ROAM_BASE}/FlyMissions") for i in range(len(FLY_MISSIONS))]
    return [start_points(), markers(), obj("RideMissions", children=rides),
            obj("FlyMissions", children=flights)]


def free_roam_lists():
    """The level controller's rideLevels and flyLevels."""
    return {"rideLevels": [f"{FREE_ROAM_BASE}/RideMissions/Ride{i + 1:02d}"
                           for i in range(len(RIDE_REGIONS))],
            "flyLevels": [f"{FREE_ROAM_BASE}/FlyMissions/Fly{i + 1:02d}"
                          for i in range(len(FLY_MISSIONS))]}
