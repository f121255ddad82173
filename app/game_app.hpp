#pragma once
// One run of the game: the engine, its systems and services, the scenes, and
// the console. The windowed game and the headless runner are the same GameApp;
// only the frame driver, renderer and audio backend differ.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/scene_loader.hpp"
#include "engine/console/console.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/store/store.hpp"

namespace engine {
class Platform;
class AudioSystem;
class AudioBackend;
class LocalAdService;
class AnalyticsService;
class AnalyticsGate;
class VideoPlayer;
class UiSystem;
class PhysicsWorld;
class TweenSystem;
class MaterialLibrary;
class SavingStore;
}  // namespace engine

namespace app {

struct GameOptions {
    bool headless = false;
    double dt = 1.0 / 60.0;                                    // headless frame time, seconds
    std::optional<std::chrono::system_clock::time_point> now;  // wall clock at start
    std::uint64_t seed = 1;
    std::filesystem::path data_dir;  // empty: the user's data directory
    std::optional<int> memory_mb;    // device memory the game sees
    int scene = 0;                   // build index to start at
    std::optional<int> chapter;
    std::optional<int> vehicle;
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;
    std::string script;
    std::string events;
    std::filesystem::path assets;  // empty: found next to the binary or in the source tree
};

class GameApp {
public:
    explicit GameApp(GameOptions options);
    ~GameApp();

    // Sets everything up and loads the first scene. Returns 0, or the exit
    // status (2) with `error` set when something the run needs is broken.
    int start(std::string& error);
    // Runs N frames (headless: each advances the clock by dt).
    void run_frames(std::int64_t n);
    // Headless: runs the script (if any) and then the frame limit. Returns the
    // exit status: 0 ok, 1 an expectation failed, 2 a bad script or scene.
    int run_headless();

    engine::Engine& engine() { return *engine_; }
    engine::Console& console() { return *console_; }
    engine::Input& input() { return *input_; }
    engine::SceneLoader& loader() { return *loader_; }
    engine::Store& store() { return *store_; }
    engine::Platform& platform() { return *platform_; }
    engine::LocalAdService* ads() { return ads_.get(); }
    engine::VideoPlayer* video() { return video_.get(); }
    engine::UiSystem& ui() { return *ui_; }
    const engine::MaterialLibrary& materials() const { return *materials_; }
    // The windowed game gives its sound card backend before start().
    void set_audio_backend(std::unique_ptr<engine::AudioBackend> backend);
    // Where a renderer runs: saves the last frame as PNG (the console's screenshot).
    std::function<bool(const std::string& file, std::string& error)> screenshot;
    const GameOptions& options() const { return options_; }
    bool quit_requested() const;
    // 0 while the run can go on; 2 once a scene the game asked for failed to
    // load (frames stop running then).
    int status() const { return status_; }
    // The newest message for the player about their saved progress (the disk
    // is full, a damaged file was replaced...), shown once; "" when none. The
    // window draws it for a while from notice_since() (unscaled seconds).
    const std::string& notice() const { return notice_; }
    double notice_since() const { return notice_since_; }

    // The process ends with this run: at destruction the scenes are left to
    // the operating system instead of freed object by object (a sizeable part
    // of a short run). What reaches outside the process (the store, the event
    // log, the services) still closes as always.
    void leave_scenes_to_process_exit() { leave_scenes_ = true; }

    // Where assets are: --assets, else next to the executable, else the source tree.
    static std::filesystem::path find_assets(const std::filesystem::path& argv0);

private:
    void open_store();
    // After each frame: the store's notices, and another try at saving.
    void watch_store();
    void show_notice(const std::string& text);
    void start_services();
    void register_components();
    void add_console_commands();
    // The console's `drive SECONDS`: the autopilot at the keys until the result
    // or fail panel shows or SECONDS of real game time pass; anything but the
    // result panel fails the script (status 1) naming level, target and car.
    void drive(float seconds);
    // The console's `fly SECONDS`: the same for the helicopter, with the
    // flight pilot on the throttle slider and the stick.
    void fly(float seconds);
    template <class Pilot>
    void pilot_to_the_end(Pilot& pilot, const char* verb, float seconds);

    GameOptions options_;
    std::unique_ptr<engine::ManualClock> manual_clock_;
    std::unique_ptr<engine::SystemClock> shifted_clock_;  // windowed --now
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Input> input_;
    std::unique_ptr<engine::Store> store_;
    engine::SavingStore* saving_ = nullptr;  // store_, when it is one
    static constexpr double store_retry_seconds = 5.0;
    double last_store_retry_ = 0.0;
    std::string pending_notice_;
    std::string notice_;
    double notice_since_ = 0.0;
    std::unique_ptr<engine::SceneLoader> loader_;
    std::unique_ptr<engine::Console> console_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::AudioSystem> audio_;
    std::unique_ptr<engine::UiSystem> ui_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<engine::TweenSystem> tweens_;
    std::unique_ptr<engine::MaterialLibrary> materials_;
    std::unique_ptr<engine::LocalAdService> ads_;
    std::unique_ptr<engine::AnalyticsService> analytics_;
    std::unique_ptr<engine::AnalyticsGate> analytics_gate_;
    std::unique_ptr<engine::VideoPlayer> video_;
    std::filesystem::path data_dir_;
    std::unique_ptr<engine::AudioBackend> audio_backend_;
    int log_listener_ = 0;
    int status_ = 0;
    bool leave_scenes_ = false;
    std::string error_;  // why a service could not start
};

}  // namespace app
