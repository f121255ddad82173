"""The pieces levels are made of: routes, stops, checkpoints and cutscenes."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403
from level1.vehicles import *  # noqa: F401,F403
from level1.hud import *  # noqa: F401,F403

# --- Levels ------------------------------------------------------------------------------

def pose(at, lane, y=CAR_Y):
    node, d, along = at
    x, z = lane_point(node, d, along, lane)
    return (x, y, z), YAW[d]


def stop_object(name, at, drop_target, cutscene, passenger_path, shirt, stop_type=0):
    """A stop on the kerb lane. A car caught by a stop named "Drop" turns -90 degrees from
    the stop's forward, any other +90, so the stop's yaw is the heading -90 or +90."""
    (x, y, z), heading = pose(at, OUTER_LANE)
    is_drop = name == "Drop"
    yaw = heading + 90 if is_drop else heading - 90
    # The kerb side of the car is the stop's local -Z for +90 stops, +Z for -90 ones.
    side = 1 if is_drop else -1
    trigger = comp("PickDropTrigger", type=stop_type, Cutscene=cutscene, GroundCamera="carCamera",
                   DropTarget=drop_target, Driver=passenger_path)
    children = [inst("StopShelter", name="Shelter", pos=(0, -CAR_Y + 0.15, side * 4.2),
                     rot=(0, 180 if side > 0 else 0, 0))]
    # The passenger: waiting at a pick-up; at a drop-off hidden until the car arrives
    # (the stop shows it, standing on the kerb by the door).
    children.append(person("WaitingPassenger" if not is_drop else "ArrivedPassenger", shirt,
                           pos=(1, -CAR_Y + 0.15, side * 3.1), active=not is_drop))
    children.append(stop_cutscene(side))
    # The stop plays its own sound as the car is caught: a pick-up's and a drop-off's differ.
    sound = comp("AudioSource", clip="dropoff" if is_drop else "pickup", volume=0.9)
    return inst("Stop", name=name, pos=(x, y, z), rot=(0, yaw, 0), active=False,
                components=[trigger, sound], children=children)


def stop_cutscene(side):
    """The stop's short scene: a camera ahead of the car on the kerb side, looking back
    at its door. The car lies along the stop's local X (heading +X for side -1)."""
    ahead = 8.0 if side < 0 else -8.0
    cx, cz = ahead, side * 3.5
    look = math.degrees(math.atan2(-cx, -cz))
    return obj("StopCutscene", active=False, children=[
        obj("CutCamera", comp("Camera", depth=5, field_of_view=50),
            pos=(cx, 2.2, cz), rot=(10, look, 0))])


def checkpoint(name, at, chapter):
    """An arch over the road; in ride chapters a self-removing CheckPointHandler, in the
    dusk chapters a CheckPoints whose parent sounds."""
    node, d, along = at
    x, z = lane_point(node, d, along, 0)
    gate = comp("CheckPointHandler") if chapter in (0, 1) else comp("CheckPoints")
    return inst("Checkpoint", name=name, pos=(x, 0, z), rot=(0, YAW[d], 0),
                components=[comp("AudioSource", clip="checkpoint", volume=0.8)],
                override={"Gate": {"components": [gate]}})


def look_at(eye, target):
    """The (pitch, yaw) in degrees that turn a camera at `eye` towards `target`."""
    dx, dy, dz = (target[k] - eye[k] for k in range(3))
    return (math.degrees(math.atan2(-dy, math.hypot(dx, dz))),
            math.degrees(math.atan2(dx, dz)))


def camera_shot(part_path, cam_local, target_local, seconds, pull_back=4.0, rise=1.3):
    """The cutscene camera of one part (CutsceneTweener): a glide from `pull_back` metres
    further off and `rise` higher in to the camera's place, aimed at `target_local` all
    the way. `seconds` outlasts the part, so the part ends mid-glide and the tweener
    never reaches its own fade (the level's fade covers the cut between parts)."""
    cx, cy, cz = cam_local
    tx, ty, tz = target_local
    d = math.hypot(cx - tx, cz - tz) or 1.0
    start = (cx + (cx - tx) / d * pull_back, cy + rise, cz + (cz - tz) / d * pull_back)
    poses = []
    for name, at in (("ShotStart", start), ("ShotEnd", cam_local)):
        pitch, yaw = look_at(at, target_local)
        poses.append(obj(name, pos=at, rot=(pitch, yaw, 0)))
    tweener = comp("CutsceneTweener", cameraObject=f"{part_path}/Camera", CameraTransform=[
        {"startingTransform": f"{part_path}/ShotStart",
         "endingTransform": f"{part_path}/ShotEnd", "tweenDuration": seconds}])
    return tweener, poses


def cutscene_car(part_path, cars, at, yaw, drive_in=0.0, speed=7.0):
    """The player's chosen vehicle in a cutscene part: CutsceneCarMatcher copies its
    cutscene model under CarPath at `at` (road level, heading `yaw`). With `drive_in`
    CarPath carries a path mover that brings the car `drive_in` metres along the lane to
    `at` (its wheels turning); without, the car stands there."""
    mover = [] if not drive_in else [comp("PathMover", space="local", speed=speed,
                                          points=[[0, 0, 0], [0, 0, drive_in]])]
    matcher = comp("CutsceneCarMatcher", splineObject=f"{part_path}/CarPath",
                   carTemplates=[{"template": cutscene_name(c[0])} for c in cars])
    # The copy appears where the trip starts.
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    start = (at[0] - fx * drive_in, at[1], at[2] - fz * drive_in)
    return obj("CarPath", matcher, *mover, pos=start, rot=(0, yaw, 0))


# How long each opening part shows (LevelHandler: 3 s, 2 s, 3 s, a 1 s fade after the
# first two) and so how long its camera glides.
PART_SECONDS = [4.5, 3.5, 4.5]
# The first part's car drives in at 7 m/s (the pace its turning wheels show) for all but
# the last moments of the part's 4 s, so it is still rolling as the fade comes down.
DRIVE_IN = 27.0


def cutscene(rng, parts, where, cars, path):
    """An opening cutscene of one to three parts near the start (`path` is the level's):
    each part has its own gliding camera, actors that walk while it shows, and the
    player's chosen vehicle at the start (it drives in during the first part)."""
    (x, y, z), yaw = where
    kids = []
    names = ["limoPart", "girlPart", "sittingPart"]
    labels = ["LimoPart", "GirlPart", "SittingPart"]
    for k in range(3):
        if k not in parts:
            continue
        part_path = f"{path}/Cutscene/{labels[k]}"
        a = math.radians(yaw + 60 + 50 * k)
        cx, cz = x + 12 * math.sin(a), z + 12 * math.cos(a)
        look = math.degrees(math.atan2(x - cx, z - cz))
        actors = []
        for j in range(1 + k):
            sx = (j - k / 2) * 1.4
            actors.append(person(f"Actor{j}", [(0.2, 0.4, 0.8), (0.85, 0.3, 0.6),
                                               (0.9, 0.7, 0.2)][(k + j) % 3],
                                 pos=(sx, -CAR_Y, 0)))
        # In the first part the actors wait beside the start, facing the road, while the
        # car pulls up; in the later ones they step from beside its door towards the
        # pavement on its right.
        fwd = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
        right = (fwd[1], -fwd[0])
        walk = comp("Animator", states=[
            {"name": "Walk", "tracks": [{"target": "Group", "move": True,
                                         "from_position": [0, 0, 0], "to_position": [0, 0, 4],
                                         "duration": 3, "ease": "linear"}]}])
        walker = obj("Walkers", *([walk] if k else []),
                     pos=(x - cx + right[0] * 1.8, 0, z - cz + right[1] * 1.8),
                     rot=(0, yaw + (90 if k else -90), 0),
                     children=[obj("Group", children=actors)])
        cam_local = (0, 2.0, 0)
        tweener, poses = camera_shot(part_path, cam_local, (x - cx, 0.4, z - cz),
                                     PART_SECONDS[k])
        car = cutscene_car(part_path, cars, (x - cx, -y, z - cz), yaw,
                           drive_in=DRIVE_IN if k == 0 else 0.0)
        kids.append(obj(labels[k], tweener, active=False, pos=(cx, y, cz), children=[
            obj("Camera", comp("Camera", depth=6, field_of_view=45), pos=cam_local,
                rot=(8, look, 0)),
            *poses, walker, car]))
    return obj("Cutscene", active=False, children=kids), [names[k] for k in parts], \
        [labels[k] for k in parts]
