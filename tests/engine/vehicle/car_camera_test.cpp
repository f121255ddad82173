// The chase camera: snap, smooth follow, settable distance and height, modes,
// keeping out of walls and the impact shake.
#include <gtest/gtest.h>

#include "tests/engine/vehicle/car_fixture.hpp"

namespace {

using engine::CarCamera;
using engine::CarCameraMode;
using engine::Vec3;
using vehicle_test::CarFixture;

struct CameraFixture : CarFixture {
    CarCamera* camera = nullptr;
    CameraFixture() {
        engine::GameObject& rig = eng.create_object("CarCamera");
        camera = &rig.add_component<CarCamera>();
        camera->target.reset(car);
    }
    Vec3 camera_position() const { return camera->transform().position(); }
    float arm() const { return glm::length(camera_position() - camera->look_point()); }
    // A solid slab across the road, `z` metres along it (the car faces +Z).
    engine::GameObject& wall_at(float z) {
        engine::GameObject& wall = eng.create_object("Wall");
        wall.transform().set_position(Vec3(0.0f, 2.5f, z));
        wall.add_component<engine::BoxCollider>().size = Vec3(20.0f, 5.0f, 0.4f);
        return wall;
    }
};

const float kFullArm = std::sqrt(6.5f * 6.5f + 1.2f * 1.2f);  // distance 6.5, 1.2 above the look

TEST(CarCameraWalls, AWallBehindTheCarKeepsTheCameraInFrontOfIt) {
    CameraFixture fx;
    fx.wall_at(-4.0f);  // the camera wants to be at z = -6.5
    fx.step();
    fx.camera->snap();
    // The wall's face is at z = -3.8: the lens stays short of it, while
    // snapping and while following.
    EXPECT_GT(fx.camera_position().z, -3.8f);
    EXPECT_LT(fx.camera->arm_limit(), kFullArm);
    for (int i = 0; i < 120; ++i) {
        fx.step();
        ASSERT_GT(fx.camera_position().z, -3.8f) << "frame " << i;
    }
    // Still on its arm: behind and above the car, looking at it.
    EXPECT_LT(fx.camera_position().z, fx.position().z);
    EXPECT_GT(fx.camera_position().y, fx.camera->look_point().y);
    const Vec3 to_car = glm::normalize(fx.camera->look_point() - fx.camera_position());
    EXPECT_GT(glm::dot(fx.camera->transform().forward(), to_car), 0.98f);
}

// Pulled in by a wall, the lens rises over the car (0.6 m a metre of arm lost)
// to look down on it, but never into what is above it.
TEST(CarCameraWalls, APulledInLensRisesOverTheRoofShortOfACeiling) {
    CameraFixture fx;
    fx.wall_at(-4.0f);
    fx.step();
    fx.camera->snap();
    fx.run_for(1.0);
    const float lost = kFullArm - fx.camera->arm_limit();
    ASSERT_GT(lost, 2.0f);
    const float held_y = fx.camera->look_point().y + 1.2f / kFullArm * fx.camera->arm_limit();
    EXPECT_NEAR(fx.camera_position().y, held_y + fx.camera->arm_rise * lost, 0.05f);
    EXPECT_GT(fx.camera_position().z, -3.8f) << "still short of the wall";
    const Vec3 to_car = glm::normalize(fx.camera->look_point() - fx.camera_position());
    EXPECT_GT(glm::dot(fx.camera->transform().forward(), to_car), 0.98f) << "looking at the car";

    // A ceiling 1.5 m over the held arm's end: the lens stays a radius under it.
    engine::GameObject& roof = fx.eng.create_object("Roof");
    roof.transform().set_position(Vec3(0.0f, held_y + 1.5f + 0.1f, -2.0f));
    roof.add_component<engine::BoxCollider>().size = Vec3(20.0f, 0.2f, 6.0f);
    fx.run_for(0.5);
    EXPECT_LT(fx.camera_position().y, held_y + 1.5f - fx.camera->collision_radius + 0.02f);
    EXPECT_GT(fx.camera_position().y, held_y + 0.5f) << "it still rises as far as it can";
}

TEST(CarCameraWalls, EasesBackOutOnceTheWayIsClear) {
    CameraFixture fx;
    engine::GameObject& wall = fx.wall_at(-4.0f);
    fx.step();
    fx.camera->snap();
    fx.step(10);
    const float blocked = fx.arm();  // the held arm and the rise over it
    ASSERT_LT(fx.camera->arm_limit(), 4.0f);
    wall.set_active(false);
    fx.step();
    // No jump back the frame the wall goes...
    EXPECT_LT(fx.arm(), blocked + 0.5f);
    EXPECT_GT(fx.arm(), blocked - 1e-3f);
    // ...but the whole arm again a few seconds later.
    fx.run_for(4.0);
    EXPECT_NEAR(fx.arm(), kFullArm, 0.05f);
    EXPECT_FALSE(std::isfinite(fx.camera->arm_limit()));
}

TEST(CarCameraWalls, ThingsBesideTheArmAndTheCarItselfDoNotShortenIt) {
    CameraFixture fx;
    engine::GameObject& post = fx.eng.create_object("Post");
    post.transform().set_position(Vec3(3.0f, 2.0f, -4.0f));  // 3 m to the side
    post.add_component<engine::BoxCollider>().size = Vec3(0.3f, 4.0f, 0.3f);
    fx.step();
    fx.camera->snap();
    fx.run_for(1.0);
    EXPECT_NEAR(fx.arm(), kFullArm, 0.05f);
}

// What the lens meets right on its arm: a lamp post (a body that falls over when
// hit) and a kinematic car are passed through; the same post built into the
// street (no body) pulls the arm in.
TEST(CarCameraWalls, OnlyTheBuiltWorldOnTheArmShortensIt) {
    struct Case {
        const char* what;
        bool body, kinematic, shortens;
    };
    for (const Case c : {Case{"a post built into the street", false, false, true},
                         Case{"a lamp post that falls over", true, false, false},
                         Case{"a passing car", true, true, false}}) {
        SCOPED_TRACE(c.what);
        CameraFixture fx;
        engine::GameObject& thing = fx.eng.create_object("Thing");
        thing.transform().set_position(Vec3(0.0f, 2.0f, -4.0f));  // right under the arm
        thing.add_component<engine::BoxCollider>().size = Vec3(0.4f, 4.0f, 0.4f);
        if (c.body) {
            auto& rb = thing.add_component<engine::Rigidbody>();
            rb.mass = 60.0f;
            rb.is_kinematic = c.kinematic;
            rb.start_asleep = !c.kinematic;
        }
        fx.step();
        fx.camera->snap();
        fx.run_for(0.5);
        if (c.shortens)
            EXPECT_LT(fx.arm(), kFullArm - 1.0f);
        else
            EXPECT_NEAR(fx.arm(), kFullArm, 0.05f);
    }
}

TEST(CarCameraWalls, TheArmNeverShortensBelowItsMinimum) {
    CameraFixture fx;
    // A low beam just behind the look point, over the car's tail: in the way
    // half a metre out along the arm.
    engine::GameObject& beam = fx.eng.create_object("Beam");
    beam.transform().set_position(Vec3(0.0f, 3.0f, -0.9f));
    beam.add_component<engine::BoxCollider>().size = Vec3(20.0f, 2.0f, 0.2f);
    fx.step();
    fx.camera->snap();
    fx.run_for(0.5);
    EXPECT_NEAR(fx.arm(), fx.camera->min_arm, 0.05f);
}

TEST(CarCameraShake, AKickWobblesAndDiesAwayWithoutMovingTheFollow) {
    CameraFixture shaken;
    CameraFixture calm;
    for (CameraFixture* fx : {&shaken, &calm})
        fx->camera->snap();
    shaken.camera->add_shake(0.3f, 0.5f);
    float largest = 0.0f;
    for (int i = 0; i < 20; ++i) {  // 0.4 s
        shaken.step();
        calm.step();
        largest = std::max(largest, glm::length(shaken.camera->shake_offset()));
        EXPECT_NEAR(glm::length(shaken.camera_position() - calm.camera_position()),
                    glm::length(shaken.camera->shake_offset()), 1e-3f);
    }
    EXPECT_GT(largest, 0.05f);
    EXPECT_LT(largest, 0.3f * 1.3f);
    shaken.run_for(0.2);
    calm.run_for(0.2);
    EXPECT_EQ(shaken.camera->shake_offset(), Vec3(0.0f));
    EXPECT_LT(glm::length(shaken.camera_position() - calm.camera_position()), 1e-3f);
}

TEST(CarCameraShake, AWeakerKickDoesNotCutAStrongOneShort) {
    CameraFixture fx;
    fx.camera->snap();
    fx.camera->add_shake(0.4f, 1.0f);
    fx.step(5);
    fx.camera->add_shake(0.05f, 0.2f);
    fx.run_for(0.4);  // past the weak kick's end, inside the strong one's
    float largest = 0.0f;
    for (int i = 0; i < 10; ++i) {
        fx.step();
        largest = std::max(largest, glm::length(fx.camera->shake_offset()));
    }
    EXPECT_GT(largest, 0.05f);
}

TEST(CarCamera, SnapPutsItBehindAndAboveTheTarget) {
    CameraFixture fx;
    fx.car->transform().set_rotation(engine::euler(0.0f, 90.0f, 0.0f));  // facing +X
    fx.step();
    fx.camera->distance = 8.0f;
    fx.camera->height = 3.0f;
    fx.camera->snap();
    const Vec3 car = fx.position();
    const Vec3 cam = fx.camera_position();
    EXPECT_NEAR(cam.x, car.x - 8.0f, 0.05f);
    EXPECT_NEAR(cam.y, car.y + 3.0f, 0.05f);
    EXPECT_NEAR(cam.z, car.z, 0.05f);
    // Looking at the car.
    const Vec3 to_car = glm::normalize(car - cam);
    EXPECT_GT(glm::dot(fx.camera->transform().forward(), to_car), 0.98f);
}

TEST(CarCamera, FollowsSmoothlyAndSettles) {
    CameraFixture fx;
    fx.camera->snap();
    fx.drive(1.0f, 0.0f, 2.0);
    // Lagging behind the wanted pose while the car pulls away...
    const float lag = glm::length(fx.camera->wanted_position() - fx.camera_position());
    EXPECT_GT(lag, 0.1f);
    // ...and closing in once it stops.
    fx.controller->can_control = false;
    fx.run_for(6.0);
    EXPECT_LT(glm::length(fx.camera->wanted_position() - fx.camera_position()), 0.05f);
    EXPECT_NEAR(glm::length(fx.camera_position() - fx.position()),
                std::sqrt(6.5f * 6.5f + 2.2f * 2.2f), 0.1f);
}

TEST(CarCamera, ModesCycleThroughAllFourAndBack) {
    CameraFixture fx;
    fx.camera->snap();
    const CarCameraMode order[] = {CarCameraMode::Bumper, CarCameraMode::Top,
                                   CarCameraMode::Cinematic, CarCameraMode::ThirdPerson};
    std::vector<Vec3> places;
    for (CarCameraMode m : order) {
        fx.camera->next_camera_mode();
        EXPECT_EQ(fx.camera->mode, m);
        fx.camera->snap();
        fx.step();
        places.push_back(fx.camera_position());
    }
    const Vec3 car = fx.position();
    EXPECT_NEAR(places[0].y, car.y + 0.9f, 0.1f);   // bumper
    EXPECT_GT(places[0].z, car.z + 2.0f);           // at the front
    EXPECT_NEAR(places[1].y, car.y + 22.0f, 0.5f);  // top
    EXPECT_NEAR(glm::length(Vec3(places[2].x - car.x, 0.0f, places[2].z - car.z)), 9.0f, 0.2f);
    EXPECT_LT(places[3].z, car.z - 5.0f);  // behind again
}

TEST(CarCamera, CinematicOrbitGoesRound) {
    CameraFixture fx;
    fx.camera->mode = CarCameraMode::Cinematic;
    fx.camera->snap();
    const Vec3 a = fx.camera->wanted_position();
    fx.run_for(2.0);
    const Vec3 b = fx.camera->wanted_position();
    EXPECT_GT(glm::length(a - b), 3.0f);  // 36 degrees round a 9 m circle: ~5.6 m
}

}  // namespace
