// Water and respawn checkpoints: the first fall puts the vehicle back at the
// level's respawn point, frozen for 0.4 s of real time; the second fails the
// level 0.75 s of real time after entry; a checkpoint passed on the way moves
// the respawn point to one unit above the pass, with its heading.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "game/hazards/SpawnTransform.hpp"
#include "game/hazards/WaterTrigger.hpp"
#include "tests/game/hazards/hazard_scene.hpp"
#include "tests/support/expect_vec.hpp"

namespace {

using engine::Vec3;
using hazards_test::HazardScene;

const Vec3 kWaterAt(0, -2, 0);

struct Water : HazardScene {
    engine::GameObject& water = volume("Water", kWaterAt);
    game::WaterTrigger& trigger = water.add_component<game::WaterTrigger>();
    hazards_test::Car k = car();
    Water() { step(); }

    // Heading of the vehicle in degrees, [0, 360).
    float heading() const {
        const Vec3 f = k.root().transform().forward();
        float deg = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
        return deg < 0 ? deg + 360.0f : deg;
    }
};

// The delays are real time: the same under the objective dialog's near-stop.
struct Timing {
    const char* name;
    float time_scale;
};
class WaterTiming : public Water, public ::testing::WithParamInterface<Timing> {};

TEST_P(WaterTiming, FirstFallRespawnsFrozenForPointFourSecondsSecondFailsAfterPointSevenFive) {
    move(k.root(), kWaterAt);
    eng.set_time_scale(GetParam().time_scale);
    EXPECT_TRUE(trigger.isFailureAllowed);
    EXPECT_TRUE(k.body().is_kinematic);
    testing_support::expect_near(k.root().transform().position(), player_pos.transform().position(),
                                 1e-4f);
    EXPECT_NEAR(heading(), 30.0f, 0.01f);
    run_real(0.36);
    EXPECT_TRUE(k.body().is_kinematic);
    run_real(0.06);
    EXPECT_FALSE(k.body().is_kinematic);
    testing_support::expect_near(k.body().velocity(), Vec3(0.0f), 1e-4f);
    EXPECT_FALSE(failed());

    eng.set_time_scale(1.0f);
    move(k.root(), kWaterAt);
    eng.set_time_scale(GetParam().time_scale);
    run_real(0.7);
    EXPECT_FALSE(failed());
    run_real(0.08);
    EXPECT_TRUE(failed());
    EXPECT_EQ(vibrations(), 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, WaterTiming,
                         ::testing::Values(Timing{"Normal", 1.0f}, Timing{"NearStop", 0.011f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Water, EitherTaggedColliderAloneIsAFallAndBothTogetherAreOne) {
    // Both of the car's colliders enter on one step: one fall, not a respawn and a failure.
    move(k.root(), kWaterAt);
    run_real(1.0);
    EXPECT_FALSE(failed());

    // The hull alone (the body collider untagged) still counts as the second fall.
    k.v.park->game_object().tag = "Untagged";
    move(k.root(), kWaterAt);
    run_real(0.8);
    EXPECT_TRUE(failed());
}

TEST_F(Water, EachFallSplashesOnceHoweverManyOfTheCarsCollidersGoIn) {
    add_clip("splash");
    water.add_component<engine::AudioSource>().clip = engine::ClipName{"splash"};
    move(k.root(), kWaterAt);  // hull and body collider on one step
    run_real(1.0);
    EXPECT_EQ(sounds_of("splash"), 1);
    move(k.root(), kWaterAt);
    run_real(1.0);  // sinking and failing: no splash again
    EXPECT_EQ(sounds_of("splash"), 2);
}

TEST_F(Water, BodiesWithOtherTagsNeitherFallNorArm) {
    for (const char* tag : {"Traffic", "Untagged", "Passenger", "body"}) {
        engine::GameObject& other = body_with_tag(tag);
        move(other, kWaterAt);
        run_real(1.0);
        move(other, Vec3(0, 0, -80));
    }
    EXPECT_FALSE(trigger.isFailureAllowed);
    EXPECT_FALSE(failed());
}

TEST_F(Water, ARespawnPointInTheWaterFailsOnReleaseInsteadOfLeavingTheCarThere) {
    player_pos.transform().set_position(kWaterAt + Vec3(0.5f, 0, 0));
    move(k.root(), kWaterAt);
    run_real(0.5);  // released, still in the water
    EXPECT_FALSE(failed());
    run_real(0.8);
    EXPECT_TRUE(failed());
}

// With nowhere to put it back (and no recovery of its own) the car would sit in
// the water for ever: the level fails instead.
TEST_F(Water, WithoutARespawnPointTheFallIsLoggedAndAStrandedCarFailsTheLevel) {
    c.level_handler->PlayerPos.reset();
    engine::LogCapture log;
    move(k.root(), kWaterAt);
    EXPECT_TRUE(log.contains("no PlayerPos"));
    EXPECT_FALSE(failed());
    run_real(0.8);
    EXPECT_TRUE(failed());
}

// A checkpoint passed at some heading (and tilt) moves the respawn point to one unit
// above the pass, level, with that heading; the next fall puts the car there.
struct Pass {
    const char* name;
    Vec3 at;
    Vec3 euler;  // pitch, yaw, roll in degrees at the pass
    float heading;
};
class Checkpoint : public Water, public ::testing::WithParamInterface<Pass> {
public:
    engine::GameObject& spawn = volume("SpawnPoint", Vec3(40, 0, 0));
    game::SpawnTransform& st = spawn.add_component<game::SpawnTransform>();
};

TEST_P(Checkpoint, WaterPutsTheCarOneUnitAboveThePassWithItsHeading) {
    const Pass& p = GetParam();
    step();
    k.root().transform().set_rotation(engine::euler(p.euler));
    move(k.root(), p.at);
    testing_support::expect_near(player_pos.transform().position(), p.at + Vec3(0, 1, 0), 1e-4f);
    move(k.root(), Vec3(0, 0, -50));
    move(k.root(), kWaterAt);
    testing_support::expect_near(k.root().transform().position(), p.at + Vec3(0, 1, 0), 1e-4f);
    EXPECT_NEAR(heading(), p.heading, 0.01f);
    EXPECT_NEAR(k.root().transform().up().y, 1.0f, 1e-4f);  // level, not tipped
}

INSTANTIATE_TEST_SUITE_P(Passes, Checkpoint,
                         ::testing::Values(Pass{"North", Vec3(40, 0, 0), Vec3(0, 0, 0), 0.0f},
                                           Pass{"East", Vec3(41, 0.5f, 1), Vec3(0, 90, 0), 90.0f},
                                           Pass{"TiltedSouthWest", Vec3(39, 0, -1),
                                                Vec3(12, 225, -8), 225.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Water, OnlyTheHullMovesTheRespawnPoint) {
    engine::GameObject& spawn = volume("SpawnPoint", Vec3(40, 0, 0));
    spawn.add_component<game::SpawnTransform>();
    step();
    const Vec3 before = player_pos.transform().position();
    k.hull->game_object().tag = "Untagged";  // the body ("Park") alone passes
    move(k.root(), Vec3(40, 0, 0));
    testing_support::expect_near(player_pos.transform().position(), before, 1e-4f);
    engine::GameObject& traffic = body_with_tag("Traffic");
    move(traffic, Vec3(40, 0, 0));
    testing_support::expect_near(player_pos.transform().position(), before, 1e-4f);
}

}  // namespace
