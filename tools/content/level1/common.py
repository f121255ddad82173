"""The grid, the JSON helpers and the geometry every part of the gameplay scene shares.

World convention: 1 unit = 1 metre, Y up, Z forward, X right, yaw in degrees
(yaw 90 turns +Z onto +X). The road surface is y = 0.
"""
import argparse
import json
import math
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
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


def placed(o, tag, active, pos, rot, scale, components, children):
    """`o` with the keys an object and a template instance share, in the written order."""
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


def obj(name, *components, pos=None, rot=None, scale=None, children=None, tag=None,
        active=None, comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    return placed(o, tag, active, pos, rot, scale, components, children)


def inst(template, name=None, pos=None, rot=None, scale=None, components=None, children=None,
         override=None, active=None, tag=None):
    o = {"template": template}
    if name:
        o["name"] = name
    placed(o, tag, active, pos, rot, scale, components, children)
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
