// Plain checkpoints (CheckPoints without a finish tag) and the simple
// CheckPointHandler: 50 coins per pass, the checkpoint text for 1 s of real
// time, the pass sounds, and only the player's "Park" collider counts.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"

#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::Vec3;
using missions_test::kVolumeAt;
using missions_test::MissionScene;

// Sends tagged bodies into a checkpoint volume and checks the coins, text, sounds and lifetime
// that follow. Both fixtures build their scene in member initialisers, so declaration order is
// build order: the volume must exist before its component, and the constructor takes one step
// before a test moves anything. Tests then move a body, let real time pass with run_real, and read
// the store, the controller's text object and the sounds played.
struct PlainCheckpoint : MissionScene {
    missions_test::Controller c = controller(0);
    engine::GameObject& group = object("Checkpoints");
    engine::GameObject& checkpoint = volume("Checkpoint", kVolumeAt, "Untagged", &group);
    game::CheckPoints& cp = checkpoint.add_component<game::CheckPoints>();
    missions_test::Vehicle car = vehicle(&c);

    PlainCheckpoint() {
        auto& pass = group.add_component<engine::AudioSource>();
        pass.clip = engine::ClipName{"pass"};
        // A known balance makes payments countable: one pass gives 170, two give 220.
        store.set_int("XPCoins", 120);
        step();
    }
    // The fallback of -1 tells a missing entry from a balance of zero.
    int coins() const { return store.get_int("XPCoins", -1); }
};

TEST_F(PlainCheckpoint, PaysFiftyShowsTheTextAndPlaysThePassSound) {
    move(*car.root, kVolumeAt);
    EXPECT_EQ(coins(), 170);
    EXPECT_TRUE(c.text->active_self());
    EXPECT_EQ(sounds_of("pass"), 1);
    EXPECT_TRUE(checkpoint.active_self());
}

// The text shows for 1 s of real time whatever the time scale.
class PlainCheckpointTiming : public PlainCheckpoint,
                              public ::testing::WithParamInterface<float> {};

TEST_P(PlainCheckpointTiming, TextAndCheckpointGoAfterOneRealSecond) {
    move(*car.root, kVolumeAt);
    // Slowed only after entry, with the wait already running. At 0.011, the 1.1 real seconds below
    // are about 0.012 s of scaled time, so a wait counted in scaled time would not end here.
    eng.set_time_scale(GetParam());
    run_real(0.9);
    EXPECT_TRUE(c.text->active_self());
    EXPECT_TRUE(checkpoint.active_self());
    run_real(0.2);
    EXPECT_FALSE(c.text->active_self());
    EXPECT_FALSE(checkpoint.active_self());
    EXPECT_EQ(coins(), 170);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, PlainCheckpointTiming, ::testing::Values(1.0f, 0.011f));

// The second car enters while the first is still inside, and pays on its own: 120 + 50 + 50 = 220.
TEST_F(PlainCheckpoint, SecondParkColliderWithinTheSecondPaysAgainButNotAfterItIsHidden) {
    missions_test::Vehicle second = vehicle(nullptr);
    move(*car.root, kVolumeAt);
    run_real(0.3);
    move(*second.root, kVolumeAt);
    EXPECT_EQ(coins(), 220);

    // Now 1.3 s after the first entry but only 1.0 s after the second.
    run_real(1.0);
    ASSERT_FALSE(checkpoint.active_self());
    // Out and back in once the checkpoint is hidden: nothing more.
    move(*car.root, Vec3(0, 0, -50));
    move(*second.root, Vec3(0, 0, -60));
    move(*car.root, kVolumeAt);
    run_real(0.5);
    EXPECT_EQ(coins(), 220);
}

TEST_F(PlainCheckpoint, IgnoresBodiesWithOtherTags) {
    for (const char* tag : {"Player", "Traffic", "Untagged", "start"}) {
        // Each body leaves before the next arrives, so every tag is tried on an empty volume.
        engine::GameObject& other = body_with_tag(tag);
        move(other, kVolumeAt);
        run_real(0.1);
        move(other, Vec3(0, 0, -80));
    }
    EXPECT_EQ(coins(), 120);
    EXPECT_FALSE(c.text->active_self());
    EXPECT_EQ(sounds_of("pass"), 0);
    EXPECT_TRUE(checkpoint.active_self());
}

TEST_F(PlainCheckpoint, WithoutAStoreThePaymentIsReportedAndTheCheckpointStillWorks) {
    // Only the engine loses its store. The fixture's own store object remains, so coins() can
    // still show the balance unchanged at the end.
    eng.provide<engine::Store>(nullptr);
    engine::LogCapture log;
    move(*car.root, kVolumeAt);
    EXPECT_TRUE(log.contains("coins not paid"));
    EXPECT_TRUE(c.text->active_self());
    run_real(1.1);
    EXPECT_FALSE(checkpoint.active_self());
    EXPECT_EQ(coins(), 120);
}

struct HandlerCheckpoint : MissionScene {
    missions_test::Controller c = controller(1);
    engine::GameObject& checkpoint = volume("SimpleCheckpoint", kVolumeAt);
    game::CheckPointHandler& handler = checkpoint.add_component<game::CheckPointHandler>();
    missions_test::Vehicle car = vehicle(&c);
    HandlerCheckpoint() { step(); }
};

TEST_F(HandlerCheckpoint, PaysFiftyPlaysTheLevelSoundAndIsDestroyedAfterOneRealSecond) {
    // The reference turns false once the object is destroyed; after that the checkpoint member
    // must not be touched.
    engine::Ref<engine::GameObject> alive(&checkpoint);
    move(*car.root, kVolumeAt);
    EXPECT_EQ(store.get_int("XPCoins", -1), 50);
    EXPECT_EQ(sounds_of("checkpoint"), 1);
    EXPECT_TRUE(c.text->active_self());

    eng.set_time_scale(0.0001f);
    run_real(0.9);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(c.text->active_self());
    run_real(0.2);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(c.text->active_self());
    EXPECT_EQ(store.get_int("XPCoins", -1), 50);
}

TEST_F(HandlerCheckpoint, IgnoresBodiesWithOtherTags) {
    engine::GameObject& traffic = body_with_tag("Traffic");
    move(traffic, kVolumeAt);
    run_real(1.5);
    // Still -1, so nothing was ever written, not even a zero.
    EXPECT_EQ(store.get_int("XPCoins", -1), -1);
    EXPECT_EQ(sounds_of("checkpoint"), 0);
    EXPECT_TRUE(checkpoint.active_self());
}

}  // namespace
