/*
 * Builds a game run around one engine and takes it down again. start() makes the clock, engine,
 * systems, store and services in an order where users come after what they use, then loads the
 * first scene; it returns 0, or 2 on failure. run_headless(), the console's waits and the drive
 * and fly commands advance the game through run_frames(), which also watches the store and turns a
 * failed scene load into status_. Console commands act on that same engine, store and UI and fail
 * by throwing ConsoleError; a failed script's status becomes the result of run_headless(). The
 * destructor undoes start() with users released before what they use.
 */
#include "app/game_app.hpp"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "app/autopilot.hpp"
#include "app/flight_pilot.hpp"
#include "app/window/input_mapper.hpp"
#include "engine/anim/anim.hpp"
#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/ad_config.hpp"
#include "engine/services/analytics_service.hpp"
#include "engine/services/local_ad_service.hpp"
#include "engine/store/saving_store.hpp"
#include "engine/store/sqlite_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "engine/video/video_player.hpp"
#include "game/core/runtime.hpp"
#include "game/core/settings.hpp"
#include "game/game.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/progress/GameConstants.hpp"

namespace app {

namespace fs = std::filesystem;

namespace {
// The engine of a run whose scenes are left to the process's exit: kept where
// a leak checker still sees it (not lost, only not freed). Volatile, so that
// the optimiser keeps a pointer nothing reads.
engine::Engine* volatile left_to_exit = nullptr;
// Its scene loader, which keeps the parse of the last scene file.
engine::SceneLoader* volatile loader_left_to_exit = nullptr;
}  // namespace

GameApp::GameApp(GameOptions options) : options_(std::move(options)) {}

// Works after a start() that stopped early as well: members it had not reached are null, and
// resetting those does nothing.
GameApp::~GameApp() {
    // The listener captures `this` and writes to the engine's event log, so it goes before
    // anything it touches. It is unset if start() failed to open the events file, which comes
    // before the listener is added.
    if (log_listener_) engine::remove_log_listener(log_listener_);
    // Cleared only while it still names this app's engine, so a GameApp started later keeps its
    // own pointer.
    if (game::Runtime::engine == engine_.get()) game::Runtime::engine = nullptr;
    // The console holds references to the engine and the input, and its commands capture `this`
    // and use the store and the UI, so it goes ahead of them.
    console_.reset();
    if (leave_scenes_) {
        loader_left_to_exit = loader_.release();
    } else {
        loader_.reset();
    }
    // Services and systems go before the engine they are registered with.
    video_.reset();
    // The gate was built on a reference to the analytics service, so it goes first. In the same
    // way ads_ goes before audio_, which its pause callback uses, and video_ and ui_ before
    // input_, whose pointer they were given.
    analytics_gate_.reset();
    analytics_.reset();
    ads_.reset();
    audio_.reset();
    tweens_.reset();
    physics_.reset();
    ui_.reset();
    input_.reset();
    if (leave_scenes_ && engine_) {
        // On this path the engine's destructor never runs, so the event log is flushed by hand
        // before the pointer is parked.
        engine_->events().flush();
        left_to_exit = engine_.release();
        return;
    }
    engine_.reset();
}

// Walks up from the program's own directory to the first `assets` that holds scenes/build.json; a
// directory that merely has the name does not count. For /work/build/bin/game it tries
// /work/build/bin/assets, /work/build/assets, /work/assets and /assets. If none fits, it falls
// back to the source tree known at build time, or else to `assets` under the working directory.
fs::path GameApp::find_assets(const fs::path& argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link the path is made from argv0. start() passes a bare name, so the
    // search then begins at the working directory.
    if (ec) exe = fs::absolute(argv0, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::exists(dir / "assets" / "scenes" / "build.json")) return dir / "assets";
        // The parent of "/" is "/" again, so without this break the loop would never end.
        if (dir == dir.root_path()) break;
    }
#ifdef ROADWING_SOURCE_DIR
    return fs::path(ROADWING_SOURCE_DIR) / "assets";
#else
    return "assets";
#endif
}

// Has to be called before start(), which moves the backend into the audio system; one set later is
// not picked up.
void GameApp::set_audio_backend(std::unique_ptr<engine::AudioBackend> backend) {
    audio_backend_ = std::move(backend);
}

void GameApp::open_store() {
    // Kept as a member because the analytics service is given the same directory, so open_store()
    // must run before start_services().
    data_dir_ = options_.data_dir.empty() ? engine::default_data_dir() : options_.data_dir;
    // open_store logs why progress is not saved, once; the player reads it
    // in the notice.
    engine::StoreOpenResult r = engine::open_store(data_dir_);
    store_ = std::move(r.store);
    // A second, non-owning view of the object store_ owns. It is null when the store is of another
    // kind, and watch_store() then does no retries.
    saving_ = dynamic_cast<engine::SavingStore*>(store_.get());
    // Held back rather than shown at once: watch_store() shows it after the first frame.
    if (!r.notice.empty()) pending_notice_ = r.notice;
    // The change carries its value as text. It is turned back into a number here, so that an int
    // "42" is written to the event log as 42 and not as a string.
    store_->set_listener([this](const engine::StoreChange& c) {
        nlohmann::json value;
        if (c.type == "int") {
            value = std::stoll(c.value);
        } else if (c.type == "float") {
            value = std::stod(c.value);
        } else {
            value = c.value;
        }
        engine_->events().emit("store",
                               {{"op", c.op}, {"key", c.key}, {"type", c.type}, {"value", value}});
    });
}

void GameApp::register_components() {
    auto& registry = engine_->registry();
    engine::register_audio_components(registry);
    engine::register_ui_components(registry);
    engine::register_graphics_components(registry);
    engine::register_physics_components(registry);
    engine::register_vehicle_components(registry);
    engine::register_anim_components(registry);
    engine::register_nav_components(registry);
    game::register_game_components(registry);
}

// Returns nothing: a failure is left in error_ with ads_ null, and that null is what start()
// tests. It needs engine_, input_, data_dir_ and options_.assets to be set already.
void GameApp::start_services() {
    // The platform: headless runs record what they would open instead of
    // starting a browser.
    if (options_.headless) {
        // Without --memory-mb a headless run gets a fixed 4096, so what the game sees does not
        // depend on the machine it runs on.
        platform_ = std::make_unique<engine::TestPlatform>(options_.memory_mb.value_or(4096));
    } else {
        // --memory-mb changes only the memory the game sees: URLs still
        // open and vibration still reaches the window layer.
        engine::LinuxPlatformOptions platform_options;
        platform_options.memory_mb = options_.memory_mb;
        platform_ = std::make_unique<engine::LinuxPlatform>(platform_options);
    }
    platform_->set_event_log(&engine_->events());
    // A quit asked for through the platform takes the same road as the console's: run_frames()
    // notices it after the frame.
    platform_->set_quit_handler([this] { engine_->request_quit(); });
    engine_->provide<engine::Platform>(platform_.get());

    audio_ = std::make_unique<engine::AudioSystem>(*engine_, std::move(audio_backend_),
                                                   options_.assets.string());
    engine_->provide<engine::AudioSystem>(audio_.get());

    engine::AdConfig ad_config;
    std::string error;
    if (!engine::load_ad_config(options_.assets / "config" / "ads.json", ad_config, error)) {
        error_ = error;
        return;
    }
    ads_ = std::make_unique<engine::LocalAdService>(*engine_, ad_config);
    // Looks audio_ up when an ad starts or ends, not now, so the audio system has to outlive the
    // ad service.
    ads_->on_audio_pause = [this](bool paused) { audio_->backend().set_paused(paused); };
    engine_->provide<engine::AdService>(ads_.get());

    engine::AnalyticsConfig analytics_config;
    if (!engine::load_analytics_config(options_.assets / "config" / "analytics.json",
                                       analytics_config, error)) {
        error_ = error;
        // The ad service was fine, but it is dropped so that start() sees the null that means
        // failure.
        ads_.reset();
        return;
    }
    // Headless, the check's latency is counted on the manual clock: a headless
    // run takes a fraction of a second of wall time, so a wall-clock check
    // would drop every design event of it, and differently from run to run.
    const auto timing = options_.headless ? engine::AnalyticsTiming::EngineClock
                                          : engine::AnalyticsTiming::WorkerThread;
    analytics_ =
        std::make_unique<engine::AnalyticsService>(*engine_, analytics_config, data_dir_, timing);
    analytics_gate_ = std::make_unique<engine::AnalyticsGate>(*analytics_);
    engine_->provide<engine::AnalyticsService>(analytics_.get());
    engine_->provide<engine::AnalyticsGate>(analytics_gate_.get());

    video_ = std::make_unique<engine::VideoPlayer>(*engine_, input_.get(), !options_.headless);
    engine_->provide<engine::VideoPlayer>(video_.get());
}

// On 2, `error` holds the reason, except when the first scene fails to load: then it is empty and
// the reason is in the log. A caller that prints it must allow for that. Members already made
// stay, and the destructor clears them.
int GameApp::start(std::string& error) {
    engine::EngineConfig config;
    config.seed = options_.seed;
    if (options_.headless) {
        // This clock moves only when run_frames() advances it by options_.dt, so game time depends
        // on the number of frames and not on the speed of the machine: 500 frames at 0.02 are 10
        // s. The engine gets a bare pointer, so the clock must outlive it.
        manual_clock_ = std::make_unique<engine::ManualClock>();
        if (options_.now) manual_clock_->set_wall_start(*options_.now);
        config.clock = manual_clock_.get();
    } else if (options_.now) {
        // A window run plays in real time from the wall-clock moment given.
        shifted_clock_ =
            std::make_unique<engine::SystemClock>(*options_.now - std::chrono::system_clock::now());
        // The offset is the moment given less the real one: 08:30 asked for at 07:00 makes +90
        // minutes, and the clock runs on from there at normal speed.
        config.clock = shifted_clock_.get();
    }
    engine_ = std::make_unique<engine::Engine>(config);
    // Opened before the systems are made, so that what they emit or log while starting is recorded
    // too.
    if (!options_.events.empty() && !engine_->events().open(options_.events, error)) return 2;
    log_listener_ = engine::add_log_listener([this](std::string_view text) {
        if (engine_) engine_->events().emit("log", {{"text", std::string(text)}});
    });
    // Made before the UI, the video player and the console, which are handed this input when they
    // are built.
    input_ = std::make_unique<engine::Input>(*engine_);
    engine_->provide<engine::Input>(input_.get());
    ui_ = std::make_unique<engine::UiSystem>(*engine_, input_.get());
    physics_ = std::make_unique<engine::PhysicsWorld>(*engine_);
    tweens_ = std::make_unique<engine::TweenSystem>(*engine_);
    engine_->provide<engine::PhysicsWorld>(physics_.get());
    engine_->provide<engine::TweenSystem>(tweens_.get());

    open_store();
    engine_->provide<engine::Store>(store_.get());
    game::Runtime::engine = engine_.get();
    game::reset_statics();
    // The choices from the command line are written after reset_statics(), so that they are the
    // values left standing when the scene loads.
    if (options_.chapter) game::GameConstants::currentChapter = *options_.chapter;
    if (options_.vehicle) game::GameConstants::carNumber = *options_.vehicle;

    register_components();
    // The path found is written back to the options because the loader, the settings, the
    // materials and the service configs below all read it from there.
    if (options_.assets.empty()) options_.assets = find_assets("roadwing");
    loader_ = std::make_unique<engine::SceneLoader>(*engine_, options_.assets);
    engine_->provide<engine::SceneLoader>(loader_.get());
    {
        // Loaded into a local first, so a file that fails to load leaves the current settings
        // untouched.
        game::GameSettings settings;
        if (!game::GameSettings::load(options_.assets / "config" / "game.json", settings, error))
            return 2;
        game::GameSettings::current() = settings;
    }
    materials_ = std::make_unique<engine::MaterialLibrary>();
    if (!materials_->load_file(options_.assets / "materials.json", error)) return 2;
    engine_->provide<engine::MaterialLibrary>(materials_.get());
    start_services();
    if (!ads_) {
        error = error_;
        return 2;
    }
    if (!loader_->load_build_list(error)) return 2;
    // The test for a negative number comes first, so the cast to an unsigned type is made only
    // from 0 up. With 5 scenes, 4 is accepted and 5 is refused with "(0 to 4)".
    if (options_.scene < 0 ||
        static_cast<std::size_t>(options_.scene) >= engine_->build_list().size()) {
        error = "--scene " + std::to_string(options_.scene) + ": the build list has " +
                std::to_string(engine_->build_list().size()) + " scenes (0 to " +
                std::to_string(engine_->build_list().size() - 1) + ")";
        return 2;
    }

    // The console advances the game through run_frames(), so store retries and failed loads are
    // handled during a script's waits as well.
    console_ = std::make_unique<engine::Console>(
        *engine_, *input_, [this](int n) { run_frames(n); }, options_.dt);
    add_console_commands();
    // Scripts press what the game's bindings can press; the window adds the
    // names of the player's own bindings.
    const window::Bindings bindings = window::Bindings::defaults();
    console_->key_names = bindings.action_names();
    console_->axis_names = bindings.axis_names();
    // A window's frames take as long as they take to draw: its scripts wait
    // by the clock, so that "wait 5" is five seconds there too.
    console_->waits_by_clock = !options_.headless;

    if (!engine_->load_scene_now(options_.scene)) {
        error.clear();  // the engine has logged why, once
        return 2;
    }
    return 0;
}

// Holds one notice at a time: a new one replaces the last and restarts its time, which is unscaled
// so that it does not hang on the game's time scale.
void GameApp::show_notice(const std::string& text) {
    notice_ = text;
    notice_since_ = engine_->time().unscaled_time;
    engine_->events().emit("notice", {{"text", text}});
}

void GameApp::watch_store() {
    // The exchange empties the pending text, so it is shown once. If the store has a notice in the
    // same call, that one takes its place on screen, but both reach the event log.
    if (!pending_notice_.empty()) show_notice(std::exchange(pending_notice_, std::string()));
    if (!saving_) return;
    // What could not be saved is tried again every few seconds of real time,
    // so it reaches the disk once there is room even if nothing new is written.
    const double now = engine_->time().unscaled_time;
    if (saving_->unsaved() > 0 && now - last_store_retry_ >= store_retry_seconds) {
        // Noted before the retry, so a retry that fails also waits the full interval before the
        // next one.
        last_store_retry_ = now;
        saving_->retry();
    }
    // Asked after the retry, so a notice that the retry gives rise to is shown in the same frame.
    if (std::string text = saving_->take_notice(); !text.empty()) show_notice(text);
}

// Runs up to `n` frames, none for 0 or less. status_ is never set back here, so after a failed
// load later calls do nothing. A quit is tested after the frame, so a call made with one already
// pending still runs a frame.
void GameApp::run_frames(std::int64_t n) {
    for (std::int64_t i = 0; i < n && status_ == 0; ++i) {
        // Advanced before the frame, so that the frame already sees the new time.
        if (manual_clock_) manual_clock_->advance(options_.dt);
        engine_->frame();
        // The scene file's parse, kept through the start, goes once the scene
        // has run a second (about 9 ms for the gameplay scene, in one frame).
        if (loader_) loader_->release_scene_file_after(1.0);
        watch_store();
        if (engine_->load_error() && status_ == 0) {
            // A scene asked for by the game failed to load: the run cannot go on.
            status_ = 2;
        }
        if (engine_->quit_requested()) break;
    }
}

// False before start() has made the engine.
bool GameApp::quit_requested() const {
    return engine_ && engine_->quit_requested();
}

namespace {

// Playing also covers having no level at all, as in a menu or between scenes, so a pilot keeps
// going there until its time is up.
enum class LevelOutcome { Playing, Complete, Failed };

// What the screen shows of the level's end: its result panel or its fail panel.
LevelOutcome level_outcome() {
    const game::Gameplay_Script_Handler* gp = game::Gameplay_Script_Handler::_instance.get();
    if (!gp) return LevelOutcome::Playing;
    const engine::GameObject* done = gp->LevelCompleteCanvas.get();
    // A panel counts only if its parents are active too. Completion is tested first, so it wins
    // should both panels be up.
    if (done && done->active_in_hierarchy()) return LevelOutcome::Complete;
    const engine::GameObject* fail = gp->level_fail.get();
    if (fail && fail->active_in_hierarchy()) return LevelOutcome::Failed;
    return LevelOutcome::Playing;
}

// Whether one of `button`'s click actions naming `operation` ("Op" or
// "Type.Op") carries `arg` as its fixed argument: its int in decimal, its
// string, or its bool as "true" / "false".
bool bound_with_argument(const engine::Button& button, std::string_view operation,
                         const std::string& arg) {
    // "Shop.Buy" is cut to "Buy", and a name without a dot is used whole. The type is not compared
    // here: the press command has already passed the full name to find_buttons_bound_to().
    const auto dot = operation.rfind('.');
    const std::string_view op =
        dot == std::string_view::npos ? operation : operation.substr(dot + 1);
    for (const engine::UiAction& a : button.on_click) {
        if (a.operation_name() != op) continue;
        // The kinds of argument are not told apart: "2" matches an int of 2 or a string "2". An
        // empty string argument is left out, so that an empty ARG does not match actions that
        // carry no string.
        if (std::to_string(a.int_arg) == arg || (!a.string_arg.empty() && a.string_arg == arg) ||
            (a.bool_arg ? "true" : "false") == arg)
            return true;
    }
    return false;
}

}  // namespace

void GameApp::drive(float seconds) {
    Autopilot pilot(*engine_, *input_);
    pilot_to_the_end(pilot, "drive", seconds);
}

// The pilot lives only for this call. Its destructor centres the stick, so the stick is let go
// even if a frame throws.
void GameApp::fly(float seconds) {
    FlightPilot pilot(*engine_, *input_);
    pilot_to_the_end(pilot, "fly", seconds);
}

// Works with any pilot that has step(), report() and release(). The controls are set, one frame
// runs with them, and then the panels are read, so the run ends on the very frame a result
// appears. Only a completed level returns normally; anything else throws with status 1, which
// fails the script.
template <class Pilot>
void GameApp::pilot_to_the_end(Pilot& pilot, const char* verb, float seconds) {
    // Counted in unscaled time, so a game that pauses its scaled time still reaches the limit.
    const double until = engine_->time().unscaled_time + seconds;
    LevelOutcome outcome = level_outcome();
    while (outcome == LevelOutcome::Playing && engine_->time().unscaled_time < until &&
           status_ == 0 && !engine_->quit_requested()) {
        pilot.step();
        run_frames(1);
        outcome = level_outcome();
    }
    const std::string where = pilot.report();
    pilot.release();
    if (outcome == LevelOutcome::Complete) return;
    // Room enough for either message: with %g writing some 11 characters at most for a positive
    // float, the longer one stays near 53. The report can be long, so it is joined on as a string
    // and is not cut.
    char lead[80];
    if (outcome == LevelOutcome::Failed)
        std::snprintf(lead, sizeof lead, "%s: the level failed: ", verb);
    else
        std::snprintf(lead, sizeof lead, "%s: the level was not completed in %g s: ", verb,
                      static_cast<double>(seconds));
    throw engine::ConsoleError(1, lead + where);
}

// The two numbers after a usage text are the fewest and the most arguments. Status 1 means the
// game did not do or hold what the script wanted; 2 means the command could not be carried out as
// written, such as a bad type or an object without a button.
void GameApp::add_console_commands() {
    using Args = engine::Console::Args;
    engine::Console& c = *console_;
    c.on_quit = [this] { engine_->request_quit(); };
    // A body would otherwise carry its old speed and spin on from the new place. Objects without a
    // rigidbody are left as they are.
    c.after_teleport = [](engine::GameObject& root) {
        if (auto* body = root.get_component<engine::Rigidbody>()) {
            body->set_velocity(engine::Vec3(0.0f));
            body->set_angular_velocity(engine::Vec3(0.0f));
        }
    };
    // A write the store could not save fails the script (status 1): a script
    // must never read a save that did not happen as done.
    auto saved = [](bool ok, const std::string& key) {
        if (!ok) {
            throw engine::ConsoleError(
                1, "the store did not save '" + engine::printable(key, 60, true) + "'");
        }
    };
    // `saved` is captured by copy, because the local is gone by the time a script runs the
    // command.
    c.add("store-set", "store-set KEY int|float|string VALUE", 3, 3, [this, saved](const Args& a) {
        if (a[1] == "int") {
            saved(store_->set_int(a[0], engine::Console::parse_int(a[2], "VALUE")), a[0]);
        } else if (a[1] == "float") {
            saved(store_->set_float(a[0], engine::Console::parse_float(a[2], "VALUE")), a[0]);
        } else if (a[1] == "string") {
            saved(store_->set_string(a[0], a[2]), a[0]);
        } else {
            throw engine::ConsoleError(2, "type must be int, float or string, not '" +
                                              engine::printable(a[1], 60, true) + "'");
        }
    });
    c.add("drive", "drive SECONDS           (drive to the level's targets with a player's keys)", 1,
          1, [this](const Args& a) {
              const float seconds = engine::Console::parse_float(a[0], "SECONDS");
              // Written as a negation so that a nan is refused too: `seconds <= 0` would be false
              // for it.
              if (!(seconds > 0.0f))
                  throw engine::ConsoleError(2, "SECONDS must be a number of seconds > 0");
              drive(seconds);
          });
    c.add("fly",
          "fly SECONDS             (fly the helicopter to the level's targets with the "
          "throttle and stick)",
          1, 1, [this](const Args& a) {
              const float seconds = engine::Console::parse_float(a[0], "SECONDS");
              if (!(seconds > 0.0f))
                  throw engine::ConsoleError(2, "SECONDS must be a number of seconds > 0");
              fly(seconds);
          });
    c.add("store-delete", "store-delete KEY", 1, 1,
          [this, saved](const Args& a) { saved(store_->remove(a[0]), a[0]); });
    c.add("expect store", "expect store KEY VALUE", 2, 2, [this](const Args& a) {
        const auto type = store_->type_of(a[0]);
        // A key that does not exist compares as this text, so a script can expect "(absent)" to
        // check that nothing was stored.
        std::string found = "(absent)";
        if (type == engine::StoreType::Int) found = std::to_string(store_->get_int(a[0], 0));
        if (type == engine::StoreType::String) found = store_->get_string(a[0], "");
        if (type == engine::StoreType::Float) {
            // VALUE must be a whole, finite number ("nan" and "1.5abc" are bad lines).
            const float want = engine::Console::parse_float(a[1], "VALUE");
            const float f = store_->get_float(a[0], 0);
            // Floats are compared within 0.0001, as decimal text rarely survives storage exactly:
            // for 1.5, a stored 1.50005 passes and 1.5002 fails.
            if (std::abs(f - want) > 1e-4f) {
                throw engine::ConsoleError(
                    1, "expected " + a[0] + " = " + a[1] + ", found " + std::to_string(f));
            }
            return;
        }
        // Ints and strings are compared as text, so a stored 7 matches "7" but not "07".
        if (found != a[1])
            throw engine::ConsoleError(1, "expected " + a[0] + " = " + a[1] + ", found " + found);
    });
    c.add("click", "click NAME              (press the active, interactable button on NAME)", 1, 1,
          [this](const Args& a) {
              engine::GameObject& o = console_->resolve(a[0]);
              auto* button = o.get_component<engine::Button>();
              if (!button) throw engine::ConsoleError(2, "'" + o.path() + "' has no button");
              // A script may press only what a player could, so a disabled button is an error and
              // not a silent no-op.
              if (!button->is_interactable()) {
                  throw engine::ConsoleError(
                      2, "the button on '" + o.path() + "' is not interactable");
              }
              ui_->press(*button);
          });
    c.add("press",
          "press OPERATION [ARG]   (press the button bound to OPERATION, with ARG if given)", 1, 2,
          [this](const Args& a) {
              auto buttons = engine::UiSystem::find_buttons_bound_to(*engine_, a[0]);
              if (a.size() > 1) {
                  std::erase_if(buttons, [&](const engine::Button* b) {
                      return !bound_with_argument(*b, a[0], a[1]);
                  });
              }
              if (buttons.empty()) {
                  throw engine::ConsoleError(
                      2, "no active, interactable button is bound to " + a[0] +
                             (a.size() > 1 ? " with the argument " + a[1] : std::string()));
              }
              // If several buttons still match, the first one found is pressed; ARG is the way to
              // narrow them down.
              ui_->press(*buttons.front());
          });
    c.add("slider", "slider NAME VALUE       (set a slider and fire its value-changed actions)", 2,
          2, [this](const Args& a) {
              engine::GameObject& o = console_->resolve(a[0]);
              auto* slider = o.get_component<engine::Slider>();
              if (!slider) throw engine::ConsoleError(2, "'" + o.path() + "' has no slider");
              slider->set_value(engine::Console::parse_float(a[1], "VALUE"));
          });
    c.add(
        "expect text", "expect text NAME TEXT", 2, 2,
        [this](const Args& a) {
            engine::GameObject& o = console_->resolve(a[0], true);
            auto* text = o.get_component<engine::Text>();
            if (!text) throw engine::ConsoleError(2, "'" + o.path() + "' has no text label");
            // The whole label has to match, blanks and case included.
            if (text->text != a[1]) {
                throw engine::ConsoleError(1, "expected '" + o.path() + "' to read \"" + a[1] +
                                                  "\", found \"" + text->text + "\"");
            }
        },
        true);
    c.add(
        "screenshot", "screenshot FILE         (only where a renderer runs)", 1, 1,
        [this](const Args& a) {
            // With no renderer to call, the command logs a line and succeeds, so the same script
            // runs headless and in a window.
            if (!screenshot) {
                engine::log_line("screenshot " + a[0] + " skipped: no renderer in a headless run");
                return;
            }
            std::string error;
            if (!screenshot(a[0], error)) throw engine::ConsoleError(2, error);
        });
}

// Plays the script first, then the frames asked for, and returns the process status: the script's
// own if it failed, otherwise status_. A script that quits ends the run with 0 and no further
// frames.
int GameApp::run_headless() {
    if (!options_.script.empty()) {
        engine::ConsoleResult r = console_->run_file(options_.script);
        if (r.status != 0) {
            std::fprintf(stderr, "%s\n", r.message.c_str());
            return r.status;
        }
        if (status_ != 0) return status_;  // the engine logged the failed load
        if (r.quit) return 0;
    }
    std::int64_t frames = -1;
    if (options_.frames) frames = *options_.frames;
    // --seconds wins over --frames when both are given. Adding 0.5 rounds to the nearest frame: if
    // 2 s at 1/60 comes out as 119.9999, it gives 120 where a plain cast would give 119.
    if (options_.seconds) frames = static_cast<std::int64_t>(*options_.seconds / options_.dt + 0.5);
    // The 10 s default is for runs given neither a length nor a script. After a script with no
    // length set, `frames` stays -1 and nothing more is run.
    if (frames < 0 && options_.script.empty())
        frames = static_cast<std::int64_t>(10.0 / options_.dt);
    if (frames > 0) run_frames(frames);
    return status_;  // a failed load was logged by the engine
}

}  // namespace app
