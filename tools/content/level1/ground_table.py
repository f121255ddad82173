"""Every ground level, authored: where it starts, the streets it drives, its stops,
checkpoints, ramps and finish, and the short story its objective tells.

A level's streets are written as a start junction and one heading letter a street
(N, E, S, W): "NNE" drives north along two streets, then east along one. Places on
the route are (street, metres along it from the junction it starts at). Every
place a car is asked to stop or pass sits 12-68 m along its street, clear of the
14 m junction squares. `check_levels()` runs before anything is written and names
the level and the rule that an entry breaks.
"""
import math

from level1.common import *  # noqa: F401,F403


class Ride:
    """A ride (or, with a bay, a parking run) of chapters 0 and 1."""

    def __init__(self, start, way, pick, cps, drop, text, start_along=18.0, parking=False):
        self.start_node, self.way, self.start_along = start, way, start_along
        self.pick, self.cps, self.drop, self.text, self.parking = pick, cps, drop, text, parking


class Stunt:
    """A dusk run of chapters 3 and 5: ramps with their stunt zones, checkpoints, a finish."""

    def __init__(self, start, way, ramps, cps, finish, text, start_along=24.0):
        self.start_node, self.way, self.start_along = start, way, start_along
        self.ramps, self.cps, self.drop, self.text = ramps, cps, finish, text
        self.pick = None


class Route:
    """The streets an authored level drives: `.start`, `.pickup` and `.drop` are
    (node, heading, metres along); `.path` the (node, heading) of each street in order."""

    def __init__(self, entry):
        node = entry.start_node
        self.path = []
        for d in entry.way:
            self.path.append((node, d))
            node = step(node, d)
        self.start = self.at((0, entry.start_along))
        # A stunt run has no passenger: its "pick-up" is the start.
        self.pickup = self.at(entry.pick) if entry.pick else self.start
        self.drop = self.at(entry.drop)
        self.checkpoints = [self.at(c) for c in entry.cps]
        street = entry.pick[0] if entry.pick else 0
        self.pickup_street = street
        self.road_length = (80 - self.pickup[2]) + 80 * (entry.drop[0] - street - 1) + \
            entry.drop[1]

    def at(self, place):
        street, along = place
        node, d = self.path[street]
        return (node, d, float(along))

    def edges_after_pickup(self):
        """The (node, heading) of each street driven after the pick-up's street."""
        return self.path[self.pickup_street + 1:]


# Where the game's place labels stand, which the goal line names: a landmark's own spot,
# but the bridge's and the crane's labels sit on the deck's and the cab's centres.
LABEL_AT = {"the river bridge": (-40.0, 340.0), "the harbour crane": (294.0, -40.0)}


def named_place(x, z):
    """The words of the place label nearest (x, z), as the goal line names it."""
    spots = [(words, LABEL_AT.get(words, (lx, lz))) for _, words, lx, lz in LANDMARKS]
    return min(spots, key=lambda s: math.hypot(s[1][0] - x, s[1][1] - z))[0]


def point(at, lane):
    node, d, along = at
    return lane_point(node, d, along, lane)


# --- Chapters 0 and 1: rides and parking runs ------------------------------------------
# Difficulty rises through a chapter: longer roads, more arches, tighter bays.

RIDES = {
    (0, 0): Ride((40, -40), "NNEN", (0, 58), [(1, 40), (2, 40)], (3, 40),
                 "Your first fare waits by the tower: a fan in a scarf who must get to "
                 "the stadium before kick-off."),
    (0, 1): Ride((-40, -40), "SWWS", (0, 60), [(1, 40), (2, 40)], (3, 40),
                 "The museum's curator left her speech at home. Rush her from the museum "
                 "to the railway station for the last train."),
    (0, 2): Ride((120, -40), "SEEN", (0, 50), [(1, 40), (2, 40)], (3, 40),
                 "A nurse at the hospital has finished her night shift: drive her down "
                 "to the harbour crane, where her ferry leaves."),
    (0, 3): Ride((-200, 40), "NNNEE", (0, 56), [(1, 40), (2, 40), (3, 40)], (4, 50),
                 "Rain spoilt a picnic in the park. Take the family past the market hall, "
                 "along the river, to the river bridge."),
    (0, 4): Ride((120, 40), "EENN", None, [(1, 40), (2, 40)], (3, 40),
                 "The fire chief left his car at the stadium: bring it round to the fire "
                 "station and park it in the glowing bay.", parking=True),
    (0, 5): Ride((-200, -200), "EEESE", (0, 58), [(1, 40), (2, 40), (3, 40)], (4, 40),
                 "A teacher missed her bus at the railway station. Drive her across the "
                 "south side to the school before the bell."),
    (0, 6): Ride((200, -280), "NNNNWN", (0, 60), [(1, 40), (3, 40), (4, 40)], (5, 40),
                 "A doctor is on call at the cup final: take him from the hospital, "
                 "north through town, to the stadium."),
    (0, 7): Ride((-280, 280), "ESSEEN", (0, 58), [(1, 30), (2, 50), (4, 40)], (5, 40),
                 "A film star shopping at the market hall is late for her premiere: get "
                 "her to the cinema's red carpet."),
    (0, 8): Ride((-40, -280), "EENEN", None, [(1, 40), (2, 40), (3, 40)], (4, 40),
                 "The school nurse lends you her van for a delivery: take it to the "
                 "hospital and park in the narrow bay.", parking=True),
    (0, 9): Ride((-280, -40), "NEEEEES", (0, 60), [(2, 40), (3, 40), (4, 40), (5, 40)],
                 (6, 40),
                 "The mayor's speech in the park ran long. Drive him right across town "
                 "to the tower for the evening lights."),
    (1, 0): Ride((280, -120), "NNWNN", (0, 58), [(1, 40), (3, 40)], (4, 40),
                 "A sailor just off his boat by the harbour crane wants a lift to the "
                 "fire station, where his brother works."),
    (1, 1): Ride((40, 280), "WSSWSS", (0, 58), [(1, 40), (3, 30), (4, 40)], (5, 60),
                 "An artist painting at the river bridge has sold her canvas. Deliver "
                 "her and the picture to the museum."),
    (1, 2): Ride((-280, 120), "EENEN", None, [(1, 30), (2, 40), (3, 40)], (4, 60),
                 "A fisherman's pick-up broke down by the park: drive it up to the river "
                 "bridge and park it in the bay.", parking=True),
    (1, 3): Ride((-120, -280), "NWNNEEN", (1, 40), [(2, 40), (3, 40), (4, 40), (5, 40)],
                 (6, 40),
                 "A tourist off the night train at the railway station wants the best "
                 "view in the city: drive him to the tower."),
    (1, 4): Ride((200, 280), "WWWWSWN", (0, 56), [(1, 40), (3, 40), (5, 40)], (6, 40),
                 "The stadium's groundsman needs flowers for the pitch. Drive him west "
                 "along the river to the market hall."),
    (1, 5): Ride((-40, -200), "EENEEN", None, [(1, 40), (2, 40), (3, 30), (4, 50)],
                 (5, 56),
                 "The harbour master's new car is ready by the school: bring it along "
                 "the ring road to the harbour crane and park it.", parking=True),
    (1, 6): Ride((200, 120), "WSSWSWSW", (0, 56), [(1, 40), (2, 30), (4, 40), (5, 40)],
                 (7, 40),
                 "A football fan left the stadium at half time with a train to catch: "
                 "race him to the railway station."),
    (1, 7): Ride((280, 200), "SSWSWSSE", (0, 58), [(1, 30), (2, 45), (3, 25), (5, 40)],
                 (7, 40),
                 "A firefighter hurt his arm at a drill by the fire station. Drive him "
                 "gently down to the hospital."),
    (1, 8): Ride((40, 200), "NEEESWSW", (0, 60), [(1, 25), (3, 40), (4, 40), (6, 40)],
                 (7, 40),
                 "A band busking under the river bridge plays tonight: take the singer "
                 "round the north of town to the stadium."),
    (1, 9): Ride((-280, -280), "EENENNE", None, [(1, 40), (2, 40), (3, 55), (5, 40)],
                 (6, 40),
                 "The tower's lift engineer needs his van tonight: drive it to the tower "
                 "and squeeze it into the tightest bay in town.", parking=True),
}
# --- Chapters 3 and 5: dusk stunt runs --------------------------------------------------
# Ramps rise in number through a chapter (one, then two, then three), and so do the
# checkpoints. Chapter 3 ends at a finish gate, chapter 5 in a purple parking zone.

STUNTS = {
    (3, 0): Stunt((-200, -280), "NNNE", [(1, 40)], [(2, 33)], (3, 45),
                  "Dusk over the station yard: jump the ramp past the railway station and "
                  "cross the finish by the museum."),
    (3, 1): Stunt((200, -280), "NNNN", [(1, 45)], [(2, 47)], (3, 40),
                  "Fly the hospital ramp, then race north past the quay sheds to the finish by "
                  "the harbour crane."),
    (3, 2): Stunt((-280, 120), "EEEEE", [(2, 45)], [(1, 21), (3, 47)], (4, 40),
                  "The cinema crowd is out: clear the ramp in front of them and sprint east "
                  "to the finish under the stadium lights."),
    (3, 3): Stunt((120, -280), "WWNNNE", [(2, 40), (3, 45)], [(1, 33), (4, 47)], (5, 40),
                  "Two ramps tonight: one by the school, one by the museum. The finish gate "
                  "stands in the square by the tower."),
    (3, 4): Stunt((280, 280), "WWSSSW", [(2, 40), (3, 45)], [(1, 33), (4, 47)], (5, 40),
                  "Start under the river lights, jump twice down the stadium's side and "
                  "finish the run by the tower."),
    (3, 5): Stunt((-280, -200), "EEENNNE", [(1, 40), (4, 40)], [(2, 33), (3, 47), (5, 33)],
                  (6, 40),
                  "The big night show: two ramps between the station and the museum, a "
                  "finish gate by the tower."),
    (3, 6): Stunt((280, -280), "NNNWWWW", [(1, 40), (5, 45)], [(2, 47), (3, 33), (4, 53)],
                  (6, 45),
                  "From the harbour's south end up the quay and west past the hospital: two "
                  "jumps and a finish gate by the tower."),
    (3, 7): Stunt((-120, 280), "SSSEEEE", [(1, 40), (3, 45), (5, 40)],
                  [(2, 33), (4, 47), (6, 21)], (6, 55),
                  "Three ramps from the river bridge down past the cinema and the park's "
                  "edge. The crowd waits at the stadium's finish."),
    (3, 8): Stunt((-280, 200), "EEESSSSE", [(1, 45), (3, 40), (5, 45)],
                  [(2, 27), (4, 53), (6, 27), (7, 21)], (7, 55),
                  "A long night run from the market hall: three jumps down the middle of "
                  "town to a finish gate by the museum."),
    (3, 9): Stunt((200, -280), "WWWNNNNNE", [(1, 40), (4, 45), (6, 40)],
                  [(2, 27), (3, 53), (5, 33), (7, 47)], (8, 45),
                  "The championship run: from the school north through the whole town, "
                  "three ramps, four arches, and the finish by the cinema."),
    (5, 0): Stunt((280, 40), "WWWS", [(1, 40)], [(2, 15)], (3, 45),
                  "A quiet dusk by the fire station: one ramp, then park in the purple zone "
                  "by the tower."),
    (5, 1): Stunt((-120, -280), "NNNW", [(1, 45)], [(2, 65)], (3, 45),
                  "Jump the ramp behind the station and park in the purple zone in front of "
                  "the museum."),
    (5, 2): Stunt((-40, 280), "SSSEE", [(1, 40)], [(2, 15), (3, 65)], (4, 45),
                  "Down from the river bridge, over the cinema ramp and into the purple zone "
                  "by the tower."),
    (5, 3): Stunt((280, -200), "WWWNNW", [(1, 45), (3, 40)], [(2, 15), (4, 65)], (5, 45),
                  "Two ramps from the hospital into the centre: park in the purple zone "
                  "beside the tower."),
    (5, 4): Stunt((-280, -120), "EEENNN", [(1, 40), (4, 45)], [(2, 15), (3, 65)], (5, 45),
                  "A run past the station and the museum, two ramps, and a purple zone "
                  "by the cinema."),
    (5, 5): Stunt((120, 280), "SSSSWWW", [(1, 40), (4, 45)], [(2, 15), (3, 65), (5, 65)],
                  (6, 45),
                  "The festival night: from the river, two jumps past the stadium and the "
                  "tower to a purple zone by the museum."),
    (5, 6): Stunt((-200, 280), "SSSSEEE", [(2, 45), (5, 40)], [(1, 15), (3, 65), (4, 65)],
                  (6, 45),
                  "From the market hall down the park's side and east past the museum: "
                  "two jumps, then park by the tower."),
    (5, 7): Stunt((280, 120), "WWWWSSS", [(1, 40), (4, 45), (5, 40)],
                  [(2, 15), (3, 65), (6, 21)], (6, 55),
                  "Three ramps from the fire station west past the stadium and the tower, "
                  "then south to a purple zone by the museum."),
    (5, 8): Stunt((-40, -280), "NNNNNEEE", [(1, 40), (3, 45), (6, 40)],
                  [(2, 15), (4, 53), (5, 65), (7, 15)], (7, 55),
                  "From the school gates north through the centre: three ramps, and a "
                  "purple zone by the stadium."),
    (5, 9): Stunt((-280, 280), "EEEEESSSS", [(1, 40), (3, 45), (7, 40)],
                  [(2, 15), (4, 65), (5, 65), (6, 15)], (8, 45),
                  "The last night run: along the river from the market hall, three jumps "
                  "down the town's east side, and park by the tower."),
}


SAME_PLACE = 5.0  # metres: two starts or arches closer than this are the same place


def near(seen, at):
    """The level whose place in `seen` lies within SAME_PLACE of `at`, if any."""
    return next((key for p, key in seen.items()
                 if math.hypot(p[0] - at[0], p[1] - at[1]) < SAME_PLACE), None)


def check_levels():
    """Fails with the level and the broken rule: routes on the grid that never come back
    to a junction, places clear of junctions and in route order, rides of 200-600 m with a
    pick-up within sight, two to four arches, and no start, checkpoint or objective text
    shared by two levels."""
    starts, arches, texts = {}, {}, {}
    problems = []
    for key, entry in list(RIDES.items()) + list(STUNTS.items()):
        def fail(why, key=key):
            problems.append(f"chapter {key[0]} level {key[1] + 1}: {why}")
        nodes = [entry.start_node] + [step(n, d) for n, d in Route(entry).path]
        if not all(node_ok(n) for n in nodes):
            fail("a street leaves the grid")
            continue
        if len(set(nodes)) != len(nodes):
            fail("the route comes back to a junction it passed")
        route = Route(entry)
        places = [(0, entry.start_along)] + ([entry.pick] if entry.pick else []) + \
            list(entry.cps) + [entry.drop] + list(getattr(entry, "ramps", []))
        for street, along in places:
            if not 0 <= street < len(entry.way):
                fail(f"street {street} is not on the route")
            if not 12 <= along <= 68:
                fail(f"{along} m along street {street} is in a junction")
        order = [(0, entry.start_along)] + ([entry.pick] if entry.pick else []) + \
            list(entry.cps) + [entry.drop]
        if order != sorted(order) or len(set(order)) != len(order):
            fail("start, pick-up, checkpoints and the end are not in route order")
        if isinstance(entry, Ride):
            if not 2 <= len(entry.cps) <= 4:
                fail("a ride has two to four checkpoints")
            if entry.pick:
                sx, sz = point(route.start, INNER_LANE)
                px, pz = point(route.pickup, OUTER_LANE)
                if math.hypot(px - sx, pz - sz) > 120:
                    fail("the pick-up is out of sight of the start")
            if not 200 <= route.road_length <= 600:
                fail(f"{route.road_length:.0f} m of road from the pick-up")
            lane = OUTER_LANE
            # The dialog names the drop-off's nearest landmark after its last " to ".
            place = named_place(*point(route.drop, lane))
            if entry.text.find(place, entry.text.rfind(" to ")) < 0 or " to " not in entry.text:
                fail(f"the text must say where it ends: '... to {place}'")
        else:
            for street, along in entry.ramps:
                if not 30 <= along <= 55:
                    fail("a ramp needs 30 m of run-up and room to land before the junction")
                if any(c[0] == street for c in entry.cps) or entry.drop[0] == street:
                    fail("a ramp's street has no arch or finish of its own")
                # A car lands some 20 m past the lip at speed: no turn at the next junction.
                if street + 1 < len(entry.way) and entry.way[street + 1] != entry.way[street]:
                    fail(f"the route turns right after the ramp on street {street}")
            place = named_place(*point(route.drop, 0 if key[0] == 3 else OUTER_LANE))
            if place not in entry.text:
                fail(f"the text must name the finish's landmark, {place}")
        start = point(route.start, INNER_LANE)
        other = near(starts, start)
        if other:
            fail(f"starts within {SAME_PLACE} m of level {other[1] + 1} of chapter {other[0]}")
        starts[start] = key
        for c in route.checkpoints:
            at = point(c, 0)
            other = near(arches, at)
            if other:
                fail(f"has an arch at {at} within {SAME_PLACE} m of one of level "
                     f"{other[1] + 1} of chapter {other[0]}")
            arches[at] = key
        if entry.text in texts:
            fail(f"shares its objective text with level {texts[entry.text][1] + 1} of "
                 f"chapter {texts[entry.text][0]}")
        texts[entry.text] = key
    if problems:
        raise RuntimeError("authored ground levels:\n  " + "\n  ".join(problems))
