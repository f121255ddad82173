// The slow-motion volume of chapters 3 and 5 (CheckTrigger): normal speed and a
// 55-degree view inside, slow motion and a 72-degree view after leaving, "start"
// bodies collected once; in other chapters the volume switches itself off. The
// cinematic view after leaving always hands back: once the car has landed, has
// left the cinematic camera's view, or after a few seconds at most.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"

#include "engine/graphics/graphics.hpp"
#include "game/missions/CheckTrigger.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using missions_test::kVolumeAt;
using missions_test::MissionScene;

struct SlowMotion : MissionScene {
    missions_test::Controller c;
    GameObject* trigger = nullptr;
    GameObject* cinematic = nullptr;
    engine::Camera* cam = nullptr;
    GameObject* burst = nullptr;
    missions_test::Vehicle car;

    void build(int chapter) {
        c = controller(chapter);
        cinematic = &object("CinematicCam");
        GameObject& view = object("ViewCam");
        cam = &view.add_component<engine::Camera>();
        cam->field_of_view = 72.0f;
        burst = &object("Burst");
        burst->tag = "burst";
        burst->transform().set_position(Vec3(0, -100, 0));
        trigger = &volume("SlowMo", kVolumeAt);
        trigger->transform().set_euler_angles(Vec3(0, 45, 0));
        auto& ct = trigger->add_component<game::CheckTrigger>();
        ct.cinematicCam.reset(cinematic);
        ct.cam.reset(cam);
        ct.particle.reset(burst);
        car = vehicle(&c);
        step();
    }
};

class SlowMotionChapter : public SlowMotion, public ::testing::WithParamInterface<int> {};

TEST_P(SlowMotionChapter, InsideRunsAtNormalSpeedAndNarrowsTheView) {
    build(GetParam());
    ASSERT_TRUE(trigger->active_self());
    eng.set_time_scale(0.5f);
    // Two frames of 0.01 s scaled time make the first physics step inside.
    move(*car.root, kVolumeAt);
    step();
    EXPECT_FALSE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
    run_real(4.0);
    EXPECT_NEAR(cam->field_of_view, 55.0f, 0.5f);
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
}

TEST_P(SlowMotionChapter, LeavingDropsToSlowMotionAndWidensTheViewOverFiveSeconds) {
    build(GetParam());
    move(*car.root, kVolumeAt);
    run_real(4.0);
    const float inside = cam->field_of_view;
    move(*car.root, Vec3(0, 0, -50));
    EXPECT_TRUE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 0.5f);
    run_scaled(2.5);
    EXPECT_GT(cam->field_of_view, inside + 1.0f);
    EXPECT_LT(cam->field_of_view, 71.5f);
    run_scaled(2.6);
    EXPECT_FLOAT_EQ(cam->field_of_view, 72.0f);
    // By now the cinematic view has handed back (its longest is 4 s of real
    // time), without cutting the widening short.
    EXPECT_FALSE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
}

// A car that leaves a volume and never comes back to one (the jump landing
// past every volume) is not stranded under the cinematic camera at half speed.
TEST_P(SlowMotionChapter, TheCinematicViewHandsBackAfterItsLongestTime) {
    build(GetParam());
    move(*car.root, kVolumeAt);
    move(*car.root, Vec3(0, 0, -50));
    ASSERT_TRUE(cinematic->active_self());
    run_real(game::CheckTrigger::kLongestCinematic - 0.1);
    EXPECT_TRUE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 0.5f);
    run_real(0.2);
    EXPECT_FALSE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
    // Driving in and out again starts a fresh cinematic view.
    move(*car.root, kVolumeAt);
    move(*car.root, Vec3(0, 0, -50));
    EXPECT_TRUE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 0.5f);
}

TEST_P(SlowMotionChapter, TheCinematicViewHandsBackWhenTheCarLeavesItsFrame) {
    build(GetParam());
    // A lens behind the exit, looking along -Z at where the car goes.
    cinematic->transform().set_position(Vec3(0, 2, 10));
    cinematic->transform().set_euler_angles(Vec3(0, 180, 0));
    cinematic->add_component<engine::Camera>().field_of_view = 40.0f;
    move(*car.root, kVolumeAt);
    move(*car.root, Vec3(0, 0, -50));  // straight ahead of the lens
    run_real(1.0);
    ASSERT_TRUE(cinematic->active_self());
    const struct {
        const char* where;
        Vec3 at;
    } outside[] = {{"off to the side", Vec3(40, 0, -50)},
                   {"above the frame", Vec3(0, 40, -50)},
                   {"behind the lens", Vec3(0, 0, 30)}};
    for (const auto& o : outside) {
        SCOPED_TRACE(o.where);
        move(*car.root, kVolumeAt);
        move(*car.root, Vec3(0, 0, -50));
        ASSERT_TRUE(cinematic->active_self());
        move(*car.root, o.at);
        step();
        EXPECT_FALSE(cinematic->active_self());
        EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
    }
}

TEST_P(SlowMotionChapter, TheCinematicViewHandsBackWhenTheCarLandsFromTheAir) {
    build(GetParam());
    GameObject& ground = object("Ground");
    ground.transform().set_position(Vec3(0, -10, 0));
    ground.add_component<engine::PlaneCollider>();
    // A lens that sees the whole jump, so only the landing can end the view.
    cinematic->transform().set_position(Vec3(0, -5, -80));
    cinematic->add_component<engine::Camera>().field_of_view = 72.0f;
    move(*car.root, kVolumeAt);
    ASSERT_TRUE(car.root->get_component<engine::CarController>()->has_vehicle());
    move(*car.root, Vec3(0, 0, -50));  // 10 m up: every wheel off the ground
    run_real(1.0);
    ASSERT_TRUE(cinematic->active_self());
    EXPECT_EQ(car.root->get_component<engine::CarController>()->wheels_on_ground(), 0);
    move(*car.root, Vec3(0, -9.4f, -50));  // down on its wheels
    step();
    EXPECT_FALSE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
}

TEST_P(SlowMotionChapter, AStartBodyIsCollectedOnce) {
    build(GetParam());
    GameObject& pickup = body_with_tag("start");
    auto& sound = pickup.add_component<engine::AudioSource>();
    sound.clip = engine::ClipName{"collect"};
    auto* collider = pickup.get_component<engine::BoxCollider>();
    move(pickup, kVolumeAt);
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(platform.vibrations, 1);
    EXPECT_EQ(sounds_of("collect"), 1);
    auto bursts = eng.find_all_with_tag("burst");
    ASSERT_EQ(bursts.size(), 2u);
    GameObject* copy = bursts[0] == burst ? bursts[1] : bursts[0];
    const Vec3 at = copy->transform().position();
    EXPECT_NEAR(glm::length(at - kVolumeAt), 0.0f, 1e-4);
    EXPECT_NEAR(copy->transform().euler_angles().y, 45.0f, 1e-3);

    run_scaled(1.0);
    EXPECT_EQ(platform.vibrations, 1);
    EXPECT_EQ(eng.find_all_with_tag("burst").size(), 2u);
    run_scaled(1.1);
    EXPECT_EQ(eng.find_all_with_tag("burst").size(), 1u);
}

TEST_P(SlowMotionChapter, NotesALevelWithACutsceneWhenEnabled) {
    engine::LogCapture log;
    build(GetParam());
    EXPECT_FALSE(log.contains("Has cut scene"));
    c.level_handler->hasCutScene = true;
    trigger->set_active(false);
    trigger->set_active(true);
    EXPECT_TRUE(log.contains("Has cut scene"));
}

INSTANTIATE_TEST_SUITE_P(Chapters, SlowMotionChapter, ::testing::Values(3, 5));

class OtherChapter : public SlowMotion, public ::testing::WithParamInterface<int> {};

TEST_P(OtherChapter, TheVolumeSwitchesItselfOff) {
    build(GetParam());
    EXPECT_FALSE(trigger->active_self());
    eng.set_time_scale(0.5f);
    move(*car.root, kVolumeAt);
    EXPECT_TRUE(cinematic->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 0.5f);
    EXPECT_FLOAT_EQ(cam->field_of_view, 72.0f);
}

INSTANTIATE_TEST_SUITE_P(Chapters, OtherChapter, ::testing::Values(0, 1, 2, 4));

}  // namespace
