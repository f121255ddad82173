// The chase camera: snap, smooth follow, settable distance and height, modes.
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
};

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
