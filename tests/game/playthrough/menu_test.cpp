// The shipped menu scene: its screens and how the player moves between them,
// the back key, the turning backdrop, the level panels' locks, the chapters
// that have no levels yet, the settings and the rating dialog.
#include <cmath>

#include "app/ad_overlay.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/progress/GameConstants.hpp"
#include "tests/game/playthrough/menu_run.hpp"

namespace playthrough {
namespace {

using game::PlaceholderName;

// Adds nothing to MenuRun. It gives the tests that need no helpers of their own a suite name,
// while the tests that turn the backdrop use Backdrop below.
class Menu : public MenuRun {};

// The scene is started directly with chapter 0 and a given device memory. 2048 and 2049 sit on
// either side of the limit, so a comparison that let 2048 through would fail the first case.
TEST_F(Menu, DecorativeObjectsShowOnlyAbove2048Megabytes) {
    struct Case {
        int memory_mb;
        bool shown;
    };
    for (const Case c : {Case{2048, false}, Case{2049, true}, Case{1024, false}}) {
        SCOPED_TRACE(c.memory_mb);
        ASSERT_TRUE(launch_with(1, 0, c.memory_mb));
        game->run_frames(1);
        EXPECT_EQ(active("Showroom/Decor"), c.shown);
        EXPECT_TRUE(active("Showroom/ShowroomCar")) << "the showroom itself always shows";
    }
}

// The note left in the store is used up by the first entry. The chapter given to launch_with picks
// the panel, so chapter 1 must open Chapter1Levels and leave Chapter0Levels hidden.
TEST_F(Menu, AReturnFromALevelLandsInItsChaptersLevelPanelOnce) {
    ASSERT_TRUE(prepare_store("store-set Coming_From_GP string Yes"));
    ASSERT_TRUE(launch_with(1, 1, std::nullopt));
    // 1.9 s and then 0.2 s more bracket the 2 s loading overlay: it is still up at 1.9 s and gone
    // at 2.1 s, with the level panel already in its place.
    ASSERT_TRUE(script("wait 1.9"));
    EXPECT_TRUE(active("Canvas/LoadingScreen"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
    ASSERT_TRUE(script("wait 0.2"));
    EXPECT_FALSE(active("Canvas/LoadingScreen"));
    EXPECT_TRUE(active("Canvas/LevelSelection/Chapter1Levels"));
    EXPECT_FALSE(active("Canvas/LevelSelection/Chapter0Levels"));
    EXPECT_FALSE(active("Canvas/MainMenu"));
    EXPECT_FALSE(active("Canvas/ModeSelection"));
    EXPECT_TRUE(menus().inLevelSelection);
    // The fallback "absent" comes back only if the key is gone, which tells a removed note from
    // one overwritten with another value.
    EXPECT_EQ(game->store().get_string("Coming_From_GP", "absent"), "absent");
    // The return also marks a main menu advert as due. The next test starts from this value and
    // checks that it is taken back to 0.
    EXPECT_EQ(game->store().get_int("ChartBoastPart", 0), 1);
    // The next entry to the menu shows the main menu again.
    ASSERT_TRUE(launch_with(1, 1, std::nullopt));
    // No prepare_store comes before this second launch, so the menu meets the store as the first
    // entry left it. Were the note still there, the level panel would open again.
    ASSERT_TRUE(script("wait 2.1"));
    EXPECT_TRUE(active("Canvas/MainMenu"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
}

// ChartBoastPart says whether an advert is due and MM_Ad_Call flips between 0 and 1 with each one
// asked for. When none is due, neither the request nor the flip happens.
TEST_F(Menu, ADueMainMenuAdvertIsAskedForOnceAndTogglesItsCounter) {
    struct Case {
        const char* store;
        int adverts;
        int mm_ad_call_after;
    };
    // With an advert due, a missing MM_Ad_Call counts as 0 and becomes 1, and a stored 1 becomes
    // 0. The last two cases show that a stored 0 and a missing ChartBoastPart both mean not due.
    const Case cases[] = {
        {"store-set ChartBoastPart int 1", 1, 1},
        {"store-set ChartBoastPart int 1\nstore-set MM_Ad_Call int 1", 1, 0},
        {"store-set ChartBoastPart int 0", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        ASSERT_TRUE(open_menu(c.store));
        EXPECT_EQ(interstitials_at(PlaceholderName::MainMenu), c.adverts);
        EXPECT_EQ(game->store().get_int("ChartBoastPart", 0), 0) << "no longer due";
        EXPECT_EQ(game->store().get_int("MM_Ad_Call", 0), c.mm_ad_call_after);
    }
    // Leaving a level panel by its back button asks again when one is due (the
    // facade may send it out at another placement: every third goes to AppExit).
    ASSERT_TRUE(script("press Play\npress SelectMode 0\nstore-set ChartBoastPart int 1"));
    // Counts interstitial requests whatever their placement, unlike interstitials_at, because this
    // one may go out under another placement than MainMenu.
    auto requests = [&] {
        int n = 0;
        for (const auto& r : records("ad"))
            n += r.value("op", "") == "show_interstitial";
        return n;
    };
    // Play has already asked for an interstitial on the way here, so the test compares counts from
    // before and after the press instead of expecting a total of 1.
    const int before = requests();
    ASSERT_TRUE(script("press backButton"));
    EXPECT_EQ(requests() - before, 1);
    EXPECT_EQ(game->store().get_int("ChartBoastPart", -1), 0);
    EXPECT_EQ(game->store().get_int("MM_Ad_Call", 0), 1);
}

// With a new store just the first level is open, so the button for argument 4 is locked and cannot
// be pressed. The error has to name the argument as well as the method, since PlayLevel 0 on the
// same panel does work.
TEST_F(Menu, PressWithAnArgumentNamesBothWhenNoButtonHasIt) {
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(script("press Play\npress SelectMode 0"));
    // Runs the console directly instead of through script(), because the test needs the status and
    // the message of the failure and not just that it failed.
    const engine::ConsoleResult r = game->console().run_script("press PlayLevel 4", "panel");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.message.find("PlayLevel with the argument 4"), std::string::npos) << r.message;
    EXPECT_TRUE(active("Canvas/LevelSelection")) << "nothing was pressed";
    ASSERT_TRUE(script("press PlayLevel 0\nexpect active Canvas/Garage"));
}

// Each case walks to a screen from a fresh main menu, presses back and compares what is shown.
// Back does nothing in the garage, opens the exit dialog over the mode selection, and goes from a
// level panel straight to the main menu, skipping the mode selection that the on-screen button
// returns to.
TEST_F(Menu, TheBackKeyOnEachScreen) {
    struct Case {
        const char* where;
        const char* reach;  // console lines from the main menu
        int presses;
        std::vector<std::string> shown, hidden;
        int exit_adverts;  // AppExit interstitials the presses ask for
    };
    // The exit dialog case starts on the main menu: the first press opens the dialog and the
    // second leaves it open. Both ask for an AppExit advert, which makes 2.
    const Case cases[] = {
        {"garage",
         "press Play\npress SelectMode 0\npress PlayLevel 0",
         1,
         {"Canvas/Garage"},
         {"Canvas/LevelSelection", "Canvas/ExitDialog", "Canvas/MainMenu"},
         0},
        {"mode selection", "press Play", 1, {"Canvas/ExitDialog", "Canvas/ModeSelection"}, {}, 1},
        {"level selection",
         "press Play\npress SelectMode 1",
         1,
         {"Canvas/MainMenu"},
         {"Canvas/LevelSelection", "Canvas/ExitDialog"},
         0},
        {"exit dialog", "", 2, {"Canvas/ExitDialog", "Canvas/MainMenu"}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(open_menu());
        ASSERT_TRUE(script(c.reach));
        // Taken after the walk to the screen, because Play asks for an interstitial too and that
        // request may be sent out as AppExit. The difference then holds just what the back presses
        // asked for.
        const int before = interstitials_at(PlaceholderName::AppExit);
        // A frame follows each key so that the menu handles one press before the next arrives; two
        // keys fed into one frame would not test the second press on the open dialog.
        for (int i = 0; i < c.presses; ++i)
            ASSERT_TRUE(script("key back\nframes 1"));
        for (const auto& p : c.shown)
            EXPECT_TRUE(active(p)) << p;
        for (const auto& p : c.hidden)
            EXPECT_FALSE(active(p)) << p;
        EXPECT_EQ(interstitials_at(PlaceholderName::AppExit) - before, c.exit_adverts);
    }
}

// The backdrop: the main camera's parent turns by `x` degrees a frame.
class Backdrop : public MenuRun {
protected:
    // The finger's position, carried from one drag to the next. In the second test below it goes
    // from 640 to 760 after 60 frames of 2 pixels, then to 800 and to 1000.
    engine::Vec2 at{640.0f, 600.0f};

    engine::GameObject& rig() { return *game->engine().find("CameraRig"); }
    // In degrees and wrapping at a full turn, so a difference between two readings can come out
    // negative.
    float yaw() { return rig().transform().local_euler_angles().y; }
    float fov() {
        return game->engine()
            .find("CameraRig/MenuCamera")
            ->get_component<engine::Camera>()
            ->field_of_view;
    }
    // One frame with the given touches.
    void frame(std::initializer_list<engine::Touch> touches) {
        // All touches are fed before the frame runs, so the menu sees two fingers together in one
        // frame and not one after the other.
        for (const engine::Touch& t : touches)
            game->input().feed_touch(t);
        game->run_frames(1);
    }
    // Runs one frame more than `frames`, the first being the touch-down with no movement. The
    // finger is left down at the end, so the caller decides whether it is held still or lifted
    // with an Ended touch.
    void drag(int frames, float dx, int finger = 0) {
        frame({{finger, engine::TouchPhase::Began, at, {0.0f, 0.0f}}});
        for (int i = 0; i < frames; ++i) {
            at.x += dx;
            frame({{finger, engine::TouchPhase::Moved, at, {dx, 0.0f}}});
        }
    }
};

// x eases towards its target instead of jumping, which is why long runs of frames come before the
// checks. The drag aims at 2 * 1.5 = 3 degrees a frame, about 200 times the untouched rate of
// 0.015.
TEST_F(Backdrop, UntouchedItTurnsSlowlyAndADragTurnsItFasterAndNarrowsTheView) {
    ASSERT_TRUE(launch_with(1, 0, std::nullopt));
    game->run_frames(240);
    EXPECT_NEAR(menus().x, game::Menus_Script_Handler::cameraRotateSpeed * 0.01f, 1e-3f);
    EXPECT_NEAR(fov(), 60.0f, 0.1f);
    drag(150, 2.0f);
    EXPECT_NEAR(menus().x, 3.0f, 0.05f) << "2 pixels a frame at gain 1.5";
    // Dragging narrows the field of view from its resting 60 degrees, but not below 50.
    EXPECT_LT(fov(), 60.0f);
    EXPECT_GE(fov(), 50.0f);
    // Released: the turn and the view ease back.
    frame({{0, engine::TouchPhase::Ended, at, {0.0f, 0.0f}}});
    game->run_frames(180);
    EXPECT_NEAR(menus().x, 0.015f, 0.005f);
    EXPECT_NEAR(fov(), 60.0f, 0.5f);
}

TEST_F(Backdrop, TwoFingersEaseBackAHeldFingerKeepsTheRateAndFastDragsAreClamped) {
    ASSERT_TRUE(launch_with(1, 0, std::nullopt));
    game->run_frames(5);
    drag(60, 2.0f);
    // After 60 frames x need not have reached 3 yet, so the rate actually reached is kept and the
    // held finger is compared with that.
    const float dragging = menus().x;
    ASSERT_GT(dragging, 2.5f);

    // A finger held still: x stays, so the backdrop goes on turning at it.
    const float before = yaw();
    for (int i = 0; i < 30; ++i)
        frame({{0, engine::TouchPhase::Stationary, at, {0.0f, 0.0f}}});
    // Compared for equality and not within a margin: a still finger must leave x alone, neither
    // easing it back nor pushing it on to 3.
    EXPECT_FLOAT_EQ(menus().x, dragging);
    float turned = yaw() - before;
    // The yaw may pass 360 during the 30 frames. From 300 to 27, for instance, the difference is
    // -273, and adding 360 gives the true 87. One correction is enough, as 30 frames at no more
    // than about 3 degrees stay far below a full turn.
    if (turned < 0.0f) turned += 360.0f;
    EXPECT_NEAR(turned, 30.0f * dragging, 1.0f);

    // Two fingers moving: eases back towards the slow automatic turn.
    engine::Vec2 other{300.0f, 300.0f};
    // Both fingers move by the same 2 pixels that turn the backdrop fast when one finger does it,
    // so the easing back can come only from there being two.
    for (int i = 0; i < 120; ++i) {
        frame({{0, engine::TouchPhase::Moved, at, {2.0f, 0.0f}},
               {1, engine::TouchPhase::Moved, other, {2.0f, 0.0f}}});
    }
    EXPECT_NEAR(menus().x, 0.015f, 0.01f);

    // A drag of 10 pixels a frame turns no faster than one of exactly 2.
    frame({{0, engine::TouchPhase::Ended, at, {0.0f, 0.0f}}});
    // 300 frames without movement bring x back to the slow rate, so both short drags start alike.
    // They also last equally long, so their rates can be compared even if x is still easing after
    // 20 frames.
    game->run_frames(300);
    drag(20, 2.0f);
    const float two = menus().x;
    frame({{0, engine::TouchPhase::Ended, at, {0.0f, 0.0f}}});
    game->run_frames(300);
    drag(20, 10.0f);
    // Without the clamp the second drag would aim at 10 * 1.5 = 15 degrees a frame instead of 3,
    // and the two rates would be far apart.
    EXPECT_NEAR(menus().x, two, 0.01f);
}

// The panel opens scrolled to the unlocked share of its ten levels, so 3 of 10 gives 0.3. The
// button that offers an unlock for a video goes away once all ten are open.
TEST_F(Menu, TheLevelPanelOpensAsManyLevelsAsTheUnlockCount) {
    struct Case {
        int unlocked;
        float scroll;
        bool video_button;
    };
    for (const Case c : {Case{10, 1.0f, false}, Case{3, 0.3f, true}, Case{1, 0.1f, true}}) {
        SCOPED_TRACE(c.unlocked);
        ASSERT_TRUE(open_menu("store-set unlockLevel0 int " + std::to_string(c.unlocked)));
        ASSERT_TRUE(script("press Play\npress SelectMode 0"));
        const std::string panel = "Canvas/LevelSelection/Chapter0Levels";
        auto* scroll = game->engine().find(panel)->get_component<engine::ScrollView>();
        EXPECT_NEAR(scroll->horizontal_normalized_position, c.scroll, 1e-5f);
        EXPECT_EQ(active("Canvas/LevelSelection/UnlockVideoButton"), c.video_button);
        for (int i = 0; i < 10; ++i) {
            // Object names count from 1 with two digits while levels count from 0: i = 8 gives
            // Level09 and i = 9 gives Level10.
            const std::string b =
                panel + "/Content/Level" + (i < 9 ? "0" : "") + std::to_string(i + 1);
            const bool open = i < c.unlocked;
            EXPECT_EQ(active(b + "/Lock"), !open) << b;
            EXPECT_EQ(game->engine().find(b)->get_component<engine::Button>()->is_interactable(),
                      open)
                << b;
        }
        // An open level's button leads to the garage; a locked one cannot be pressed.
        EXPECT_FALSE(script("press PlayLevel " + std::to_string(c.unlocked)));
        ASSERT_TRUE(script("press PlayLevel " + std::to_string(c.unlocked - 1)));
        EXPECT_TRUE(active("Canvas/Garage"));
        EXPECT_EQ(game->store().get_int("Selected_level", -1), c.unlocked - 1);
    }
}

// Every chapter ships with its levels now; a chapter whose levels are missing
// (a trimmed build, a stored chapter of a later version) says so instead of
// starting an empty level, and the mode selection stays.
TEST_F(Menu, AChapterWithoutLevelsSaysSoInsteadOfStartingAnEmptyLevel) {
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(script("press Play"));
    for (int chapter = 0; chapter < 6; ++chapter)
        EXPECT_FALSE(active("Canvas/ModeSelection/Mode" + std::to_string(chapter) + "/ComingSoon"))
            << "chapter " << chapter << " is open";
    game::ChapterScript* emptied = menus().chapters.at(3).get();
    ASSERT_NE(emptied, nullptr);
    // Empties the chapter object in the running scene, after the menu has loaded it, so the
    // refusal has to come from a check made when the mode is chosen.
    emptied->levelArray.clear();
    menus().SelectMode(3);
    EXPECT_TRUE(active("Canvas/ComingSoon"));
    EXPECT_TRUE(active("Canvas/ModeSelection"));
    EXPECT_FALSE(active("Canvas/LevelSelection"));
    EXPECT_FALSE(active("Canvas/Garage"));
    // The fallback -1 shows that no level was stored as selected, so the refused choice leaves
    // nothing behind for a later start.
    EXPECT_EQ(game->store().get_int("Selected_level", -1), -1);
    // The notice goes away by itself within 3.1 s, without a press. Chapter 1 must then open as
    // usual, which shows that the refusal did not block the mode selection.
    ASSERT_TRUE(script("wait 3.1\nexpect inactive Canvas/ComingSoon\nexpect scene Menu"));
    ASSERT_TRUE(script("press SelectMode 1\nexpect active Canvas/LevelSelection/Chapter1Levels"));
}

// Walks back one screen per button, from the garage to the main menu. The garage display is a
// separate object from the garage's canvas and has to be hidden along with it.
TEST_F(Menu, BackButtonsLeadBackThroughTheScreens) {
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(script(
        "press Play\npress SelectMode 0\npress PlayLevel 0\n"
        "press carSelection false\nexpect active Canvas/LevelSelection\nexpect inactive "
        "Canvas/Garage\nexpect inactive GarageDisplay\n"
        "press backButton\nexpect active Canvas/ModeSelection\nexpect inactive "
        "Canvas/LevelSelection\n"
        "press backFromMode\nexpect active Canvas/MainMenu\nexpect inactive Canvas/ModeSelection"));
    // The flags that say which screen the player is in must fall back together with the visible
    // screens.
    EXPECT_FALSE(menus().inLevelSelection);
    EXPECT_FALSE(menus().inCarSelection);
}

TEST_F(Menu, KeysAloneLeadFromTheMainMenuThroughALevelPanelToTheGarage) {
    ASSERT_TRUE(open_menu());
    // A push of an axis focuses the top-left button, Enter presses it; each new
    // screen starts unfocused.
    const std::string push_down = "axis Vertical -1\nframes 1\naxis Vertical 0\nframes 1\n";
    ASSERT_TRUE(script(push_down + "key submit\nframes 1\nexpect active Canvas/ModeSelection"));
    // The push focuses the first mode button and the step to the right moves on to the next, which
    // is why chapter 1 opens here and not chapter 0.
    ASSERT_TRUE(script(push_down + "axis Horizontal 1\nframes 1\naxis Horizontal 0\nframes 1\n"
                                   "key submit\nframes 1\n"
                                   "expect active Canvas/LevelSelection/Chapter1Levels"));
    ASSERT_TRUE(script(push_down + "key space\nframes 1\nexpect active Canvas/Garage"));
    EXPECT_EQ(game->store().get_int("Selected_level", -1), 0);
    // Esc in the garage changes nothing.
    ASSERT_TRUE(script("key back\nframes 1\nexpect active Canvas/Garage\nwait 3.6"));
}

// An advert on top takes the keys away from the menu behind it, and closes on submit or space once
// its waiting time is over. The same key is tried with no advert up, with one that cannot be
// closed yet, and space with one that can.
TEST_F(Menu, KeysCloseAFullScreenAdvertOnceItAllowsIt) {
    ASSERT_TRUE(open_menu());
    ASSERT_NE(game->ads(), nullptr);
    app::AdOverlayView view(*game->ads());
    engine::Input& in = game->input();
    // The window's order: fed keys, then the advert's routing, then the frame.
    const auto key = [&](const char* name) {
        in.press_key(name);
        view.route_input(in, 1280.0f, 720.0f);
        game->run_frames(1);
    };
    key("submit");
    EXPECT_FALSE(in.withheld()) << "nothing up: the keys are the game's";
    ASSERT_TRUE(script("press Play"));
    ASSERT_TRUE(game->ads()->overlay().has_value()) << "Play asks for an interstitial";
    key("submit");
    EXPECT_TRUE(in.withheld());
    EXPECT_TRUE(game->ads()->overlay().has_value()) << "taken, but the close does not work yet";
    ASSERT_TRUE(script("wait 2.1"));
    key("space");
    EXPECT_FALSE(game->ads()->overlay().has_value());
    // Routed once more without a new key, now with no advert up, so that the game gets its keys
    // back.
    view.route_input(in, 1280.0f, 720.0f);
    EXPECT_FALSE(in.withheld());
    EXPECT_TRUE(active("Canvas/ModeSelection"));
}

// Buttons 1, 2 and 3 choose quality levels 1, 3 and 5. The values 0 and 4 lie just outside that
// range and must leave the level and the check marks as they were.
TEST_F(Menu, QualityButtonsSetThePresetAndItsCheckMark) {
    // The high preset asks for anti-aliasing 1; the platform knows 0, 2, 4 and 8
    // and keeps 0, saying so.
    struct Case {
        int button;
        int level;          // -1: unchanged
        bool asks_aa_one;   // the platform's refusal of 1 is logged
        const char* check;  // the one shown, or nullptr: unchanged
    };
    const Case cases[] = {{3, 5, true, "highCheck"},
                          {1, 1, false, "lowCheck"},
                          {2, 3, false, "mediumCheck"},
                          {0, -1, false, nullptr},
                          {4, -1, false, nullptr}};
    auto refusals = [&] {
        int n = 0;
        for (const auto& r : records("log"))
            n += r.value("text", "").find("anti-aliasing 1 is not") != std::string::npos;
        return n;
    };
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(script("press settingsDialoug true\nexpect active Canvas/SettingsDialog"));
    engine::Platform& p = game->platform();
    const std::string base = "Canvas/SettingsDialog/Panel/";
    const char* checks[] = {"LowQuality/lowCheck", "MediumQuality/mediumCheck",
                            "HighQuality/highCheck"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The state before the press is kept for two uses: the out-of-range cases must end with
        // the same level and marks, and the refusals are counted as a difference because the log
        // goes on growing.
        const int level = p.quality_level(), refused = refusals();
        std::vector<bool> shown;
        for (const char* k : checks)
            shown.push_back(active(base + k));
        ASSERT_TRUE(script("wait 0.1"));  // one click a frame is heard
        const int clicks = sounds_of("click");
        if (c.check) {
            ASSERT_TRUE(script("press changeQuality_Settings " + std::to_string(c.button)));
        } else {
            // No button carries 0 or 4, so the console press has to fail. The method is then
            // called directly to reach its own handling of such a value, which still plays the
            // click.
            EXPECT_FALSE(script("press changeQuality_Settings " + std::to_string(c.button)));
            menus().changeQuality_Settings(c.button);
        }
        EXPECT_EQ(sounds_of("click") - clicks, 1);
        EXPECT_EQ(p.quality_level(), c.level < 0 ? level : c.level);
        EXPECT_EQ(refusals() - refused, c.asks_aa_one ? 1 : 0);
        EXPECT_EQ(p.anti_aliasing(), 0);
        if (c.check) {
            EXPECT_EQ(p.vsync(), 0);
        }
        for (std::size_t i = 0; i < 3; ++i) {
            // One of the three paths ends with the expected name, so exactly that mark must be on
            // and the other two off. For 0 and 4 the marks seen before the call are expected, with
            // mediumCheck still on from button 2.
            const bool want = c.check ? std::string(checks[i]).ends_with(c.check) : shown[i];
            EXPECT_EQ(active(base + checks[i]), want) << checks[i];
        }
    }
    ASSERT_TRUE(script("press settingsDialoug false\nexpect inactive Canvas/SettingsDialog"));
}

// Follows a volume along its whole way: from the store to the slider when the dialog opens, and
// from a moved slider to the store and to the playing source. Music and effects get different
// values, so mixing up the two would show.
TEST_F(Menu, TheVolumeSlidersGoThroughTheSoundManagerAtOnce) {
    ASSERT_TRUE(open_menu("store-set savedVolume float 0.6"));
    const std::string base = "Canvas/SettingsDialog/Panel/";
    ASSERT_TRUE(script("press settingsDialoug true"));
    auto* effects = game->engine().find(base + "EffectsSlider")->get_component<engine::Slider>();
    EXPECT_FLOAT_EQ(effects->value, 0.6f) << "the slider opens at the stored volume";
    ASSERT_TRUE(script("slider " + base + "EffectsSlider 0.25\nslider " + base +
                       "MusicSlider 0.3\nexpect store savedVolume 0.25\nexpect store "
                       "savedMusicVolume 0.3"));
    // The manager comes from the first scene, which open_menu passes through. Its audio sources
    // are children found by index, so the constants must match the order of the children.
    auto* sm = game::SoundManager_Script::_instance.get();
    ASSERT_NE(sm, nullptr);
    auto source = [&](int child) {
        return sm->transform().child(child).game_object().get_component<engine::AudioSource>();
    };
    EXPECT_FLOAT_EQ(source(game::SoundManager_Script::kMusicChild)->volume, 0.3f);
    EXPECT_FLOAT_EQ(source(game::SoundManager_Script::kEffectsChild)->volume, 0.25f);
}

// The last tap decides. 5 then 2 puts stars out again and leads to mail, while 3 then 5 leads to
// the store. 3 and 4 are the two sides of the limit.
TEST_F(Menu, TheRatingDialogSendsHighRatingsToTheStoreAndLowOnesToMail) {
    struct Case {
        std::vector<int> taps;
        int lit;
        bool store_page;
    };
    const Case cases[] = {{{3}, 3, false}, {{4}, 4, true}, {{5, 2}, 2, false}, {{3, 5}, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps.back());
        ASSERT_TRUE(open_menu());
        ASSERT_TRUE(
            script("click Canvas/MainMenu/RateButton\nexpect active Canvas/RateDialog\n"
                   "expect inactive Canvas/RateDialog/Panel/RateUsBox/SubmitButton"));
        for (int n : c.taps)
            ASSERT_TRUE(script("press starCliked " + std::to_string(n)));
        engine::GameObject* stars = game->engine().find("Canvas/RateDialog/Panel/RateUsBox/Stars");
        int lit = 0;
        // A star is told lit by the name of its sprite, and each match adds 1 to the count.
        for (const auto& s : stars->children())
            lit += s->get_component<engine::Image>()->sprite.name == "star_lit";
        EXPECT_EQ(lit, c.lit);
        ASSERT_TRUE(
            script("press RateUsSubmit\nexpect active Canvas/RateDialog/Panel/ThanksBox\n"
                   "expect inactive Canvas/RateDialog/Panel/RateUsBox"));
        const auto urls = records("url");
        ASSERT_FALSE(urls.empty());
        // The last address recorded is the one the submit has just opened.
        const std::string url = urls.back().value("url", "");
        EXPECT_EQ(url.starts_with("mailto:"), !c.store_page) << url;
    }
}

// Each link must open exactly one address, in the order pressed. The first is checked by the end
// of its path and the second just for not being empty, so the addresses themselves can change
// without breaking the test.
TEST_F(Menu, MainMenuLinksOpenTheirAddressesAndExitAsksFirst) {
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(script("press privacyPolicy\npress moreAppsButton"));
    const auto urls = records("url");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_NE(urls[0].value("url", "").find("/privacy"), std::string::npos);
    EXPECT_FALSE(urls[1].value("url", "").empty());
    ASSERT_TRUE(
        script("press showExitAd\nexpect active Canvas/ExitDialog\npress Cancel\n"
               "expect inactive Canvas/ExitDialog\nexpect active Canvas/MainMenu"));
    // Opening the dialog and cancelling must not ask the program to quit; the request comes with
    // ExitApplication, from inside the dialog.
    EXPECT_FALSE(game->quit_requested());
    ASSERT_TRUE(script("press showExitAd\npress ExitApplication"));
    EXPECT_TRUE(game->quit_requested());
}

}  // namespace
}  // namespace playthrough
