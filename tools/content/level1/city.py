"""The city: blocks, streets, landmarks, water, bridges and the edge of the world."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403

# --- The city ----------------------------------------------------------------------

BUILDING_MATERIALS = ["building_white", "building_grey", "building_brick", "building_sand",
                      "building_blue"]


def building(name, pos, scale, material):
    """A Building of wall `material` ("building_<kind>"); its window band takes the matching
    "windows_<kind>": the glass colour mixed half and half with that wall's."""
    kind = material.removeprefix("building_")
    return inst("Building", name=name, pos=pos, scale=scale,
                components=[comp("MeshRenderer", material=material)],
                override={"Windows": {"components": [comp("MeshRenderer",
                                                          material="windows_" + kind)]}})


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
    # The surfaces are planes (10 m across at scale 1): only the top of the water is ever
    # seen, and a see-through box would blend its bottom face under it over every pixel.
    # "water_surface" is "water" as deep as those two faces were together (1 - 0.35²).
    water = obj("Water", comment="waterobj: the river and the harbour (a hazard).", children=[
        piece("River", "plane", "water_surface", (60, -0.55, 330), (76, 1, 6), shadows=False),
        piece("Harbour", "plane", "water_surface", (360, -0.55, -20), (12, 1, 64), shadows=False),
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
            out.append(building(f"Building{k}", (x, 0.15 + h / 2, z), (bw, h, bd),
                                rng.choice(BUILDING_MATERIALS)))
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
        kids.append(building("Warehouse", (5, 6.15, 14), (40, 12, 22), "building_grey"))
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
