// roadwing: the game. With --headless it runs without a window or sound card,
// driven by a script, writing an event log: the same game, for QA and tests.
#include <cstdio>
#include <ctime>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/game_app.hpp"
#include "app/timeline.hpp"
#include "app/windowed.hpp"
#include "engine/assets/scene_loader.hpp"

namespace {

// "2026-12-23T08:30:00" as local time.
bool parse_local_time(const std::string& text, std::chrono::system_clock::time_point& out) {
    std::tm tm{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(text.size())) {
        return false;
    }
    if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 60) {
        return false;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    out = std::chrono::system_clock::from_time_t(t);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Roadwing: drive, fly and carry passengers through chapters of missions."};
    app::GameOptions o;
    std::string now, data_dir, assets, dump_scene, timeline, screenshot;
    cli.add_flag("--headless", o.headless,
                 "Run without a window or sound: null renderer and audio");
    cli.add_option("--dt", o.dt, "Headless frame time in seconds (default 1/60)")
        ->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--now", now, "Wall clock at start, ISO 8601 local time (2026-12-23T08:30:00)");
    cli.add_option("--seed", o.seed, "Seed of every random draw of the game");
    cli.add_option("--data-dir", data_dir,
                   "Where progress is stored (default $XDG_DATA_HOME/roadwing)");
    cli.add_option("--memory-mb", o.memory_mb, "Device memory the game sees, in MB")
        ->check(CLI::PositiveNumber);
    cli.add_option("--scene", o.scene, "Build index of the scene to start at (default 0)")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--chapter", o.chapter, "Chosen chapter (0-based) before the first scene")
        ->check(CLI::Range(0, 5));
    cli.add_option("--vehicle", o.vehicle, "Chosen vehicle (0-based) before the first scene")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--frames", o.frames, "Stop after this many frames")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--seconds", o.seconds, "Stop after this many seconds of real (frame) time")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--script", o.script, "Console script to run (one command a line)")
        ->check(CLI::ExistingFile);
    cli.add_option("--events", o.events, "Write the event log (JSON lines) to this file");
    cli.add_option("--assets", assets, "Assets directory (default: found beside the program)");
    cli.add_option("--dump-scene", dump_scene, "Print the loaded scene NAME as JSON and exit");
    cli.add_option("--screenshot", screenshot,
                   "Windowed: save the last frame as PNG (with --frames) and exit");
    cli.add_option("--timeline", timeline, "Print a readable timeline of an event log and exit");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!timeline.empty()) {
        std::string error;
        if (!app::print_timeline(timeline, std::cout, error)) {
            std::cerr << error << "\n";
            return 2;
        }
        return 0;
    }
    if (!now.empty()) {
        std::chrono::system_clock::time_point t;
        if (!parse_local_time(now, t)) {
            std::cerr << "--now: '" << now
                      << "' is not an ISO 8601 local time like 2026-12-23T08:30:00\n";
            return 2;
        }
        o.now = t;
    }
    o.data_dir = data_dir;
    o.assets = assets.empty() ? app::GameApp::find_assets(argv[0]) : std::filesystem::path(assets);

    if (!dump_scene.empty()) {
        o.headless = true;
        app::GameApp game(o);
        std::string error;
        if (game.start(error) != 0) {
            std::cerr << error << "\n";
            return 2;
        }
        auto& list = game.engine().build_list();
        int index = -1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == dump_scene) index = static_cast<int>(i);
        }
        if (index < 0) {
            std::cerr << "--dump-scene: no scene '" << dump_scene << "' in the build list\n";
            return 2;
        }
        if (!game.engine().load_scene_now(index)) {
            std::cerr << *game.engine().load_error() << "\n";
            return 2;
        }
        std::cout << engine::dump_scene(*game.engine().active_scene(), game.engine()).dump(2)
                  << "\n";
        return 0;
    }

    if (!o.headless) {
        app::WindowedOptions wo;
        wo.screenshot = screenshot;
        wo.hidden = !screenshot.empty();
        return app::run_windowed(o, wo);
    }
    app::GameApp game(o);
    std::string error;
    if (const int status = game.start(error); status != 0) {
        std::cerr << error << "\n";
        return status;
    }
    return game.run_headless();
}
