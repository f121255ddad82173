// Level set-up: the opening routine with and without a cutscene, targets per
// chapter, the camera pull-back, the driver rule and the lent vehicle.
#include <gtest/gtest.h>

#include "tests/game/level/level_scene.hpp"

namespace {

using level_test::LevelScene;
using testing_support::GameFixture;

TEST(LevelSetup, WithoutCutsceneTheVehicleSpawnsAndTheHudReturnsAtOnce) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 2);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    engine::GameObject* car = s.player();
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(car->transform().position().z, 22.0f, 1e-4f);
    EXPECT_NEAR(car->transform().position().x, 10.0f, 1e-4f);
    EXPECT_EQ(s.ctl->carObject.get(), car);
    EXPECT_TRUE(s.gp1->active_self());
    EXPECT_TRUE(s.carCamera->active_self());
    EXPECT_EQ(s.carCamera->get_component<engine::CarCamera>()->target.get(), car);
    EXPECT_EQ(s.minimap->target.get(), car);
}

// Times counted from OK: the first fade ends at 1 s and the second at 2 s, which turns the sitting
// part on, and 3 s later the vehicle spawns. The checks at 2.05 s, 4.9 s and 5.1 s bracket those
// moments, so changing one duration means moving the later waits too.
TEST(LevelSetup, OnlyTheSittingPartRunsTwoFadesThenThreeSeconds) {
    GameFixture f;
    LevelScene s(f);
    game::LevelHandler* lh = s.handler(1, 0);
    auto& cut = f.eng.create_object("Cutscene");
    cut.set_active(false);
    auto& sitting = level_test::child(f.eng, cut, "Sitting");
    sitting.set_active(false);
    lh->hasCutScene = true;
    lh->cutscene = &cut;
    lh->sittingPart = &sitting;
    s.start(1, 0);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    EXPECT_TRUE(cut.active_self());
    EXPECT_TRUE(s.fade->active_self());
    EXPECT_FALSE(s.gp1->active_self());
    f.run_real(1.05);
    EXPECT_TRUE(s.fade->active_self());  // the second fade follows the first at once
    f.run_real(1.0);
    EXPECT_FALSE(s.fade->active_self());
    EXPECT_TRUE(sitting.active_self());
    f.run_real(2.85);
    EXPECT_EQ(s.player(), nullptr);
    EXPECT_FALSE(s.gp1->active_self());
    f.run_real(0.2);
    EXPECT_NE(s.player(), nullptr);
    EXPECT_FALSE(cut.active_self());
    EXPECT_TRUE(s.gp1->active_self());
}

// The second OK comes 0.5 s after the first. At 1.9 s after it, 2.4 s have passed since the first,
// whose own 2 s of fades would be over by then; a null player there shows that the first run was
// dropped. At 2.2 s the restarted run has ended, and the tag count would reveal a duplicate
// vehicle.
TEST(LevelSetup, ASecondOkDuringTheCutsceneStartsItOverWithOneVehicle) {
    GameFixture f;
    LevelScene s(f);
    game::LevelHandler* lh = s.handler(1, 0);
    auto& cut = f.eng.create_object("Cutscene");
    cut.set_active(false);
    lh->hasCutScene = true;
    lh->cutscene = &cut;
    s.start(1, 0);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    f.run_real(0.5);
    s.ctl->Ok_dailoug_pressed();
    f.run_real(1.9);
    EXPECT_EQ(s.player(), nullptr);  // the second opening has 2 s of fades to run
    f.run_real(0.3);
    EXPECT_EQ(f.eng.find_all_with_tag("Player").size(), 1u);
    EXPECT_TRUE(s.gp1->active_self());
}

// These chapters open without a dialog, so the vehicle exists as soon as start returns and no OK
// is sent. The camera reaches its final distance 2 s later, checked at 1.9 s and 2.1 s. A new
// fixture per chapter keeps the first pass from leaving state for the second.
TEST(LevelSetup, OpenWorldChaptersSkipTheTargetAndPullTheCameraBack) {
    for (int chapter : {3, 5}) {
        SCOPED_TRACE(chapter);
        GameFixture f;
        LevelScene s(f);
        s.start(chapter, 0);
        auto* cam = s.carCamera->get_component<engine::CarCamera>();
        EXPECT_FALSE(s.handler(chapter, 0)->picDropTarget->active_self());
        ASSERT_NE(s.player(), nullptr);
        f.run_real(1.9);
        EXPECT_NE(cam->distance, 12.0f);
        f.run_real(0.2);
        EXPECT_FLOAT_EQ(cam->distance, 12.0f);
        EXPECT_FLOAT_EQ(cam->height, 5.0f);
    }
}

TEST(LevelSetup, HelicopterChapterCancelHidesCheckpointsAndOkBringsThemBack) {
    GameFixture f;
    LevelScene s(f);
    game::LevelHandler* lh = s.handler(2, 0);
    // The checkpoints are switched on by hand first, so that the cancel has something to hide and
    // the check after it cannot pass by default.
    lh->checkpointObject->set_active(true);
    s.start(2, 0);
    f.run_real(1.1);
    s.ctl->Cancel_dailoug_pressed();
    EXPECT_FALSE(lh->checkpointObject->active_self());
    EXPECT_FALSE(lh->parkingSpot->active_self());
    // A cancelled dialog comes back after 30 s, so 31 s is enough to have it open again before OK
    // is pressed.
    f.run_real(31.0);
    ASSERT_TRUE(s.objective->active_self());
    s.ctl->Ok_dailoug_pressed();
    EXPECT_TRUE(lh->checkpointObject->active_self());
    EXPECT_TRUE(lh->parkingSpot->active_self());
    EXPECT_TRUE(lh->picDropTarget->active_self());
}

// Times from OK: the helicopter is reset by 2.1 s while the fade is still on, and the arrow is up
// by 3.6 s. It is still up at 7.4 s and gone at 7.8 s, so a four-second display fits only if it
// began between 3.4 s and 3.6 s.
TEST(LevelSetup, HelicopterCutsceneAfterCancelShowsTheMapArrowForFourSeconds) {
    GameFixture f;
    LevelScene s(f);
    game::LevelHandler* lh = s.handler(2, 0);
    auto& cut = f.eng.create_object("Cutscene");
    cut.set_active(false);
    lh->hasCutScene = true;
    lh->cutscene = &cut;
    s.start(2, 0);
    f.run_real(1.1);
    s.ctl->Cancel_dailoug_pressed();  // no cutscene, the vehicle spawns
    engine::GameObject* heli = s.player();
    ASSERT_NE(heli, nullptr);
    // The helicopter is lifted to 30 so that the later height of 0 can come from the reset and not
    // from where it spawned.
    heli->transform().set_position({0.0f, 30.0f, 0.0f});
    f.run_real(31.0);
    s.ctl->Ok_dailoug_pressed();
    // Two empty parts: 1 s fade, 1 s fade, then the helicopter is reset.
    f.run_real(2.1);
    EXPECT_TRUE(s.fade->active_self());
    EXPECT_NEAR(heli->transform().position().y, 0.0f, 1e-4f);
    EXPECT_FALSE(s.mapArrow->active_self());
    f.run_real(1.5);
    EXPECT_TRUE(s.mapArrow->active_self());
    EXPECT_FALSE(s.fade->active_self());
    f.run_real(3.8);
    EXPECT_TRUE(s.mapArrow->active_self());
    f.run_real(0.4);
    EXPECT_FALSE(s.mapArrow->active_self());
}

struct Driver {
    int chapter;
    int car;
    bool driver;
};

class DriverRule : public ::testing::TestWithParam<Driver> {};

// The cases sit on both edges of the rule: in chapter 0, vehicle 3 still gets a driver and vehicle
// 4 does not, while chapter 1 refuses even vehicle 0.
TEST_P(DriverRule, OnlyChapterZeroWithTheFirstFourVehicles) {
    const Driver d = GetParam();
    GameFixture f;
    LevelScene s(f);
    // Five more templates per level make indices 0 to 4 valid. Without them vehicle 3 or 4 would
    // take the missing-template fallback, and the rule would not be tested with the requested
    // vehicle.
    for (auto* ch : s.chapters)
        for (auto& lvl : ch->levelArray)
            for (int i = 0; i < 5; ++i)
                lvl->get_component<game::LevelHandler>()->Cars.emplace_back(s.carTemplate);
    s.start(d.chapter, 0, d.car);
    f.step();
    EXPECT_EQ(s.handler(d.chapter, 0)->isDriver, d.driver);
    EXPECT_EQ(s.handler(d.chapter, 0)->CarNumber, d.car);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, DriverRule,
                         ::testing::Values(Driver{0, 3, true}, Driver{0, 0, true},
                                           Driver{0, 4, false}, Driver{1, 0, false}));

// A start is used up when a level is activated while the chosen vehicle is the lent one, here 3.
// From 2 the count goes to 1, then 0, and the third start leaves it at 0, not -1. Reading with a
// default of -1 tells a missing key from a real zero.
TEST(LentVehicle, EachLevelStartWithItUsesOneStart) {
    GameFixture f;
    LevelScene s(f);
    f.store.set_int("REWARDED_VEHICLE", 3);
    f.store.set_int("REWARDED_VEHICLE_COUNT", 2);
    game::GameConstants::carNumber = 3;
    const int expected[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        s.chapters[1]->levelArray[static_cast<std::size_t>(i)]->set_active(true);
        f.step();
        EXPECT_EQ(f.store.get_int("REWARDED_VEHICLE_COUNT", -1), expected[i]) << i;
    }
    // The count is refilled and another vehicle chosen, on a level not yet activated in this test,
    // since activation is what triggers the deduction. The 2 must survive.
    f.store.set_int("REWARDED_VEHICLE_COUNT", 2);
    game::GameConstants::carNumber = 1;
    s.chapters[1]->levelArray[5]->set_active(true);
    f.step();
    EXPECT_EQ(f.store.get_int("REWARDED_VEHICLE_COUNT", -1), 2);
}

TEST(LevelSetup, MissingVehicleTemplateFallsBackToTheFirstOne) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0, 4);  // only vehicle 0 is authored
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    EXPECT_NE(s.player(), nullptr);
    EXPECT_TRUE(s.gp1->active_self());
}

TEST(LevelSetup, EnvironmentComesOnWithTheLevel) {
    GameFixture f;
    LevelScene s(f);
    auto& env = f.eng.create_object("LevelEnv");
    env.set_active(false);
    s.handler(1, 1)->environment = &env;
    s.start(1, 1);
    EXPECT_TRUE(env.active_self());
}

// The body is a separate object with no link to the level besides its tag, so the scaling has to
// find it that way. Width alone changes, from 1.0 to 1.1.
TEST(LevelSetup, BodyScaleWidensTheTaggedBody) {
    GameFixture f;
    LevelScene s(f);
    auto& body = f.eng.create_object("Body");
    body.tag = "body";
    s.start(1, 0);
    s.handler(1, 0)->CarBodyScale();
    EXPECT_FLOAT_EQ(body.transform().local_scale().x, 1.1f);
    EXPECT_FLOAT_EQ(body.transform().local_scale().y, 1.0f);
}

}  // namespace
