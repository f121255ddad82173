// The level code's links to the free-roam handler, the helicopter controller
// and its follow camera: the controller starts free roam through the handler
// on chapter entry 4, a mission's targets follow the handler's fly mode, and
// the flying vehicle gets the follow camera and its reset.
#include <gtest/gtest.h>

#include "game/level/FreeModeHandler.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HelicopterController.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using level_test::LevelScene;
using testing_support::GameFixture;

TEST(FreeRoamLink, ChapterFourStartsTheHandlerOnChapterEntryFour) {
    GameFixture f;
    LevelScene s(f);
    auto& handler = s.chapters[4]->game_object().add_component<game::FreeModeHandler>();
    handler.rideCars.emplace_back(s.carTemplate);
    handler.PlayerPos.emplace_back(&f.eng.create_object("Start"));
    s.start(4, 0);
    EXPECT_EQ(handler.start_point(), 0);
    ASSERT_NE(handler.ride_car(), nullptr);
    EXPECT_EQ(s.ctl->carObject.get(), handler.ride_car());
    EXPECT_FALSE(s.ctl->free_mode_flying());
    handler.fly = true;
    EXPECT_TRUE(s.ctl->free_mode_flying());
}

TEST(FreeRoamLink, FlyModeArmsCheckpointsAndParkingOfAMission) {
    GameFixture f;
    LevelScene s(f);
    auto& handler = s.chapters[4]->game_object().add_component<game::FreeModeHandler>();
    s.start(4, 0);
    // A free-roam mission from a ride level list.
    game::LevelHandler* mission = s.handler(1, 3);
    for (bool fly : {false, true}) {
        handler.fly = fly;
        mission->parkingSpot->set_active(false);
        mission->checkpointObject->set_active(false);
        mission->TurnOnCheckPointsForFreeMode();
        EXPECT_TRUE(mission->picDropTarget->active_self());
        EXPECT_EQ(mission->parkingSpot->active_self(), fly);
        EXPECT_EQ(mission->checkpointObject->active_self(), fly);
    }
}

TEST(FreeRoamLink, FlyingVehicleGetsTheFollowCameraAndIsReset) {
    GameFixture f;
    LevelScene s(f);
    auto& follow = s.flyCamera->add_component<game::FollowTargetCamera>();
    engine::GameObject& heli = f.eng.templates().create_object("Heli");
    heli.tag = "Player";
    heli.add_component<game::HelicopterController>();
    heli.add_component<engine::AudioSource>();
    for (auto& lvl : s.chapters[2]->levelArray)
        lvl->get_component<game::LevelHandler>()->Cars[0] = &heli;
    auto& slider = f.eng.create_object("Throttle").add_component<engine::Slider>();
    slider.value = 0.8f;
    s.ctl->flyingSlider = &slider;

    s.start(2, 0);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    engine::GameObject* spawned = s.player();
    ASSERT_NE(spawned, nullptr);
    EXPECT_FALSE(s.ctl->isGroundCar);
    EXPECT_EQ(follow.Target.get(), spawned);
    EXPECT_TRUE(s.flyCamera->active_self());
    EXPECT_TRUE(s.flyControls->active_self());

    game::LevelHandler* lh = s.handler(2, 0);
    auto* real = spawned->get_component<game::HelicopterController>();
    real->isLanding = false;  // flying
    real->IsOnGround = false;
    real->SetEngineForce(30.0f);
    lh->ResetHelicopterController();
    EXPECT_TRUE(real->isLanding) << "the throttle cut plays the landing";
    EXPECT_TRUE(real->IsOnGround);
    EXPECT_FLOAT_EQ(real->EngineForce(), 0.0f);
    EXPECT_FLOAT_EQ(slider.value, 0.0f);

    // The helicopter chapter sets the vehicle's own source under the dialog.
    s.ctl->display_objective_dailoug();
    EXPECT_FLOAT_EQ(spawned->get_component<engine::AudioSource>()->volume, 0.15f);
    s.ctl->Ok_dailoug_pressed();
    EXPECT_FLOAT_EQ(spawned->get_component<engine::AudioSource>()->volume, 1.0f);
}

TEST(ChapterVehicles, DialogQuietensAndOkRestoresTheEngineSound) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    f.run_real(1.1);
    s.ctl->Cancel_dailoug_pressed();
    f.run_real(2.1);  // the vehicle reference is taken
    auto* car = s.player()->get_component<engine::CarController>();
    ASSERT_EQ(s.ctl->carObject.get(), s.player());
    f.run_real(28.0);
    ASSERT_TRUE(s.objective->active_self());
    EXPECT_FLOAT_EQ(car->min_engine_pitch, 0.15f);
    EXPECT_FLOAT_EQ(car->max_engine_pitch, 0.25f);
    EXPECT_FLOAT_EQ(car->max_engine_volume, 0.15f);
    s.ctl->Ok_dailoug_pressed();
    EXPECT_FLOAT_EQ(car->min_engine_pitch, 0.75f);
    EXPECT_FLOAT_EQ(car->max_engine_pitch, 1.75f);
    EXPECT_FLOAT_EQ(car->max_engine_volume, 0.85f);
}

}  // namespace
