"""The HUD and the dialogs of the gameplay scene."""
from level1.common import *  # noqa: F401,F403
from level1.templates import *  # noqa: F401,F403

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


def dialog(name, size, children, active=False, color=(0.97, 0.97, 0.95, 1), dim=True,
           motion=None):
    """A centred dialog over a dimmed screen; its panel slides in from below unless
    `motion` gives it another preset."""
    moves = [slide_in(DIALOG_Y)] if motion is None else list(motion)
    return obj(name, full(), image((0.02, 0.04, 0.08, 0.7 if dim else 0)), active=active,
               children=[obj("Panel", rect(size, (0, DIALOG_Y)), image(color), *moves,
                             children=children)])


# --- Motion: the authored tween presets on the dialogs, buttons and labels -------------
# Eases as the tween presets store them: 27 is out-back (a small overshoot), 8 in-cubic.
EASE_OUT_BACK = 27
DIALOG_SECONDS = 0.45


def slide_in(end_y, from_y=-720, seconds=DIALOG_SECONDS, delay=0.0, whoosh=False):
    """A panel slides up from below the screen to its place (unscaled time: it plays while
    the game is paused or slowed behind the dialog)."""
    return comp("TweenManager", isPosition=True, isY=True, startY=from_y, endY=end_y,
                positionDelay=delay, duration=seconds, ease=EASE_OUT_BACK, isSound=whoosh)


def pop_in(seconds=0.3, shake=0.0):
    """A panel grows from 60 % to its size; with `shake`, it shudders once it is there."""
    return comp("TweenManager", isPosition=False, isScale=True, startScale=0.6, endScale=1,
                duration=seconds, isShake=shake > 0, strength=shake, shakeDuration=0.4)


def fade_in(seconds=0.3, delay=0.0):
    """Every image and label under the object fades in to full opacity: only for labels
    and images meant to be opaque (the fade ends at alpha 1)."""
    return comp("TweenManager", isPosition=False, isFade=True, isChild=True, startFadeVal=0,
                endFadeVal=1, fadeDelay=delay, duration=seconds, ease=1)


def pulse(grow=1.08, seconds=1.2):
    """A button the player should press next breathes: 100 % to `grow`, again and again."""
    return comp("ScaleTween", isX=True, isY=True, startX=1, endX=grow, startY=1, endY=grow,
                duration=seconds, isLoop=True)


def shine(width, height):
    """A pale stripe sweeping across a button, left to right, for ever."""
    half = width / 2 - 20
    return obj("Shine", rect((24, height - 12)), image((1, 1, 1, 0.3), raycast_target=False),
               comp("btnShine", isX=True, startX=-half, endX=half, duration=1.6))


def with_motion(o, *components, children=()):
    """`o` with the motion presets added (to a built object or a template instance)."""
    o.setdefault("components", []).extend(components)
    if children:
        o.setdefault("children", []).extend(children)
    return o


def cross_promo_card(dialog_path, pos):
    """A card for another game of ours beside a dialog: pressing it opens that game's store
    page (and tells analytics which card it was)."""
    return inst("UiButton", name="CrossPromoCard",
                components=[rect((230, 150), pos), image((0.12, 0.2, 0.36, 1)),
                            comp("CrossPromoCards", URL=CROSS_PROMO_URL),
                            comp("Button", on_click=[{
                                "target": f"{dialog_path}/CrossPromoCard",
                                "operation": "CrossPromoCards.CrosPromoSpecificButton"}]),
                            fade_in(0.4, delay=0.3)],
                override={"Label": {"components": [comp("Text", text="More games",
                                                        font_size=30)]}})


CROSS_PROMO_URL = "https://apps.roadwing.example/store/apps/details?id=com.roadwing.harbourhop"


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
    # gp_1: top bar buttons; gp_2: the horn; gp_3: steering and pedals (ground) or the
    # throttle and the stick (flying).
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
    # The pedals belong to the ground vehicles (gp_3's GroundControls): in the air the
    # stick is forward and back, and a GO beside it would only be a second stick.
    pedals = [
        icon_button("Accelerator", "GO", (-100, low + 110), [], (1, 0), size=(150, 220),
                    color=(0.13, 0.65, 0.33, 0.8), axis=("Vertical", 1.0)),
        icon_button("Brake", "STOP", (-270, low + 75), [], (1, 0), size=(150, 150),
                    color=(0.8, 0.15, 0.1, 0.8), font=34, axis=("Vertical", -1.0))]
    gp_2 = obj("gp_2", full(), *touch_only, active=False, children=[
        icon_button("HornButton", "HORN", (-270, low + 230), ["HonkHorn"], (1, 0),
                    size=(130, 100), font=28)])
    ground = obj("GroundControls", full(), *touch_only, children=[
        icon_button("SteerLeft", "<", (110, low + 80), [], (0, 0), size=(160, 160), font=80,
                    axis=("Horizontal", -1.0)),
        icon_button("SteerRight", ">", (300, low + 80), [], (0, 0), size=(160, 160), font=80,
                    axis=("Horizontal", 1.0)), *pedals])
    # Flying: the throttle slider stays in sight whatever drives it (it shows how much
    # throttle is up; E/Q and the pad's triggers slide it too), and the on-screen stick
    # beside it, for a finger or the mouse, fades while keys or a pad fly.
    stick_path = "Canvas/gp_3/FlyingControls/FlyingStick"
    stick = obj("FlyingStick", rect((260, 260), (330, low + 150), (0, 0)),
                image((0.1, 0.12, 0.16, 0.55)), *touch_only,
                comp("Joystick", horizontal_axis="Horizontal", vertical_axis="Vertical",
                     dead_zone=0.12, handle=f"{stick_path}/Knob"),
                children=[obj("CrossH", rect((220, 6)), image((1, 1, 1, 0.25))),
                          obj("CrossV", rect((6, 220)), image((1, 1, 1, 0.25))),
                          obj("Knob", rect((100, 100)), image((1, 1, 1, 0.85)))])
    flying = obj("FlyingControls", full(), active=False, children=[
        # 210 tall: its handle (40) stays clear of the advert strip at the bottom and of
        # the label over it at the top, and the label clear of the damage bar.
        obj("flyingSlider", rect((90, 210), (110, low + 135), (0, 0)),
            image((0.1, 0.12, 0.16, 0.6)),
            comp("Slider", direction=2, fill_rect="Canvas/gp_3/FlyingControls/flyingSlider/Fill",
                 handle_rect="Canvas/gp_3/FlyingControls/flyingSlider/Handle"),
            children=[obj("Fill", full(), image((0.2, 0.7, 1.0, 0.8))),
                      obj("Handle", rect((110, 40)), image((1, 1, 1, 1))),
                      label("ThrottleLabel", "THROTTLE", 22, (0, 142), (160, 30))]),
        stick])
    gp_3 = obj("gp_3", full(), active=False, children=[ground, flying])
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
    # The lost coins rise into place as they fade in.
    score["components"].append(comp("TweenManager", isPosition=True, isY=True, startY=60,
                                    endY=120, duration=0.4, ease=EASE_OUT_BACK, isFade=True,
                                    isChild=True, startFadeVal=0, endFadeVal=1))
    # Shown for a second as a checkpoint is passed: the headline and, on its line, the 50
    # coins it pays (the headline's word ends about x 850; the goal line above ends at 960,
    # so the coins clear it whatever it says).
    checkpoint_text = obj("TextCheckPoint", full(), fade_in(0.25), active=False, children=[
        label("CheckPointTitle", "CHECKPOINT", 64, (0, 180), (900, 110),
              color=(1, 0.9, 0.2, 1)),
        label("CoinsGain", "+50", 48, (-355, -180), (140, 70), (1, 1),
              color=(1, 0.85, 0.1, 1), align=3)])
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
                                           comp("Text", text="", font_size=36, wrap=False, best_fit=True,
                                                min_size=22, max_size=36,
                                                color=[1, 1, 1, 1], alignment=4))])])

    objective = obj("objective_dailoug", full(), image((0.02, 0.04, 0.08, 0.7)), active=False,
                    comment="Child 0 cancels the ride, child 1 is the caller strip (hidden in "
                            "the dusk chapters), child 2 holds the objective text at its child 0.",
                    children=[
                        button("CancelRidebtn", "Cancel ride", (-170, -90), ["Cancel_dailoug_pressed"],
                               color=(0.55, 0.57, 0.62, 1), size=(300, 90)),
                        obj("Caller", rect((820, 90), (0, 230)), image((0.13, 0.65, 0.33, 1)),
                            slide_in(230, from_y=560, delay=0.15),
                            children=[label("CallerText", "Incoming ride request", 40,
                                            box=(780, 80))]),
                        obj("ObjectivePanel", rect((820, 300), (0, 10)), image((0.97, 0.97, 0.95, 1)),
                            slide_in(10, whoosh=True),
                            children=[
                                label("ObjectiveText", "", 40, (0, 40), (760, 180),
                                      color=dark),
                                with_motion(button("OkButton", "OK", (170, -100),
                                                   ["Ok_dailoug_pressed"],
                                                   color=(0.13, 0.65, 0.33, 1)), pulse())])])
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
                            # A turning square under the word: the game is working.
                            obj("Spinner", rect((56, 56), (0, -95)), image((1, 0.8, 0.2, 1)),
                                comp("RectTweener", tweenType=2, isLoop=True, duration=1.2,
                                     startVector=[0, 0, 0], endVector=[0, 0, -360],
                                     rotateMode=1, ease=1)),
                            obj("Hint", rect((1000, 80), (0, -200)),
                                comp("Text", text="Hint: " + hints[0], font_size=34,
                                     color=[0.85, 0.9, 1, 1], alignment=4),
                                comp("Hint_Populate_Data", hint_data=hints + ["Roadwing"]))])
    pause = dialog("pause_dailoug", (700, 520), motion=[pop_in(0.25)], children=[
        label("Title", "PAUSED", 60, (0, 190), color=dark),
        button("ResumeButton", "Resume", (0, 70), ["resume_game_play"], size=(360, 90)),
        button("RestartButton", "Restart", (0, -40), ["restart_game_play"], size=(360, 90),
               color=(0.95, 0.6, 0.1, 1)),
        button("HomeButton", "Home", (0, -150), ["home"], size=(360, 90),
               color=(0.55, 0.57, 0.62, 1))])
    fail = dialog("level_fail", (760, 520), motion=[pop_in(0.35, shake=14)], children=[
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
    # The result drops in from above the screen.
    result = obj("ResultPanel", rect((900, 600), (0, DIALOG_Y)), image((0.97, 0.97, 0.95, 1)),
                 slide_in(DIALOG_Y, from_y=760, seconds=0.55),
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
        with_motion(button("doubleRewardButton", "Double coins", (-220, -150),
                           ["showRewardedVideo"], size=(340, 90), color=(0.55, 0.25, 0.85, 1)),
                    children=[shine(340, 90)]),
        with_motion(button("nextLevelButton", "Next level", (220, -150), ["next_button_pressed"],
                           size=(340, 90), color=(0.13, 0.65, 0.33, 1)), pulse(1.06)),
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
        obj("Panel", rect((760, 460), (0, DIALOG_Y)), image((0.97, 0.97, 0.95, 1)), pop_in(),
            children=[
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
                          comp("BigBannerShowHide"),
                          active=False, children=[result, rate, complete, nxt])
    # Pause and failure want the big banner and offer another game beside their panel.
    for d, x in ((pause, 490), (fail, 515)):
        d["components"].append(comp("BigBannerShowHide"))
        d["children"].append(cross_promo_card(f"Canvas/{d['name']}", (x, DIALOG_Y)))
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
    # Expand: the whole 1280 x 720 layout stays on any screen (a 20:9 phone gains
    # width at the sides, a 4:3 tablet height), so no dialog slides under the banner.
    return obj("Canvas", comp("Canvas", sort_order=1, reference_resolution=[1280, 720],
                              screen_match_mode=1), shortcuts,
               comment="The HUD and dialogs, laid out for a phone in landscape (1280 x 720): "
                       "steering lower left, pedals lower right, minimap top left, coins and "
                       "pause top right, dialogs centred.",
               children=[map_panel, damage, coins, goal, gp_1, gp_2, gp_3, speed, parking, score,
                         checkpoint_text, map_arrow, objective, loading, pause, fail,
                         complete_canvas, no_rewards, ads_loading, fade] + hud_notes())
