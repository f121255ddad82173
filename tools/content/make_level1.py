#!/usr/bin/env python3
"""Writes the gameplay scene assets/scenes/Level1.json and the templates it uses.

The city, the vehicles, the markers, the HUD and every chapter's levels come
from this one script, seeded, so the same run always writes the same files.
Re-run it whenever a component's fields change:

    python3 tools/content/make_level1.py            # writes into assets/
    python3 tools/content/make_level1.py --check    # fails if the files differ

World convention: 1 unit = 1 metre, Y up, Z forward, X right, yaw in degrees
(yaw 90 turns +Z onto +X). The road surface is y = 0.
"""
import argparse
import json
import math
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
SEED = 20261223

# --- City grid ---------------------------------------------------------------
# Street centre lines every 80 m from -280 to 280 in x and z; the outer lines
# are the ring road. Streets are 14 m wide (two 3.5 m lanes each way); the
# blocks between them are 66 m square pavement slabs.
GRID = [-280 + 80 * i for i in range(8)]
ROAD_W = 14.0
HALF_ROAD = ROAD_W / 2
BLOCK = 80 - ROAD_W          # 66 m slab between two streets
INNER_LANE = 1.75            # centre of the inner right lane from the centre line
OUTER_LANE = 5.25            # centre of the kerb lane
RIVER = (300.0, 360.0)       # z range of the river north of the ring road
HARBOUR_X = 300.0            # water east of this x
CAR_Y = 0.65                 # a car's origin (centre of mass) above the road
PERSON_HEIGHT = 1.75         # a standing figure, feet to the top of the head

SCENE_NOTE = ("The gameplay scene: the shared city, the level controller with its HUD and "
              "dialogs, the cameras and the chapters' levels. Written by "
              "tools/content/make_level1.py; edit the script, not this file.")

# Landmarks a player can steer by: (object name, words in objective texts, x, z).
LANDMARKS = [
    ("Tower", "the tower", 0.0, 0.0),
    ("Stadium", "the stadium", 160.0, 160.0),
    ("CityPark", "the park", -160.0, 80.0),
    ("HarbourCrane", "the harbour crane", 270.0, -40.0),
    ("Station", "the railway station", -160.0, -160.0),
    ("Hospital", "the hospital", 160.0, -160.0),
    ("Market", "the market hall", -240.0, 240.0),
    ("RiverBridge", "the river bridge", -40.0, 300.0),
    ("Museum", "the museum", -80.0, -80.0),
    ("Cinema", "the cinema", -80.0, 160.0),
    ("School", "the school", 80.0, -240.0),
    ("FireStation", "the fire station", 240.0, 160.0),
]
SPECIAL_CELLS = {(0, 0): "Tower", (160, 160): "Stadium", (-160, 80): "CityPark",
                 (-160, 160): "CityPark2", (-160, -160): "Station", (160, -160): "Hospital",
                 (-240, 240): "Market", (240, 0): "Quay", (240, -80): "Quay2",
                 (-80, -80): "Museum", (-80, 160): "Cinema", (80, -240): "School",
                 (240, 160): "FireStation"}


def r2(v):
    """Rounds a number (or a list of numbers) to centimetres for tidy files."""
    if isinstance(v, (list, tuple)):
        return [r2(x) for x in v]
    f = round(float(v), 2)
    return int(f) if f == int(f) else f


# --- JSON helpers --------------------------------------------------------------

def comp(type_name, **fields):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def obj(name, *components, pos=None, rot=None, scale=None, children=None, tag=None,
        active=None, comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r2(pos)
    if rot is not None:
        o["rotation"] = r2(rot)
    if scale is not None:
        o["scale"] = r2(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = children
    return o


def inst(template, name=None, pos=None, rot=None, scale=None, components=None, children=None,
         override=None, active=None, tag=None):
    o = {"template": template}
    if name:
        o["name"] = name
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r2(pos)
    if rot is not None:
        o["rotation"] = r2(rot)
    if scale is not None:
        o["scale"] = r2(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    if override:
        o["override"] = override
    return o


def mesh(shape="box", material=None, color=None, shadows=True, decorative=False):
    f = {"shape": shape}
    if material:
        f["material"] = material
    if color:
        f["color"] = r2(list(color) + ([1] if len(color) == 3 else []))
    if not shadows:
        f["cast_shadows"] = False
    if decorative:
        f["decorative"] = True
    return comp("MeshRenderer", **f)


def box_collider(size=(1, 1, 1), center=None, trigger=False):
    f = {"size": r2(size)}
    if center:
        f["center"] = r2(center)
    if trigger:
        f["is_trigger"] = True
    return comp("BoxCollider", **f)


# The box that holds each primitive at scale 1 (cylinders and capsules are 2 tall).
PRIMITIVE_BOX = {"box": (1, 1, 1), "cylinder": (1, 2, 1), "capsule": (1, 2, 1)}


def solid(shape="box"):
    """The collider that covers a primitive drawn at the same object's scale."""
    if shape == "sphere":
        return comp("SphereCollider")
    if shape == "dome":
        return comp("DomeCollider")
    return box_collider(PRIMITIVE_BOX[shape])


def piece(name, shape, material, pos, scale, rot=None, color=None, collider=False,
          shadows=True, decorative=False, tag=None):
    """A primitive with its own size as its scale (and a collider covering it when solid)."""
    cs = [mesh(shape, material, color, shadows, decorative)]
    if collider:
        cs.append(solid(shape))
    return obj(name, *cs, pos=pos, rot=rot, scale=scale, tag=tag)


def light_prop(name, mass, pos, children):
    """A light street prop: a dynamic body (its centre of mass at `pos`) that a car
    knocks over and drives on past, losing little of its speed. It stands still
    (asleep) until something touches it."""
    return obj(name, comp("Rigidbody", mass=mass, drag=0.1, angular_drag=0.5), pos=pos,
               children=children)


def dumps(value, indent=0, width=100):
    """JSON with short values on one line and long ones broken over lines."""
    flat = json.dumps(value, separators=(", ", ": "), ensure_ascii=False)
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + dumps(v, indent + 2, width).lstrip()
                 for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


# --- Geometry helpers ------------------------------------------------------------

DIRS = {"N": (0, 1), "E": (1, 0), "S": (0, -1), "W": (-1, 0)}
YAW = {"N": 0, "E": 90, "S": 180, "W": 270}
RIGHT = {"N": "E", "E": "S", "S": "W", "W": "N"}
LEFT = {v: k for k, v in RIGHT.items()}
BACK = {"N": "S", "S": "N", "E": "W", "W": "E"}


def lane_point(node, d, along, lane):
    """A point `along` metres from grid node `node` heading `d`, `lane` metres right."""
    dx, dz = DIRS[d]
    rx, rz = DIRS[RIGHT[d]]
    return (node[0] + dx * along + rx * lane, node[1] + dz * along + rz * lane)


def node_ok(n):
    return GRID[0] <= n[0] <= GRID[-1] and GRID[0] <= n[1] <= GRID[-1]


def step(n, d):
    dx, dz = DIRS[d]
    return (n[0] + 80 * dx, n[1] + 80 * dz)


def nearest_landmark(x, z, skip=None):
    best = None
    for name, words, lx, lz in LANDMARKS:
        if words == skip:
            continue
        dist = math.hypot(lx - x, lz - z)
        if best is None or dist < best[0]:
            best = (dist, words)
    return best[1]


# --- Templates -----------------------------------------------------------------

def person(name, shirt, pos=None, rot=None, active=None):
    return inst("Person", name=name, pos=pos, rot=rot, active=active,
                override={"Torso": {"components": [mesh("capsule", color=shirt)]}})


def templates():
    t = {}
    # City pieces. Each is sized by its instance's scale.
    t["Building"] = obj(
        "Building", mesh("box", "building_grey"), box_collider(),
        comment="A block of flats or offices: instances set scale (width, height, depth) and "
                "the material; the roof and window band follow the scale.",
        children=[
            piece("Roof", "box", "roof", (0, 0.5, 0), (1.02, 0.01, 1.02), decorative=True),
            piece("Windows", "box", "glass", (0, 0.1, 0), (1.01, 0.55, 1.01), decorative=True,
                  shadows=False),
        ])
    t["Pavement"] = obj(
        "Pavement", mesh("box", "pavement"), box_collider(),
        comment="A raised block slab (15 cm kerb); instances set scale.",
        children=[piece("Kerb", "box", "kerb", (0, -0.2, 0), (1.01, 0.7, 1.01),
                        decorative=True, shadows=False)])
    t["Road"] = obj("Road", mesh("box", "asphalt", shadows=False),
                    comment="A street surface strip; instances set scale and rotation. The "
                            "centre line is a child so it keeps its width.",
                    children=[piece("CentreLine", "box", "road_marking", (0, 0.6, 0),
                                    (0.012, 0.2, 0.92), shadows=False)])
    t["Junction"] = obj(
        "Junction", mesh("box", "asphalt", shadows=False), pos=None, scale=(ROAD_W, 0.04, ROAD_W),
        comment="A crossing of two streets with zebra stripes on its four sides.",
        children=[piece(f"Zebra{i}", "box", "road_marking",
                        (x, 0.6, z), (sx, 0.2, sz), shadows=False)
                  for i, (x, z, sx, sz) in enumerate([(0, 0.42, 0.8, 0.08), (0, -0.42, 0.8, 0.08),
                                                      (0.42, 0, 0.08, 0.8), (-0.42, 0, 0.08, 0.8)])])
    t["Tree"] = obj(
        "Tree", comment="A street or park tree, about 7 m tall; solid trunk.",
        children=[
            piece("Trunk", "cylinder", "tree_trunk", (0, 1.5, 0), (0.4, 1.5, 0.4), collider=True),
            piece("Crown", "sphere", "tree_leaves", (0, 4.6, 0), (3.6, 3.2, 3.6), collider=True),
            piece("Top", "sphere", "tree_leaves", (0, 6.2, 0), (2.2, 2.0, 2.2), decorative=True),
        ])
    t["Lamp"] = obj(
        "Lamp", comment="A street lamp on the pavement edge, 6 m tall: a light prop (a 60 kg "
                        "post) that a car knocks over.",
        children=[light_prop("Post", 60, (0, 3, 0), [
            piece("Pole", "cylinder", "metal", (0, 0, 0), (0.18, 3, 0.18), collider=True),
            piece("Head", "box", "pad_marking", (0, 3, 0.6), (0.4, 0.2, 1.2),
                  decorative=True)])])
    t["Hill"] = obj("Hill", mesh("dome", "grass"), solid("dome"),
                    comment="A grassy hill at the map's edge, sunk below the ground; instances "
                            "set scale. Solid on its drawn surface: a car climbs a little or "
                            "is stopped.")
    t["Cone"] = obj("Cone", comment="A traffic cone (a 4 kg light prop) that narrows a parking "
                                    "bay or a lane; a car bumps it aside.",
                    children=[light_prop("Body", 4, (0, 0.4, 0), [
                        piece("Shell", "cylinder", None, (0, 0, 0), (0.4, 0.4, 0.4),
                              color=(1, 0.45, 0.05), collider=True),
                        piece("Band", "cylinder", None, (0, 0.1, 0), (0.3, 0.05, 0.3),
                              color=(1, 1, 1), decorative=True)])])
    t["ParkedCar"] = obj(
        "ParkedCar", mesh("box", color=(0.5, 0.5, 0.55)), box_collider(),
        pos=None, scale=(1.8, 1.3, 4.4),
        comment="A parked car: a solid obstacle at the kerb, not driveable.",
        children=[piece("Cabin", "box", "glass", (0, 0.65, -0.05), (0.9, 0.6, 0.5),
                        decorative=True)])
    t["Ramp"] = obj(
        "Ramp", comment="A stunt ramp 6 m wide, 12 m long, rising to 2.2 m; drive up along +Z.",
        children=[obj("Deck", mesh("box", "metal"), box_collider(), pos=(0, 1.1, 0),
                      rot=(-10.4, 0, 0), scale=(6, 0.3, 12.2)),
                  piece("StripeL", "box", "glow_yellow", (-2.9, 1.3, 0), (0.2, 0.1, 12),
                        rot=(-10.4, 0, 0), shadows=False, collider=True),
                  piece("StripeR", "box", "glow_yellow", (2.9, 1.3, 0), (0.2, 0.1, 12),
                        rot=(-10.4, 0, 0), shadows=False, collider=True)])
    t["Person"] = obj(
        "Person", tag="Actor",
        comment="A standing figure about 1.75 m tall (passengers, cutscene actors). An actor "
                "has no collider: it walks to and into the car.",
        children=[piece("Legs", "box", None, (0, 0.45, 0), (0.36, 0.9, 0.22),
                        color=(0.15, 0.17, 0.25)),
                  piece("Torso", "capsule", None, (0, 1.2, 0), (0.46, 0.3, 0.3),
                        color=(0.8, 0.2, 0.2)),
                  piece("Head", "sphere", None, (0, 1.62, 0), (0.24, 0.26, 0.24),
                        color=(0.85, 0.66, 0.5))])
    t["Balloon"] = obj(
        "Balloon", comment="A hot-air balloon drifting slowly round its authored path.",
        children=[piece("Envelope", "sphere", None, (0, 9, 0), (14, 16, 14),
                        color=(0.9, 0.3, 0.2)),
                  piece("Stripe", "sphere", None, (0, 9, 0), (14.2, 4, 14.2),
                        color=(1, 0.85, 0.2), decorative=True),
                  piece("Basket", "box", "tree_trunk", (0, -1, 0), (1.6, 1.2, 1.6))])
    # Markers. Each has its own shape; the one tall beam (World/TargetBeacon) stands over
    # whichever target is current.
    t["Beam"] = obj("Beam", mesh("cylinder", "beam", shadows=False), pos=(0, 40, 0),
                    scale=(1.2, 40, 1.2),
                    comment="The tall light column over the active target, seen from afar.")
    t["StopShelter"] = obj(
        "StopShelter", comment="A stop's shelter with its sign (an S on a blue plate) and a "
                               "glowing column; stands on the pavement, open towards +Z.",
        children=[piece("Roof", "box", "metal", (0, 2.6, 0), (4, 0.12, 1.8), collider=True),
                  piece("Back", "box", "glass", (0, 1.3, -0.85), (4, 2.5, 0.08), collider=True),
                  piece("PostL", "box", "metal", (-1.95, 1.3, 0.8), (0.1, 2.6, 0.1),
                        collider=True),
                  piece("PostR", "box", "metal", (1.95, 1.3, 0.8), (0.1, 2.6, 0.1),
                        collider=True),
                  piece("Bench", "box", "tree_trunk", (0, 0.5, -0.5), (3, 0.1, 0.5),
                        collider=True),
                  # The sign is a light prop (a 15 kg pole and plate).
                  light_prop("Sign", 15, (2.6, 1.5, 0.6), [
                      piece("Pole", "cylinder", "metal", (0, 0, 0), (0.1, 1.5, 0.1),
                            collider=True),
                      piece("Plate", "box", "glow_blue", (0, 1.7, 0), (0.8, 0.8, 0.08),
                            collider=True),
                      piece("Letter", "box", "pad_marking", (0, 1.7, 0.05), (0.3, 0.5, 0.02),
                            shadows=False, decorative=True)]),
                  piece("GlowColumn", "cylinder", "glow_green", (-2.6, 1.5, 0.6),
                        (0.35, 1.5, 0.35), shadows=False, collider=True)])
    t["Stop"] = obj(
        # The volume reaches a metre and a half past the painted kerb lane on either side, so a
        # car that pulls up in the inner lane beside the paint, or a length past it, is caught:
        # a driver stops by the stop, not to the centimetre.
        "Stop", box_collider((11, 3, 6.4), center=(0, 0.9, 0), trigger=True), comment="A passenger stop: the lane volume (its own trigger) where the car is caught, a painted "
                        "box on the road. Instances add the PickDropTrigger, the "
                        "shelter on the kerb side and the passenger.",
        children=[piece("Paint", "box", "glow_green", (0, -CAR_Y + 0.03, 0), (9, 0.02, 3.4),
                        shadows=False)])
    t["Checkpoint"] = obj(
        "Checkpoint", comment="An arch over the whole road, its posts on the kerbs; the trigger "
                              "volume spans it. Instances add the checkpoint component to Gate.",
        # Kerb to kerb: an arch over one half of the road was easy to miss by a lane.
        children=[obj("Gate", box_collider((ROAD_W + 1, 4, 2), center=(0, 2, 0), trigger=True),
                      children=[
                          piece("PostL", "box", "glow_yellow", (-HALF_ROAD - 0.6, 2.4, 0),
                                (0.3, 4.8, 0.3), collider=True),
                          piece("PostR", "box", "glow_yellow", (HALF_ROAD + 0.6, 2.4, 0),
                                (0.3, 4.8, 0.3), collider=True),
                          piece("Bar", "box", "glow_yellow", (0, 4.9, 0), (ROAD_W + 1.5, 0.4, 0.3)),
                          piece("Icon", "box", "pad_marking", (0, 6, 0), (1, 1, 0.1),
                                rot=(0, 0, 45), shadows=False)])])
    t["FinishGate"] = obj(
        "FinishGate", comment="A chequered gate over the whole road (14 m).",
        children=[piece("PostL", "box", "pad_marking", (-7.4, 3, 0), (0.5, 6, 0.5),
                        collider=True),
                  piece("PostR", "box", "pad_marking", (7.4, 3, 0), (0.5, 6, 0.5),
                        collider=True)] +
                 [piece(f"Check{i}", "box", "pad" if i % 2 else "pad_marking",
                        (-6.3 + i * 1.4, 6.2, 0), (1.4, 1.2, 0.3)) for i in range(10)] +
                 [piece("Line", "box", "pad_marking", (0, 0.02, 0), (14, 0.02, 0.6),
                        shadows=False)])
    t["ParkingBay"] = obj(
        "ParkingBay", box_collider((6, 3, 3), center=(0, 0.9, 0), trigger=True), comment="A painted bay 3 m wide and 6 m long (along +X) with a glowing "
                              "outline and a P on the road; its own trigger volume catches the car.",
        children=[piece("EdgeFront", "box", "glow_blue", (3, -CAR_Y + 0.03, 0), (0.15, 0.03, 3),
                        shadows=False),
                  piece("EdgeBack", "box", "glow_blue", (-3, -CAR_Y + 0.03, 0), (0.15, 0.03, 3),
                        shadows=False),
                  piece("EdgeLeft", "box", "glow_blue", (0, -CAR_Y + 0.03, 1.5), (6, 0.03, 0.15),
                        shadows=False),
                  piece("EdgeRight", "box", "glow_blue", (0, -CAR_Y + 0.03, -1.5),
                        (6, 0.03, 0.15), shadows=False),
                  piece("Letter", "box", "pad_marking", (0, -CAR_Y + 0.03, 0), (1.6, 0.02, 0.4),
                        shadows=False)])
    t["Horn"] = obj("Horn", comp("AudioSource", clip="horn", play_on_awake=True, volume=0.9),
                    comment="One honk: the horn button spawns a copy that sounds once.")
    t["CollectBurst"] = obj(
        "CollectBurst", comp("ParticleEffect", burst=True, burst_count=40, lifetime=1.2,
                             speed=6, speed_spread=0.4, size=0.35, colour=[1, 0.85, 0.2, 1],
                             spread=70, seed=5),
        comment="The burst shown where a stunt zone collects a pick-up.")
    return t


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


def vehicle(name, length, width, height, colour, mass, kind, top_speed):
    """A driveable vehicle. Layout the mission code relies on:
    root (tag Player, Rigidbody, CarController, VehicleRecovery) / [Wheels, Sounds, Body];
    Body is the last child; Body/Frame (its first child) holds DoorHinge (the
    door animator with the Open flag) and Seat; Body/Park and Body/PlayerHull are
    the colliders tagged Park and Player, two levels below the root."""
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
        wheels.append(obj(wname, pos=(x, -0.35, z), children=[
            piece("Tyre", "cylinder", None, (0, 0, 0), (radius * 2, 0.13, radius * 2),
                  rot=(0, 0, 90), color=(0.08, 0.08, 0.08)),
            piece("Hub", "cylinder", "metal", (0.14 if x > 0 else -0.14, 0, 0),
                  (radius * 1.1, 0.02, radius * 1.1), rot=(0, 0, 90), decorative=True)]))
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
    body = obj("Body", children=[
        frame,
        obj("Park", box_collider((width, height - 0.05, length),
                                 center=(0, floor + (height - 0.05) / 2, 0)), tag="Park"),
        obj("PlayerHull", box_collider((width * 0.9, lower, length * 0.96),
                                       center=(0, floor + lower / 2, 0)), tag="Player"),
        *shell])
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
        name, comp("Rigidbody", mass=1400, drag=0.8, angular_drag=4.0),
        comp("HelicopterController", HelicopterSound="./Sounds/EngineSound",
             HelicopterModel=".", heliAnimator="./HeliAnimator",
             boosters=[f"./{b['name']}" for b in boosters]),
        comp("ThrottleKeys"), tag="Player",
        comment=f"{name}: a helicopter; Q/E or the slider throttle, the stick flies it.",
        children=[*rotors, anim, *boosters,
                  obj("Sounds", children=[obj("EngineSound", comp(
                      "AudioSource", clip="car_engine", loop=True, play_on_awake=True,
                      volume=0.8, pitch=0.0, spatial=True, min_distance=4, max_distance=90))]),
                  body])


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


# --- The city ----------------------------------------------------------------------

BUILDING_MATERIALS = ["building_white", "building_grey", "building_brick", "building_sand",
                      "building_blue"]


def city(rng):
    roads, junctions, blocks, trees = [], [], [], []
    span = GRID[-1] - GRID[0]
    for i, z in enumerate(GRID):
        for a, b in zip(GRID, GRID[1:]):
            roads.append(inst("Road", name=f"StreetX{i}_{(a + 280) // 80}",
                              pos=((a + b) / 2, 0.02, z), rot=(0, 90, 0),
                              scale=(ROAD_W, 0.04, b - a - ROAD_W)))
    for i, x in enumerate(GRID):
        for a, b in zip(GRID, GRID[1:]):
            roads.append(inst("Road", name=f"StreetZ{i}_{(a + 280) // 80}",
                              pos=(x, 0.02, (a + b) / 2), scale=(ROAD_W, 0.04, b - a - ROAD_W)))
    for x in GRID:
        for z in GRID:
            junctions.append(inst("Junction", name=f"Junction_{x}_{z}", pos=(x, 0.021, z)))
    for cx in [g + 40 for g in GRID[:-1]]:
        for cz in [g + 40 for g in GRID[:-1]]:
            special = SPECIAL_CELLS.get((cx, cz))
            name = f"Block_{cx}_{cz}"
            kids = [inst("Pavement", name="Slab", pos=(0, 0.075, 0), scale=(BLOCK, 0.15, BLOCK))]
            # Lamps at the corners of every block.
            for k, (lx, lz) in enumerate([(-31, -31), (31, -31), (-31, 31), (31, 31)]):
                if special == "CityPark" and lx == lz:
                    continue  # the park's diagonal avenue leaves by these corners
                kids.append(inst("Lamp", name=f"Lamp{k}", pos=(lx, 0.15, lz)))
            if special is None:
                kids += lots(rng, cx, cz)
            else:
                kids += special_block(rng, special)
            blocks.append(obj(name, pos=(cx, 0, cz), children=kids))
    ground = [
        slab("CityGround", "grass", (GROUND_WEST, HARBOUR_X), (GROUND_SOUTH, RIVER[0]), 0, 1,
             comment="Solid ground under the grid, up to the river and the harbour."),
        slab("NorthBank", "grass", (GROUND_WEST, GROUND_EAST), (RIVER[1], GROUND_NORTH), 0, 1),
        obj("RiverBed", mesh("box", "tree_trunk", shadows=False), box_collider(),
            pos=(80, -4.5, 140), scale=(1000, 1, 900),
            comment="Below the water: a car in the river sinks to here."),
        slab("Outskirts", "grass", (GROUND_WEST - OUTSKIRTS, GROUND_WEST),
             (GROUND_SOUTH - OUTSKIRTS, GROUND_NORTH + OUTSKIRTS), 0, 1,
             comment="Grass beyond the edge walls under the hills, so the city's edge is "
                     "not a ditch."),
        slab("OutskirtsSouth", "grass", (GROUND_WEST, GROUND_EAST + OUTSKIRTS),
             (GROUND_SOUTH - OUTSKIRTS, GROUND_SOUTH), 0, 1),
        slab("OutskirtsNorth", "grass", (GROUND_WEST, GROUND_EAST + OUTSKIRTS),
             (GROUND_NORTH, GROUND_NORTH + OUTSKIRTS), 0, 1),
        slab("OutskirtsEast", "grass", (GROUND_EAST, GROUND_EAST + OUTSKIRTS),
             (GROUND_SOUTH, GROUND_NORTH), 0, 1),
        slab("Quay", "pavement", (HARBOUR_X - 12, HARBOUR_X), (GROUND_SOUTH, RIVER[0]), 0.1, 1.2),
        slab("RiverWall", "pavement", (GROUND_WEST, HARBOUR_X), (RIVER[0] - 12, RIVER[0]), 0.1,
             1.2),
    ]
    water = obj("Water", comment="waterobj: the river and the harbour (a hazard).", children=[
        piece("River", "box", "water", (60, -0.6, 330), (760, 0.1, 60), shadows=False),
        piece("Harbour", "box", "water", (360, -0.6, -20), (120, 0.1, 640), shadows=False),
    ])
    bridges = [bridge("RiverBridge", -40), bridge("WestBridge", -200),
               obj("Pier", children=[
                   piece("Deck", "box", "tree_trunk", (330, -0.1, -120), (60, 0.4, 10),
                         collider=True),
                   *[piece(f"Pile{k}", "cylinder", "tree_trunk", (305 + k * 10, -2.5, -124),
                           (0.6, 2.4, 0.6)) for k in range(6)]])]
    north_road = [inst("Road", name="RiverRoad", pos=(-100, 0.02, 400), rot=(0, 90, 0),
                       scale=(ROAD_W, 0.04, 440))]
    hills = []
    for k in range(14):
        t = k / 13
        hills.append(inst("Hill", name=f"HillWest{k}", pos=(-360 - rng.uniform(0, 30),
                                                            -6, -320 + 800 * t),
                          scale=(rng.uniform(60, 90), rng.uniform(30, 55), rng.uniform(70, 100))))
        hills.append(inst("Hill", name=f"HillSouth{k}", pos=(-340 + 760 * t, -6,
                                                             -360 - rng.uniform(0, 30)),
                          scale=(rng.uniform(70, 100), rng.uniform(30, 55), rng.uniform(60, 90))))
    for k in range(9):
        hills.append(inst("Hill", name=f"HillNorth{k}", pos=(-320 + 90 * k, -6, 520),
                          scale=(rng.uniform(70, 100), rng.uniform(40, 70), rng.uniform(60, 80))))
    boundary = obj("Boundary", comment="Invisible walls 20 m tall standing on the edges of "
                                       "the ground: the map's edge (the hills rise beyond).",
                   children=[obj(f"Wall{name}{k}", box_collider(), pos=(x, 10, z), scale=size)
                             for name, segments in edge_walls()
                             for k, (x, z, size) in enumerate(segments)])
    landmarks = obj("Landmarks", children=[crane()])
    world = obj("World", comment="The shared city of the ground chapters.", children=[
        obj("Ground", children=ground), water, water_rails(),
        obj("Roads", children=roads + north_road), obj("Junctions", children=junctions),
        obj("Blocks", children=blocks), obj("Bridges", children=bridges),
        obj("Hills", children=hills), boundary, landmarks, streets()])
    name_places(world)
    return world


# The river road along the north bank (RiverRoad above): its centre line and its ends.
RIVER_ROAD_Z = 400.0
RIVER_ROAD_X = (-316.0, 116.0)


def streets():
    """The street network over the roads above, for routes and guidance: every grid street
    (the outer lines are the ring road), the two bridges to the river road, the river road and
    the park's diagonal avenue. Nodes are junction centres in world metres on the road (y 0)."""
    nodes, edges = [], []

    def node(x, z):
        p = [r2(x), 0, r2(z)]
        if p not in nodes:
            nodes.append(p)
        return nodes.index(p)

    def street(a, b, half_width=HALF_ROAD):
        edges.append({"from": node(*a), "to": node(*b), "half_width": half_width})

    for z in GRID:
        for a, b in zip(GRID, GRID[1:]):
            street((a, z), (b, z))
    for x in GRID:
        for a, b in zip(GRID, GRID[1:]):
            street((x, a), (x, b))
    for x in BRIDGE_XS:
        street((x, GRID[-1]), (x, RIVER_ROAD_Z))
    along = sorted([RIVER_ROAD_X[0], *BRIDGE_XS, RIVER_ROAD_X[1]])
    for a, b in zip(along, along[1:]):
        street((a, RIVER_ROAD_Z), (b, RIVER_ROAD_Z))
    street((-200, 40), (-120, 120), half_width=5.0)  # ParkAvenue, 10 m wide
    return obj("Streets", comp("StreetGraph", nodes=nodes, edges=edges),
               comment="The street network (junctions and the streets between them) that "
                       "routes and guidance follow.")


# Where a landmark's PlaceName sits: the landmark object, or the part of it at its place
# when the object itself stays at the origin (its parts are placed in world metres).
PLACE_PARTS = {"HarbourCrane": "Cab", "RiverBridge": "Deck"}


def name_places(world):
    """A PlaceName with the objective texts' words on each landmark (minimap labels)."""
    words = {name: text for name, text, _, _ in LANDMARKS}

    def walk(o):
        name = o.get("name")
        if name in words:
            target = o
            part = PLACE_PARTS.get(name)
            if part:
                target = next(c for c in o["children"] if c.get("name") == part)
            target.setdefault("components", []).append(comp("PlaceName", text=words.pop(name)))
        for c in o.get("children", []):
            walk(c)

    walk(world)
    if words:
        raise RuntimeError(f"landmarks with no object in the city: {sorted(words)}")


# The solid ground's outer edges: the city ground and the north bank reach from
# x = -320 to 300 (420 on the north bank) and z = -320 to 476. The edge walls
# stand on them, in front of every hill's foot, so a car never tips up a flank.
GROUND_WEST, GROUND_SOUTH, GROUND_NORTH, GROUND_EAST = -320.0, -320.0, 476.0, 420.0
OUTSKIRTS = 140.0                 # grass beyond the walls, as deep as the hills reach
BRIDGE_XS = (-200.0, -40.0)
BRIDGE_HALF = ROAD_W / 2 + 0.95   # outer face of a bridge's rail
PIER_Z = (-125.0, -115.0)         # the pier's deck across the quay edge
PIER_END_X = 360.0


# Bullet's ray tests (the wheels', the cameras') grow unreliable against boxes
# some hundreds of metres long, so long slabs, walls and rails come in pieces.
MAX_PIECE = 160.0


def spans(a, b):
    """[a, b] cut into equal stretches no longer than MAX_PIECE."""
    n = max(1, math.ceil((b - a) / MAX_PIECE - 1e-9))
    return [(a + (b - a) * k / n, a + (b - a) * (k + 1) / n) for k in range(n)]


def slab(name, material, xs, zs, top, thickness, comment=None):
    """Solid ground from xs[0] to xs[1] and zs[0] to zs[1], its top at `top`, as tiles."""
    tiles = [obj(f"Tile{i}_{j}", mesh("box", material, shadows=False), box_collider(),
                 pos=((x0 + x1) / 2, top - thickness / 2, (z0 + z1) / 2),
                 scale=(x1 - x0, thickness, z1 - z0))
             for i, (x0, x1) in enumerate(spans(*xs)) for j, (z0, z1) in enumerate(spans(*zs))]
    return obj(name, comment=comment, children=tiles)


def edge_walls():
    """(name, [(x, z, scale)]) of the four walls, their inner faces on the ground's
    edges, each in pieces."""
    west, east, south, north = GROUND_WEST - 2, GROUND_EAST + 2, GROUND_SOUTH - 2, GROUND_NORTH + 2
    along_x = [((a + b) / 2, (b - a)) for a, b in spans(west, east)]
    along_z = [((a + b) / 2, (b - a)) for a, b in spans(south, north)]
    return [("West", [(GROUND_WEST - 1, m, (2, 20, n)) for m, n in along_z]),
            ("South", [(m, GROUND_SOUTH - 1, (n, 20, 2)) for m, n in along_x]),
            ("North", [(m, GROUND_NORTH + 1, (n, 20, 2)) for m, n in along_x]),
            ("East", [(GROUND_EAST + 1, m, (2, 20, n)) for m, n in along_z])]


def rail(name, a, b, fixed, along_x, y=0.1):
    """A quay railing 1.1 m tall and 0.3 m thick from a to b along one axis (in pieces)."""
    out = []
    for k, (p, q) in enumerate(spans(a, b)):
        mid, length = (p + q) / 2, q - p
        pos = (mid, y + 0.55, fixed) if along_x else (fixed, y + 0.55, mid)
        scale = (length, 1.1, 0.3) if along_x else (0.3, 1.1, length)
        out.append(piece(f"{name}_{k}" if k else name, "box", "metal", pos, scale,
                         collider=True))
    return out


def gaps(a, b, holes):
    """The stretches of [a, b] between the (start, end) holes."""
    out, at = [], a
    for h0, h1 in sorted(holes):
        out.append((at, h0))
        at = h1
    out.append((at, b))
    return [(x0, x1) for x0, x1 in out if x1 - x0 > 0.01]


def water_rails():
    """Railings on every edge between land and water (river banks, harbour quay,
    the pier), open only where a bridge or the pier meets the bank: the water
    cannot be driven into."""
    bridges = [(x - BRIDGE_HALF, x + BRIDGE_HALF) for x in BRIDGE_XS]
    kids = []
    for k, (a, b) in enumerate(gaps(GROUND_WEST, HARBOUR_X, bridges)):
        kids += rail(f"SouthBank{k}", a, b, RIVER[0] - 0.15, True)
    for k, (a, b) in enumerate(gaps(GROUND_WEST, GROUND_EAST, bridges)):
        kids += rail(f"NorthBank{k}", a, b, RIVER[1] + 0.15, True, y=0.0)
    for k, (a, b) in enumerate(gaps(GROUND_SOUTH, RIVER[0], [PIER_Z])):
        kids += rail(f"Quay{k}", a, b, HARBOUR_X - 0.15, False)
    kids += (rail("PierSouth", HARBOUR_X, PIER_END_X, PIER_Z[0] + 0.15, True) +
             rail("PierNorth", HARBOUR_X, PIER_END_X, PIER_Z[1] - 0.15, True) +
             rail("PierEnd", PIER_Z[0], PIER_Z[1], PIER_END_X - 0.15, False))
    return obj("WaterRails", comment="Railings along the water's edge.", children=kids)


def lots(rng, cx, cz):
    """Buildings on an ordinary block: two to four lots, taller towards the centre."""
    out = []
    centre = 1 - min(1.0, math.hypot(cx, cz) / 400)
    split = rng.choice([(1, 2), (2, 1), (2, 2)])
    w, d = (BLOCK - 10) / split[0], (BLOCK - 10) / split[1]
    k = 0
    for i in range(split[0]):
        for j in range(split[1]):
            h = rng.uniform(8, 18) + centre * rng.uniform(10, 45)
            bw, bd = w - rng.uniform(3, 8), d - rng.uniform(3, 8)
            x = -(BLOCK - 10) / 2 + w * (i + 0.5)
            z = -(BLOCK - 10) / 2 + d * (j + 0.5)
            out.append(inst("Building", name=f"Building{k}", pos=(x, 0.15 + h / 2, z),
                            scale=(bw, h, bd),
                            components=[comp("MeshRenderer",
                                             material=rng.choice(BUILDING_MATERIALS))]))
            k += 1
    return out


def special_block(rng, kind):
    if kind == "Tower":
        return [obj("Tower", comment="The city's tallest landmark, seen from every street.",
                    children=[obj("Shaft", mesh("cylinder", "building_white"), solid("cylinder"),
                                  pos=(0, 60, 0), scale=(8, 60, 8)),
                              piece("Deck", "cylinder", "glass", (0, 112, 0), (16, 4, 16)),
                              piece("Spire", "cylinder", "metal", (0, 130, 0), (1, 14, 1)),
                              piece("Light", "sphere", "glow_purple", (0, 145, 0), (2, 2, 2),
                                    shadows=False)]),
                *[inst("Tree", name=f"PlazaTree{k}", pos=(18 * math.cos(k * 0.785),
                                                          0.15, 18 * math.sin(k * 0.785)))
                  for k in range(8)]]
    if kind == "Stadium":
        ring = []
        for k in range(16):
            a = k * math.tau / 16
            ring.append(obj(f"Stand{k}", mesh("box", "building_white"), box_collider(),
                            pos=(26 * math.sin(a), 7, 26 * math.cos(a)),
                            rot=(0, math.degrees(a), 0), scale=(11, 14, 5)))
        return [obj("Stadium", comment="An oval ground with its stands and floodlights.",
                    children=ring + [
                        piece("Pitch", "box", "grass", (0, 0.2, 0), (40, 0.1, 40),
                              shadows=False),
                        *[piece(f"Floodlight{k}", "box", "pad_marking",
                                (30 * sx, 24, 30 * sz), (3, 2, 3))
                          for k, (sx, sz) in enumerate([(1, 1), (1, -1), (-1, 1), (-1, -1)])]])]
    if kind in ("CityPark", "CityPark2"):
        kids = [piece("Lawn", "box", "grass", (0, 0.16, 0), (BLOCK - 4, 0.04, BLOCK - 4),
                      shadows=False)]
        avenue = kind == "CityPark"
        if avenue:
            # The diagonal avenue: corner to corner across the park, junction to junction.
            kids.append(inst("Road", name="ParkAvenue", pos=(0, 0.19, 0), rot=(0, 45, 0),
                             scale=(10, 0.04, 80 * math.sqrt(2) - ROAD_W)))
        k = 0
        while k < 16:
            x, z = rng.uniform(-28, 28), rng.uniform(-28, 28)
            if avenue and abs(x - z) / math.sqrt(2) < 9:
                continue  # keep the avenue clear
            kids.append(inst("Tree", name=f"Tree{k}", pos=(x, 0.15, z)))
            k += 1
        kids.append(piece("Pond", "cylinder", "water", (-14, 0.17, 14) if avenue else (6, 0.17, -4),
                          (18, 0.02, 12), shadows=False))
        return [obj("CityPark" if kind == "CityPark" else "ParkNorth", children=kids)]
    if kind == "Station":
        return [obj("Station", comment="A long hall with a clock tower.", children=[
            obj("Hall", mesh("box", "building_sand"), box_collider(), pos=(0, 6.15, 0),
                scale=(56, 12, 24)),
            piece("HallRoof", "box", "glass", (0, 12.5, 0), (56, 1, 24)),
            obj("ClockTower", mesh("box", "building_brick"), box_collider(), pos=(22, 14, 14),
                scale=(6, 28, 6)),
            piece("Clock", "cylinder", "pad_marking", (22, 24, 17.1), (4, 0.1, 4),
                  rot=(90, 0, 0))])]
    if kind == "Hospital":
        return [obj("Hospital", comment="A white block with a red cross on its roof.", children=[
            obj("Main", mesh("box", "building_white"), box_collider(), pos=(0, 15.15, 0),
                scale=(44, 30, 34)),
            piece("CrossA", "box", "car_red", (0, 30.3, 0), (12, 0.3, 3.5)),
            piece("CrossB", "box", "car_red", (0, 30.3, 0), (3.5, 0.3, 12))])]
    if kind == "Market":
        return [obj("Market", comment="A covered market hall with striped awnings.", children=[
            obj("Hall", mesh("box", "building_brick"), box_collider(), pos=(0, 5.15, 0),
                scale=(48, 10, 40)),
            *[piece(f"Awning{k}", "box", "car_yellow" if k % 2 else "pad_marking",
                    (-20 + k * 5, 4, -21.5), (5, 0.3, 3), rot=(15, 0, 0)) for k in range(9)]])]
    if kind == "Museum":
        return [obj("Museum", comment="A sandstone hall behind a row of columns.", children=[
            obj("Hall", mesh("box", "building_sand"), box_collider(), pos=(0, 8.15, 4),
                scale=(46, 16, 30)),
            piece("Pediment", "box", "building_white", (0, 17, -12), (48, 2, 6)),
            *[obj(f"Column{k}", mesh("cylinder", "building_white"), solid("cylinder"),
                  pos=(-20 + k * 5, 7.15, -13), scale=(1.6, 7, 1.6)) for k in range(9)]])]
    if kind == "Cinema":
        return [obj("Cinema", comment="A dark block with a big glowing sign on its front.",
                    children=[obj("Hall", mesh("box", "building_blue"), box_collider(),
                                  pos=(0, 9.15, 0), scale=(50, 18, 40)),
                              piece("Sign", "box", "glow_yellow", (0, 14, -20.5),
                                    (30, 5, 0.5), shadows=False),
                              piece("Canopy", "box", "car_red", (0, 5, -23), (24, 0.4, 6))])]
    if kind == "School":
        return [obj("School", comment="An L-shaped school with a playground and a flag.",
                    children=[obj("WingA", mesh("box", "building_brick"), box_collider(),
                                  pos=(-10, 6.15, 12), scale=(40, 12, 14)),
                              obj("WingB", mesh("box", "building_brick"), box_collider(),
                                  pos=(16, 6.15, -4), scale=(14, 12, 40)),
                              piece("Playground", "box", "grass", (-8, 0.17, -10),
                                    (30, 0.04, 22), shadows=False),
                              piece("FlagPole", "cylinder", "metal", (-22, 6, -18),
                                    (0.3, 6, 0.3), collider=True),
                              piece("Flag", "box", "glow_blue", (-20.5, 11, -18),
                                    (3, 2, 0.05))])]
    if kind == "FireStation":
        return [obj("FireStation", comment="A red station with three white garage doors "
                                           "and a hose tower.", children=[
            obj("Hall", mesh("box", "car_red"), box_collider(), pos=(0, 5.15, 0),
                scale=(44, 10, 30)),
            *[piece(f"Door{k}", "box", "pad_marking", (-12 + k * 12, 3.2, -15.1),
                    (8, 6, 0.2), collider=True) for k in range(3)],
            obj("HoseTower", mesh("box", "car_red"), box_collider(), pos=(18, 11, 10),
                scale=(6, 22, 6))])]
    if kind in ("Quay", "Quay2"):
        kids = []
        for k in range(4):
            kids.append(obj(f"Container{k}", mesh("box", color=[(0.8, 0.2, 0.1),
                                                                (0.1, 0.4, 0.7),
                                                                (0.9, 0.6, 0.1),
                                                                (0.2, 0.5, 0.3)][k]),
                            box_collider(), pos=(-16 + k * 10, 1.45 + (k % 2) * 2.6, -10),
                            scale=(2.4, 2.6, 12)))
        kids.append(inst("Building", name="Warehouse", pos=(5, 6.15, 14), scale=(40, 12, 22),
                         components=[comp("MeshRenderer", material="building_grey")]))
        return kids
    return []


def bridge(name, x):
    """A road bridge over the river from the ring road to the north bank."""
    length = RIVER[1] - RIVER[0] + 40
    zc = (RIVER[0] + RIVER[1]) / 2 + 10
    return obj(name, comment="Bridge over the river: deck, rails and piers.", children=[
        obj("Deck", mesh("box", "asphalt"), box_collider(), pos=(x, -0.2, zc),
            scale=(ROAD_W + 2, 0.4, length)),
        piece("CentreLine", "box", "road_marking", (x, 0.01, zc), (0.15, 0.02, length - 2),
              shadows=False),
        obj("RailWest", mesh("box", "metal"), box_collider(), pos=(x - ROAD_W / 2 - 0.8, 0.6, zc),
            scale=(0.3, 1.2, length)),
        obj("RailEast", mesh("box", "metal"), box_collider(), pos=(x + ROAD_W / 2 + 0.8, 0.6, zc),
            scale=(0.3, 1.2, length)),
        *[piece(f"Pier{k}", "box", "pavement", (x, -2.6, RIVER[0] + 15 * (k + 1)),
                (6, 4.4, 2)) for k in range(3)]])


def crane():
    x, z = 294.0, -40.0
    return obj("HarbourCrane", comment="The harbour crane on the quay: tall and red.", children=[
        *[obj(f"Leg{k}", mesh("box", "car_red"), box_collider(), pos=(x + sx, 15, z + sz),
              scale=(1.2, 30, 1.2))
          for k, (sx, sz) in enumerate([(-5, -5), (5, -5), (-5, 5), (5, 5)])],
        piece("Cab", "box", "building_white", (x, 31, z), (8, 4, 8)),
        piece("Jib", "box", "car_red", (x + 20, 34, z), (60, 1.5, 1.5)),
        piece("Counterweight", "box", "roof", (x - 12, 33, z), (6, 3, 3)),
        piece("Cable", "cylinder", "metal", (x + 40, 24, z), (0.1, 10, 0.1), shadows=False)])


# --- Cameras, lights, sky -------------------------------------------------------------

def world_rigs():
    return [
        obj("RenderSettings", comp("RenderSettings", sky="sky_day", fog=True,
                                   fog_density=0.0022)),
        obj("Sun", comp("Light", intensity=1.05, shadows=True), rot=(48, -35, 0)),
        obj("SceneCamera", comp("Camera", depth=-5, far_clip=1500),
            pos=(-120, 90, -260), rot=(22, 25, 0),
            comment="Overview of the city behind the loading display and the dialogs."),
        obj("carCamera", comp("CarCamera", distance=6.5, height=2.2),
            comp("Camera", field_of_view=60, far_clip=1200, depth=0),
            {"type": "CameraRain", "enabled": False, "fields": {"intensity": 0.8}},
            comp("AudioListener"), active=False,
            comment="Chase camera of the ground vehicles; the level set-up switches it on."),
        obj("flyingCamera", comp("FollowTargetCamera", PositionFolowForce=4,
                                 RotationFolowForce=2.5),
            active=False, comment="Camera of the flying vehicles: the rig follows the "
                                  "helicopter level, its lens sits behind and above.",
            children=[obj("FlyingLens", comp("Camera", field_of_view=62, far_clip=1500,
                                             depth=0), comp("AudioListener"),
                          pos=(0, 7, -18), rot=(14, 0, 0))]),
        obj("Minimap", comment="The minimap rig; its camera stays above the vehicle and turns "
                               "with it, so the way ahead is up the map.",
            children=[obj("MinimapCamera", comp("Minimap", height=120, orthographic_size=70,
                                               rotate_with_target=True,
                                               view="Canvas/mapObject/MapView"),
                          comp("MinimapGuide", minimap="Minimap/MinimapCamera"),
                          pos=(0, 120, 0), rot=(90, 0, 0),
                          comment="Its MinimapGuide marks the player's arrow, the targets, "
                                  "the route along the streets and the place names.")]),
        obj("TargetBeacon", comp("TargetBeacon", beacon="TargetBeacon/Pillar"),
            comment="Stands its pillar on the road under the mission's current target, so a "
                    "driver sees where to go from anywhere in the city.",
            children=[obj("Pillar", active=False,
                          children=[inst("Beam", pos=(0, 70, 0), scale=(2.4, 70, 2.4)),
                                    piece("Core", "cylinder", "glow_yellow", (0, 70, 0),
                                          (0.6, 70, 0.6), shadows=False)])]),
        obj("Lightning", comp("ParticleEffect", rate=6, lifetime=0.15, speed=0, size=40,
                              colour=[0.9, 0.95, 1, 0.9], gravity=[0, 0, 0], seed=11),
            pos=(0, 150, 100), active=False,
            comment="Lightning flashes over the city, switched by passenger stops."),
        obj("hotballoons", active=False, comment="Hot-air balloons of the dusk chapters.",
            children=[balloon(k) for k in range(6)]),
    ]


def balloon(k):
    cx, cz = -200 + k * 90, 120 - (k % 3) * 140
    h = 70 + (k % 3) * 25
    pts = [[cx + 40 * math.cos(a), h + 6 * math.sin(2 * a), cz + 40 * math.sin(a)]
           for a in [i * math.tau / 6 for i in range(6)]]
    colours = [(0.9, 0.3, 0.2), (0.2, 0.5, 0.9), (0.95, 0.75, 0.15), (0.5, 0.25, 0.7),
               (0.2, 0.7, 0.4), (0.95, 0.45, 0.6)]
    return inst("Balloon", name=f"Balloon{k}", pos=pts[0],
                components=[comp("PathMover", points=r2(pts), speed=2 + k * 0.3, loop=True,
                                 face_direction=False, play_on_start=True)],
                override={"Envelope": {"components": [mesh("sphere", color=colours[k])]}})


# --- The HUD and the dialogs ----------------------------------------------------------

GP = "LevelController"  # the object carrying the level controller
OP = "Gameplay_Script_Handler."
# Canvas units at the bottom of the screen kept for banners (engine::LocalAdService::kBannerStrip:
# 100 units of this 1280 x 720 canvas at any screen size). Every control and panel sits above it;
# dialogs are centred in the space above it (DIALOG_Y up from the screen's centre).
BANNER_STRIP = 100
DIALOG_Y = BANNER_STRIP // 2
STAR = "\u2605"  # a five-pointed star glyph (the UI font has it)


def rect(size=(100, 100), pos=(0, 0), amin=(0.5, 0.5), amax=None, pivot=None):
    f = {"anchor_min": list(amin), "anchor_max": list(amax if amax else amin),
         "size_delta": r2(size), "anchored_position": r2(pos)}
    if pivot:
        f["pivot"] = list(pivot)
    return comp("RectTransform", **f)


def full():
    return comp("RectTransform", anchor_min=[0, 0], anchor_max=[1, 1], size_delta=[0, 0])


def image(color, **more):
    return comp("Image", color=r2(list(color)), **more)


def label(name, text, size, pos=(0, 0), box=(600, 80), amin=(0.5, 0.5), color=(1, 1, 1, 1),
          align=4, active=None):
    return obj(name, rect(box, pos, amin),
               comp("Text", text=text, font_size=size, color=r2(list(color)), alignment=align),
               active=active)


def button(name, text, pos, ops, size=(260, 84), amin=(0.5, 0.5), color=(0.16, 0.55, 0.95, 1),
           font=34, active=None, extra=()):
    actions = []
    for op in ops:
        if isinstance(op, dict):
            actions.append(op)
        else:
            actions.append({"target": GP, "operation": OP + op})
    return inst("UiButton", name=name, active=active,
                components=[rect(size, pos, amin), image(color),
                            comp("Button", on_click=actions), *extra],
                override={"Label": {"components": [comp("Text", text=text, font_size=font)]}})


def icon_button(name, glyph, pos, ops, amin, size=(120, 120), color=(0.1, 0.12, 0.16, 0.75),
                font=44, axis=None):
    # axis=("Vertical", 1.0): held by a finger, the control adds to that axis (pedals, steering).
    extra = [comp("AxisButton", axis=axis[0], value=axis[1])] if axis else []
    return button(name, glyph, pos, ops, size=size, amin=amin, color=color, font=font,
                  extra=extra)


def dialog(name, size, children, active=False, color=(0.97, 0.97, 0.95, 1), dim=True):
    return obj(name, full(), image((0.02, 0.04, 0.08, 0.7 if dim else 0)), active=active,
               children=[obj("Panel", rect(size, (0, DIALOG_Y)), image(color),
                             children=children)])


def hud_notes():
    """Lines the game says for a moment (HudNote): the camera mode's name after a switch
    (centre, above the car) and the opening cutscene's skip hint (bottom centre, above a
    banner). Both stay active and read empty while they say nothing."""
    camera = label("CameraModeNote", "", 40, (0, 80), (600, 64), color=(1, 1, 1, 0.95))
    camera["components"].append(comp("HudNote", fade_seconds=0.5))
    skip = label("SkipHintNote", "", 26, (0, 150), (640, 48), amin=(0.5, 0),
                 color=(1, 1, 1, 0.8))
    skip["components"].append(comp("HudNote", fade_seconds=0.3))
    return [camera, skip]


def hud():
    dark = (0.1, 0.12, 0.2, 1)
    # gp_1: top bar buttons; gp_2: right-hand pedals and horn; gp_3: steering (ground) or
    # throttle (flying) on the left.
    # The control groups and the map start hidden: the level set-up shows them once the
    # vehicle is ready.
    gp_1 = obj("gp_1", full(), active=False, children=[
        icon_button("PauseButton", "II", (-70, -170), ["pause_game_play"], (1, 1),
                    size=(100, 100)),
        icon_button("CameraButton", "CAM", (-190, -170), ["ChangeCamera"], (1, 1),
                    size=(100, 100), font=28)])
    # The pedals, the horn and the steering are for fingers: TouchOnly fades them out while
    # keys or a pad drive (the horn key still presses the faded horn button).
    low = BANNER_STRIP + 10  # the lowest edge of a control
    touch_only = [comp("CanvasGroup"), comp("TouchOnly", fade_seconds=0.2)]
    gp_2 = obj("gp_2", full(), *touch_only, active=False, children=[
        icon_button("Accelerator", "GO", (-100, low + 110), [], (1, 0), size=(150, 220),
                    color=(0.13, 0.65, 0.33, 0.8), axis=("Vertical", 1.0)),
        icon_button("Brake", "STOP", (-270, low + 75), [], (1, 0), size=(150, 150),
                    color=(0.8, 0.15, 0.1, 0.8), font=34, axis=("Vertical", -1.0)),
        icon_button("HornButton", "HORN", (-270, low + 230), ["HonkHorn"], (1, 0),
                    size=(130, 100), font=28)])
    ground = obj("GroundControls", full(), children=[
        icon_button("SteerLeft", "<", (110, low + 80), [], (0, 0), size=(160, 160), font=80,
                    axis=("Horizontal", -1.0)),
        icon_button("SteerRight", ">", (300, low + 80), [], (0, 0), size=(160, 160), font=80,
                    axis=("Horizontal", 1.0))])
    flying = obj("FlyingControls", full(), active=False, children=[
        obj("flyingSlider", rect((90, 360), (110, low + 180), (0, 0)),
            image((0.1, 0.12, 0.16, 0.6)),
            comp("Slider", direction=2, fill_rect="Canvas/gp_3/FlyingControls/flyingSlider/Fill",
                 handle_rect="Canvas/gp_3/FlyingControls/flyingSlider/Handle"),
            children=[obj("Fill", full(), image((0.2, 0.7, 1.0, 0.8))),
                      obj("Handle", rect((110, 40)), image((1, 1, 1, 1)))])])
    gp_3 = obj("gp_3", full(), *touch_only, active=False, children=[ground, flying])
    coins = obj("CoinsPanel", rect((260, 80), (-150, -60), (1, 1)), image((0, 0, 0, 0.5)),
                children=[obj("CoinIcon", rect((56, 56), (40, 0), (0, 0.5)),
                              image((1, 0.8, 0.1, 1))),
                          label("CoinsText", "0", 40, (30, 0), (160, 70))])
    map_panel = obj("mapObject", rect((300, 220), (170, -130), (0, 1)), image((0, 0, 0, 0.55)),
                    active=False,
                    children=[obj("MapView", rect((284, 204)), image((0.25, 0.3, 0.28, 0.9)))])
    # The controller empties hitDamageimg by a quarter a hit: it is the undamaged part,
    # drawn as the bar's empty dark track from the right, so the red under it shows from the
    # left as the car takes damage. An intact car's bar is empty.
    damage = obj("DamageBar", rect((300, 34), (170, -275), (0, 1)), image((0, 0, 0, 0.6)),
                 children=[obj("DamageTaken", rect((292, 26)), image((0.9, 0.2, 0.15, 1))),
                           obj("hitDamageimg", rect((292, 26)),
                               image((0.16, 0.17, 0.2, 1), type=2, fill_method=0,
                                     fill_amount=1.0, fill_origin=1)),
                           label("DamageLabel", "DAMAGE", 20, box=(292, 30),
                                 color=(1, 1, 1, 0.9))])
    # Lower middle, right of the parking gauge and above the advert strip (bottom 100 px).
    # (The backdrop keeps the white figures readable over road markings.)
    speed = obj("Speedometer", rect((200, 56), (190, 135), (0.5, 0)),
                comp("Speedometer", label="Canvas/Speedometer/Backdrop/Reading",
                     panel="Canvas/Speedometer/Backdrop"),
                children=[obj("Backdrop", full(), image((0, 0, 0, 0.5)), active=False,
                              children=[label("Reading", "", 40, box=(200, 56))])])
    parking = obj("parkingImage", rect((160, 160), (0, low + 90), (0.5, 0)),
                  image((0.2, 0.6, 1, 0.9), type=2, fill_method=2, fill_amount=0.0),
                  active=False, children=[label("ParkingLabel", "P", 64, box=(160, 160))])
    score = label("scoredeductionAnim", "-50", 72, (0, 120), (400, 120), (0.5, 0.5),
                  color=(1, 0.2, 0.15, 1), active=False)
    # Shown for a second as a checkpoint is passed: the headline, and the 50 coins it pays
    # right beside the coin counter they go to (left of it: pause and camera are below).
    checkpoint_text = obj("TextCheckPoint", full(), active=False, children=[
        label("CheckPointTitle", "CHECKPOINT", 64, (0, 180), (900, 110),
              color=(1, 0.9, 0.2, 1)),
        label("CoinsGain", "+50", 48, (-355, -60), (140, 70), (1, 1),
              color=(1, 0.85, 0.1, 1), align=5)])
    map_arrow = obj("maparrow", rect((120, 120), (0, -200), (0.5, 1)), image((1, 0.85, 0.2, 1)),
                    active=False)
    # Between the minimap (x 20..320) and the coins (x 1000..1260), above the pause and
    # camera buttons' row; long lines shrink to fit rather than wrap.
    goal = obj("ObjectiveLine", full(),
               comp("ObjectiveHud", panel="Canvas/ObjectiveLine/Panel",
                    label="Canvas/ObjectiveLine/Panel/Text", colour=[1, 1, 1, 1],
                    fresh_colour=[1, 0.85, 0.2, 1], fresh_seconds=2.5),
               comment="The goal line: always says what the level wants next.",
               children=[obj("Panel", rect((640, 72), (0, -56), (0.5, 1)),
                             image((0.02, 0.04, 0.08, 0.72)), active=False,
                             children=[obj("Text", rect((616, 64)),
                                           comp("Text", text="", font_size=36, best_fit=True,
                                                min_size=22, max_size=36,
                                                color=[1, 1, 1, 1], alignment=4))])])

    objective = obj("objective_dailoug", full(), image((0.02, 0.04, 0.08, 0.7)), active=False,
                    comment="Child 0 cancels the ride, child 1 is the caller strip (hidden in "
                            "the dusk chapters), child 2 holds the objective text at its child 0.",
                    children=[
                        button("CancelRidebtn", "Cancel ride", (-170, -90), ["Cancel_dailoug_pressed"],
                               color=(0.55, 0.57, 0.62, 1), size=(300, 90)),
                        obj("Caller", rect((820, 90), (0, 230)), image((0.13, 0.65, 0.33, 1)),
                            children=[label("CallerText", "Incoming ride request", 40,
                                            box=(780, 80))]),
                        obj("ObjectivePanel", rect((820, 300), (0, 10)), image((0.97, 0.97, 0.95, 1)),
                            children=[
                                label("ObjectiveText", "", 40, (0, 40), (760, 180),
                                      color=dark),
                                button("OkButton", "OK", (170, -100), ["Ok_dailoug_pressed"],
                                       color=(0.13, 0.65, 0.33, 1))])])
    hints = ["Drive into the glowing box beside a stop to pick up or drop off.",
             "Follow the light beam to your next stop.",
             "Checkpoints pay 50 coins each.",
             "Water is deep: keep to the bridges.",
             "Change the camera if a corner is hard to see.",
             "Every pedestrian you hit costs 50 coins.",
             "The horn clears the way."]
    loading = obj("loadingScreenObject", full(), image((0.05, 0.07, 0.12, 1)), active=False,
                  children=[label("Title", "ROADWING", 96, (0, 120), (900, 140)),
                            label("Loading", "Loading...", 44, (0, -20), (600, 70)),
                            obj("Hint", rect((1000, 80), (0, -200)),
                                comp("Text", text="Hint: " + hints[0], font_size=34,
                                     color=[0.85, 0.9, 1, 1], alignment=4),
                                comp("Hint_Populate_Data", hint_data=hints + ["Roadwing"]))])
    pause = dialog("pause_dailoug", (700, 520), [
        label("Title", "PAUSED", 60, (0, 190), color=dark),
        button("ResumeButton", "Resume", (0, 70), ["resume_game_play"], size=(360, 90)),
        button("RestartButton", "Restart", (0, -40), ["restart_game_play"], size=(360, 90),
               color=(0.95, 0.6, 0.1, 1)),
        button("HomeButton", "Home", (0, -150), ["home"], size=(360, 90),
               color=(0.55, 0.57, 0.62, 1))])
    fail = dialog("level_fail", (760, 520), [
        label("Title", "LEVEL FAILED", 64, (0, 180), color=(0.8, 0.15, 0.1, 1)),
        button("RestartButton", "Retry", (0, 30), ["restart_game_play"], size=(360, 90),
               color=(0.95, 0.6, 0.1, 1)),
        # Retry and home only: a random vehicle goes with the next level, which a
        # failed level has not unlocked.
        button("HomeButton", "Home", (0, -130), ["home"], size=(360, 90),
               color=(0.55, 0.57, 0.62, 1))])
    stars = obj("starFxController", rect((600, 160), (0, 130)),
                comp("starFxController", delay=0.4,
                                 starFX=[f"Canvas/LevelCompleteCanvas/ResultPanel/"
                                         f"starFxController/Star{k}" for k in range(3)],
                                 starSound="Canvas/LevelCompleteCanvas/ResultPanel/"
                                           "starFxController"),
                comp("AudioSource", clip="coins", volume=0.6), active=False,
                children=[label(f"Star{k}", STAR, 130, ((k - 1) * 170, 10 if k == 1 else -10),
                                (150, 150), color=(1, 0.8, 0.1, 1)) for k in range(3)])
    result = obj("ResultPanel", rect((900, 600), (0, DIALOG_Y)), image((0.97, 0.97, 0.95, 1)),
                 children=[
        label("Title", "LEVEL COMPLETE", 60, (0, 250), (800, 90), color=dark),
        stars,
        # "Level" ends left of the centre, the number starts right of it.
        label("LevelCaption", "Level", 36, (-88, 30), (160, 60), color=dark, align=5),
        obj("LevelNo", rect((160, 60), (88, 30)),
            comp("Text", text="0", font_size=40, color=list(dark), alignment=3)),
        obj("LetterTyping_Coins", rect((400, 80), (0, -40)),
            comp("Text", text="0", font_size=56, color=[0.85, 0.6, 0.05, 1], alignment=4),
            comp("LetterTyping", MyText="Canvas/LevelCompleteCanvas/ResultPanel/LetterTyping_Coins")),
        button("doubleRewardButton", "Double coins", (-220, -150), ["showRewardedVideo"],
               size=(340, 90), color=(0.55, 0.25, 0.85, 1)),
        button("nextLevelButton", "Next level", (220, -150), ["next_button_pressed"],
               size=(340, 90), color=(0.13, 0.65, 0.33, 1)),
        button("RestartButton", "Replay", (-220, -255), ["restart_game_play"], size=(300, 80),
               color=(0.95, 0.6, 0.1, 1)),
        button("HomeButton", "Home", (220, -255), ["home"], size=(300, 80),
               color=(0.55, 0.57, 0.62, 1))])
    rate = dialog("rate_us_dialoug", (760, 420), [
        label("Title", "Enjoying Roadwing?", 52, (0, 130), color=dark),
        label("Body", "Rate us on the store, it helps a lot!", 34, (0, 40), (680, 80),
              color=dark),
        button("RateButton", "Rate us", (-170, -110), ["rateUSButton"], size=(300, 90),
               color=(0.13, 0.65, 0.33, 1)),
        button("NotNowButton", "Not now", (170, -110), ["not_now_rate"], size=(300, 90),
               color=(0.55, 0.57, 0.62, 1))], dim=False)
    complete = obj("level_complete", full(), active=False, children=[
        obj("Panel", rect((760, 460), (0, DIALOG_Y)), image((0.97, 0.97, 0.95, 1)), children=[
            label("Title", "WELL DRIVEN!", 60, (0, 160), color=dark),
            obj("Coins", rect((400, 90), (0, 40)),
                comp("Text", text="0", font_size=60, color=[0.85, 0.6, 0.05, 1], alignment=4),
                comp("LetterTyping", MyText="Canvas/LevelCompleteCanvas/level_complete/Panel/Coins")),
            button("NextButton", "Next", (-170, -120), ["next_dialogue_fun"], size=(300, 90),
                   color=(0.13, 0.65, 0.33, 1)),
            button("HomeButton", "Home", (170, -120), ["home"], size=(300, 90),
                   color=(0.55, 0.57, 0.62, 1))])])
    nxt = dialog("next_dialogue", (760, 400), [
        label("Title", "Ready for the next ride?", 48, (0, 110), (700, 80), color=dark),
        button("GoButton", "Let's go", (-170, -80), ["next_button_pressed"], size=(300, 90),
               color=(0.13, 0.65, 0.33, 1)),
        button("RandomCarButton", "Random car", (170, -80), ["NextForRandomCar"],
               size=(300, 90))], dim=False)
    complete_canvas = obj("LevelCompleteCanvas", full(), image((0.02, 0.04, 0.08, 0.6)),
                          active=False, children=[result, rate, complete, nxt])
    no_rewards = dialog("Norewardspanel", (700, 300), [
        label("Title", "No video right now, try again later.", 36, (0, 40), (640, 90),
              color=dark)])
    ads_loading = obj("_AdsAreLoading", full(), image((0, 0, 0, 0.75)), active=False,
                      children=[label("Text", "Loading advert...", 48, box=(800, 90))])
    fade = obj("fade_Image", full(), image((0, 0, 0, 0.92)), active=False)
    # Keys press the buttons a finger would: each only while its button shows.
    # Enter takes the shown dialog's or panel's main button (OK, next level, resume, retry),
    # and Space the objective's OK, so the keyboard alone plays a level through.
    shortcuts = comp("KeyShortcuts", shortcuts=[
        {"key": "submit", "operation": "Ok_dailoug_pressed"},
        {"key": "space", "operation": "Ok_dailoug_pressed"},
        {"key": "submit", "operation": "next_button_pressed"},
        {"key": "submit", "operation": "resume_game_play"},
        {"key": "submit", "operation": "restart_game_play"},
        {"key": "camera", "operation": "ChangeCamera"},
        {"key": "horn", "operation": "HonkHorn"},
        {"key": "pause", "operation": "resume_game_play"},
        {"key": "pause", "operation": "pause_game_play"},
        {"key": "back", "operation": "resume_game_play"},
        {"key": "back", "operation": "pause_game_play"}])
    return obj("Canvas", comp("Canvas", sort_order=1, reference_resolution=[1280, 720],
                              match_width_or_height=0.5), shortcuts,
               comment="The HUD and dialogs, laid out for a phone in landscape (1280 x 720): "
                       "steering lower left, pedals lower right, minimap top left, coins and "
                       "pause top right, dialogs centred.",
               children=[map_panel, damage, coins, goal, gp_1, gp_2, gp_3, speed, parking, score,
                         checkpoint_text, map_arrow, objective, loading, pause, fail,
                         complete_canvas, no_rewards, ads_loading, fade] + hud_notes())


# --- Levels ------------------------------------------------------------------------------

class Route:
    """A drive along grid streets: a start, then points along lanes, with turns at nodes."""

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


def levels(rng):
    chapters = []
    for ch in range(6):
        base = f"Levels/Chapter{ch}"
        if ch in (0, 1):
            lv = [ride_level(rng, ch, i, CITY_CARS, base) for i in range(10)]
        elif ch in (3, 5):
            lv = [stunt_level(rng, ch, i, STUNT_CARS, base) for i in range(10)]
        elif ch == 2:
            lv = [heli_level(i, base) for i in range(len(HELI_LEVELS))]
        else:
            lv = []
        chapters.append(obj(f"Chapter{ch}", comp(
            "ChapterScript", levelArray=[f"{base}/{l['name']}" for l in lv],
            minimapHeight=MINIMAP_HEIGHT[ch]), children=lv or None,
            comment={2: "The helicopter chapter: flights between towers' pads.",
                     4: "Free roam: its handler and missions are not in this scene yet."}.get(ch)))
    return obj("Levels", children=chapters)


def controller():
    return obj(GP, comp(
        "Gameplay_Script_Handler",
        next_dialogue="Canvas/LevelCompleteCanvas/next_dialogue",
        levelCompleteCanvAlt="Canvas/LevelCompleteCanvas/ResultPanel",
        TextCheckPoint="Canvas/TextCheckPoint", hornTemplate={"template": "Horn"},
        rain="carCamera", lightening="Lightning", minimap="Minimap/MinimapCamera",
        mapObject="Canvas/mapObject", objective_dailoug="Canvas/objective_dailoug",
        gp_1="Canvas/gp_1", gp_2="Canvas/gp_2", gp_3="Canvas/gp_3",
        loadingScreenObject="Canvas/loadingScreenObject", pause_dailoug="Canvas/pause_dailoug",
        level_fail="Canvas/level_fail", level_complete="Canvas/LevelCompleteCanvas/level_complete",
        chapters=[f"Levels/Chapter{c}" for c in range(6)], parkingImage="Canvas/parkingImage",
        rate_us_dialoug="Canvas/LevelCompleteCanvas/rate_us_dialoug",
        CancelRidebtn="Canvas/objective_dailoug/CancelRidebtn", waterobj="World/Water",
        carCamera="carCamera", flyingCamera="flyingCamera",
        starsController="Canvas/LevelCompleteCanvas/ResultPanel/starFxController",
        LevelCompleteCanvas="Canvas/LevelCompleteCanvas", Norewardspanel="Canvas/Norewardspanel",
        LetterTyping_Coins="Canvas/LevelCompleteCanvas/ResultPanel/LetterTyping_Coins",
        LevelNo="Canvas/LevelCompleteCanvas/ResultPanel/LevelNo",
        objectiveText="Canvas/objective_dailoug/ObjectivePanel/ObjectiveText",
        hitDamageimg="Canvas/DamageBar/hitDamageimg",
        scoredeductionAnim="Canvas/scoredeductionAnim", ring=f"{GP}/Ring",
        fade_Image="Canvas/fade_Image",
        flyingSlider="Canvas/gp_3/FlyingControls/flyingSlider",
        skybox=["sky_day", "sky_dusk"], maparrow="Canvas/maparrow", Env=None,
        hotballoons="hotballoons", _AdsAreLoading="Canvas/_AdsAreLoading",
        CheckPoint=f"{GP}/CheckPointSound", doubleRewardButton=(
            "Canvas/LevelCompleteCanvas/ResultPanel/doubleRewardButton"),
        nextLevelButton="Canvas/LevelCompleteCanvas/ResultPanel/nextLevelButton",
        coinsText="Canvas/CoinsPanel/CoinsText"),
        comment="The level controller: the HUD, dialogs, cameras and chapters it drives.",
        children=[obj("Ring", comp("AudioSource", clip="phone_ring", volume=0.9)),
                  obj("CheckPointSound", comp("AudioSource", clip="checkpoint", volume=0.8))])


def build():
    rng = random.Random(SEED)
    scene = {"comment": SCENE_NOTE,
             "objects": world_rigs() + [controller(), hud(), city(rng), levels(rng)]}
    files = {ASSETS / "scenes" / "Level1.json": scene}
    for name, data in templates().items():
        files[ASSETS / "templates" / f"{name}.json"] = data
    for car in CITY_CARS + STUNT_CARS:
        files[ASSETS / "templates" / f"{car[0]}.json"] = vehicle(*car)
    for name, colour in HELICOPTERS:
        files[ASSETS / "templates" / f"{name}.json"] = helicopter(name, colour)
    return {path: dumps(data) + "\n" for path, data in files.items()}


def write_outputs(out, description, argv=None):
    """Writes each path's text or bytes where it differs from the file; with --check writes
    nothing and exits 1 when a file is out of date. Shared with the menu's generator."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--check", action="store_true",
                    help="write nothing; exit 1 when a file differs from what would be written")
    args = ap.parse_args(argv)
    stale = []
    for path, data in out.items():
        binary = isinstance(data, bytes)
        old = (path.read_bytes() if binary else path.read_text()) if path.exists() else None
        if old != data:
            stale.append(path)
            if not args.check:
                path.parent.mkdir(parents=True, exist_ok=True)
                if binary:
                    path.write_bytes(data)
                else:
                    path.write_text(data)
    rel = [str(p.relative_to(ROOT)) for p in stale]
    if args.check:
        if rel:
            print("out of date: " + ", ".join(rel), file=sys.stderr)
            return 1
        print(f"{len(out)} files up to date")
        return 0
    print(f"wrote {len(rel)} of {len(out)} files" + (": " + ", ".join(rel) if rel else ""))
    return 0


def main():
    return write_outputs(build(), __doc__.split("\n")[0])


if __name__ == "__main__":
    sys.exit(main())
