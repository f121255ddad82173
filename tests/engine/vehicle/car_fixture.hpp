#pragma once
// A flat road and one car: root with the rigid body and the controller, the
// chassis box one level below (as authored vehicle templates have it).
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "tests/support/engine_fixture.hpp"

namespace vehicle_test {

struct CarFixture : testing_support::EngineFixture {
    engine::PhysicsWorld physics{eng};
    engine::Input input{eng};
    engine::GameObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::CarController* controller = nullptr;

    CarFixture() {
        dt = 0.02;
        engine::GameObject& road = eng.create_object("Road");
        road.add_component<engine::PlaneCollider>();
        car = &eng.create_object("Car");
        car->transform().set_position(engine::Vec3(0.0f, 0.65f, 0.0f));
        body = &car->add_component<engine::Rigidbody>();
        body->mass = 1200.0f;
        engine::GameObject& chassis = eng.create_object("Chassis");
        chassis.transform().set_parent(&car->transform(), false);
        auto& box = chassis.add_component<engine::BoxCollider>();
        box.size = engine::Vec3(1.8f, 1.3f, 4.5f);
        box.center = engine::Vec3(0.0f, 0.25f, 0.0f);
        controller = &car->add_component<engine::CarController>();
        controller->input = &input;
        controller->can_control = true;
        step(50);  // settle on the springs
    }

    // Holds the axes for `seconds` of frames.
    void drive(float vertical, float horizontal, double seconds) {
        input.set_axis("Vertical", vertical);
        input.set_axis("Horizontal", horizontal);
        run_for(seconds);
    }
    // Accelerates until the speed reaches `kmh` (or gives up after 20 s).
    bool reach(float kmh, float throttle = 1.0f) {
        input.set_axis("Vertical", throttle);
        input.set_axis("Horizontal", 0.0f);
        for (int i = 0; i < 1000; ++i) {
            step();
            if (controller->speed_kmh() >= kmh) return true;
        }
        return false;
    }
    engine::Vec3 position() const { return car->transform().position(); }
    // Heading in degrees, 0 along +Z, positive turning right (towards +X).
    float heading() const {
        const engine::Vec3 f = car->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    float upright() const { return car->transform().up().y; }
};

}  // namespace vehicle_test
