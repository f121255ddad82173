"""The ride levels (chapters 0 and 1) and the stunt levels (chapters 3 and 5), built from
the authored table in level1/ground_table.py."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.hud import *  # noqa: F401,F403
from level1.missions import *  # noqa: F401,F403
from level1.hazards import level_hazards
from level1.traffic import cars_crossing, level_people  # noqa: F401
from level1.ground_table import RIDES, STUNTS, Route, check_levels

check_levels()

# Levels with an opening cutscene and which of its parts (0 limo, 1 girl, 2 sitting) show.
CUTSCENES = {(0, 0): [0, 1, 2], (0, 3): [2], (0, 6): [0, 2], (1, 0): [0, 1, 2], (1, 4): [1],
             (1, 7): [0, 1]}
PARKING_LEVELS = {key for key, ride in RIDES.items() if ride.parking}
# Dusk levels (by index, chapters 3 and 5) that open with a look at their finish.
DUSK_CUTSCENES = {0, 5}
MINIMAP_HEIGHT = {0: 120, 1: 130, 2: 180, 3: 150, 4: 160, 5: 150}
# A stunt zone: the approach to a ramp, from this far before the ramp's centre to its lip.
ZONE_RUN_UP = 26.0
RAMP_HALF = 6.0           # the ramp is 12 m long; its lip 6 m past its centre
PICKUPS_BEFORE_RAMP = (20.0, 15.0, 10.0)   # metres before the ramp's centre, in the lane


def ride_level(rng, chapter, index, cars, base_path):
    """A ride of chapters 0 and 1: pick up, checkpoints, drop off; or a parking run."""
    entry = RIDES[(chapter, index)]
    route = Route(entry)
    parking = entry.parking
    has_cut = (chapter, index) in CUTSCENES
    path = f"{base_path}/Level{index + 1:02d}"
    start_pos, start_yaw = pose(route.start, INNER_LANE)
    kids = [obj("PlayerPos", pos=start_pos, rot=(0, start_yaw, 0))]
    fields = {"PlayerPos": f"{path}/PlayerPos", "delay": 0, "hasCutScene": has_cut,
              "isParking": parking, "Cars": [{"template": c[0]} for c in cars],
              "environment": f"{path}/Environment"}
    if parking:
        (x, y, z), heading = pose(route.drop, OUTER_LANE)
        bay = inst("ParkingBay", name="ParkingBay", pos=(x, y, z), rot=(0, heading - 90, 0),
                   active=False, components=[comp("PickDropTrigger", type=1,
                                                  GroundCamera="carCamera")])
        kids.append(bay)
        fields.update(picDropTarget=f"{path}/ParkingBay", parkingSpot=f"{path}/ParkingBay")
        fields["levelObjective"] = "Park in the bay"
    else:
        shirt = [(0.2, 0.4, 0.8), (0.85, 0.3, 0.6), (0.9, 0.7, 0.2), (0.3, 0.7, 0.4)][index % 4]
        first = chapter == 0 and index == 0
        kids.append(stop_object("PickUp", route.pickup, f"{path}/Drop",
                                f"{path}/PickUp/StopCutscene", f"{path}/PickUp/WaitingPassenger",
                                shirt, stop_type=0))
        kids.append(stop_object("Drop", route.drop, None,
                                None if first else f"{path}/Drop/StopCutscene",
                                f"{path}/Drop/ArrivedPassenger", shirt,
                                stop_type=2 if first else 1))
        fields.update(picDropTarget=f"{path}/PickUp")
        fields["levelObjective"] = "Pick up and drop off"
    fields["mainObjective"] = entry.text
    cps = [checkpoint(f"CheckPoint{k + 1}", at, chapter)
           for k, at in enumerate(route.checkpoints)]
    kids.append(obj("Checkpoints", children=cps))
    fields["checkpointObject"] = f"{path}/Checkpoints"
    fields["checkpoints"] = [f"{path}/Checkpoints/{c['name']}" for c in cps]
    kids.append(environment(rng, route, entry, index, parking))
    kids += level_hazards(chapter, index, path, route)
    kids += level_people(chapter, index, path, route)
    if has_cut:
        parts = CUTSCENES[(chapter, index)]
        cut, field_names, labels = cutscene(rng, parts, (start_pos, start_yaw), cars, path)
        kids.append(cut)
        fields["cutscene"] = f"{path}/Cutscene"
        for fname, lab in zip(field_names, labels):
            fields[fname] = f"{path}/Cutscene/{lab}"
    call = ["whoosh", "phone_ring"][index % 2]
    return obj(f"Level{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip=call, volume=0.9),
               active=False, children=kids,
               comment=f"{entry.text} ({route.road_length:.0f} m of road after the "
                       f"{'start' if parking else 'pick-up'})")


def parked_car_places(route, entry):
    """Up to three (node, heading, along) kerb places for parked cars: on streets of the
    route with no stop or bay of their own, 10 m or more from any arch on that street.
    Not on the street after the pick-up's either: the car leaves the stop in the kerb
    lane, and a driver holding straight on would meet the parked car head on."""
    busy = {entry.drop[0]} | ({entry.pick[0], entry.pick[0] + 1} if entry.pick else set())
    out = []
    for street, (node, d) in enumerate(route.path):
        if street in busy or street == 0:
            continue
        arches = [along for s, along in entry.cps if s == street]
        along = next((a for a in (62.0, 20.0) if all(abs(a - c) >= 10 for c in arches)), None)
        if along is not None:
            out.append((node, d, along))
    return out[:3]


def environment(rng, route, entry, index, parking):
    """What this level adds to the city: parked cars along the route and, for parking
    levels, cones that narrow the bay as the chapter goes on."""
    kids = []
    for k, at in enumerate(parked_car_places(route, entry)):
        (x, y, z), heading = pose(at, OUTER_LANE, y=0.65)
        kids.append(inst("ParkedCar", name=f"ParkedCar{k}", pos=(x, 0.65, z),
                         rot=(0, heading, 0),
                         components=[comp("MeshRenderer",
                                          color=r2([rng.uniform(0.2, 0.9) for _ in range(3)] +
                                                   [1]))]))
    if parking:
        (x, y, z), heading = pose(route.drop, OUTER_LANE)
        gap = 4.2 - 0.1 * index   # metres in front and behind the bay's ends
        dx, dz = DIRS[route.drop[1]]
        for k, s in enumerate((-1, 1)):
            for j, lane in enumerate((-1.6, 1.6)):
                rx, rz = DIRS[RIGHT[route.drop[1]]]
                kids.append(inst("Cone", name=f"Cone{k}{j}",
                                 pos=(x + dx * s * gap + rx * lane, 0, z + dz * s * gap +
                                      rz * lane)))
    return obj("Environment", active=False, children=kids)


def stunt_zone(k, node, d, along, cam_ref):
    """The approach to ramp k: a slow-motion volume from the run-up to the ramp's lip
    (leaving it over the lip starts the cinematic view), with three pick-ups in the
    right-hand lane that the zone collects as the car runs into them."""
    start, end = along - ZONE_RUN_UP, along + RAMP_HALF
    x, z = lane_point(node, d, (start + end) / 2, 0)
    centre = (start + end) / 2
    coins = [inst("StuntPickUp", name=f"PickUp{j + 1}",
                  pos=(INNER_LANE, 1.1, along - ahead - centre))
             for j, ahead in enumerate(PICKUPS_BEFORE_RAMP)]
    return obj(f"StuntZone{k + 1}",
               box_collider((ROAD_W, 6, end - start), center=(0, 3, 0), trigger=True),
               comp("CheckTrigger", cinematicCam=cam_ref,
                    particle={"template": "CollectBurst"}, cam="carCamera"),
               pos=(x, 0, z), rot=(0, YAW[d], 0), children=coins)


def stunt_level(rng, chapter, index, cars, base_path):
    """A dusk run of chapters 3 and 5: ramps with their slow-motion stunt zones,
    checkpoints, and a finish (chapter 3: a gate with fire; chapter 5: a parking finish)."""
    entry = STUNTS[(chapter, index)]
    route = Route(entry)
    path = f"{base_path}/Level{index + 1:02d}"
    start_pos, start_yaw = pose(route.start, INNER_LANE)
    kids = [obj("PlayerPos", pos=start_pos, rot=(0, start_yaw, 0))]
    fields = {"PlayerPos": f"{path}/PlayerPos", "hasCutScene": False, "isParking": False,
              "Cars": [{"template": c[0]} for c in cars], "environment": f"{path}/Environment"}
    zones, env = [], []
    for k, (street, along) in enumerate(entry.ramps):
        node, d = route.path[street]
        cam_ref = f"{path}/CinematicCamera{k + 1}"
        zones.append(stunt_zone(k, node, d, along, cam_ref))
        jx, jz = lane_point(node, d, along, INNER_LANE)
        # The ramp rises out of the road as the run begins (scaled time: not while paused).
        env.append(inst("Ramp", name=f"Ramp{k + 1}", pos=(jx, 0, jz), rot=(0, YAW[d], 0),
                        components=[comp("TweenManager3D", isX=False, isY=True, startY=-2.4,
                                         endY=0, isZ=False, duration=1.5,
                                         ease=EASE_OUT_BACK)]))
        # The cinematic view of the jump: from the pavement on the right, looking across.
        vx, vz = lane_point(node, d, along + 8, HALF_ROAD + 3)
        kids.append(obj(f"CinematicCamera{k + 1}", comp("Camera", depth=3, field_of_view=72),
                        pos=(vx, 4, vz), rot=(8, YAW[LEFT[d]] - 20, 0), active=False))
    kids.append(obj("StuntZones", children=zones))
    cps = [checkpoint(f"CheckPoint{k + 1}", at, chapter)
           for k, at in enumerate(route.checkpoints)]
    kids.append(obj("Checkpoints", children=cps))
    fields["checkpointObject"] = f"{path}/Checkpoints"
    fields["checkpoints"] = [f"{path}/Checkpoints/{c['name']}" for c in cps]
    (fx, fy, fz), fyaw = pose(route.drop, 0, y=0)
    if chapter == 3:
        kids.append(finish_gate(path, route, index))
    else:
        kids += parking_finish(path, route)
    # The race's streets are closed: no traffic loop that crosses a ramp runs meanwhile.
    ramp_points = [lane_point(*route.path[street], along, INNER_LANE)
                   for street, along in entry.ramps]
    kids.append(obj("Environment", comp("TrafficClosure", closed=cars_crossing(ramp_points)),
                    active=False, children=env))
    kids += level_hazards(chapter, index, path, route)
    if index in DUSK_CUTSCENES:
        # A look at the finish and the crowd waiting there before the run starts.
        cut, field_names, labels = cutscene(rng, [0], ((fx, CAR_Y, fz), fyaw), cars, path)
        kids.append(cut)
        fields.update(hasCutScene=True, cutscene=f"{path}/Cutscene")
        for fname, lab in zip(field_names, labels):
            fields[fname] = f"{path}/Cutscene/{lab}"
    fields["mainObjective"] = entry.text
    fields["levelObjective"] = "Finish" if chapter == 3 else "Park at the finish"
    return obj(f"Level{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip=["whoosh", "phone_ring"][index % 2], volume=0.9),
               active=False, children=kids,
               comment=f"{entry.text} ({route.road_length:.0f} m, {len(entry.ramps)} "
                       f"ramp{'s' if len(entry.ramps) > 1 else ''})")


def finish_gate(path, route, index):
    """Chapter 3's end: a chequered gate across the road, fire and cheering."""
    (fx, fy, fz), fyaw = pose(route.drop, 0, y=0)
    return inst("FinishGate", name="Finish", pos=(fx, 0, fz), rot=(0, fyaw, 0),
                components=[comp("AudioSource", clip="checkpoint", volume=0.9)],
                children=[
                    obj("FinishLine", box_collider((ROAD_W, 4, 3), center=(0, 2, 0),
                                                   trigger=True),
                        comp("CheckPoints", fireparticlesobject=f"{path}/Finish/Fire",
                             cheeringsource=f"{path}/Finish/Cheering"), tag="finish"),
                    obj("Fire", comp("ParticleEffect", rate=60, lifetime=1.4, speed=5,
                                     speed_spread=0.3, size=0.6,
                                     colour=[1, 0.45, 0.1, 1], gravity=[0, 1.5, 0],
                                     spread=15, seed=3 + index),
                        active=False, pos=(0, 0.5, 0)),
                    obj("Cheering", comp("AudioSource", clip="cheering", volume=0.8))])


def parking_finish(path, route):
    """Chapter 5's end: a purple zone at the kerb, its filler and fireworks, the end camera
    and the weather it shows."""
    (px, py, pz), heading = pose(route.drop, OUTER_LANE)
    finish = obj("ParkingFinish", comp("AudioSource", clip="checkpoint", volume=0.9),
                 pos=(px, 0, pz), rot=(0, heading, 0), children=[
                     obj("ParkingTrigger", box_collider((3, 3, 6), center=(0, 1.5, 0),
                                                        trigger=True),
                         comp("CheckPoints", fireparticlesobject=f"{path}/ParkingFinish/"
                                                                 "Fireworks",
                              ParkingFiller=f"{path}/ParkingFinish/ParkingFiller"),
                         tag="ParkingParticle"),
                     piece("GlowZonePurple", "box", "glow_purple", (0, 0.03, 0),
                           (3.2, 0.04, 6.2), shadows=False),
                     obj("ParkingFiller", comp("ParticleEffect", rate=80, lifetime=1,
                                               speed=1.5, size=0.3,
                                               colour=[0.7, 0.3, 1, 0.8],
                                               gravity=[0, 0.5, 0], spread=80, seed=7),
                         active=False, pos=(0, 0.1, 0)),
                     obj("Fireworks", comp("ParticleEffect", burst=True, burst_count=120,
                                           lifetime=2, speed=12, speed_spread=0.5,
                                           size=0.5, colour=[1, 0.8, 0.3, 1], spread=40,
                                           seed=9),
                         active=False, pos=(0, 12, 0))])
    end_cam = obj("End_Camera", pos=(px - 12, 6, pz - 12), rot=(15, 45, 0),
                  children=[obj("EndLens", pos=(0, 0, 1), rot=(5, 0, 0))])
    weather = obj("Weather Particles", pos=(px, 20, pz), children=[
        obj("Snow", comp("ParticleEffect", rate=120, lifetime=4, speed=1, size=0.15,
                         colour=[1, 1, 1, 0.9], gravity=[0, -1.5, 0],
                         direction=[0, -1, 0], spread=60, seed=21),
            active=False),
        obj("Confetti", comp("ParticleEffect", rate=90, lifetime=3, speed=4, size=0.25,
                             colour=[1, 0.4, 0.8, 1], gravity=[0, -2, 0], spread=50,
                             seed=22),
            active=False)])
    return [finish, end_cam, weather]
