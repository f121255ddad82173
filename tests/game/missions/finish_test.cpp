// Finish volumes (CheckPoints tagged "finish" or "ParkingParticle"): chapter 3
// ends 2 s of real time after entry with a fire effect; chapter 5 ends 4.5 s
// after entry with a parking sequence and a weather effect that alternates
// between two effects over the run; other chapters only play the pass sound.
#include <gtest/gtest.h>

#include <ostream>

#include <glm/gtc/quaternion.hpp>

#include "game/missions/CheckPoints.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using missions_test::kVolumeAt;
using missions_test::MissionScene;

// Enters a finish volume and follows what happens in real time until the level completes, or
// checks that it does not. FinishScene does nothing on construction: each test calls build with
// its chapter first, which creates the level, the finish and the objects it acts on, and takes one
// step. The test then moves a body into the volume and checks states shortly before and after each
// expected moment.
const Vec3 kEndCameraAt(100, 5, 20);

struct FinishScene : MissionScene {
    missions_test::Controller c;
    GameObject* group = nullptr;
    GameObject* finish = nullptr;
    game::CheckPoints* cp = nullptr;
    GameObject* fire = nullptr;
    GameObject* filler = nullptr;
    GameObject* glow = nullptr;
    GameObject* end_camera = nullptr;
    GameObject* weather = nullptr;
    engine::AudioSource* cheer = nullptr;
    missions_test::Vehicle car;

    // Repoints every member at newly made objects, so a test may call it again after a scene load,
    // as the weather test does.
    void build(int chapter, const std::string& tag = "finish") {
        c = controller(chapter);
        // Switched on so that completion has something visible to switch off.
        c.fade->set_active(true);
        group = &object("Finishes");
        group->add_component<engine::AudioSource>().clip = engine::ClipName{"pass"};
        finish = &volume("Finish", kVolumeAt, tag, group);
        cp = &finish->add_component<game::CheckPoints>();
        // Fire and filler start inactive and the glow starts active, so each change the finish
        // makes can be seen.
        fire = &object("Fire", false);
        filler = &object("ParkingFiller", false);
        cp->fireparticlesobject.reset(fire);
        cp->ParkingFiller.reset(filler);
        GameObject& crowd = object("Crowd");
        cheer = &crowd.add_component<engine::AudioSource>();
        cheer->clip = engine::ClipName{"cheer"};
        cp->cheeringsource.reset(cheer);

        // Unlike fire and filler, these three are not assigned to cp; their names are the only
        // link the scene gives, so keep them as they are.
        glow = &object("GlowZonePurple");
        end_camera = &object("End_Camera");
        end_camera->transform().set_position(kEndCameraAt);
        end_camera->transform().set_euler_angles(Vec3(0, 30, 0));
        GameObject& view = object("EndView", true, end_camera);
        // Turned differently from its parent, so facing the camera and facing its child can be
        // told apart.
        view.transform().set_euler_angles(Vec3(10, 120, 0));
        weather = &object("Weather Particles");
        // Creation order matters: Snow is child 0 and Storm child 1, the indices the weather test
        // uses.
        object("Snow", false, weather);
        object("Storm", false, weather);
        car = vehicle(&c);
        step();
    }
    bool controls_hidden() const { return !c.controls->active_self(); }
};

struct FinishCase {
    int chapter;
    const char* tag;
    double complete_after;  // real seconds after entry
};

// GoogleTest finds this by argument lookup and prints the case readably, for example "chapter 3
// finish", instead of as raw bytes.
void PrintTo(const FinishCase& k, std::ostream* os) {
    *os << "chapter " << k.chapter << " " << k.tag;
}

class FinishTiming : public FinishScene, public ::testing::WithParamInterface<FinishCase> {};

// Checks 0.1 s either side of the limit: 1.9 and 2.1 s in chapter 3, 4.4 and 4.6 s in chapter 5.
// The time scale drops after entry, so 4.6 real seconds are only about 0.05 s of scaled time.
TEST_P(FinishTiming, CompletesAfterItsRealTimeEvenAtANearStop) {
    const FinishCase& k = GetParam();
    build(k.chapter, k.tag);
    move(*car.root, kVolumeAt);
    EXPECT_EQ(sounds_of("pass"), 1);
    eng.set_time_scale(0.011f);
    run_real(k.complete_after - 0.1);
    EXPECT_FALSE(c.completed());
    EXPECT_TRUE(c.fade->active_self());
    run_real(0.2);
    EXPECT_TRUE(c.completed());
    EXPECT_FALSE(c.fade->active_self());
    EXPECT_TRUE(fire->active_self());
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_TRUE(controls_hidden());
}

INSTANTIATE_TEST_SUITE_P(Chapters, FinishTiming,
                         ::testing::Values(FinishCase{3, "finish", 2.0},
                                           FinishCase{3, "ParkingParticle", 2.0},
                                           FinishCase{5, "finish", 4.5},
                                           FinishCase{5, "ParkingParticle", 4.5}));

TEST_F(FinishScene, ChapterThreeFreezesAndHidesAtOnceAndStopsTheCheering) {
    build(3, "ParkingParticle");
    // Started by hand, otherwise the final check that it is silent would prove nothing.
    cheer->play();
    move(*car.root, kVolumeAt);
    EXPECT_TRUE(fire->active_self());
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_TRUE(controls_hidden());
    run_real(2.1);
    EXPECT_TRUE(c.completed());
    EXPECT_FALSE(cheer->is_playing());
}

// Steps through the sequence by time since entry: the filler at once, the freeze and hidden
// controls between 0.9 and 1.1 s, then between 2.9 and 3.1 s glow and filler go off and the fire
// comes on. Completion is still to come at 3.1 s.
TEST_F(FinishScene, ChapterFiveParkingSequence) {
    build(5);
    move(*car.root, kVolumeAt);
    EXPECT_TRUE(filler->active_self());
    EXPECT_FALSE(fire->active_self());
    run_real(0.9);
    EXPECT_FALSE(car.body->is_kinematic);
    EXPECT_FALSE(controls_hidden());
    run_real(0.2);
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_TRUE(controls_hidden());
    run_real(1.8);
    EXPECT_TRUE(glow->active_self());
    EXPECT_FALSE(fire->active_self());
    run_real(0.2);
    EXPECT_FALSE(glow->active_self());
    EXPECT_FALSE(filler->active_self());
    EXPECT_TRUE(fire->active_self());
    EXPECT_EQ(weather->parent(), end_camera);
    EXPECT_FALSE(c.completed());
}

// Three chapter-5 finishes in one run: effect 0, then 1, then 0 again, each
// placed 10 m along -x from the end camera and facing the camera (effect 0) or
// the camera's first child (effect 1).
TEST_F(FinishScene, WeatherEffectsAlternateAcrossFinishes) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::size_t k = round % 2;
        build(5);
        move(*car.root, kVolumeAt);
        // Past the change at about 3 s but before completion at 4.5 s; the 1.5 s further down
        // brings the total to 4.7 s.
        run_real(3.2);
        GameObject* shown = weather->child(k);
        GameObject* other = weather->child(1 - k);
        EXPECT_TRUE(shown->active_self());
        EXPECT_FALSE(other->active_self());
        const Vec3 at = shown->transform().position();
        // The offset is along the world's x axis, giving (90, 5, 20), although the camera itself
        // is turned by 30 degrees.
        EXPECT_NEAR(at.x, kEndCameraAt.x - 10.0f, 1e-3);
        EXPECT_NEAR(at.y, kEndCameraAt.y, 1e-3);
        EXPECT_NEAR(at.z, kEndCameraAt.z, 1e-3);
        const GameObject& faced = k == 1 ? *end_camera->child(0) : *end_camera;
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // of 0.9999 allows about 1.6 degrees of difference.
        EXPECT_GT(std::abs(glm::dot(shown->transform().rotation(), faced.transform().rotation())),
                  0.9999f);
        run_real(1.5);
        EXPECT_TRUE(c.completed());
        // The index already names the next effect: 1 after round 0, 0 after round 1. Being static,
        // it outlives the scene load below, which is what makes the effects alternate.
        EXPECT_EQ(game::GameConstants::weatherIndex, round % 2 == 0 ? 1 : 0);
        eng.load_scene(2);
        step();
    }
}

TEST_F(FinishScene, FinishWithoutWeatherObjectsStillCompletes) {
    build(5);
    // With both switched off neither weather effect appears, yet the rest of the sequence must run
    // to its end.
    glow->set_active(false);
    end_camera->set_active(false);
    move(*car.root, kVolumeAt);
    run_real(4.6);
    EXPECT_TRUE(c.completed());
    EXPECT_TRUE(fire->active_self());
    EXPECT_FALSE(weather->child(0)->active_self());
    EXPECT_FALSE(weather->child(1)->active_self());
}

class FinishElsewhere : public FinishScene, public ::testing::WithParamInterface<int> {};

TEST_P(FinishElsewhere, OnlyPlaysThePassSound) {
    build(GetParam());
    move(*car.root, kVolumeAt);
    // Longer than the longest finish, 4.5 s, so a late completion would show.
    run_real(5.0);
    EXPECT_EQ(sounds_of("pass"), 1);
    EXPECT_FALSE(c.completed());
    EXPECT_FALSE(fire->active_self());
    EXPECT_FALSE(filler->active_self());
    EXPECT_FALSE(car.body->is_kinematic);
    EXPECT_EQ(store.get_int("XPCoins", -1), -1);
}

INSTANTIATE_TEST_SUITE_P(OtherChapters, FinishElsewhere, ::testing::Values(0, 1, 2));

// The body that leaves is traffic and the player's car never entered, so the freeze on leaving
// does not depend on whose body it was. Entering alone changes nothing.
TEST_F(FinishScene, LeavingAFinishFreezesTheVehicleAndCheers) {
    build(1);
    engine::GameObject& traffic = body_with_tag("Traffic");
    move(traffic, kVolumeAt);
    EXPECT_FALSE(car.body->is_kinematic);
    move(traffic, Vec3(0, 0, -80));
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_EQ(sounds_of("cheer"), 1);
}

TEST_F(FinishScene, IgnoresBodiesWithOtherTags) {
    build(3);
    engine::GameObject& player = body_with_tag("Player");
    move(player, kVolumeAt);
    run_real(2.5);
    EXPECT_FALSE(c.completed());
    EXPECT_FALSE(fire->active_self());
    EXPECT_EQ(sounds_of("pass"), 0);
}

}  // namespace
