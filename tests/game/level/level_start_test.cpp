// Level start: the start sequence per chapter, the objective dialog, the ride
// cancel, the vehicle reference, the design event and the HUD switches.
#include <gtest/gtest.h>

#include "tests/game/level/level_scene.hpp"

namespace {

using level_test::LevelScene;
using testing_support::GameFixture;

// Counted from the start, the dialog is checked at 0.9 s and 1.1 s, the ring at 1.95 s and 2.15 s,
// and the level's call at 4.0 s and 4.2 s. Every sound is tested just before and just after it is
// due, so both an early and a late one fail.
TEST(LevelStart, ChapterOneShowsLoadingThenDialogRingAndLevelCall) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    EXPECT_TRUE(s.loading->active_self());
    EXPECT_TRUE(s.chapters[1]->levelArray[0]->active_self());
    EXPECT_EQ(s.ctl->levelHandler.get(), s.handler(1, 0));

    f.run_real(0.9);
    EXPECT_TRUE(s.loading->active_self());
    EXPECT_FALSE(s.objective->active_self());
    f.run_real(0.2);
    EXPECT_FALSE(s.loading->active_self());
    ASSERT_TRUE(s.objective->active_self());
    // The dialog slows the world to 0.011 instead of stopping it. Waits behind it therefore have
    // to count real time: one second of scaled time would last about 91 real seconds here, and the
    // ring below would not be heard in time.
    EXPECT_FLOAT_EQ(s.time_scale(), 0.011f);
    EXPECT_EQ(s.objectiveLabel->text, "Objective 1.0");
    EXPECT_TRUE(s.cancelOption->active_self());
    EXPECT_TRUE(s.extraOption->active_self());

    // Ring 1 s of real time after the dialog opens, the level's call 2 s later.
    f.run_real(0.85);
    EXPECT_EQ(f.sounds_of("ring"), 0);
    f.run_real(0.2);
    EXPECT_EQ(f.sounds_of("ring"), 1);
    f.run_real(1.85);
    EXPECT_EQ(f.sounds_of("call"), 0);
    f.run_real(0.2);
    EXPECT_EQ(f.sounds_of("call"), 1);
    EXPECT_FLOAT_EQ(s.time_scale(), 0.011f);  // the world waits behind the dialog

    s.ctl->Ok_dailoug_pressed();
    EXPECT_FLOAT_EQ(s.time_scale(), 1.0f);
    EXPECT_FALSE(s.objective->active_self());
    ASSERT_NE(s.player(), nullptr);
    EXPECT_TRUE(s.handler(1, 0)->picDropTarget->active_self());
}

// The vehicle exists right after OK but does not respond to control yet. The checks at 1.9 s and
// 2.1 s bracket the two-second wait, after which the controller's vehicle reference must also be
// the spawned object.
TEST(LevelStart, VehicleReferenceTakesControlTwoRealSecondsAfterOk) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    auto* car = s.player()->get_component<engine::CarController>();
    ASSERT_NE(car, nullptr);
    f.run_real(1.9);
    EXPECT_FALSE(car->can_control);
    f.run_real(0.2);
    EXPECT_TRUE(car->can_control);
    EXPECT_EQ(s.ctl->carObject.get(), s.player());
}

struct ChapterLook {
    int chapter;
    bool open_world;  // chapters 3 and 5
};

class ChapterLooks : public ::testing::TestWithParam<ChapterLook> {};

// One flag decides nearly the whole look: open-world chapters swap the sky, drop the water and the
// damage panel, and show the balloons. The map height is the exception, as it follows the chapter
// number, for example 103 for chapter 3, which shows that the value is read per chapter.
TEST_P(ChapterLooks, SkyWaterMapDamageCancelAndBalloons) {
    const ChapterLook c = GetParam();
    GameFixture f;
    LevelScene s(f);
    s.start(c.chapter, 0);
    f.step(3);
    EXPECT_EQ(s.sky->sky.name, c.open_world ? "sky_dusk" : "sky_day");
    EXPECT_EQ(s.water->active_self(), !c.open_world);
    // Every chapter keeps its minimap (the dusk chapters' hidden one showed as
    // a blank grey box in the HUD's map panel).
    EXPECT_TRUE(s.mapPanel->active_self());
    EXPECT_EQ(s.damagePanel->active_self(), !c.open_world);
    EXPECT_EQ(s.balloons->active_self(), c.open_world);
    EXPECT_FALSE(s.mapArrow->active_self());
    EXPECT_FLOAT_EQ(s.minimap->height, 100.0f + c.chapter);
    if (c.open_world) {
        // No loading display, no dialog: the level starts at once.
        EXPECT_FALSE(s.cancelBtn->active_self());
        EXPECT_FALSE(s.loading->active_self());
        EXPECT_FALSE(s.objective->active_self());
        EXPECT_NE(s.player(), nullptr);
        EXPECT_FALSE(s.handler(c.chapter, 0)->picDropTarget->active_self());
        // In the other chapters the dialog opens about 1 s after the start, so waiting a further
        // second shows that it is absent here and not just late.
        f.run_real(1.0);
        EXPECT_FALSE(s.objective->active_self());
    } else {
        EXPECT_TRUE(s.cancelBtn->active_self());
        EXPECT_TRUE(s.loading->active_self());
    }
}

INSTANTIATE_TEST_SUITE_P(Chapters, ChapterLooks,
                         ::testing::Values(ChapterLook{0, false}, ChapterLook{1, false},
                                           ChapterLook{2, false}, ChapterLook{3, true},
                                           ChapterLook{5, true}));

// Chapter 4 plays without a level, so no level object may come on. The 1.5 s wait goes past the
// moment a dialog would open, and the scene name shows that a missing handler is not treated like
// an invalid level, which would return to the menu.
TEST(LevelStart, FreeRoamWithoutHandlerActivatesEnvAndNoLevel) {
    GameFixture f;
    LevelScene s(f);
    s.start(4, 0);
    f.run_real(1.5);
    EXPECT_TRUE(s.env->active_self());
    EXPECT_FALSE(s.cancelBtn->active_self());
    EXPECT_FALSE(s.objective->active_self());
    EXPECT_FALSE(s.loading->active_self());
    for (auto* ch : s.chapters)
        for (auto& lvl : ch->levelArray)
            EXPECT_FALSE(lvl->active_self()) << lvl->name;
    EXPECT_EQ(f.scene_name(), "Level1");
}

// After a cancel the vehicle is usable but there is no target, and the offer comes back 30 s
// later, checked at 29.5 s and 30.5 s. The second dialog has no cancel option, so the ride can be
// refused once.
TEST(LevelStart, CancelledRidePlaysWithoutTargetAndReopensWithoutCancelOption) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    f.run_real(1.1);
    ASSERT_TRUE(s.objective->active_self());
    s.ctl->Cancel_dailoug_pressed();
    EXPECT_FALSE(s.objective->active_self());
    EXPECT_TRUE(s.ctl->isCancelRide);
    EXPECT_FLOAT_EQ(s.time_scale(), 1.0f);
    game::LevelHandler* lh = s.handler(1, 0);
    EXPECT_FALSE(lh->picDropTarget->active_self());
    ASSERT_NE(s.player(), nullptr);

    f.run_real(29.5);
    EXPECT_FALSE(s.objective->active_self());
    f.run_real(1.0);
    ASSERT_TRUE(s.objective->active_self());
    EXPECT_FALSE(s.cancelOption->active_self());
    EXPECT_FLOAT_EQ(s.time_scale(), 0.011f);

    // The pointer is kept from before OK, so comparing it afterwards detects a replaced vehicle,
    // and the tag count detects an added one. Control is checked without running a frame: the
    // vehicle has been driven already and must not go through the two-second wait again.
    engine::GameObject* car = s.player();
    s.ctl->Ok_dailoug_pressed();
    EXPECT_FALSE(s.ctl->isCancelRide);
    EXPECT_TRUE(lh->picDropTarget->active_self());
    EXPECT_EQ(s.player(), car);  // the vehicle is not spawned a second time
    EXPECT_EQ(f.eng.find_all_with_tag("Player").size(), 1u);
    EXPECT_TRUE(car->get_component<engine::CarController>()->can_control);
}

struct StartEvent {
    int chapter;
    int level;
    const char* name;
};

class StartEvents : public ::testing::TestWithParam<StartEvent> {};

// Chapter and level are stored from zero but reported from one, so chapter 0, level 2 gives 1_3,
// and level 9 gives 10. Two frames are run before counting, so that an event repeated per frame
// would show up as a second entry.
TEST_P(StartEvents, SentOncePerStart) {
    const StartEvent e = GetParam();
    GameFixture f;
    LevelScene s(f);
    s.start(e.chapter, e.level);
    f.step(2);
    const auto events = f.design_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], e.name);
    EXPECT_EQ(f.store.get_int("ChartBoastPart", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, StartEvents,
                         ::testing::Values(StartEvent{0, 2, "StartedLevelNo_1_3"},
                                           StartEvent{2, 9, "StartedLevelNo_3_10"},
                                           StartEvent{1, 0, "StartedLevelNo_2_1"}));

TEST(LevelStart, StoredLevelOutsideTheChapterReturnsToTheMenu) {
    struct Case {
        int chapter_count;
        int chapter;
        int level;
    };
    // With ten levels per chapter the valid indices are 0 to 9, so 10 is the first one outside.
    // The other cases are a level too high in an open-world chapter, chapter 2 where just 0 and 1
    // exist, and a negative level.
    for (const Case c : {Case{6, 1, 10}, Case{6, 3, 12}, Case{2, 2, 0}, Case{6, 0, -1}}) {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " level " << c.level);
        GameFixture f;
        LevelScene s(f, 10, c.chapter_count);
        s.start(c.chapter, c.level);
        // Nothing may be switched on between the start and the change of scene, so the levels and
        // the loading display are checked before the frame that brings in the menu.
        EXPECT_FALSE(s.loading->active_self());
        for (auto* ch : s.chapters)
            for (auto& lvl : ch->levelArray)
                EXPECT_FALSE(lvl->active_self());
        f.step();
        EXPECT_EQ(f.scene_name(), "MainMenu");
        // A level that does not exist is not announced, nor is a menu advert made due.
        EXPECT_EQ(f.records("design_event").size(), 0u);
        EXPECT_FALSE(f.store.has("ChartBoastPart"));
    }
}

// The gameplay music: barely audible while the level loads, low under the
// objective dialog, up once the dialog closes (OK or cancel) and the level is
// set up, or at once in a chapter that opens without the dialog.
TEST(LevelStart, MusicVolumeFollowsTheDialog) {
    // Each row starts a chapter, runs one frame, performs its action and then compares the volume.
    // The lambdas capture nothing, which is what lets them be stored as plain function pointers;
    // whatever they need has to come from the scene argument.
    struct Case {
        const char* when;
        int chapter;
        void (*act)(LevelScene&);
        float volume;
    };
    const Case cases[] = {
        {"created", 1, [](LevelScene&) {}, 0.005f},
        {"objective dialog", 1, [](LevelScene& s) { s.f.run_real(1.1); }, 0.05f},
        {"OK", 1,
         [](LevelScene& s) {
             s.f.run_real(1.1);
             s.ctl->Ok_dailoug_pressed();
         },
         0.5f},
        {"cancel", 1,
         [](LevelScene& s) {
             s.f.run_real(1.1);
             s.ctl->Cancel_dailoug_pressed();
         },
         0.5f},
        {"level set-up", 1,
         [](LevelScene& s) {
             s.f.run_real(1.1);
             // Set-up is called directly while the dialog is still open, which shows that it
             // raises the music by itself and does not depend on the OK or cancel handler having
             // done so.
             s.handler(1, 0)->InitializeLevel();
         },
         0.5f},
        {"reopened after a cancel", 1,
         [](LevelScene& s) {
             s.f.run_real(1.1);
             s.ctl->Cancel_dailoug_pressed();
             s.f.run_real(30.1);
         },
         0.05f},
        {"dusk chapter, no dialog", 3, [](LevelScene&) {}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        GameFixture f;
        // The sound manager is made before the level scene so that it is there when the level
        // starts and sets its first volume.
        game::SoundManager_Script& sm = level_test::make_sound_manager(f);
        engine::AudioSource* music = sm.source(game::SoundManager_Script::kMusicChild);
        ASSERT_NE(music, nullptr);
        LevelScene s(f);
        s.start(c.chapter, 0);
        f.step();
        c.act(s);
        EXPECT_FLOAT_EQ(music->volume, c.volume);
    }
}

TEST(LevelStart, CountersResetAndTheFirstControllerStaysTheInstance) {
    GameFixture f;
    LevelScene s(f);
    // The counters get values other than zero before the start; otherwise the zeros checked below
    // would prove nothing about the reset.
    s.ctl->civilainCasualityCount = 2;
    s.ctl->hurdleCount = 3;
    s.start(1, 0);
    EXPECT_EQ(s.ctl->civilainCasualityCount, 0);
    EXPECT_EQ(s.ctl->hurdleCount, 0);
    EXPECT_EQ(game::Gameplay_Script_Handler::_instance.get(), s.ctl);

    // A second live controller leaves the instance as it was.
    auto& other = f.eng.create_object("Second").add_component<game::Gameplay_Script_Handler>();
    EXPECT_NE(&other, s.ctl);
    EXPECT_EQ(game::Gameplay_Script_Handler::_instance.get(), s.ctl);
}

// The HUD after the vehicle is ready: ground or flying controls, damage bar,
// and the vehicle's sounds switched with it.
TEST(LevelHud, GroundVehicleSoundsParentFollowsTheHud) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    engine::GameObject* car = s.player();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(s.minimap->target.get(), car);
    EXPECT_TRUE(s.ctl->isGroundCar);
    EXPECT_TRUE(s.groundControls->active_self());
    EXPECT_FALSE(s.flyControls->active_self());
    engine::GameObject* sounds = car->child(0);  // Car/Sounds/Engine
    ASSERT_NE(sounds, nullptr);

    // The engine source sits under a Sounds object, so hiding the HUD can silence the vehicle by
    // switching that parent off. The vehicle itself has to stay active, as deactivating it would
    // stop its other components too.
    s.ctl->hide_all_game_play_buttons();
    for (auto* o : {s.gp1, s.gp2, s.gp3, s.damagePanel, s.mapObject})
        EXPECT_FALSE(o->active_self()) << o->name;
    EXPECT_FALSE(sounds->active_self());
    EXPECT_TRUE(car->active_self());
    s.ctl->show_all_game_play_buttons();
    for (auto* o : {s.gp1, s.gp2, s.gp3, s.damagePanel, s.mapObject})
        EXPECT_TRUE(o->active_self()) << o->name;
    EXPECT_TRUE(sounds->active_self());
}

// One source is on the vehicle itself and one on a child, so no object below the root holds both
// and switching off a parent would take the vehicle with it. They are muted instead, and both must
// be unmuted when the HUD returns.
TEST(LevelHud, FlyingVehicleSourcesAreMutedAndFlyingControlsShown) {
    for (int chapter : {1, 3}) {
        SCOPED_TRACE(chapter);
        GameFixture f;
        LevelScene s(f);
        s.start(chapter, 0);
        f.step();
        // A flying vehicle: sources on the vehicle, no car controller.
        auto& heli = f.eng.create_object("Heli");
        auto& a = level_test::child(f.eng, heli, "Rotor").add_component<engine::AudioSource>();
        auto& b = heli.add_component<engine::AudioSource>();
        // The HUD code reaches the vehicle through the minimap's target, so pointing the minimap
        // at a hand-made object is enough to stand in for a spawned helicopter.
        s.minimap->target.reset(&heli);
        s.ctl->isGroundCar = false;

        s.ctl->hide_all_game_play_buttons();
        EXPECT_TRUE(a.mute);
        EXPECT_TRUE(b.mute);
        EXPECT_TRUE(heli.active_self());
        s.ctl->show_all_game_play_buttons();
        EXPECT_FALSE(a.mute);
        EXPECT_FALSE(b.mute);
        EXPECT_TRUE(s.flyControls->active_self());
        EXPECT_FALSE(s.groundControls->active_self());
        // Showing the HUD must not undo the chapter's look: the damage panel comes back in chapter
        // 1 and stays hidden in chapter 3.
        EXPECT_EQ(s.damagePanel->active_self(), chapter != 3);
    }
}

// Here the source's parent is the car, not a separate sounds object as in Car/Sounds/Engine.
// Switching that parent off would make the whole car disappear, so a ground vehicle built this way
// falls back to muting.
TEST(LevelHud, GroundVehicleWithoutACommonSoundParentStaysOnAndIsMuted) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    auto& car = f.eng.create_object("LooseCar");
    auto& src = level_test::child(f.eng, car, "Horn").add_component<engine::AudioSource>();
    s.minimap->target.reset(&car);
    s.ctl->isGroundCar = true;
    s.ctl->hide_all_game_play_buttons();
    EXPECT_TRUE(car.active_self());
    EXPECT_TRUE(src.mute);
    s.ctl->show_all_game_play_buttons();
    EXPECT_FALSE(src.mute);
}

// With no minimap target there is no vehicle to search. The hide must cope with the empty
// reference, collect no sources and still switch the controls, and the following show must work
// from that empty list.
TEST(LevelHud, HideWithoutVehicleSoundsOnlyTogglesControls) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    s.minimap->target.reset();
    s.ctl->hide_all_game_play_buttons();
    EXPECT_TRUE(s.ctl->collected_audios().empty());
    EXPECT_FALSE(s.gp1->active_self());
    s.ctl->show_all_game_play_buttons();
    EXPECT_TRUE(s.gp1->active_self());
}

}  // namespace
