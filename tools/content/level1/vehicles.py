"""The road vehicles and the helicopter, each written as a template."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403

# --- Vehicles --------------------------------------------------------------------

# name, length, width, height, colour, mass, kind, top speed km/h
CITY_CARS = [
    ("Taxi", 4.5, 1.8, 1.5, (0.95, 0.78, 0.10), 1250, "taxi", 90),
    ("Sedan", 4.7, 1.85, 1.45, (0.20, 0.32, 0.62), 1350, "car", 95),
    ("Van", 5.2, 2.0, 2.1, (0.92, 0.92, 0.90), 1900, "van", 80),
    ("SportsCar", 4.3, 1.9, 1.2, (0.80, 0.10, 0.08), 1150, "sports", 120),
    ("Pickup", 5.3, 2.0, 1.8, (0.22, 0.45, 0.25), 1800, "pickup", 85),
    ("Bus", 10.0, 2.5, 3.0, (0.95, 0.50, 0.10), 8000, "bus", 70),
]
STUNT_CARS = [
    ("RallyCar", 4.2, 1.8, 1.4, (0.15, 0.45, 0.90), 1150, "sports", 115),
    ("MuscleCar", 4.8, 1.9, 1.3, (0.08, 0.08, 0.10), 1450, "car", 125),
    ("Jeep", 4.3, 1.9, 1.9, (0.42, 0.45, 0.25), 1700, "pickup", 95),
    ("Coupe", 4.4, 1.8, 1.3, (0.55, 0.20, 0.70), 1250, "sports", 120),
    ("Hatchback", 3.9, 1.75, 1.5, (0.10, 0.60, 0.60), 1050, "car", 105),
    ("Truck", 7.5, 2.4, 3.0, (0.70, 0.15, 0.15), 6000, "van", 80),
]


def vehicle(name, length, width, height, colour, mass, kind, top_speed, with_driver=False):
    """A driveable vehicle. Layout the mission code relies on:
    root (tag Player, Rigidbody, CarController, VehicleRecovery) / [Wheels, Sounds, Body];
    Body is the last child; Body/Frame (its first child) holds DoorHinge (the
    door animator with the Open flag) and Seat; Body/Park and Body/PlayerHull are
    the colliders tagged Park and Player, two levels below the root. With `with_driver`
    Body ends with the driver figure."""
    big = kind in ("bus", "van") and length > 6
    radius = 0.5 if big else (0.4 if kind in ("pickup", "van") else 0.35)
    axle = length / 2 - (1.6 if big else 0.85)
    track = width / 2 - 0.08           # tyres just inside the body's sides
    floor = -0.3                      # underside of the body below the origin
    top = floor + height - 0.05
    lower = height * (0.45 if kind not in ("bus", "van") else 0.75)
    motor = mass * 5.0
    wheels = []
    for wname, x, z in (("FrontLeft", -track, axle), ("FrontRight", track, axle),
                        ("RearLeft", -track, -axle), ("RearRight", track, -axle)):
        out = 1 if x > 0 else -1
        wheels.append(obj(wname, pos=(x, -0.35, z), children=[
            piece("Tyre", "cylinder", None, (0, 0, 0), (radius * 2, 0.13, radius * 2),
                  rot=(0, 0, 90), color=(0.08, 0.08, 0.08)),
            piece("Hub", "cylinder", "metal", (out * 0.14, 0, 0),
                  (radius * 1.1, 0.02, radius * 1.1), rot=(0, 0, 90), decorative=True),
            # A bar across the hub, so a turning wheel is seen to turn.
            piece("Spoke", "box", "pad_marking", (out * 0.16, 0, 0),
                  (0.02, radius * 1.5, 0.1), decorative=True, shadows=False)]))
    # The painted shell carries the tag "body" (the level set-up can widen it).
    shell = [piece("Shell", "box", None, (0, floor + lower / 2, 0), (width, lower, length),
                   color=colour, tag="body")]
    if kind in ("bus", "van"):
        shell.append(piece("Windows", "box", "glass", (0, floor + lower + (top - floor - lower) / 2,
                                                       0.1),
                           (width * 1.01, top - floor - lower, length * 0.96)))
        shell.append(piece("Roof", "box", None, (0, top - 0.04, 0), (width, 0.08, length),
                           color=colour))
    elif kind == "pickup":
        cab_len = length * 0.4
        shell.append(piece("Cabin", "box", "glass", (0, floor + lower + (top - floor - lower) / 2,
                                                     length * 0.1),
                           (width * 0.96, top - floor - lower, cab_len)))
        shell.append(piece("Bed", "box", None, (0, floor + lower + 0.2, -length * 0.3),
                           (width * 0.98, 0.4, length * 0.35), color=(0.2, 0.2, 0.22)))
    else:
        cab_len = length * (0.42 if kind == "sports" else 0.5)
        shell.append(piece("Cabin", "box", "glass", (0, floor + lower + (top - floor - lower) / 2,
                                                     -0.15),
                           (width * 0.9, top - floor - lower, cab_len)))
    if kind == "taxi":
        shell.append(piece("TaxiSign", "box", "glow_yellow", (0, top + 0.12, -0.15),
                           (0.7, 0.22, 0.3), shadows=False))
    shell.append(piece("HeadLights", "box", "pad_marking", (0, floor + lower * 0.6, length / 2),
                       (width * 0.8, 0.15, 0.04), decorative=True, shadows=False))
    shell.append(piece("TailLights", "box", "car_red", (0, floor + lower * 0.6, -length / 2),
                       (width * 0.8, 0.15, 0.04), decorative=True, shadows=False))
    # Lit over the tail lights while braking or reversing (the controller's brake_lights).
    shell.append(obj("BrakeLights", mesh("box", "brake_light", shadows=False, decorative=True),
                     pos=(0, floor + lower * 0.6, -length / 2 - 0.02),
                     scale=(width * 0.82, 0.17, 0.03), active=False))
    door_len = min(1.2, length * 0.25)
    # Where a passenger's feet go when seated: the figure stands (it has no
    # sitting pose), so its legs go down through the floor until its head
    # (PERSON_HEIGHT) is under the roof.
    seat_y = min(floor + 0.45, top - PERSON_HEIGHT - 0.1)
    hinge = (width / 2, floor + lower / 2 + 0.1, 0.3 + door_len / 2)
    frame = obj("Frame", children=[
        obj("DoorHinge", comp("Animator", default_state="Closed", states=[
            {"name": "Closed", "tracks": [{"target": "Door", "turn": True, "to_rotation": [0, 0, 0],
                                           "from_current": True, "duration": 0.5}]},
            {"name": "Open", "tracks": [{"target": "Door", "turn": True,
                                         "to_rotation": [0, -70, 0], "from_current": True,
                                         "duration": 0.6}]}],
            transitions=[{"from": "Closed", "bool": "Open", "value": True, "to": "Open"},
                         {"from": "Open", "bool": "Open", "value": False, "to": "Closed"}]),
            pos=hinge, children=[
                obj("Door", pos=(0, 0, 0), children=[
                    piece("Panel", "box", None, (0.03, 0, -door_len / 2),
                          (0.06, lower * 0.8, door_len), color=[c * 0.9 for c in colour])])]),
        obj("Seat", pos=(width / 2 - 0.45, seat_y, -0.2))])
    # The driver on the left, feet where the passenger's go; shown only where the level
    # has a driver (DriverHandler).
    driver = [] if not with_driver else [
        inst("Person", name="Driver", pos=(-(width / 2 - 0.45), seat_y, 0.25),
             components=[comp("DriverHandler")],
             override={"Torso": {"components": [mesh("capsule", color=(0.15, 0.2, 0.3))]}})]
    body = obj("Body", children=[
        frame,
        obj("Park", box_collider((width, height - 0.05, length),
                                 center=(0, floor + (height - 0.05) / 2, 0)), tag="Park"),
        obj("PlayerHull", box_collider((width * 0.9, lower, length * 0.96),
                                       center=(0, floor + lower / 2, 0)), tag="Player"),
        *shell, *driver])
    controller = dict(
        engine_sound="./Sounds/EngineSound", max_speed_kmh=top_speed,
        # Brakes of about 1.4 g: 50 km/h stops within two car lengths of lifting off.
        motor_force=r2(motor), brake_force=r2(mass * 14.0), handbrake_force=r2(mass * 5.0),
        coast_brake_force=r2(mass * 0.5), front_axle=r2(axle), rear_axle=r2(-axle),
        half_track=r2(track), wheel_radius=radius,
        max_steer_angle=28 if big else 35,
        # Tall bodies steady themselves harder on kerbs and dirt (metres of virtual lowering).
        stability=0.6 if kind in ("bus", "van", "pickup") else 0.35,
        brake_lights="./Body/BrakeLights",
        wheel_front_left="./Wheels/FrontLeft", wheel_front_right="./Wheels/FrontRight",
        wheel_rear_left="./Wheels/RearLeft", wheel_rear_right="./Wheels/RearRight")
    return obj(
        name, comp("Rigidbody", mass=mass, drag=0.05, angular_drag=0.5),
        comp("CarController", **controller),
        comp("VehicleRecovery"), tag="Player",
        comment=f"{name}: {length} x {width} x {height} m, {mass} kg, up to {top_speed} km/h.",
        children=[obj("Wheels", children=wheels),
                  obj("Sounds", children=[obj("EngineSound", comp(
                      "AudioSource", clip="car_engine", loop=True, play_on_awake=True,
                      volume=0.85, spatial=True, min_distance=3, max_distance=60))]),
                  body])


def helicopter(name, colour):
    """A flying vehicle. Layout the mission code relies on, as for the ground vehicles:
    root (tag Player, Rigidbody, HelicopterController, ThrottleKeys) / [...; Body last];
    Body/Frame (its first child) carries the door animator itself and has Seat as its
    second child; Body/Park and Body/PlayerHull are the colliders tagged Park and Player,
    two levels below the root. The origin is the cabin's centre; the skids reach 1.3 m
    below it."""
    dark = [c * 0.55 for c in colour]
    boosters = [obj(f"Booster{k}", comp("ParticleEffect", rate=60, lifetime=0.5, speed=6,
                                        size=0.35, colour=[1, 0.6, 0.2, 0.9],
                                        gravity=[0, 0, 0], direction=[0, 0, -1], spread=12,
                                        seed=31 + k),
                    pos=(side * 0.9, -0.2, -2.2), active=False)
                for k, side in enumerate((-1, 1))]
    skids = obj("Skids", children=[
        piece(f"Skid{k}", "box", "metal", (side * 1.0, -1.25, 0), (0.12, 0.1, 3.6),
              decorative=True) for k, side in enumerate((-1, 1))])
    anim = obj("HeliAnimator", comp("Animator", default_state="Landed", states=[
        {"name": "Landed", "tracks": [{"target": "Skids", "turn": True,
                                       "to_rotation": [0, 0, 0], "from_current": True,
                                       "duration": 1.0}]},
        {"name": "Flying", "tracks": [{"target": "Skids", "turn": True,
                                       "to_rotation": [-4, 0, 0], "from_current": True,
                                       "duration": 1.0}]}],
        transitions=[{"from": "Landed", "trigger": "TakeOff", "to": "Flying"},
                     {"from": "Flying", "trigger": "Landing", "to": "Landed"}]),
        comp("AudioSource", clip="whoosh", volume=0.7), children=[skids])
    rotors = [
        obj("MainRotor", comp("HeliRotorController", RotateAxis=1, _rotarSpeed=900),
            pos=(0, 1.35, 0), children=[
                piece(f"Blade{k}", "box", "metal", (0, 0, 0), (0.3, 0.05, 9.5), rot=(0, 90 * k, 0),
                      decorative=True, shadows=False) for k in range(2)]),
        obj("TailRotor", comp("HeliRotorController", RotateAxis=0, _rotarSpeed=1500),
            pos=(0.3, 0.6, -5.6), children=[
                piece("Blade", "box", "metal", (0, 0, 0), (0.05, 1.8, 0.2), decorative=True,
                      shadows=False)])]
    frame = obj("Frame", comp("Animator", default_state="Closed", states=[
        {"name": "Closed", "tracks": [{"target": "Door", "turn": True, "to_rotation": [0, 0, 0],
                                       "from_current": True, "duration": 0.5}]},
        {"name": "Open", "tracks": [{"target": "Door", "turn": True, "to_rotation": [0, -70, 0],
                                     "from_current": True, "duration": 0.6}]}],
        transitions=[{"from": "Closed", "bool": "Open", "value": True, "to": "Open"},
                     {"from": "Open", "bool": "Open", "value": False, "to": "Closed"}]),
        pos=(1.2, -0.2, 0.8), children=[
            obj("Door", children=[piece("Panel", "box", None, (0.03, 0, -0.6), (0.06, 1.2, 1.2),
                                        color=dark)]),
            obj("Seat", pos=(-0.7, -0.9, -0.8))])
    body = obj("Body", children=[
        frame,
        obj("Park", box_collider((2.4, 2.6, 5.0), center=(0, 0, 0)), tag="Park"),
        obj("PlayerHull", box_collider((2.2, 2.0, 4.6), center=(0, 0.1, 0)), tag="Player"),
        piece("Cabin", "box", None, (0, 0.1, 0), (2.2, 2.0, 4.2), color=colour, tag="body"),
        piece("Glass", "box", "glass", (0, 0.3, 2.0), (2.0, 1.4, 0.6)),
        piece("TailBoom", "box", None, (0, 0.5, -3.8), (0.5, 0.5, 3.6), color=colour),
        piece("Fin", "box", None, (0, 1.1, -5.5), (0.12, 1.4, 0.8), color=dark),
        piece("Mast", "cylinder", "metal", (0, 1.2, 0), (0.25, 0.3, 0.25), decorative=True)])
    return obj(
        name, comp("Rigidbody", mass=1400, drag=0.8, angular_drag=2.0),
        # EffectiveHeight 60: at full engine force the lift balances gravity at 48 m, so
        # a throttle held up levels off over the roofs and rings instead of at 80 m,
        # and the towers and cranes above that are flown round, not over.
        comp("HelicopterController", HelicopterSound="./Sounds/EngineSound",
             HelicopterModel=".", heliAnimator="./HeliAnimator", EffectiveHeight=60,
             boosters=[f"./{b['name']}" for b in boosters]),
        comp("ThrottleKeys"), tag="Player",
        comment=f"{name}: a helicopter; Q/E or the slider throttle, the stick flies it.",
        children=[*rotors, anim, *boosters,
                  obj("Sounds", children=[obj("EngineSound", comp(
                      "AudioSource", clip="car_engine", loop=True, play_on_awake=True,
                      volume=0.8, pitch=0.0, spatial=True, min_distance=4, max_distance=90))]),
                  body])


# --- Cutscene models ------------------------------------------------------------------

def cutscene_name(vehicle_name):
    return f"{vehicle_name}Cutscene"


def _strip(o, drop_names=(), drop_types=(), drop_tags=()):
    """A copy of an object tree without the named children, the components of the named
    types and the named tags."""
    o = dict(o)
    if o.get("tag") in drop_tags:
        del o["tag"]
    if "components" in o:
        o["components"] = [c for c in o["components"] if c["type"] not in drop_types]
        if not o["components"]:
            del o["components"]
    if "children" in o:
        o["children"] = [_strip(c, drop_names, drop_types, drop_tags) for c in o["children"]
                         if c.get("name") not in drop_names]
    return o


def cutscene_vehicle(name, length, width, height, colour, mass, kind, top_speed,
                     with_driver=False):
    """A road vehicle as a cutscene shows it: the drivable model's wheels and bodywork
    without its physics, colliders, sounds or tags (nothing mistakes it for the player's
    car), standing with its tyres on its parent's origin. The CutsceneCarMatcher copies
    it under the object the cutscene moves: TyreRotator turns the four wheels (set by the
    matcher on a path), and the animator, off as authored, rocks the body as if revving
    (switched on by the matcher in the stunt chapters)."""
    full = vehicle(name, length, width, height, colour, mass, kind, top_speed, with_driver)
    big = kind in ("bus", "van") and length > 6
    radius = 0.5 if big else (0.4 if kind in ("pickup", "van") else 0.35)
    kept = [_strip(c, drop_names=("Park", "PlayerHull"), drop_types=("Animator",),
                   drop_tags=("body", "Player"))
            for c in full["children"] if c["name"] in ("Wheels", "Body")]
    rev = {"type": "Animator", "enabled": False, "fields": {
        "default_state": "Up",
        "states": [{"name": "Up", "next": "Down", "tracks": [
                        {"target": "Body", "move": True, "from_current": True,
                         "to_position": [0, 0.05, 0], "duration": 0.12}]},
                   {"name": "Down", "next": "Up", "tracks": [
                        {"target": "Body", "move": True, "from_current": True,
                         "to_position": [0, 0, 0], "duration": 0.14}]}]}}
    wheels = [f"./Wheels/{w}" for w in ("FrontLeft", "FrontRight", "RearLeft", "RearRight")]
    return obj(cutscene_name(name), comp("TyreRotator", tyres=wheels), rev, tag="Actor",
               pos=(0, 0.35 + radius, 0), children=kept,
               comment=f"{name} in a cutscene: no physics; wheels turned by TyreRotator.")


def cutscene_helicopter(name, colour):
    """A helicopter as a cutscene shows it: the flying model's bodywork, skids and rotors
    (turning at an idle) without its flight model, colliders or sounds, its skids on its
    parent's origin. It has no wheels: its TyreRotator has none to turn."""
    full = helicopter(name, colour)
    kept = [_strip(c, drop_names=("Park", "PlayerHull"), drop_types=("Animator", "AudioSource"),
                   drop_tags=("body", "Player"))
            for c in full["children"] if c["name"] in ("MainRotor", "TailRotor", "HeliAnimator",
                                                        "Body")]
    for c in kept:
        for k in c.get("components", []):
            if k["type"] == "HeliRotorController":
                k["fields"]["_rotarSpeed"] = k["fields"]["_rotarSpeed"] * 0.6
    return obj(cutscene_name(name), comp("TyreRotator"), tag="Actor", pos=(0, 1.3, 0),
               children=kept, comment=f"{name} in a cutscene: rotors idling, no flight model.")
