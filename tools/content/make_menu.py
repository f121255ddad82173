#!/usr/bin/env python3
"""Writes the menu scene assets/scenes/Menu.json and the sprites it uses.

The showroom backdrop, every screen of the menu (main menu, mode selection, the
chapters' level panels, the garage, the dialogs) and the garage's display
vehicles come from this one script, seeded, so the same run always writes the
same files:

    python3 tools/content/make_menu.py            # writes into assets/
    python3 tools/content/make_menu.py --check    # fails if the files differ

The garage shows the vehicles the gameplay scene spawns, in the same order (its
levels' Cars lists come from make_level1.py's CITY_CARS and STUNT_CARS), so
vehicle number n here is vehicle n there. Layout: 1280 x 720 canvas units,
landscape, origin of anchored positions at each anchor.
"""
import random
import struct
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_level1 import (CITY_CARS, HELICOPTERS, STUNT_CARS, comp, dumps, full,  # noqa: E402
                         image, inst, mesh, obj, r2, rect, write_outputs)

ROOT = Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
SEED = 20261226

SCENE_NOTE = ("The menu scene: a showroom under a turning camera rig, the main menu, the mode "
              "selection, each chapter's level panel, the garage and the dialogs, driven by "
              "Menus_Script_Handler. Written by tools/content/make_menu.py; edit the script, "
              "not this file.")

MENU = "Canvas"  # the object carrying the menu controller
OP = "Menus_Script_Handler."

# Chapter names on the mode buttons, and the vehicles each chapter's levels
# spawn (None: the chapter has no levels in the gameplay scene yet).
HELICOPTER_NAMES = {h[0] for h in HELICOPTERS}
CHAPTERS = [
    ("City rides", CITY_CARS),
    ("Rush hour", CITY_CARS),
    ("Sky taxi", HELICOPTERS),
    ("Evening race", STUNT_CARS),
    ("Free roam", CITY_CARS),
    ("Dusk parking", STUNT_CARS),
]
LEVELS = 10
# Room before the first level button: the panel scrolls to (unlock count / 10)
# of its range, and at 0.1 (one level open) the first button must still show whole.
LEVEL_PAD = 140

DARK = (0.08, 0.1, 0.16, 0.92)
BLUE = (0.16, 0.55, 0.95, 1)
GREEN = (0.2, 0.7, 0.35, 1)
ORANGE = (0.95, 0.55, 0.15, 1)
GREY = (0.4, 0.42, 0.46, 1)
GOLD = (1, 0.82, 0.2, 1)
WHITE = (1, 1, 1, 1)
# The banner strip along the bottom is 50/360 of the screen's short side (100
# canvas units at 720): bottom controls stand above it, never under it.
BOTTOM = 115


# --- UI helpers ------------------------------------------------------------------

def action(op, target=MENU, **arg):
    a = {"target": target, "operation": op if "." in op else OP + op}
    a.update(arg)
    return a


def set_active(target, on):
    return action("GameObject.SetActive", target=target, bool=on)


def text(name, words, size, pos=(0, 0), box=(600, 80), amin=(0.5, 0.5), color=WHITE, align=4,
         active=None, extra=(), pivot=None):
    return obj(name, rect(box, pos, amin, pivot=pivot),
               comp("Text", text=words, font_size=size, color=r2(list(color)), alignment=align),
               *extra, active=active)


def btn(name, words, pos, actions, size=(300, 84), amin=(0.5, 0.5), color=BLUE, font=34,
        active=None, interactable=None, children=()):
    """A button from the UiButton template (its first child is the label)."""
    fields = {"on_click": list(actions)}
    if interactable is not None:
        fields["interactable"] = interactable
    o = inst("UiButton", name=name, active=active,
             components=[rect(size, pos, amin), image(color), comp("Button", **fields)],
             override={"Label": {"components": [comp("Text", text=words, font_size=font)]}})
    if children:
        o["children"] = list(children)
    return o


def panel(name, size, children, pos=(0, 0), color=DARK, active=None):
    return obj(name, rect(size, pos), image(color), children=children, active=active)


def dialog(name, size, children, active=False, pos=(0, 0)):
    """A dimmed full-screen layer (it takes every press) with a panel, centred unless `pos`
    moves it (a tall panel moves up by half the banner strip to stay above it)."""
    return obj(name, full(), image((0.02, 0.04, 0.08, 0.7)), active=active,
               children=[panel("Panel", size, children, pos=pos, color=(0.97, 0.97, 0.95, 1))])


def title(words, size=60, color=WHITE):
    """A screen's title, top left (the coin bar and the free-coins button hold the top right)."""
    return text("Title", words, size, (40, -24), (820, 110), (0, 1), color, 3, pivot=(0, 1))


def screen(name, children, active=False):
    return obj(name, full(), children=children, active=active)


# --- The showroom ------------------------------------------------------------------

def display_car(template, name, pos, yaw, active=None):
    """A vehicle template standing still: no driving (or flying), no engine sound, no player
    tags. A helicopter's rotors still turn."""
    held = ([{"type": "HelicopterController", "enabled": False},
             {"type": "ThrottleKeys", "enabled": False}]
            if template in HELICOPTER_NAMES else [{"type": "CarController", "enabled": False}])
    if template in HELICOPTER_NAMES:
        pos = (pos[0], pos[1] + 0.7, pos[2])  # its skids, 1.35 m below its origin, on the floor
    return inst(template, name=name, tag="Untagged", pos=pos, rot=(0, yaw, 0), active=active,
                components=[comp("Rigidbody", is_kinematic=True), *held],
                override={"Sounds/EngineSound": {"components": [
                    {"type": "AudioSource", "enabled": False}]},
                    "Body/Park": {"tag": "Untagged"},
                    "Body/PlayerHull": {"tag": "Untagged"}})


def showroom(rng):
    floor = obj("Floor", mesh("box", color=(0.3, 0.32, 0.36)), pos=(0, -0.55, 0),
                scale=(60, 1, 60))
    turntable = obj("Turntable", mesh("cylinder", color=(0.85, 0.62, 0.16)), pos=(0, -0.03, 0),
                    scale=(7, 0.06, 7))
    walls = [obj(f"Wall{i}", mesh("box", color=(0.78, 0.8, 0.84)), pos=pos, scale=scale)
             for i, (pos, scale) in enumerate([((0, 4, 18), (36, 9, 0.4)),
                                               ((-18, 4, 0), (0.4, 9, 36)),
                                               ((18, 4, 0), (0.4, 9, 36)),
                                               ((0, 4, -18), (36, 9, 0.4))])]
    stripes = [obj(f"Stripe{i}", mesh("box", "glow_blue", shadows=False), pos=pos, scale=scale)
               for i, (pos, scale) in enumerate([((0, 7.6, 17.7), (36, 0.3, 0.1)),
                                                 ((-17.7, 7.6, 0), (0.1, 0.3, 36)),
                                                 ((17.7, 7.6, 0), (0.1, 0.3, 36)),
                                                 ((0, 7.6, -17.7), (36, 0.3, 0.1))])]
    # Cars on show round the hall, chapter vehicles all of them; decorative
    # extras (more cars, plants) only where the device has memory to spare.
    spots = [(-11, 11, 135), (11, 11, -135), (-11, -11, 45), (11, -11, -45),
             (-13, 0, 90), (13, 0, -90)]
    pool = [c[0] for c in CITY_CARS + STUNT_CARS if c[0] not in ("Bus", "Truck")]
    rng.shuffle(pool)
    on_show = [display_car(pool[i], f"OnShow{i}", (x, 0.65, z), yaw)
               for i, (x, z, yaw) in enumerate(spots[:4])]
    extras = [display_car(pool[4 + i], f"Extra{i}", (x, 0.65, z), yaw)
              for i, (x, z, yaw) in enumerate(spots[4:])]
    plants = [obj(f"Plant{i}", pos=(x, 0, z), children=[
        obj("Pot", mesh("cylinder", color=(0.55, 0.3, 0.2)), pos=(0, 0.4, 0), scale=(0.8, 0.4, 0.8)),
        obj("Leaves", mesh("sphere", "tree_leaves"), pos=(0, 1.4, 0), scale=(1.6, 1.6, 1.6))])
        for i, (x, z) in enumerate([(-16, 16), (16, 16), (-16, -16), (16, -16)])]
    decor = obj("Decor", children=extras + plants,
                comment="optimizationObjects: shown on devices with more than 2048 MB only.")
    showcase = display_car("SportsCar", "ShowroomCar", (0, 0.65, 0), -35)
    return obj("Showroom", children=[floor, turntable] + walls + stripes + on_show +
               [decor, showcase])


def garage_display():
    """carSelectionObj: per chapter the vehicles of its levels, by vehicle number."""
    chapters = []
    for ch, (_, cars) in enumerate(CHAPTERS):
        vehicles = [display_car(c[0], f"Vehicle{n}", (0, 0.65, 0), -35, active=False)
                    for n, c in enumerate(cars or [])]
        chapters.append(obj(f"Chapter{ch}Vehicles", children=vehicles or None, active=False))
    # Above and behind the turntable, inside the garage camera's view.
    fireworks = obj("Fireworks", pos=(0, 2.2, 2.5), active=False, children=[
        obj(f"Burst{i}", comp("ParticleEffect", rate=30, lifetime=1.4, speed=7, speed_spread=0.5,
                              size=0.3, colour=list(c), gravity=[0, -3, 0], spread=80,
                              seed=31 + i), pos=pos)
        for i, (pos, c) in enumerate([((-4, 0, 0), (1, 0.3, 0.2, 1)), ((0, 1.5, 0), GOLD),
                                      ((4, 0, 0), (0.3, 0.7, 1, 1))])])
    return obj("GarageDisplay", active=False, children=chapters + [fireworks],
               comment="The garage's 3D display: the current chapter's vehicles on the "
                       "turntable, one at a time.")


def world():
    rig = obj("CameraRig", comment="The backdrop logic turns this parent of the main camera.",
              children=[obj("MenuCamera", comp("Camera", clear_color=[0.35, 0.55, 0.85, 1]),
                            comp("AudioListener"), pos=(0, 3.2, -9.5), rot=(25, 0, 0))])
    return [
        obj("RenderSettings", comp("RenderSettings", sky="sky_day", fog=True, fog_density=0.004)),
        obj("Sun", comp("Light", intensity=1.1), rot=(40, -30, 0)),
        rig,
    ]


# --- Screens ---------------------------------------------------------------------

def main_menu():
    # The play buttons in a column on the left, the links along the bottom
    # right: the showroom's car stays in view between them.
    left = (0, 0.5)
    return screen("MainMenu", [
        title("ROADWING", 92, GOLD),
        btn("PlayButton", "PLAY", (250, 95), [action("Play")], size=(420, 120), amin=left,
            color=GREEN, font=56),
        btn("GarageButton", "Garage", (250, -20), [action("ShowGarage")], size=(420, 84),
            amin=left),
        btn("SettingsButton", "Settings", (250, -115), [action("settingsDialoug", bool=True)],
            size=(420, 84), amin=left),
        btn("LuckyWheelButton", "Lucky wheel", (250, -200), [set_active(LUCKY, True)],
            size=(420, 64), amin=left, color=ORANGE, font=30),
        btn("RateButton", "Rate us", (-700, BOTTOM + 35), [
            set_active("Canvas/RateDialog", True),
            set_active("Canvas/RateDialog/Panel/RateUsBox", True),
            set_active("Canvas/RateDialog/Panel/ThanksBox", False),
            set_active("Canvas/RateDialog/Panel/RateUsBox/SubmitButton", False)],
            size=(170, 70), amin=(1, 0), font=28),
        btn("MoreAppsButton", "More apps", (-515, BOTTOM + 35), [action("moreAppsButton")],
            size=(170, 70), amin=(1, 0), font=28),
        btn("PrivacyButton", "Privacy", (-330, BOTTOM + 35), [action("privacyPolicy")],
            size=(170, 70), amin=(1, 0), font=28, color=GREY),
        btn("ExitButton", "Exit", (-145, BOTTOM + 35), [action("showExitAd")], size=(170, 70),
            amin=(1, 0), font=28, color=(0.8, 0.25, 0.2, 1)),
    ])


def mode_selection():
    buttons = []
    for ch, (name, cars) in enumerate(CHAPTERS):
        col, row = ch % 3, ch // 3
        pos = (-380 + 380 * col, 70 - 170 * row)
        if cars:
            buttons.append(btn(f"Mode{ch}", f"{ch + 1}. {name}", pos,
                               [action("SelectMode", int=ch)], size=(340, 130), font=34,
                               color=(0.16, 0.55, 0.95, 1) if ch < 3 else (0.55, 0.3, 0.8, 1)))
        else:
            # Shown locked, with the reason, until the chapter's levels land.
            buttons.append(btn(f"Mode{ch}", f"{ch + 1}. {name}", pos,
                               [action("SelectMode", int=ch)], size=(340, 130), font=34,
                               color=GREY, interactable=False, children=[
                                   text("ComingSoon", "Coming soon", 24, (0, 16), (320, 36),
                                        (0.5, 0), (1, 0.85, 0.4, 1))]))
    return screen("ModeSelection", [
        title("Choose a mode"),
        *buttons,
        btn("BackButton", "Back", (150, BOTTOM + 40), [action("backFromMode")], size=(220, 80),
            amin=(0, 0), color=GREY),
    ])


def level_button(ch, i):
    """Level i of chapter ch: first child the lock overlay (the controller lifts it),
    the button disabled until unlocked."""
    return obj(f"Level{i + 1:02d}", rect((180, 180), (LEVEL_PAD + 90 + 210 * i, 0), (0, 0.5)),
               image(BLUE),
               {"type": "Button", "enabled": False,
                "fields": {"on_click": [action("PlayLevel", int=i)]}},
               children=[
                   obj("Lock", full(), image((0.05, 0.06, 0.1, 0.78)), children=[
                       text("LockLabel", "Locked", 28, (0, -40), (170, 40), (0.5, 0.5),
                            (1, 0.85, 0.4, 1))]),
                   text("Label", str(i + 1), 72, (0, 10), (170, 100), (0.5, 0.5))])


def level_selection():
    panels = []
    chapter_refs = []
    for ch, (name, cars) in enumerate(CHAPTERS):
        base = f"Canvas/LevelSelection/Chapter{ch}Levels"
        # Free roam (chapter 4) has no level list: its start opens the garage.
        if not cars or ch == 4:
            chapter_refs.append(None)
            continue
        content_w = LEVEL_PAD + 210 * LEVELS
        panels.append(obj(
            f"Chapter{ch}Levels", rect((1120, 240), (0, 10)), image((0, 0, 0, 0.35)),
            comp("ScrollView", content=f"{base}/Content", vertical=False, horizontal=True,
                 elasticity=0.1),
            active=False,
            children=[text("ChapterName", f"{ch + 1}. {name}", 40, (0, 40), (900, 60), (0.5, 1)),
                      obj("Content", rect((content_w, 200), (0, 0), (0, 0.5), pivot=(0, 0.5)),
                          children=[level_button(ch, i) for i in range(LEVELS)])]))
        chapter_refs.append(base)
    return screen("LevelSelection", [
        title("Choose a level"),
        *panels,
        btn("BackButton", "Back", (150, BOTTOM + 40), [action("backButton")], size=(220, 80),
            amin=(0, 0), color=GREY),
        btn("UnlockVideoButton", "Next level: watch a video", (-270, BOTTOM + 40),
            [action("UnlockLevelRewardedVideo")], size=(460, 80), amin=(1, 0), color=ORANGE,
            font=30),
    ]), chapter_refs


def garage():
    g = "Canvas/Garage"
    locked = obj("LockedPanel", rect((560, 210), (0, BOTTOM + 105), (0.5, 0)), image(DARK), active=False,
                 children=[
                     text("LockTitle", "Locked", 40, (0, -32), (500, 50), (0.5, 1), GOLD),
                     text("Price", "0", 36, (0, -76), (500, 44), (0.5, 1)),
                     obj("BuyButton", rect((250, 80), (-135, 50), (0.5, 0)), image(GREEN),
                         comp("Button", on_click=[action("buyingCar")]), children=[
                             text("Label", "Buy", 34, (0, -22), (240, 40), (0.5, 1)),
                             text("CostText", "0", 24, (0, 18), (240, 30), (0.5, 0),
                                  (1, 1, 0.7, 1))]),
                     btn("VideoButton", "Borrow: video", (135, 50),
                         [action("VehicleRewardedVideo")], size=(250, 80), amin=(0.5, 0),
                         color=ORANGE, font=28),
                 ])
    return screen("Garage", [
        title("Garage"),
        btn("PreviousCar", "<", (110, 0), [action("previousCar")], size=(120, 160),
            amin=(0, 0.5), font=80),
        btn("NextCar", ">", (-110, 0), [action("nextCar")], size=(120, 160), amin=(1, 0.5),
            font=80),
        locked,
        btn("StartButton", "START", (-190, BOTTOM + 50), [action("GameStart")], size=(300, 100),
            amin=(1, 0), color=GREEN, font=46),
        btn("BackButton", "Back", (150, BOTTOM + 40), [action("carSelection", bool=False)],
            size=(220, 80), amin=(0, 0), color=GREY),
    ]), f"{g}/LockedPanel", f"{g}/LockedPanel/BuyButton/CostText"


def slider(name, pos, op):
    base = f"Canvas/SettingsDialog/Panel/{name}"
    return obj(name, rect((420, 40), pos), image((0.75, 0.77, 0.8, 1)),
               comp("Slider", value=0.5, fill_rect=f"{base}/Fill", handle_rect=f"{base}/Handle",
                    on_value_changed=[action(op)]),
               children=[obj("Fill", full(), image(BLUE)),
                         obj("Handle", rect((34, 60)), image((0.1, 0.12, 0.16, 1)))])


def settings_dialog():
    dark = (0.1, 0.12, 0.2, 1)
    quality = []
    for i, (word, check) in enumerate([("Low", "lowCheck"), ("Medium", "mediumCheck"),
                                       ("High", "highCheck")]):
        quality.append(btn(f"{word}Quality", word, (-200 + 200 * i, 110),
                           [action("changeQuality_Settings", int=i + 1)], size=(180, 76),
                           children=[obj(check, rect((36, 36), (-14, -14), (1, 1)),
                                         image(GOLD), active=(i == 2))]))
    return dialog("SettingsDialog", (760, 520), [
        text("Title", "Settings", 48, (0, -50), (600, 70), (0.5, 1), dark),
        text("QualityLabel", "Graphics", 30, (0, 175), (600, 40), (0.5, 0.5), dark),
        *quality,
        text("EffectsLabel", "Effects volume", 28, (0, 35), (600, 40), (0.5, 0.5), dark),
        slider("EffectsSlider", (0, -5), "ChangeVolume"),
        text("MusicLabel", "Music volume", 28, (0, -70), (600, 40), (0.5, 0.5), dark),
        slider("MusicSlider", (0, -110), "ChangeMusic"),
        btn("CloseButton", "Close", (0, 55), [action("settingsDialoug", bool=False)],
            size=(240, 76), amin=(0.5, 0)),
    ])


def rate_dialog():
    d = "Canvas/RateDialog/Panel"
    dark = (0.1, 0.12, 0.2, 1)
    stars = obj("Stars", rect((560, 100), (0, 0)), children=[
        obj(f"Star{n}", rect((96, 96), (-224 + 112 * (n - 1), 0)),
            image(GOLD, sprite="star_unlit"),
            comp("Button", on_click=[action("RateSystem.starCliked", target="Canvas/RateDialog",
                                            int=n)]))
        for n in range(1, 6)])
    box = obj("RateUsBox", full(), children=[
        stars,
        btn("SubmitButton", "Submit", (0, 50), [action("RateSystem.RateUsSubmit",
                                                        target="Canvas/RateDialog")],
            size=(240, 76), amin=(0.5, 0), color=GREEN, active=False)])
    thanks = obj("ThanksBox", full(), active=False, children=[
        text("Thanks", "Thank you!", 44, (0, 0), (600, 70), (0.5, 0.5), dark)])
    o = dialog("RateDialog", (700, 420), [
        text("Content", "Enjoying Roadwing? Rate it!", 36, (0, -50), (640, 60), (0.5, 1), dark),
        box, thanks,
        btn("CloseButton", "X", (-40, -40), [action("Cancel", object="Canvas/RateDialog")],
            size=(64, 64), amin=(1, 1), color=GREY, font=32)])
    o["components"].append(comp("RateSystem", ClickedStar="star_lit", UnclickedStar="star_unlit",
                                contentText=f"{d}/Content", Stars=f"{d}/RateUsBox/Stars",
                                RateUsBox=f"{d}/RateUsBox", ThanksBox=f"{d}/ThanksBox",
                                SubmitButton=f"{d}/RateUsBox/SubmitButton"))
    return o


def message(name, words, extra=(), size=(640, 150)):
    """A short notice over the screen; it takes no presses."""
    return obj(name, rect(size, (0, -150), (0.5, 1)), image((0.85, 0.2, 0.15, 0.95),
                                                          raycast_target=False),
               active=False, children=[text("Text", words, 34, (0, 0), (600, 70)), *extra])


HINTS = [
    "Follow the beam: it stands over your next target.",
    "The minimap shows the route to the target in yellow.",
    "Brake before the stop: the passenger waits for a car that has stopped.",
    "Coins from each level buy new vehicles in the garage.",
    "Checkpoints on the way pay 50 coins each.",
    "Press C to change the camera, H to sound the horn.",
]


# The daily wheel: six prizes round the wheel, in prize-table order (coins,
# sector colour). The wheel turns anticlockwise; its arrow stands at the top.
WHEEL_PRIZES = [(500, (0.9, 0.3, 0.25)), (1000, (0.2, 0.6, 0.95)), (3000, (0.25, 0.75, 0.35)),
                (5000, (0.95, 0.7, 0.15)), (10000, (0.6, 0.35, 0.85)), (1500, (0.95, 0.5, 0.7))]
WHEEL = "Canvas/SpinWheelDialog"
SPIN = "SCDailyLoginSpin."


def wheel_dialog():
    """The daily wheel (SCDailyLoginSpin): spin, the prize pulsing, collect, an extra spin
    for a video, close. DailyBonus opens it once a day, 3.5 s after the menu opens."""
    ink = (0.1, 0.12, 0.2, 1)

    def op(name):
        return action(SPIN + name, target=WHEEL)
    arrow_anim = {"type": "Animator", "enabled": False, "fields": {
        "default_state": "TickLeft",
        "states": [
            {"name": "TickLeft", "next": "TickRight", "tracks": [
                {"target": "Pointer", "turn": True, "from_current": True,
                 "to_rotation": [0, 0, 14], "duration": 0.07}]},
            {"name": "TickRight", "next": "TickLeft", "tracks": [
                {"target": "Pointer", "turn": True, "from_current": True,
                 "to_rotation": [0, 0, -6], "duration": 0.07}]}]}}
    panel_children = [
        text("Title", "Daily bonus", 48, (0, -40), (700, 70), (0.5, 1), ink),
        obj("Wheel", rect((380, 380), (-150, -10)), image(WHITE, sprite="daily_wheel",
                                                           raycast_target=False)),
        obj("Arrow", rect((60, 70), (-150, 200)), arrow_anim, children=[
            obj("Pointer", rect((60, 70), (0, 0)), image(GOLD, sprite="wheel_arrow",
                                                          raycast_target=False))]),
        text("PriceLabel", "Spin for up to 1,000 coins", 28, (210, 185), (420, 50), (0.5, 0.5),
             ink),
        obj("PrizeIcon", rect((128, 128), (210, 60)), image(WHITE, sprite="prize_500",
                                                           raycast_target=False)),
        btn("SpinButton", "Spin", (210, -70), [op("startAction")], size=(260, 84),
            color=GREEN),
        btn("CollectButton", "Collect", (210, -70), [op("CollectReward")], size=(260, 84),
            color=GOLD, active=False),
        btn("WatchVideoButton", "Extra spin: video", (210, -170), [op("CallWatchVideo")],
            size=(300, 70), color=ORANGE, font=26, active=False),
        btn("CloseButton", "Close", (290, 250), [op("removePopUp")], size=(150, 60),
            color=GREY, font=28),
    ]
    o = dialog("SpinWheelDialog", (960, 540), panel_children, pos=(0, 50))
    o["components"] += [
        comp("AudioSource", clip="wheel_tick", volume=0.8),
        comp("SCDailyLoginSpin",
             PopupGUI=WHEEL,
             spinButton=f"{WHEEL}/Panel/SpinButton",
             closeBtn_=f"{WHEEL}/Panel/CloseButton",
             SpinWheelAnimator=f"{WHEEL}/Panel/Arrow",
             colorBg_=f"{WHEEL}/Panel/Wheel",
             arrowSp_=f"{WHEEL}/Panel/Arrow/Pointer",
             RewardeditemIcon_=f"{WHEEL}/Panel/PrizeIcon",
             RewardButton=f"{WHEEL}/Panel/CollectButton",
             itemsNode_=[f"prize_{coins}" for coins, _ in WHEEL_PRIZES],
             priceLbl_=f"{WHEEL}/Panel/PriceLabel",
             fireworks="WheelFireworks",
             shurliEffect="Canvas/Celebration",
             spinButn=f"{WHEEL}/Panel/SpinButton",
             WatchVideoButn=f"{WHEEL}/Panel/WatchVideoButton"),
    ]
    return o


LUCKY = "Canvas/LuckyWheelDialog"
# The lucky wheel's prizes (SpinWheel.prize): numbers to land on, paid to nobody.
LUCKY_PRIZES = [(100, (0.95, 0.45, 0.2)), (250, (0.2, 0.65, 0.9)), (50, (0.55, 0.8, 0.3)),
                (500, (0.95, 0.75, 0.2)), (10, (0.7, 0.4, 0.85)), (1000, (0.9, 0.3, 0.45))]


def lucky_wheel_dialog():
    """The stand-alone wheel (SpinWheel) from the main menu's Lucky wheel button: Space
    or Spin turns it onto a number, just for luck; the daily bonus is the wheel that pays."""
    ink = (0.1, 0.12, 0.2, 1)
    wheel = f"{LUCKY}/Panel/Wheel"
    o = dialog("LuckyWheelDialog", (900, 520), pos=(0, 50), children=[
        text("Title", "Lucky wheel", 46, (0, -36), (700, 66), (0.5, 1), ink),
        obj("Wheel", rect((360, 360), (-180, -20)),
            image(WHITE, sprite="lucky_wheel", raycast_target=False),
            comp("SpinWheel", prize=[p for p, _ in LUCKY_PRIZES], animationCurves=[9, 12, 3],
                 resultText=f"{LUCKY}/Panel/Result")),
        obj("Pointer", rect((56, 64), (-180, 180)), image(GOLD, sprite="wheel_arrow",
                                                          raycast_target=False)),
        btn("SpinButton", "Spin", (200, 60), [action("SpinWheel.Spin", target=wheel)],
            size=(260, 84), color=GREEN),
        text("Result", "Press Space or Spin", 32, (200, -50), (400, 56), (0.5, 0.5), ink),
        text("Note", "Just for luck: no coins here (the daily bonus pays).", 22,
             (200, -110), (400, 60), (0.5, 0.5), (0.3, 0.32, 0.4, 1)),
        btn("CloseButton", "Close", (200, -200), [set_active(LUCKY, False)], size=(200, 64),
            color=GREY, font=28),
    ])
    o["components"].append(comp("AudioSource", clip="wheel_tick", volume=0.6))
    return o


def wheel_fireworks():
    """The daily wheel's celebration: bursts in front of the menu camera."""
    return obj("WheelFireworks", pos=(0, 4.2, -3.5), active=False, children=[
        obj(f"Burst{i}", comp("ParticleEffect", rate=30, lifetime=1.2, speed=4, speed_spread=0.5,
                              size=0.12, colour=list(c), gravity=[0, -2, 0], spread=80,
                              seed=41 + i), pos=pos)
        for i, (pos, c) in enumerate([((-2.5, 0, 0), (1, 0.3, 0.2, 1)), ((0, 0.8, 0), GOLD),
                                      ((2.5, 0, 0), (0.3, 0.7, 1, 1))])])


def daily_schedule():
    """TimeManagement (the first one survives loads) and the DailyBonus schedule."""
    return [obj("TimeManager", comp("TimeManagement"),
                comment="Measures the age of the last daily prize; survives scene loads."),
            obj("DailyBonus", comp("DailyBonus"),
                comment="Opens Canvas/SpinWheelDialog once a day (Menus_Script_Handler.spinWheel).")]


def loading_overlay():
    return obj("LoadingScreen", full(), image((0.04, 0.06, 0.1, 1)), active=True, children=[
        text("Title", "ROADWING", 80, (0, 60), (900, 120), (0.5, 0.5), GOLD),
        text("Loading", "Loading...", 40, (0, -30), (600, 60), (0.5, 0.5)),
        # The last entry is never drawn by the hint label: it is the authored text.
        text("Hint", "Hint: " + HINTS[0], 28, (0, BOTTOM + 40), (1100, 50), (0.5, 0), (0.8, 0.85, 1, 1),
             extra=[comp("Hint_Populate_Data", hint_data=HINTS + [""])]),
    ])


def canvas():
    level_sel, chapter_refs = level_selection()
    garage_screen, locked_ref, cost_ref = garage()
    coins = obj("CoinsBar", rect((300, 76), (-170, -56), (1, 1)), image((0, 0, 0, 0.55)),
                children=[obj("CoinIcon", rect((52, 52), (40, 0), (0, 0.5)), image(GOLD)),
                          text("Amount", "0", 40, (30, 0), (190, 70), (0.5, 0.5), WHITE, 5)])
    free_coins = btn("FreeCoinsButton", "+250 coins: video", (-170, -136),
                     [action("CoinsRewardedVideo")], size=(300, 60), amin=(1, 1), color=ORANGE,
                     font=26)
    dialogs = [
        settings_dialog(),
        dialog("ExitDialog", (640, 300), [
            text("Question", "Leave the game?", 44, (0, -70), (600, 70), (0.5, 1),
                 (0.1, 0.12, 0.2, 1)),
            btn("YesButton", "Yes", (-150, 60), [action("ExitApplication")], size=(240, 80),
                amin=(0.5, 0), color=(0.8, 0.25, 0.2, 1)),
            btn("NoButton", "No", (150, 60), [action("Cancel", object="Canvas/ExitDialog")],
                size=(240, 80), amin=(0.5, 0))]),
        rate_dialog(),
        dialog("VehicleLentDialog", (640, 300), [
            text("Text", "This vehicle is yours for two levels.", 34, (0, -80), (600, 90),
                 (0.5, 1), (0.1, 0.12, 0.2, 1)),
            btn("OkButton", "OK", (0, 60), [action("Cancel", object="Canvas/VehicleLentDialog")],
                size=(240, 80), amin=(0.5, 0))]),
    ]
    notices = [
        message("NotEnoughCoins", "Not enough coins", [
            text("Balance", "0", 28, (0, 18), (600, 40), (0.5, 0), (1, 0.9, 0.7, 1),
                 extra=[comp("CoinsHandler", CurrentCoinstxt="Canvas/NotEnoughCoins/Balance")])],
                size=(640, 170)),
        message("ComingSoon", "This mode has no levels yet: coming soon"),
    ]
    handler = comp(
        "Menus_Script_Handler",
        rewardedVideoBtn="Canvas/LevelSelection/UnlockVideoButton",
        loadingScreenObject="Canvas/LoadingScreen",
        main_menu_screen="Canvas/MainMenu",
        level_selection="Canvas/LevelSelection",
        settings_Dialoug="Canvas/SettingsDialog",
        lowCheck="Canvas/SettingsDialog/Panel/LowQuality/lowCheck",
        mediumCheck="Canvas/SettingsDialog/Panel/MediumQuality/mediumCheck",
        highCheck="Canvas/SettingsDialog/Panel/HighQuality/highCheck",
        chapters=[f"Chapters/Chapter{ch}" for ch in range(len(CHAPTERS))],
        modeSelectionScreen="Canvas/ModeSelection",
        carSelectionScreen="Canvas/Garage",
        carSelectionObj="GarageDisplay",
        nextCarBtn="Canvas/Garage/NextCar",
        previousCarBtn="Canvas/Garage/PreviousCar",
        lockedIcon=locked_ref,
        Coins=["Canvas/CoinsBar/Amount"],
        costText=cost_ref,
        watchVideoRewardDialog="Canvas/VehicleLentDialog",
        enableHints_loadingScreen=True,
        volumeSilder_ref="Canvas/SettingsDialog/Panel/EffectsSlider",
        musicSilder_ref="Canvas/SettingsDialog/Panel/MusicSlider",
        notEnoughCoins="Canvas/NotEnoughCoins",
        endCamera="CameraRig/MenuCamera",
        anotherCamera="CameraRig/MenuCamera",
        targetCanvas="Canvas",
        optimizationObjects=["Showroom/Decor"],
        exitdialogue="Canvas/ExitDialog",
        fireworks="GarageDisplay/Fireworks",
        shurliEffect="Canvas/Celebration",
        comingSoonPanel="Canvas/ComingSoon",
        showroomCar="Showroom/ShowroomCar",
        spinWheel=WHEEL,
    )
    # Arrow keys, WASD or a stick move between the buttons; Enter, Space or the
    # pad's A press the focused one (Esc or B is the controller's back key).
    # Expand: the whole 1280 x 720 layout stays on any screen shape (see the HUD's).
    o = obj("Canvas", comp("Canvas", render_mode=1, camera="CameraRig/MenuCamera",
                           screen_match_mode=1), handler,
            comp("ButtonNavigator"),
            children=[main_menu(), mode_selection(), level_sel, garage_screen, coins, free_coins,
                      *notices, *dialogs, wheel_dialog(), lucky_wheel_dialog(),
                      obj("Celebration", comp("AudioSource", clip="cheering", volume=0.8)),
                      loading_overlay()])
    return o, chapter_refs


def chapters(chapter_refs):
    out = []
    for ch, (_, cars) in enumerate(CHAPTERS):
        f = {}
        if chapter_refs[ch]:
            f["chapterObject"] = chapter_refs[ch]
            f["levelArray"] = [f"{chapter_refs[ch]}/Content/Level{i + 1:02d}"
                               for i in range(LEVELS)]
        if cars:
            f["vehicleObject"] = f"GarageDisplay/Chapter{ch}Vehicles"
            f["vehicleArray"] = [f"GarageDisplay/Chapter{ch}Vehicles/Vehicle{n}"
                                 for n in range(len(cars))]
        out.append(obj(f"Chapter{ch}", comp("ChapterScript", **f),
                       comment=None if cars else "No levels in the gameplay scene yet: its "
                                                 "mode button is locked."))
    return obj("Chapters", children=out)


# --- Sprites -----------------------------------------------------------------------

def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a) bytes, y from the top."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def star(filled):
    """A five-pointed star, white (the image colour tints it): solid, or an outline."""
    import math
    n = 64
    pts = []
    for k in range(10):
        radius = 30 if k % 2 == 0 else 12.5
        a = math.pi / 2 + k * math.pi / 5
        pts.append((32 + radius * math.cos(a), 33 - radius * math.sin(a)))

    def inside(px, py):
        hit = False
        for i in range(10):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 10]
            if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    def edge_distance(px, py):
        best = 1e9
        for i in range(10):
            (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % 10]
            dx, dy = x2 - x1, y2 - y1
            t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy)))
            best = min(best, math.hypot(px - x1 - t * dx, py - y1 - t * dy))
        return best

    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        if not inside(cx, cy):
            return (255, 255, 255, 0)
        if filled or edge_distance(cx, cy) < 3.5:
            return (255, 255, 255, 255)
        return (255, 255, 255, 50)
    return png(n, n, pixel)


def daily_wheel(prizes=None, clockwise=False):
    """Six coloured sectors with a gold rim; sector i is centred at i * 60 degrees
    anticlockwise from the top (clockwise: the lucky wheel, whose prize i rests under
    the pointer after an anticlockwise turn of i * 60), a coin dot per thousand coins
    (at least one) on it."""
    prizes = prizes or WHEEL_PRIZES
    turn = -1 if clockwise else 1
    import math
    n = 256
    c = n / 2

    def pixel(x, y):
        dx, dy = x + 0.5 - c, c - (y + 0.5)
        r = math.hypot(dx, dy)
        if r > c - 1:
            return (0, 0, 0, 0)
        if r > c - 10:
            return (255, 210, 50, 255)
        if r < 14:
            return (255, 255, 255, 255)
        # Anticlockwise from the top, sector i spanning i*60 +- 30 degrees.
        a = math.degrees(math.atan2(-dx * turn, dy)) % 360
        i = int(((a + 30) % 360) // 60)
        coins, col = prizes[i]
        dots = max(1, min(5, coins // 1000))
        for k in range(dots):
            da = math.radians(turn * (i * 60 + (k - (dots - 1) / 2) * 11))
            px, py = -math.sin(da) * (c - 36), math.cos(da) * (c - 36)
            if math.hypot(dx - px, dy - py) < 8:
                return (255, 230, 90, 255)
        edge = abs(((a + 30) % 60) - 30)
        shade = 0.8 if edge > 28.5 else 1.0
        return tuple(int(255 * v * shade) for v in col) + (255,)
    return png(n, n, pixel)


def wheel_arrow():
    """A downward-pointing triangle, white (the image colour tints it)."""
    w, h = 48, 56

    def pixel(x, y):
        half = (w / 2) * (1 - (y + 0.5) / h)
        return (255, 255, 255, 255 if abs(x + 0.5 - w / 2) <= half else 0)
    return png(w, h, pixel)


def prize_icon(i):
    """A coin in the prize's sector colour with a gold ring, one dot per thousand coins."""
    import math
    coins, col = WHEEL_PRIZES[i]
    n = 96
    c = n / 2
    dots = max(1, min(5, coins // 1000))

    def pixel(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy)
        if r > c - 1:
            return (0, 0, 0, 0)
        if r > c - 9:
            return (255, 200, 40, 255)
        for k in range(dots):
            px = (k - (dots - 1) / 2) * 14
            if math.hypot(dx - px, dy) < 5.5:
                return (255, 255, 255, 255)
        return tuple(int(255 * v) for v in col) + (255,)
    return png(n, n, pixel)


def build():
    rng = random.Random(SEED)
    ui, chapter_refs = canvas()
    scene = {"comment": SCENE_NOTE,
             "objects": world() + daily_schedule() +
             [showroom(rng), garage_display(), wheel_fireworks(), chapters(chapter_refs), ui]}
    return {ASSETS / "scenes" / "Menu.json": (dumps(scene) + "\n").encode(),
            ASSETS / "sprites" / "star_lit.png": star(True),
            ASSETS / "sprites" / "star_unlit.png": star(False),
            ASSETS / "sprites" / "daily_wheel.png": daily_wheel(),
            ASSETS / "sprites" / "lucky_wheel.png": daily_wheel(LUCKY_PRIZES, clockwise=True),
            ASSETS / "sprites" / "wheel_arrow.png": wheel_arrow(),
            **{ASSETS / "sprites" / f"prize_{coins}.png": prize_icon(i)
               for i, (coins, _) in enumerate(WHEEL_PRIZES)}}


def main():
    return write_outputs(build(), __doc__.split("\n")[0])


if __name__ == "__main__":
    sys.exit(main())
