// Earthquakes, fatal obstacles, repair pickups and the camera switches.
#include <gtest/gtest.h>

#include "engine/anim/particle_effect.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "game/hazards/CameraTriger.hpp"
#include "game/hazards/EarthquakeManager.hpp"
#include "game/hazards/FallingLimmoScript.hpp"
#include "game/hazards/RepairDamage.hpp"
#include "game/hazards/uiCameraOff.hpp"
#include "game/traffic/TrafficAI.hpp"
#include "tests/game/hazards/hazard_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using hazards_test::HazardScene;
using missions_test::kVolumeAt;

// --- Earthquake -----------------------------------------------------------------

struct Earthquake : HazardScene {
    GameObject& cam = object("ChaseCamera");
    engine::CameraShake& shake = cam.add_component<engine::CameraShake>();
    GameObject& zone = volume("Quake", kVolumeAt);
    engine::AudioSource& rumble = zone.add_component<engine::AudioSource>();
    game::EarthquakeManager& quake = zone.add_component<game::EarthquakeManager>();
    GameObject& rock_a = object("RockA", false);
    GameObject& rock_b = object("RockB", false);
    hazards_test::Car k = car();

    Earthquake() {
        add_clip("earthquake");
        rumble.clip = engine::ClipName{"earthquake"};
        shake.set_enabled(false);
        quake.earthQuake.reset(&shake);
        quake.rocks = {engine::Ref<GameObject>(&rock_a), engine::Ref<GameObject>(&rock_b)};
        step();
    }
};

TEST_F(Earthquake, EnteredTwiceQuakesOnceShakingForOneAndAHalfRealSeconds) {
    EXPECT_EQ(quake.earthquakeSoundEffect.get(), &rumble);
    move(k.root(), kVolumeAt);
    EXPECT_TRUE(quake.once);
    EXPECT_TRUE(shake.enabled());
    EXPECT_TRUE(rock_a.active_self());
    EXPECT_TRUE(rock_b.active_self());
    EXPECT_EQ(sounds_of("earthquake"), 1);

    eng.set_time_scale(0.2f);  // slow motion does not stretch the shake
    run_real(0.7);
    move(k.root(), Vec3(0, 0, -50));
    move(k.root(), kVolumeAt);  // in again while it shakes
    run_real(0.7);
    EXPECT_TRUE(shake.enabled());
    run_real(0.12);
    EXPECT_FALSE(shake.enabled());
    EXPECT_EQ(sounds_of("earthquake"), 1);

    move(k.root(), Vec3(0, 0, -50));
    move(k.root(), kVolumeAt);  // and once more after it
    run_real(0.5);
    EXPECT_FALSE(shake.enabled());
    EXPECT_EQ(sounds_of("earthquake"), 1);
    EXPECT_TRUE(rock_a.active_self());  // the rocks stay
}

TEST_F(Earthquake, OnlyTheHullSetsItOff) {
    k.hull->game_object().tag = "Untagged";
    move(k.root(), kVolumeAt);  // the "Park" body alone
    GameObject& traffic = body_with_tag("Traffic");
    move(traffic, kVolumeAt);
    run_real(0.2);
    EXPECT_FALSE(quake.once);
    EXPECT_FALSE(shake.enabled());
    EXPECT_FALSE(rock_a.active_self());
    EXPECT_EQ(sounds_of("earthquake"), 0);
}

TEST_F(Earthquake, WithoutAShakeTheRocksStillFall) {
    quake.earthQuake.reset();
    engine::LogCapture log;
    move(k.root(), kVolumeAt);
    EXPECT_TRUE(log.contains("no screen shake"));
    EXPECT_TRUE(rock_b.active_self());
    run_real(2.0);
}

// --- Fatal obstacle -----------------------------------------------------------------

struct Obstacle : HazardScene {
    GameObject& block = volume("FallingBlock", kVolumeAt);
    game::FallingLimmoScript& fatal = block.add_component<game::FallingLimmoScript>();
    Obstacle() { step(); }
};

// Any body at all fails the level, 0.1 s of scaled time after it enters.
class ObstacleBodies : public Obstacle, public ::testing::WithParamInterface<const char*> {};

TEST_P(ObstacleBodies, AnyBodyFailsTheLevelOncePointOneScaledSecondsLater) {
    GameObject& first = body_with_tag(GetParam());
    GameObject& second = body_with_tag(GetParam(), Vec3(0, 0, -90));
    eng.set_time_scale(0.5f);
    move(first, kVolumeAt);
    run_scaled(0.08);
    EXPECT_FALSE(failed());
    move(second, kVolumeAt + Vec3(0.5f, 0, 0));  // a second entry on its own wait
    run_scaled(0.04);
    EXPECT_TRUE(failed());
    run_real(0.3);
    EXPECT_EQ(vibrations(), 1);  // failed once
    EXPECT_TRUE(failed());
}

TEST_F(Obstacle, AnotherVolumeItMovesThroughIsNoBody) {
    GameObject& zone = volume("StuntZone", Vec3(0, 0, -30), "start");
    zone.add_component<engine::Rigidbody>().is_kinematic = true;
    move(zone, kVolumeAt);
    run_real(0.5);
    EXPECT_FALSE(failed());
}

// A traffic car driving its loop under the block is not the player's doing.
TEST_F(Obstacle, PassingTrafficIsNoCauseToFail) {
    GameObject& traffic = body_with_tag("Traffic");
    traffic.add_component<game::TrafficAI>();
    move(traffic, kVolumeAt);
    run_real(0.5);
    EXPECT_FALSE(failed());
}

INSTANTIATE_TEST_SUITE_P(Tags, ObstacleBodies,
                         ::testing::Values("Player", "Park", "Traffic", "Untagged"));

// --- Repair pickup -------------------------------------------------------------------

struct Repair : HazardScene {
    GameObject& bar_object = object("DamageFill");
    engine::Image& bar = bar_object.add_component<engine::Image>();
    GameObject& pickup = volume("RepairPickup", kVolumeAt);
    engine::MeshRenderer& mesh = pickup.add_component<engine::MeshRenderer>();
    GameObject& icon = object("Icon", true, &pickup);
    GameObject& burst = object("Burst", false, &pickup);
    engine::AudioSource& chime = pickup.add_component<engine::AudioSource>();
    game::RepairDamage& repair = pickup.add_component<game::RepairDamage>();
    hazards_test::Car k = car();

    Repair() {
        add_clip("repair");
        chime.clip = engine::ClipName{"repair"};
        repair.OnCollidePartice.reset(&burst);
        repair.RepairSoundPickUp.reset(&chime);
        c.gp->hitDamageimg.reset(&bar);
        step();
    }
};

class RepairFill : public Repair, public ::testing::WithParamInterface<float> {};

TEST_P(RepairFill, FillsTheBarToExactlyOneHidesItselfAndGoesAfterOneRealSecond) {
    bar.set_fill_amount(GetParam());
    engine::Ref<GameObject> alive(&pickup);
    move(k.root(), kVolumeAt);
    EXPECT_EQ(bar.fill_amount, 1.0f);
    EXPECT_FALSE(pickup.get_component<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(mesh.enabled());
    EXPECT_FALSE(icon.active_self());
    EXPECT_TRUE(burst.active_self());
    EXPECT_EQ(sounds_of("repair"), 1);
    eng.set_time_scale(0.011f);
    run_real(0.9);
    EXPECT_TRUE(alive);
    run_real(0.2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(bar.fill_amount, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Fills, RepairFill, ::testing::Values(0.25f, 0.0f, 0.5f, 0.99f, 1.0f));

TEST_F(Repair, OtherBodiesAreLoggedAndLeaveItThere) {
    bar.set_fill_amount(0.25f);
    k.v.park->game_object().tag = "Untagged";  // the hull alone ("Player") does not collect
    engine::LogCapture log;
    move(k.root(), kVolumeAt);
    GameObject& traffic = body_with_tag("Traffic");
    move(traffic, kVolumeAt);
    run_real(1.5);
    EXPECT_TRUE(log.contains("InCOllider of Enter PlayerHull"));
    EXPECT_TRUE(log.contains("InCOllider of Enter ParkCollider"));
    EXPECT_TRUE(log.contains("InCOllider of Enter Body_Traffic"));
    EXPECT_FALSE(log.contains("InCOllider OF Player"));
    EXPECT_EQ(bar.fill_amount, 0.25f);
    EXPECT_TRUE(mesh.enabled());
    EXPECT_TRUE(icon.active_self());
    EXPECT_FALSE(burst.active_self());
}

TEST_F(Repair, TwoBodyCollidersInOneStepCollectOnce) {
    bar.set_fill_amount(0.5f);
    hazards_test::Car second = car(Vec3(0, 0, -70));
    k.root().transform().set_position(kVolumeAt);
    second.root().transform().set_position(kVolumeAt);
    step();
    EXPECT_EQ(sounds_of("repair"), 1);
    EXPECT_EQ(bar.fill_amount, 1.0f);
}

// --- Camera switches -----------------------------------------------------------------

struct CameraPull : HazardScene {
    GameObject& rig = object("ChaseRig");
    engine::CarCamera& chase = rig.add_component<engine::CarCamera>();
    GameObject& narrow = volume("Narrow", kVolumeAt);
    game::CameraTriger& pull = narrow.add_component<game::CameraTriger>();
    hazards_test::Car k = car();
    CameraPull() {
        chase.distance = 12.0f;
        chase.height = 5.0f;
        pull.camera.reset(&chase);
        step();
    }
};

TEST_F(CameraPull, TheHullBringsTheChaseCameraToNineAndAHalfByFour) {
    move(k.root(), kVolumeAt);
    EXPECT_FLOAT_EQ(chase.distance, 9.5f);
    EXPECT_FLOAT_EQ(chase.height, 4.0f);
}

TEST_F(CameraPull, TheBodyColliderOrTrafficLeaveItAlone) {
    k.hull->game_object().tag = "Untagged";
    move(k.root(), kVolumeAt);
    GameObject& traffic = body_with_tag("Traffic");
    move(traffic, kVolumeAt);
    EXPECT_FLOAT_EQ(chase.distance, 12.0f);
    EXPECT_FLOAT_EQ(chase.height, 5.0f);
}

struct HudCameraOff : HazardScene {
    GameObject& hud_camera = object("HudCamera");
    GameObject& switcher = object("CameraSwitch", false);
    game::uiCameraOff& off = switcher.add_component<game::uiCameraOff>();
    HudCameraOff() { off.cameraUI.reset(&hud_camera); }
};

TEST_F(HudCameraOff, EnablingSwitchesOffTheHudCameraAndTheActiveEndCamera) {
    GameObject& end = object("End_Camera");
    switcher.set_active(true);
    EXPECT_FALSE(hud_camera.active_self());
    EXPECT_FALSE(end.active_self());
}

TEST_F(HudCameraOff, WithoutAnActiveEndCameraOnlyTheHudCameraGoesAndItIsLogged) {
    GameObject& end = object("End_Camera", false);
    engine::LogCapture log;
    switcher.set_active(true);
    EXPECT_FALSE(hud_camera.active_self());
    EXPECT_FALSE(end.active_self());
    EXPECT_TRUE(log.contains("no active \"End_Camera\""));
}

}  // namespace
