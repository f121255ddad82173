#pragma once
// A small flying scene: the level controller with its throttle slider and
// damage bar, a ground plane, and a helicopter whose root carries the body,
// a box collider and the controller (boosters and an animator with a source
// as children). One physics step per frame (dt = the fixed step).
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui.hpp"
#include "game/vehicles/HelicopterController.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace vehicles_test {

using engine::GameObject;
using engine::Vec3;

struct HeliScene : missions_test::MissionScene {
    missions_test::Controller c;
    engine::Slider* throttle = nullptr;
    engine::Image* damage = nullptr;
    GameObject* heli = nullptr;
    engine::Rigidbody* body = nullptr;
    game::HelicopterController* ctl = nullptr;
    GameObject* booster = nullptr;
    engine::AudioSource* engine_sound = nullptr;

    HeliScene() {
        const Vec3 at(0, 0.5f, 0);
        c = controller(2);
        c.gp->isGroundCar = false;
        throttle = &object("FlyingSlider").add_component<engine::Slider>();
        c.gp->flyingSlider.reset(throttle);
        damage = &object("Damage").add_component<engine::Image>();
        c.gp->hitDamageimg.reset(damage);

        GameObject& ground = object("Ground");
        ground.add_component<engine::PlaneCollider>();

        // Inactive while built, so the controller takes the slider on enable.
        heli = &object("Helicopter", false);
        heli->transform().set_position(at);
        body = &heli->add_component<engine::Rigidbody>();
        body->mass = 800.0f;
        body->drag = 0.5f;
        body->angular_drag = 2.0f;
        heli->add_component<engine::BoxCollider>().size = Vec3(2.0f, 1.0f, 4.0f);
        engine_sound = &heli->add_component<engine::AudioSource>();
        booster = &object("Booster", false, heli);
        GameObject& anim = object("Animator", true, heli);
        ctl = &heli->add_component<game::HelicopterController>();
        ctl->HelicopterModel.reset(body);
        ctl->HelicopterSound.reset(engine_sound);
        ctl->heliAnimator.reset(&anim.add_component<engine::Animator>());
        anim.add_component<engine::AudioSource>();
        ctl->boosters.push_back(engine::Ref<GameObject>(booster));
        heli->set_active(true);
    }

    float height() const { return heli->transform().position().y; }
    void stick(float side, float forward) {
        input.set_axis("Horizontal", side);
        input.set_axis("Vertical", forward);
    }
};

}  // namespace vehicles_test
