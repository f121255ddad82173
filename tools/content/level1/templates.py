"""Templates of the city pieces, markers and figures."""
from level1.common import *  # noqa: F401,F403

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
            # The window band is glass over the wall, drawn as the opaque colour
            # the two make together (see building()): a see-through band is
            # blended over every facade in view, which costs a pixel pass.
            piece("Windows", "box", "windows_grey", (0, 0.1, 0), (1.01, 0.55, 1.01),
                  decorative=True, shadows=False),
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
    t["StuntPickUp"] = obj(
        "StuntPickUp", comp("Rigidbody", mass=5, start_asleep=True),
        comp("SphereCollider", radius=0.7), comp("AudioSource", clip="coins", volume=0.8),
        tag="start",
        comment="A gold coin hovering in a stunt zone's lane, tagged \"start\": asleep until "
                "a car runs into it, then the zone collects it (its collider goes off and it "
                "drops out of sight). Its 5 kg hardly slows the car.",
        children=[piece("Coin", "cylinder", "glow_yellow", (0, 0, 0), (1.2, 0.08, 1.2),
                        rot=(90, 0, 0), shadows=False),
                  piece("Rim", "cylinder", "metal", (0, 0, 0), (1.3, 0.06, 1.3),
                        rot=(90, 0, 0), decorative=True)])
    t["CollectBurst"] = obj(
        "CollectBurst", comp("ParticleEffect", burst=True, burst_count=40, lifetime=1.2,
                             speed=6, speed_spread=0.4, size=0.35, colour=[1, 0.85, 0.2, 1],
                             spread=70, seed=5),
        comment="The burst shown where a stunt zone collects a pick-up.")
    return t
