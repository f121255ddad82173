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
import random
import sys

sys.path.insert(0, str(__import__("pathlib").Path(__file__).resolve().parent))

from level1.common import *  # noqa: E402,F401,F403
from level1.templates import *  # noqa: E402,F401,F403
from level1.vehicles import *  # noqa: E402,F401,F403
from level1.city import *  # noqa: E402,F401,F403
from level1.rigs import *  # noqa: E402,F401,F403
from level1.hud import *  # noqa: E402,F401,F403
from level1.missions import *  # noqa: E402,F401,F403
from level1.ground_levels import *  # noqa: E402,F401,F403
from level1.heli_levels import *  # noqa: E402,F401,F403
from level1.cutscenes import *  # noqa: E402,F401,F403
from level1.freeroam import *  # noqa: E402,F401,F403
from level1.traffic import street_templates, traffic_world  # noqa: E402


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
        chapter = obj(f"Chapter{ch}", comp(
            "ChapterScript", levelArray=[f"{base}/{l['name']}" for l in lv],
            minimapHeight=MINIMAP_HEIGHT[ch]), children=lv or None,
            comment={2: "The helicopter chapter: flights between pads on towers, roofs, the "
                        "park and the quay.",
                     4: "Free roam: the handler, its start points, markers and missions."}.get(ch))
        if ch == 4:
            chapter["components"].append(free_roam_handler())
            chapter["children"] = free_roam_children()
        chapters.append(chapter)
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
        coinsText="Canvas/CoinsPanel/CoinsText", **free_roam_lists()),
        comment="The level controller: the HUD, dialogs, cameras and chapters it drives.",
        children=[obj("Ring", comp("AudioSource", clip="phone_ring", volume=0.9)),
                  obj("CheckPointSound", comp("AudioSource", clip="checkpoint", volume=0.8))])


def build():
    rng = random.Random(SEED)
    scene = {"comment": SCENE_NOTE,
             "objects": world_rigs() + [controller(), hud(), city(rng), levels(rng)] +
             [traffic_world()]}
    files = {ASSETS / "scenes" / "Level1.json": scene}
    for name, data in (templates() | street_templates()).items():
        files[ASSETS / "templates" / f"{name}.json"] = data
    for car in CITY_CARS + STUNT_CARS:
        # The city's vehicles (chapters 0 and 1) carry a driver figure.
        files[ASSETS / "templates" / f"{car[0]}.json"] = vehicle(*car,
                                                                with_driver=car in CITY_CARS)
    # What a cutscene shows of each vehicle (CutsceneCarMatcher's models).
    for car in CITY_CARS + STUNT_CARS:
        files[ASSETS / "templates" / f"{cutscene_name(car[0])}.json"] = cutscene_vehicle(
            *car, with_driver=car in CITY_CARS)
    for name, colour in HELICOPTERS:
        files[ASSETS / "templates" / f"{cutscene_name(name)}.json"] = cutscene_helicopter(
            name, colour)
    for name, colour in HELICOPTERS:
        files[ASSETS / "templates" / f"{name}.json"] = helicopter(name, colour)
    # Test-only: chapter 2's first level with the helicopter opening, which the content
    # tests swap into the scene (a level of the chapter takes it with the same call).
    files[ROOT / "tests" / "content" / "heli_opening_level.json"] = with_heli_opening(
        heli_level(0, "Levels/Chapter2"), HELICOPTERS, CITY_CARS)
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
