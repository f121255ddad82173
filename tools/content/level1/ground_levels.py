"""The ride levels (chapters 0 and 1) and the stunt levels (chapters 3 and 5)."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.hud import *  # noqa: F401,F403
from level1.missions import *  # noqa: F401,F403
from level1.traffic import level_people  # noqa: F401

def ride_level(rng, chapter, index, cars, base_path):
    """A ride of chapters 0 and 1: pick up, checkpoints, drop off; or a parking run."""
    parking = (chapter, index) in PARKING_LEVELS
    has_cut = (chapter, index) in CUTSCENES
    turn = index >= 3 and index % 2 == 1
    min_len = 200 + 30 * index
    # A pick-up in sight stands 35-44 m ahead, its 8 m volume clear of the next junction.
    route = Route(rng, min_len, min(600, min_len + 120), turn, rng.uniform(35, 44))
    path = f"{base_path}/Level{index + 1:02d}"
    start_pos, start_yaw = pose(route.start, INNER_LANE)
    kids = [obj("PlayerPos", pos=start_pos, rot=(0, start_yaw, 0))]
    fields = {"PlayerPos": f"{path}/PlayerPos", "delay": 0, "hasCutScene": has_cut,
              "isParking": parking, "Cars": [{"template": c[0]} for c in cars],
              "environment": f"{path}/Environment"}
    pick_lm = nearest_landmark(*pose(route.pickup, OUTER_LANE)[0][::2])
    # The drop-off is named by its own nearest landmark, as the HUD's goal line names it
    # (the nearest PlaceName), even when that is the pick-up's too.
    drop_lm = nearest_landmark(*pose(route.drop, OUTER_LANE)[0][::2])
    if parking:
        at = route.drop
        (x, y, z), heading = pose(at, OUTER_LANE)
        bay = inst("ParkingBay", name="ParkingBay", pos=(x, y, z), rot=(0, heading - 90, 0),
                   active=False, components=[comp("PickDropTrigger", type=1,
                                                  GroundCamera="carCamera")])
        kids.append(bay)
        fields.update(picDropTarget=f"{path}/ParkingBay", parkingSpot=f"{path}/ParkingBay")
        objective = f"Drive to {drop_lm} and park in the glowing bay."
        fields["mainObjective"] = objective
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
        where = (f"a stop on the far side of {drop_lm}" if drop_lm == pick_lm else drop_lm)
        fields["mainObjective"] = f"Pick up the passenger by {pick_lm} and take them to {where}."
        fields["levelObjective"] = "Pick up and drop off"
    # Checkpoints on the streets driven after the pick-up (never on the drop's street).
    edges = route.edges_after_pickup()[:-1]
    count = min(len(edges), 2 + index // 4)
    if count < 2 and len(edges) >= 1:
        count = len(edges)
    chosen = sorted(rng.sample(range(len(edges)), count)) if count else []
    cps = [checkpoint(f"CheckPoint{k + 1}", (edges[e][0], edges[e][1], 40.0), chapter)
           for k, e in enumerate(chosen)]
    if len(cps) < 2:
        # Short routes: the extra arches sit on the pick-up street and the drop's street.
        cps.insert(0, checkpoint("CheckPointA", (route.pickup[0], route.pickup[1],
                                                 min(76.0, route.pickup[2] + 14)), chapter))
        if len(cps) < 2:
            cps.append(checkpoint("CheckPointB", (route.drop[0], route.drop[1], 20.0),
                                  chapter))
    kids.append(obj("Checkpoints", children=cps))
    fields["checkpointObject"] = f"{path}/Checkpoints"
    fields["checkpoints"] = [f"{path}/Checkpoints/{c['name']}" for c in cps]
    kids.append(environment(rng, route, index, parking))
    kids += level_people(chapter, index, path, route)
    if has_cut:
        parts = CUTSCENES[(chapter, index)]
        cut, field_names, labels = cutscene(rng, parts, (start_pos, start_yaw))
        kids.append(cut)
        fields["cutscene"] = f"{path}/Cutscene"
        for fname, lab in zip(field_names, labels):
            fields[fname] = f"{path}/Cutscene/{lab}"
    call = ["whoosh", "phone_ring"][index % 2]
    return obj(f"Level{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip=call, volume=0.9),
               active=False, children=kids,
               comment=f"{fields['mainObjective']} ({route.road_length:.0f} m of road after "
                       f"the pick-up)")


def environment(rng, route, index, parking):
    """What this level adds to the city: parked cars along the route and, for parking
    levels, cones that narrow the bay as the chapter goes on."""
    kids = []
    for k, (node, d) in enumerate(route.path[1::2][:3]):
        (x, y, z), heading = pose((node, d, 62.0), OUTER_LANE, y=0.65)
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


def stunt_level(rng, chapter, index, cars, base_path):
    """A dusk run of chapters 3 and 5: slow-motion stunt zones over a ramp jump,
    checkpoints, and a finish (chapter 3: a gate with fire; chapter 5: a parking finish)."""
    min_len = 300 + 35 * index
    route = Route(rng, min_len, min_len + 150, False, 50)
    path = f"{base_path}/Level{index + 1:02d}"
    start_pos, start_yaw = pose(route.start, INNER_LANE)
    kids = [obj("PlayerPos", pos=start_pos, rot=(0, start_yaw, 0))]
    fields = {"PlayerPos": f"{path}/PlayerPos", "hasCutScene": False, "isParking": False,
              "Cars": [{"template": c[0]} for c in cars], "environment": f"{path}/Environment"}
    finish_lm = nearest_landmark(*pose(route.drop, OUTER_LANE)[0][::2])
    # Stunt zones: one over each street of the route but the jump's landing gap.
    zones = []
    cam_ref = f"{path}/CinematicCamera"
    for k, (node, d) in enumerate(route.path):
        x, z = lane_point(node, d, 40.0, 0)
        zones.append(obj(f"StuntZone{k + 1}",
                         box_collider((ROAD_W, 6, 52 if k == 0 else 80), center=(0, 3, 0),
                                      trigger=True),
                         comp("CheckTrigger", cinematicCam=cam_ref,
                              particle={"template": "CollectBurst"}, cam="carCamera"),
                         pos=(x, 0, z), rot=(0, YAW[d], 0)))
    jx, jz = lane_point(route.start[0], route.start[1], 62.0, INNER_LANE)
    env = [inst("Ramp", name="Ramp", pos=(jx, 0, jz), rot=(0, YAW[route.start[1]], 0))]
    kids.append(obj("StuntZones", children=zones))
    # The cinematic view of the jump: from the pavement on the right, looking across.
    vx, vz = lane_point(route.start[0], route.start[1], 70.0, HALF_ROAD + 6)
    kids.append(obj("CinematicCamera", comp("Camera", depth=3, field_of_view=72),
                    pos=(vx, 4, vz), rot=(8, YAW[LEFT[route.start[1]]] - 20, 0), active=False))
    edges = route.edges_after_pickup()[:-1] or route.path[1:]
    count = max(1, min(len(edges), 2 + index // 3))
    chosen = sorted(rng.sample(range(len(edges)), min(count, len(edges))))
    cps = [checkpoint(f"CheckPoint{k + 1}", (edges[e][0], edges[e][1], 40.0), chapter)
           for k, e in enumerate(chosen)]
    kids.append(obj("Checkpoints", children=cps))
    fields["checkpointObject"] = f"{path}/Checkpoints"
    fields["checkpoints"] = [f"{path}/Checkpoints/{c['name']}" for c in cps]
    (fx, fy, fz), fyaw = pose(route.drop, 0, y=0)
    if chapter == 3:
        finish = inst("FinishGate", name="Finish", pos=(fx, 0, fz), rot=(0, fyaw, 0),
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
        kids.append(finish)
        objective = f"Race through the checkpoints to the finish gate by {finish_lm}."
    else:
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
        kids += [finish, end_cam, weather]
        objective = f"Hit the checkpoints and park in the purple zone by {finish_lm}."
    kids.append(obj("Environment", active=False, children=env))
    if index in DUSK_CUTSCENES:
        # A look at the finish and the crowd waiting there before the run starts.
        cut, field_names, labels = cutscene(rng, [0], ((fx, CAR_Y, fz), fyaw))
        kids.append(cut)
        fields.update(hasCutScene=True, cutscene=f"{path}/Cutscene")
        for fname, lab in zip(field_names, labels):
            fields[fname] = f"{path}/Cutscene/{lab}"
    fields["mainObjective"] = objective
    fields["levelObjective"] = "Finish" if chapter == 3 else "Park at the finish"
    return obj(f"Level{index + 1:02d}", comp("LevelHandler", **fields),
               comp("AudioSource", clip=["whoosh", "phone_ring"][index % 2], volume=0.9),
               active=False, children=kids,
               comment=f"{objective} ({route.road_length:.0f} m)")


PARKING_LEVELS = {(0, 4), (0, 8), (1, 2), (1, 5), (1, 9)}
# Levels with an opening cutscene and which of its parts (0 limo, 1 girl, 2 sitting) show.
CUTSCENES = {(0, 0): [0, 1, 2], (0, 3): [2], (0, 6): [0, 2], (1, 0): [0, 1, 2], (1, 4): [1],
             (1, 7): [0, 1]}
# Dusk levels (by index, chapters 3 and 5) that open with a look at their finish.
DUSK_CUTSCENES = {0, 5}
MINIMAP_HEIGHT = {0: 120, 1: 130, 2: 180, 3: 150, 4: 160, 5: 150}
