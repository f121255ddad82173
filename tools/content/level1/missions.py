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


def cutscene(rng, parts, where):
    """An opening cutscene of one to three parts near the start: each part has its own
    camera and actors that walk while it shows."""
    (x, y, z), yaw = where
    kids = []
    names = ["limoPart", "girlPart", "sittingPart"]
    labels = ["LimoPart", "GirlPart", "SittingPart"]
    for k in range(3):
        if k not in parts:
            continue
        a = math.radians(yaw + 60 + 50 * k)
        cx, cz = x + 12 * math.sin(a), z + 12 * math.cos(a)
        look = math.degrees(math.atan2(x - cx, z - cz))
        actors = []
        for j in range(1 + k):
            sx = (j - k / 2) * 1.4
            actors.append(person(f"Actor{j}", [(0.2, 0.4, 0.8), (0.85, 0.3, 0.6),
                                               (0.9, 0.7, 0.2)][(k + j) % 3],
                                 pos=(sx, -CAR_Y, 0)))
        # The actors step from beside the car door towards the pavement on its right.
        fwd = (math.sin(math.radians(yaw)), math.cos(math.radians(yaw)))
        right = (fwd[1], -fwd[0])
        walker = obj("Walkers", comp("Animator", states=[
            {"name": "Walk", "tracks": [{"target": "Group", "move": True,
                                         "from_position": [0, 0, 0], "to_position": [0, 0, 4],
                                         "duration": 3, "ease": "linear"}]}]),
            pos=(x - cx + right[0] * 1.8, 0, z - cz + right[1] * 1.8), rot=(0, yaw + 90, 0),
            children=[obj("Group", children=actors)])
        kids.append(obj(labels[k], active=False, pos=(cx, y, cz), children=[
            obj("Camera", comp("Camera", depth=6, field_of_view=45), pos=(0, 2.0, 0),
                rot=(8, look, 0)),
            walker]))
        if k == 0:
            # The limousine the passengers step out of, on the lane at the start.
            kids[-1]["children"].append(inst("ParkedCar", name="Limo", pos=(x - cx, 0, z - cz),
                                             rot=(0, yaw, 0), scale=(2, 1.4, 6.2),
                                             components=[comp("MeshRenderer",
                                                              color=[0.05, 0.05, 0.06, 1])]))
    return obj("Cutscene", active=False, children=kids), [names[k] for k in parts], \
        [labels[k] for k in parts]
