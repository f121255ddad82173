#pragma once
// Small gameplay scenes for the mission trigger tests: a level controller with
// the HUD pieces the triggers touch, a player vehicle with the template layout
// (a "Park" body collider two levels below the root that carries the rigid
// body; the last child's first child holds the door and the seat), and a
// helper to drive the vehicle into a volume through the physics world.
//
// The controller sits on an inactive holder, so its own level start never runs:
// these tests exercise the triggers, which reach it only through `_instance`.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/anim.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/camera_effects.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/store/store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/core/analytics.hpp"
#include "game/core/runtime.hpp"
#include "game/game.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/register.hpp"
#include "game/missions/register.hpp"
#include "game/progress/GameConstants.hpp"

namespace missions_test {

using engine::GameObject;
using engine::Vec3;

// Where the trigger tests place the volume under test and drive vehicles into it.
inline const Vec3 kVolumeAt(0, 0, 0);

// Records every advert request: "show_interstitial 8", ...
struct AdRecorder final : engine::AdService {
    std::vector<std::string> calls;
    int next_view = 1;

    void initialize(bool) override {}
    bool initialized() const override { return true; }
    void load_interstitial() override { calls.push_back("load_interstitial"); }
    bool is_interstitial_available(int) override { return true; }
    void show_interstitial(int p) override {
        calls.push_back("show_interstitial " + std::to_string(p));
    }
    engine::BannerView create_banner_view(int kind) override {
        return {next_view++, static_cast<engine::BannerKind>(kind)};
    }
    void show_banner(const engine::BannerView&, int) override {}
    void hide_banner(const engine::BannerView&) override {}
    bool is_rewarded_available(int) override { return true; }
    void show_rewarded(int p) override { calls.push_back("show_rewarded " + std::to_string(p)); }
    void load_rewarded() override {}
    std::string rate_us_url() const override { return "https://roadwing.example/rate"; }
    std::string more_apps_url() const override { return "https://roadwing.example/more"; }
    std::string support_address() const override { return "help@roadwing.example"; }

    bool saw(std::string_view call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// An engine on a manual clock with the services and systems a gameplay run
// has (memory store, test platform, advert recorder; physics, tweens, null
// audio), every game static reset and the components registered. The build
// list holds three empty scenes; the gameplay scene (2, "Level1") is loaded.
struct SceneFixture {
    engine::MemoryStore store;
    engine::TestPlatform platform;
    AdRecorder ads;
    engine::ManualClock clock;
    engine::Engine eng{{&clock}};
    engine::TweenSystem tweens{eng};
    engine::PhysicsWorld physics{eng};
    engine::AudioSystem audio{eng};
    double dt = 1.0 / 60.0;

    SceneFixture() {
        eng.events().set_recording(true);
        eng.provide<engine::Store>(&store);
        eng.provide<engine::Platform>(&platform);
        eng.provide<engine::AdService>(&ads);
        game::Runtime::engine = &eng;
        game::reset_statics();
        game::reset_level_statics();
        game::reset_mission_statics();
        game::AnalyticsWrapper::analyticsReady = false;

        auto& reg = eng.registry();
        engine::register_audio_components(reg);
        engine::register_ui_components(reg);
        engine::register_anim_components(reg);
        engine::register_physics_components(reg);
        engine::register_vehicle_components(reg);
        engine::register_graphics_components(reg);
        game::register_game_components(reg);
        if (!reg.find("Gameplay_Script_Handler")) game::register_level_components(reg);
        if (!reg.find("PickDropTrigger")) game::register_mission_components(reg);

        auto empty = [](engine::Scene&, std::string&) { return true; };
        eng.build_list().push_back({"FirstScene", empty});
        eng.build_list().push_back({"MainMenu", empty});
        eng.build_list().push_back({"Level1", empty});
        eng.load_scene_now(2);
    }
    ~SceneFixture() { game::Runtime::engine = nullptr; }
    SceneFixture(const SceneFixture&) = delete;
    SceneFixture& operator=(const SceneFixture&) = delete;

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(dt);
            eng.frame();
        }
    }
    // Frames until `seconds` of real time have passed (whole frames).
    void run_real(double seconds) { step(static_cast<int>(seconds / dt + 0.5)); }

    void add_clip(const std::string& name) {
        engine::AudioClip c;
        c.name = name;
        c.sample_rate = 8000;
        c.channels = 1;
        c.samples.assign(80, 0.0f);
        audio.add_clip(std::move(c));
    }
    std::vector<nlohmann::json> records(std::string_view kind) {
        std::vector<nlohmann::json> out;
        for (const auto& r : eng.events().records()) {
            if (r.value("kind", "") == kind) out.push_back(r);
        }
        return out;
    }
    // How many times `clip` started playing.
    int sounds_of(std::string_view clip) {
        int n = 0;
        for (const auto& r : records("sound"))
            n += r.value("clip", "") == clip ? 1 : 0;
        return n;
    }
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
