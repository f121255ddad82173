"""Cameras, lights and the sky."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403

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
            # The earthquakes' screen shake (hazards.py), off until a quake.
            {"type": "CameraShake", "enabled": False, "fields": {"strength": 0.3,
                                                                 "frequency": 11}},
            comp("AudioListener"), active=False,
            comment="Chase camera of the ground vehicles; the level set-up switches it on."),
        obj("flyingCamera", comp("FollowTargetCamera", PositionFolowForce=4,
                                 RotationFolowForce=2.5),
            active=False, comment="Camera of the flying vehicles: the rig follows the "
                                  "helicopter level, its lens sits behind and above.",
            # The lens comes in short of a wall between it and the helicopter (flying
            # low between buildings it would otherwise sit inside one).
            children=[obj("FlyingLens", comp("Camera", field_of_view=62, far_clip=1500,
                                             depth=0), comp("AudioListener"),
                          comp("LensClearance", pivot_height=2, radius=0.5, min_distance=4),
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
