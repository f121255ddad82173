// The rotors spin about their own axis only, within their speed limits, and
// the follow camera settles on its target looking along its level heading.
#include <gtest/gtest.h>

#include <cmath>

#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HeliRotorController.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::HeliRotorController;

using Rotors = missions_test::MissionScene;

TEST_F(Rotors, RotarSpeedIsClampedToZeroToThreeThousand) {
    struct Case {
        float set, stored;
    } cases[] = {{5000.0f, 3000.0f}, {-10.0f, 0.0f}, {1200.0f, 1200.0f}, {3000.0f, 3000.0f}};
    auto& rotor = object("Rotor").add_component<HeliRotorController>();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set);
        rotor.SetRotarSpeed(k.set);
        EXPECT_FLOAT_EQ(rotor.RotarSpeed(), k.stored);
    }
}

TEST_F(Rotors, EachSpinsAboutItsOwnAxisAndKeepsTheOtherAngles) {
    struct Case {
        HeliRotorController::Axis axis;
        int index;
    } cases[] = {{HeliRotorController::Axis::X, 0},
                 {HeliRotorController::Axis::Y, 1},
                 {HeliRotorController::Axis::Z, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        GameObject& o = object("Rotor");
        const Vec3 start(10.0f, 20.0f, 30.0f);
        o.transform().set_local_euler_angles(start);
        auto& rotor = o.add_component<HeliRotorController>();
        rotor.RotateAxis = k.axis;
        rotor.SetRotarSpeed(100.0f);
        run_real(1.0);  // 100 degrees, less the frame before the first update
        EXPECT_NEAR(rotor.rotateDegree, 100.0f, 2.5f);
        run_real(3.0);  // 400 degrees: wrapped
        EXPECT_GE(rotor.rotateDegree, 0.0f);
        EXPECT_LT(rotor.rotateDegree, 360.0f);
        // The rotation equals the start angles with the spun axis replaced.
        Vec3 want = start;
        want[k.index] = rotor.rotateDegree;
        const float off =
            engine::angle_between(o.transform().local_rotation(), engine::euler(want));
        EXPECT_LT(off, 0.1f);
    }
}

struct FollowCamera : missions_test::MissionScene {
    GameObject& target = object("Helicopter");
    GameObject& camera = object("FlyingCamera");
    game::FollowTargetCamera& follow = camera.add_component<game::FollowTargetCamera>();
};

TEST_F(FollowCamera, SettlesOnTheTargetAndLooksAlongItsLevelHeading) {
    struct Case {
        const char* what;
        Vec3 euler;    // the target's
        Vec3 heading;  // where the camera ends up looking
    } cases[] = {
        {"level, facing east", {0, 90, 0}, {1, 0, 0}},
        {"pitched and rolled, facing north", {20, 0, -30}, {0, 0, 1}},
        {"nose straight down: north", {90, 45, 0}, {0, 0, 1}},
    };
    target.transform().set_position(Vec3(40, 25, -10));
    follow.Target.reset(&target);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        target.transform().set_euler_angles(k.euler);
        run_real(4.0);
        EXPECT_LT(glm::length(camera.transform().position() - Vec3(40, 25, -10)), 0.05f);
        EXPECT_GT(glm::dot(camera.transform().forward(), k.heading), 0.999f) << k.what;
    }
}

TEST_F(FollowCamera, LagsBehindAMoveByItsRate) {
    follow.Target.reset(&target);
    target.transform().set_position(Vec3(0, 0, 100));
    // One physics step of 0.02 s at rate 5: a tenth of the way (the first
    // frame may fall short of a whole step).
    for (int i = 0; i < 3 && camera.transform().position().z == 0.0f; ++i)
        step();
    EXPECT_NEAR(camera.transform().position().z, 10.0f, 0.01f);
}

TEST_F(FollowCamera, SnapPutsItOnTheTargetAtOnceLookingAlongItsHeading) {
    target.transform().set_position(Vec3(-30, 12, 80));
    target.transform().set_euler_angles(Vec3(15, -90, 20));
    follow.Target.reset(&target);
    follow.snap();
    EXPECT_LT(glm::length(camera.transform().position() - Vec3(-30, 12, 80)), 1e-4f);
    EXPECT_GT(glm::dot(camera.transform().forward(), Vec3(-1, 0, 0)), 0.9999f);
}

TEST_F(FollowCamera, WithNoTargetItStaysPut) {
    camera.transform().set_position(Vec3(3, 4, 5));
    GameObject* gone = &object("Gone");
    follow.Target.reset(gone);
    eng.destroy(*gone);
    run_real(1.0);
    EXPECT_EQ(camera.transform().position(), Vec3(3, 4, 5));
}

}  // namespace
