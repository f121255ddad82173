#pragma once
// The shared fixture of game tests: an engine on a manual clock with the
// services a game run provides (an in-memory store, a test platform, a
// recording ad service, the analytics service behind its gate), the systems
// that take part in the frame (input, user interface, tweens, physics, audio on
// the null backend), every game static reset and every component registered.
//
// The build list holds three empty scenes named as the game's are: 0 first
// scene, 1 the menu scene, 2 "Level1"; the gameplay scene is loaded at start,
// so objects made with `eng.create_object` live in it and a reload clears them.
//
//   testing_support::GameFixture f;
//   auto& obj = f.eng.create_object("Thing");
//   f.step();              // one frame of `dt` real seconds
//   f.run_real(2.0);       // frames until 2 s of real time have passed
//
// A test using it links roadwing_game and the modules named in the includes
// below (anim, audio, ui, vehicle, graphics, tween, physics, input, store,
// services, platform).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/services/analytics_service.hpp"
#include "engine/store/store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/core/analytics.hpp"
#include "game/core/runtime.hpp"
#include "game/game.hpp"

namespace testing_support {

// An ad service that shows nothing and records every request in order:
// "show_interstitial 8", "show_banner 2 1", "hide_banner 1", "show_rewarded 15".
// Banner views get ids 1, 2, ... in creation order.
struct RecordingAdService final : engine::AdService {
    std::vector<std::string> calls;
    int next_view = 1;
    bool rewarded_ready = true;
    std::string rate_url = "https://roadwing.example/rate";

    void initialize(bool) override {}
    bool initialized() const override { return true; }
    void load_interstitial() override { calls.push_back("load_interstitial"); }
    bool is_interstitial_available(int) override { return true; }
    void show_interstitial(int p) override {
        calls.push_back("show_interstitial " + std::to_string(p));
    }
    engine::BannerView create_banner_view(int kind) override {
        calls.push_back("create_banner_view " + std::to_string(kind));
        return {next_view++, static_cast<engine::BannerKind>(kind)};
    }
    void show_banner(const engine::BannerView& v, int p) override {
        calls.push_back("show_banner " + std::to_string(v.id) + " " + std::to_string(p));
    }
    void hide_banner(const engine::BannerView& v) override {
        calls.push_back("hide_banner " + std::to_string(v.id));
    }
    bool is_rewarded_available(int) override { return rewarded_ready; }
    void show_rewarded(int p) override { calls.push_back("show_rewarded " + std::to_string(p)); }
    void load_rewarded() override { calls.push_back("load_rewarded"); }
    std::string rate_us_url() const override { return rate_url; }
    std::string more_apps_url() const override { return "https://roadwing.example/more"; }
    std::string support_address() const override { return "help@roadwing.example"; }

    bool saw(std::string_view call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    long count(std::string_view call) const { return std::count(calls.begin(), calls.end(), call); }
};

namespace detail {
inline std::filesystem::path fresh_data_dir() {
    static std::atomic<int> counter{0};
    return std::filesystem::temp_directory_path() /
           ("roadwing_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
}
}  // namespace detail

struct GameFixture {
    // Services first: they outlive the engine, whose shutdown still runs the
    // components' on_disable (which reach the ad service).
    engine::MemoryStore store;
    engine::TestPlatform platform;
    RecordingAdService ads;
    std::filesystem::path data_dir = detail::fresh_data_dir();

    engine::ManualClock clock;
    engine::Engine eng{{&clock}};

    // Systems after the engine: destroyed before it.
    engine::Input input{eng};
    engine::UiSystem ui{eng, &input};
    engine::TweenSystem tweens{eng};
    engine::PhysicsWorld physics{eng};
    engine::AudioSystem audio{eng};
    engine::AnalyticsService analytics{eng, engine::AnalyticsConfig{0, 0}, data_dir};
    engine::AnalyticsGate gate{analytics};

    double dt = 1.0 / 60.0;

    GameFixture() {
        eng.events().set_recording(true);
        eng.provide<engine::Store>(&store);
        eng.provide<engine::Platform>(&platform);
        eng.provide<engine::AdService>(&ads);
        eng.provide<engine::Input>(&input);
        eng.provide<engine::AnalyticsGate>(&gate);
        game::Runtime::engine = &eng;
        game::reset_statics();
        game::AnalyticsWrapper::analyticsReady = true;

        auto& reg = eng.registry();
        engine::register_audio_components(reg);
        engine::register_ui_components(reg);
        engine::register_anim_components(reg);
        engine::register_physics_components(reg);
        engine::register_vehicle_components(reg);
        engine::register_nav_components(reg);
        engine::register_graphics_components(reg);
        game::register_game_components(reg);

        auto empty = [](engine::Scene&, std::string&) { return true; };
        eng.build_list().push_back({"FirstScene", empty});
        eng.build_list().push_back({"MainMenu", empty});
        eng.build_list().push_back({"Level1", empty});
        eng.load_scene_now(2);
    }
    ~GameFixture() {
        game::Runtime::engine = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(data_dir, ec);
    }
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // Frames of `dt` real seconds.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(dt);
            eng.frame();
        }
    }
    // Frames until `seconds` of real time have passed (rounded to whole frames).
    void run_real(double seconds) { step(static_cast<int>(seconds / dt + 0.5)); }

    // A short silent clip under `name`, so sources that play it are logged.
    void add_clip(const std::string& name) {
        engine::AudioClip c;
        c.name = name;
        c.sample_rate = 8000;
        c.channels = 1;
        c.samples.assign(80, 0.0f);
        audio.add_clip(std::move(c));
    }

    // Records of one kind in the event log.
    std::vector<nlohmann::json> records(std::string_view kind) {
        std::vector<nlohmann::json> out;
        for (const auto& r : eng.events().records()) {
            if (r.value("kind", "") == kind) out.push_back(r);
        }
        return out;
    }
    // Names of the design events sent so far, in order.
    std::vector<std::string> design_events() {
        std::vector<std::string> out;
        for (const auto& r : records("design_event")) {
            if (r.value("sent", false)) out.push_back(r.value("name", ""));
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
    // The name of the scene now loaded.
    std::string scene_name() const {
        return eng.active_scene() ? eng.active_scene()->name() : std::string();
    }
};

}  // namespace testing_support
