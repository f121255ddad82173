#pragma once
// Traffic cars and pedestrians for the street-life tests, built on the mission
// scene (level controller, player vehicle, tagged bodies). A traffic car drives
// along +z from where it is put, at 5 m/s; its sensor is a 2 x 2 x 4 m box just
// ahead of its 4 m hull.
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/anim/path_mover.hpp"
#include "game/traffic/CharacterAnimScript.hpp"
#include "game/traffic/TrafficAI.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace street_test {

using engine::GameObject;
using engine::Vec3;

struct Car {
    GameObject* root = nullptr;
    game::TrafficAI* ai = nullptr;
    engine::PathMover* mover = nullptr;
    GameObject* wheel[4] = {};
};

struct StreetScene : missions_test::MissionScene {
    // `heading` 1 drives along +z, -1 along -z.
    Car traffic_car(const std::string& name, Vec3 at, float heading = 1.0f) {
        Car car;
        car.root = &object(name);
        car.root->transform().set_position(at);
        auto& body = car.root->add_component<engine::Rigidbody>();
        body.is_kinematic = true;
        body.use_gravity = false;
        car.mover = &car.root->add_component<engine::PathMover>();
        car.mover->points = {at, at + Vec3(0, 0, 200.0f * heading)};
        car.mover->speed = 5.0f;
        car.ai = &car.root->add_component<game::TrafficAI>();
        GameObject& hull = object("Hull", true, car.root);
        hull.tag = "Traffic";
        hull.add_component<engine::BoxCollider>().size = Vec3(2.0f, 1.5f, 4.0f);
        GameObject& sensor = object("Sensor", true, car.root);
        auto& box = sensor.add_component<engine::BoxCollider>();
        box.is_trigger = true;
        box.size = Vec3(2.0f, 2.0f, 4.0f);
        box.center = Vec3(0, 0, 4.0f);
        for (int i = 0; i < 4; ++i) {
            car.wheel[i] = &object("Wheel" + std::to_string(i), true, car.root);
            car.ai->wheels.emplace_back(car.wheel[i]);
        }
        return car;
    }

    // A pedestrian tagged "Passenger" at `at`, walking along +x unless `walking` is false.
    GameObject& pedestrian(const std::string& name, Vec3 at, bool walking = true) {
        GameObject& p = object(name);
        p.tag = "Passenger";
        p.transform().set_position(at);
        auto& body = p.add_component<engine::Rigidbody>();
        body.is_kinematic = true;
        body.use_gravity = false;
        auto& box = p.add_component<engine::BoxCollider>();
        box.is_trigger = true;
        box.size = Vec3(1.0f, 2.0f, 1.0f);
        if (walking) {
            auto& mover = p.add_component<engine::PathMover>();
            mover.points = {at, at + Vec3(20, 0, 0)};
            mover.speed = 1.2f;
        }
        object("Figure", true, &p);
        auto& anim = p.add_component<engine::LegacyAnimation>();
        engine::AnimClip death;
        death.name = "death";
        engine::AnimTrack fall;
        fall.target = "Figure";
        fall.turn = true;
        fall.to_rotation = Vec3(90, 0, 0);
        fall.duration = 0.5f;
        death.tracks.push_back(fall);
        anim.clips.push_back(death);
        p.add_component<game::CharacterAnimScript>();
        return p;
    }

    // Frames until `seconds` of scaled time have passed or `done` holds.
    template <typename Done>
    double run_until(double seconds, Done done) {
        const double from = eng.time().time;
        while (eng.time().time - from + 1e-9 < seconds && !done())
            step();
        return eng.time().time - from;
    }
};

}  // namespace street_test
