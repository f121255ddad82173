#pragma once
// Small gameplay scenes for the mission trigger tests: a level controller with
// the HUD pieces the triggers touch, a player vehicle with the template layout
// (a "Park" body collider two levels below the root that carries the rigid
// body; the last child's first child holds the door and the seat), and a
// helper to drive the vehicle into a volume through the physics world.
//
// The controller sits on an inactive holder, so its own level start never runs:
// these tests exercise the triggers, which reach it only through `_instance`.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/anim.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/camera_effects.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/core/analytics.hpp"
#include "game/game.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/progress/GameConstants.hpp"
#include "tests/support/game_fixture.hpp"

namespace missions_test {

using engine::GameObject;
using engine::Vec3;

// Where the trigger tests place the volume under test and drive vehicles into it.
inline const Vec3 kVolumeAt(0, 0, 0);

// The shared game fixture, with analytics not yet ready (as at a level's
// first frames).
struct SceneFixture : testing_support::GameFixture {
    SceneFixture() { game::AnalyticsWrapper::analyticsReady = false; }
};

struct Controller {
    GameObject* holder = nullptr;
    game::Gameplay_Script_Handler* gp = nullptr;
    GameObject* controls = nullptr;  // gp_1: hidden with the driving controls
    GameObject* fade = nullptr;
    GameObject* text = nullptr;  // TextCheckPoint
    GameObject* ads_loading = nullptr;
    GameObject* lightning = nullptr;
    GameObject* objective = nullptr;
    engine::CameraRain* rain = nullptr;
    engine::AudioSource* checkpoint_sound = nullptr;
    GameObject* level = nullptr;  // the active level object
    game::LevelHandler* level_handler = nullptr;

    bool completed() const { return gp->level_complete_or_fail_event; }
};

struct Vehicle {
    GameObject* root = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::BoxCollider* park = nullptr;
    engine::Animator* door = nullptr;
    GameObject* seat = nullptr;
};

struct MissionScene : ::testing::Test, SceneFixture {
    MissionScene() {
        // One physics step in every frame at time scale 1, so a body moved before
        // a frame is seen in that frame.
        dt = 0.02;
        add_clip("pass");
        add_clip("cheer");
        add_clip("checkpoint");
        add_clip("collect");
    }

    GameObject& object(const std::string& name, bool active = true, GameObject* parent = nullptr) {
        GameObject& o = eng.create_object(name);
        if (parent) o.transform().set_parent(&parent->transform(), false);
        o.set_active(active);
        return o;
    }

    Controller controller(int chapter, bool parking_level = false) {
        game::GameConstants::currentChapter = chapter;
        Controller c;
        c.holder = &object("Controller", false);
        c.gp = &c.holder->add_component<game::Gameplay_Script_Handler>();
        c.gp->chapterIndex = chapter;
        c.controls = &object("Controls");
        c.fade = &object("Fade", false);
        c.text = &object("CheckpointText", false);
        c.ads_loading = &object("AdsLoading", false);
        c.lightning = &object("Lightning", false);
        c.objective = &object("Objective", false);
        GameObject& cam = object("MainCamera");
        c.rain = &cam.add_component<engine::CameraRain>();
        c.rain->set_enabled(false);
        GameObject& sound = object("CheckpointSound");
        c.checkpoint_sound = &sound.add_component<engine::AudioSource>();
        c.checkpoint_sound->clip = engine::ClipName{"checkpoint"};
        c.level = &object("Level");
        c.level_handler = &c.level->add_component<game::LevelHandler>();
        c.level_handler->isParking = parking_level;

        c.gp->gp_1.reset(c.controls);
        c.gp->fade_Image.reset(c.fade);
        c.gp->TextCheckPoint.reset(c.text);
        c.gp->_AdsAreLoading.reset(c.ads_loading);
        c.gp->lightening.reset(c.lightning);
        c.gp->objective_dailoug.reset(c.objective);
        c.gp->rain.reset(c.rain);
        c.gp->CheckPoint.reset(c.checkpoint_sound);
        c.gp->levelHandler.reset(c.level_handler);
        c.gp->isGroundCar = true;
        game::Gameplay_Script_Handler::_instance.reset(c.gp);
        return c;
    }

    // A vehicle with the template layout, out of every volume at `at`. Without
    // `layout` the "Park" collider sits on the root and there is no door group.
    Vehicle vehicle(Controller* c, Vec3 at = Vec3(0, 0, -50), bool layout = true) {
        Vehicle v;
        v.root = &object("PlayerCar");
        v.root->transform().set_position(at);
        v.body = &v.root->add_component<engine::Rigidbody>();
        v.body->use_gravity = false;
        v.root->add_component<engine::CarController>();
        GameObject* park_holder = v.root;
        if (layout) {
            GameObject& body = object("Body", true, v.root);
            park_holder = &object("ParkCollider", true, &body);
        }
        park_holder->tag = "Park";
        v.park = &park_holder->add_component<engine::BoxCollider>();
        v.park->size = Vec3(1.0f);
        if (layout) {
            GameObject& parts = object("Parts", true, v.root);
            GameObject& group = object("DoorGroup", true, &parts);
            GameObject& door = object("Door", true, &group);
            door.transform().set_local_position(Vec3(0.8f, 0.5f, 0.3f));
            v.door = &door.add_component<engine::Animator>();
            v.seat = &object("Seat", true, &group);
            v.seat->transform().set_local_position(Vec3(0.4f, 0.6f, 0.0f));
        }
        if (c) c->gp->carObject.reset(v.root);
        return v;
    }

    // A trigger volume (a static box, 4 m wide) at `at`.
    GameObject& volume(const std::string& name, Vec3 at, const std::string& tag = "Untagged",
                       GameObject* parent = nullptr) {
        GameObject& o = object(name, true, parent);
        o.tag = tag;
        o.transform().set_position(at);
        auto& box = o.add_component<engine::BoxCollider>();
        box.is_trigger = true;
        box.size = Vec3(4.0f);
        return o;
    }

    // A collider of `tag` on a body of its own, out of every volume.
    GameObject& body_with_tag(const std::string& tag, Vec3 at = Vec3(0, 0, -80)) {
        GameObject& o = object("Body_" + tag);
        o.tag = tag;
        o.transform().set_position(at);
        auto& rb = o.add_component<engine::Rigidbody>();
        rb.use_gravity = false;
        rb.is_kinematic = true;
        o.add_component<engine::BoxCollider>();
        return o;
    }

    // Puts `object` at `at` and runs one frame, so the next physics step sees it there.
    void move(GameObject& o, Vec3 at) {
        o.transform().set_position(at);
        step();
    }

    // Frames until `seconds` of scaled time have passed (at the current time scale).
    void run_scaled(double seconds) {
        const double until = eng.time().time + seconds;
        while (eng.time().time + 1e-9 < until)
            step();
    }
};

}  // namespace missions_test
