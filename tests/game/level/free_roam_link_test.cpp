// The level code drives three components of other modules by their registered
// names (the free-roam handler, the helicopter controller and its follow
// camera). Stand-ins registered under those names check that the calls and
// fields reach them, and that a missing one only costs a log line.
#include <gtest/gtest.h>

#include "game/level/by_name.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using level_test::LevelScene;
using testing_support::GameFixture;

struct FakeFreeMode : engine::Component {
    bool fly = false;
    int initialised = 0;
    void InitializeMode() { ++initialised; }
    void fields(engine::Fields& f) override { f("fly", fly); }
};

struct FakeHelicopter : engine::Component {
    bool IsOnGround = false;
    float EngineForce = 9.0f;
    int animations = 0;
    void AnimationManager() { ++animations; }
    void fields(engine::Fields& f) override {
        f("IsOnGround", IsOnGround);
        f("EngineForce", EngineForce);
    }
};

struct FakeFollowCamera : engine::Component {
    engine::Ref<engine::GameObject> Target;
    void fields(engine::Fields& f) override { f("Target", Target); }
};

void register_fakes(engine::ComponentRegistry& reg) {
    reg.add<FakeFreeMode>("FreeModeHandler").op("InitializeMode", &FakeFreeMode::InitializeMode);
    reg.add<FakeHelicopter>("HelicopterController")
        .op("AnimationManager", &FakeHelicopter::AnimationManager);
    reg.add<FakeFollowCamera>("FollowTargetCamera");
}

TEST(FreeRoamLink, ChapterFourStartsTheHandlerOnChapterEntryFour) {
    GameFixture f;
    register_fakes(f.eng.registry());
    LevelScene s(f);
    auto& handler = s.chapters[4]->game_object().add_component<FakeFreeMode>();
    s.start(4, 0);
    EXPECT_EQ(handler.initialised, 1);
    EXPECT_FALSE(s.ctl->free_mode_flying());
    handler.fly = true;
    EXPECT_TRUE(s.ctl->free_mode_flying());
}

TEST(FreeRoamLink, FlyModeArmsCheckpointsAndParkingOfAMission) {
    GameFixture f;
    register_fakes(f.eng.registry());
    LevelScene s(f);
    auto& handler = s.chapters[4]->game_object().add_component<FakeFreeMode>();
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
    register_fakes(f.eng.registry());
    LevelScene s(f);
    auto& follow = s.flyCamera->add_component<FakeFollowCamera>();
    engine::GameObject& heli = f.eng.templates().create_object("Heli");
    heli.tag = "Player";
    heli.add_component<FakeHelicopter>();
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
    lh->ResetHelicopterController();
    auto* fake = spawned->get_component<FakeHelicopter>();
    EXPECT_EQ(fake->animations, 1);
    EXPECT_TRUE(fake->IsOnGround);
    EXPECT_FLOAT_EQ(fake->EngineForce, 0.0f);
    EXPECT_FLOAT_EQ(slider.value, 0.0f);

    // The helicopter chapter sets the vehicle's own source under the dialog.
    s.ctl->display_objective_dailoug();
    EXPECT_FLOAT_EQ(spawned->get_component<engine::AudioSource>()->volume, 0.15f);
    s.ctl->Ok_dailoug_pressed();
    EXPECT_FLOAT_EQ(spawned->get_component<engine::AudioSource>()->volume, 1.0f);
}

TEST(ByName, ReportsMissingTypesOperationsAndFields) {
    GameFixture f;
    register_fakes(f.eng.registry());
    auto& o = f.eng.create_object("Thing");
    auto& heli = o.add_component<FakeHelicopter>();
    EXPECT_EQ(game::by_name::component(&o, "HelicopterController"), &heli);
    EXPECT_EQ(game::by_name::component(&o, "FreeModeHandler"), nullptr);
    EXPECT_EQ(game::by_name::component(nullptr, "HelicopterController"), nullptr);
    EXPECT_FALSE(game::by_name::call(heli, "NoSuchOperation"));
    EXPECT_FALSE(game::by_name::write_bool(heli, "EngineForce", true));  // wrong kind
    EXPECT_FALSE(game::by_name::write_float(heli, "Missing", 1.0f));
    bool b = true;
    EXPECT_FALSE(game::by_name::read_bool(heli, "Missing", b));
    EXPECT_TRUE(b);  // left as it was
    EXPECT_TRUE(game::by_name::read_bool(heli, "IsOnGround", b));
    EXPECT_FALSE(b);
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
