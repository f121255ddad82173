// roadwing: the game. With --headless it runs without a window or sound card,
// driven by a script, writing an event log: the same game, for QA and tests.
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>

#include <CLI/CLI.hpp>

#include "app/flags.hpp"
#include "app/game_app.hpp"
#include "app/heap_pages.hpp"
#include "app/timeline.hpp"
#include "app/window_module.hpp"
#include "engine/assets/scene_loader.hpp"

namespace {

// The numeric flags given (and --now) into the options; false with the
// message of the first bad one.
bool read_flags(const CLI::App& cli, const std::map<std::string, std::string>& numbers,
                const std::string& now, app::GameOptions& o, std::string& error) {
    // Counts occurrences rather than looking at the text, so a flag left out keeps its default in
    // o and one given reaches its parser.
    auto given = [&](const char* flag) { return cli.count(flag) > 0; };
    // The key must be spelled as main registered it through number(): at() throws for a flag
    // missing from the map.
    auto text = [&](const char* flag) { return numbers.at(flag); };
    std::int64_t whole = 0;
    // Every call writes the one shared whole, so each caller copies it out before the next call.
    // Limits for a value that ends in an int field must themselves fit an int, as the casts below
    // check nothing.
    auto small = [&](const char* flag, std::int64_t min, std::int64_t max) {
        return app::parse_whole_flag(flag, text(flag), min, max, whole, error);
    };
    if (given("--dt") && !app::parse_number_flag("--dt", text("--dt"), 0.0001, 1.0, o.dt, error))
        return false;
    // Seeds use the whole unsigned 64-bit range; the upper half would not fit in whole, which is
    // signed.
    if (given("--seed") &&
        !app::parse_unsigned_flag("--seed", text("--seed"),
                                  std::numeric_limits<std::uint64_t>::max(), o.seed, error))
        return false;
    if (given("--memory-mb")) {
        if (!small("--memory-mb", 1, 1048576)) return false;
        o.memory_mb = static_cast<int>(whole);
    }
    if (given("--scene")) {
        if (!small("--scene", 0, 1000)) return false;
        o.scene = static_cast<int>(whole);
    }
    if (given("--chapter")) {
        if (!small("--chapter", 0, 5)) return false;
        o.chapter = static_cast<int>(whole);
    }
    if (given("--vehicle")) {
        if (!small("--vehicle", 0, 1000)) return false;
        o.vehicle = static_cast<int>(whole);
    }
    // Zero is a real limit here: it fills the optional, unlike a flag left out. The count stays 64
    // bits wide, so it needs no cast.
    if (given("--frames")) {
        if (!small("--frames", 0, 1000000000)) return false;
        o.frames = whole;
    }
    if (given("--seconds")) {
        double s = 0;
        if (!app::parse_number_flag("--seconds", text("--seconds"), 0.0, 1e6, s, error))
            return false;
        o.seconds = s;
    }
    if (given("--now")) {
        std::chrono::system_clock::time_point t;
        if (!app::parse_local_time("--now", now, t, error)) return false;
        o.now = t;
    }
    return true;
}

}  // namespace

// Runs in one of four modes, tried in this order: print a timeline, dump a scene, open the window,
// run headless. The timeline mode returns before the numeric flags are checked; the other three
// start only once those have passed, and a refused flag ends the process with 2.
int main(int argc, char** argv) {
    CLI::App cli{"Roadwing: drive, fly and carry passengers through chapters of missions."};
    app::GameOptions o;
    std::string now, data_dir, assets, dump_scene, timeline, screenshot;
    // Numeric flags are read as text and checked below, so that every refusal
    // names the flag and its range.
    std::map<std::string, std::string> numbers;
    // The parser keeps a reference to numbers[flag] and fills it during parse. A std::map never
    // moves its entries, so adding later flags leaves earlier references valid; the map must
    // outlive the parse.
    auto number = [&](const char* flag, const char* help) {
        cli.add_option(flag, numbers[flag], help)->type_name("NUMBER");
    };
    cli.add_flag("--headless", o.headless,
                 "Run without a window or sound: null renderer and audio");
    number("--dt", "Headless frame time in seconds, 0.0001 to 1 (default 1/60)");
    cli.add_option("--now", now, "Wall clock at start, ISO 8601 local time (2026-12-23T08:30:00)")
        ->type_name("TIME");
    number("--seed", "Seed of every random draw of the game, 0 to 2^64-1");
    cli.add_option("--data-dir", data_dir,
                   "Where progress is stored (default $XDG_DATA_HOME/roadwing)");
    number("--memory-mb", "Device memory the game sees, in MB (1 to 1048576)");
    number("--scene", "Build index of the scene to start at (default 0)");
    number("--chapter", "Chosen chapter (0 to 5) before the first scene");
    number("--vehicle", "Chosen vehicle (0-based) before the first scene");
    number("--frames", "Stop after this many frames (0 to 1000000000)");
    number("--seconds", "Stop after this many seconds of real (frame) time (0 to 1000000)");
    cli.add_option("--script", o.script, "Console script to run (one command a line)")
        ->check(CLI::ExistingFile);
    cli.add_option("--events", o.events, "Write the event log (JSON lines) to this file");
    cli.add_option("--assets", assets, "Assets directory (default: found beside the program)");
    cli.add_option("--dump-scene", dump_scene, "Print the loaded scene NAME as JSON and exit");
    cli.add_option("--screenshot", screenshot,
                   "Windowed: save the last frame as PNG (with --frames) and exit");
    cli.add_option("--timeline", timeline, "Print a readable timeline of an event log and exit");
    bool gles = false;
    cli.add_flag("--gles", gles,
                 "Windowed: draw through an OpenGL ES 3.0 context (as phones have) instead of "
                 "desktop OpenGL 3.3");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the message or the help text. Help gives 0 and stays 0; the library's various
        // error codes all become 2, the status used here for bad input.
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
    {
        std::string error;
        if (!read_flags(cli, numbers, now, o, error)) {
            std::cerr << error << "\n";
            return 2;
        }
    }
    // Tests the count, so an explicit empty --data-dir is checked too, while leaving the flag out
    // passes on the empty path that means the default directory.
    if (cli.count("--data-dir") > 0) {
        std::string error;
        if (!app::check_data_dir(data_dir, error)) {
            std::cerr << error << "\n";
            return 2;
        }
    }
    o.data_dir = data_dir;
    o.assets = assets.empty() ? app::GameApp::find_assets(argv[0]) : std::filesystem::path(assets);
    // A game is about to start: its scenes' heap in huge pages where there are any.
    app::reserve_heap_in_huge_pages(std::size_t{32} << 20);

    if (!dump_scene.empty()) {
        // Forced, so that a dump needs no window. This block also returns before the --gles check,
        // so --dump-scene together with --gles is not refused.
        o.headless = true;
        app::GameApp game(o);
        std::string error;
        if (game.start(error) != 0) {
            if (!error.empty()) std::cerr << error << "\n";
            return 2;
        }
        auto& list = game.engine().build_list();
        int index = -1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // There is no break: when two scenes share a name, the last one in the build list is
            // dumped. With no match, index stays -1.
            if (list[i].name == dump_scene) index = static_cast<int>(i);
        }
        if (index < 0) {
            std::cerr << "--dump-scene: no scene '" << dump_scene << "' in the build list\n";
            return 2;
        }
        // By now start() has loaded the scene at o.scene; this load makes the named one active
        // before it is printed.
        if (!game.engine().load_scene_now(index)) return 2;  // the engine logged why
        std::cout << engine::dump_scene(*game.engine().active_scene(), game.engine()).dump(2)
                  << "\n";
        return 0;
    }

    if (gles && o.headless) {
        std::cerr << "--gles picks the window's OpenGL context; --headless opens no window\n";
        return 2;
    }
    if (!o.headless) {
        app::WindowedOptions wo;
        wo.gles = gles;
        wo.screenshot = screenshot;
        wo.hidden = !screenshot.empty();
        return app::run_window_module(o, wo);
    }
    app::GameApp game(o);
    // Fits here because main returns right after the run. The dump mode above does not ask for it.
    game.leave_scenes_to_process_exit();
    std::string error;
    if (const int status = game.start(error); status != 0) {
        if (!error.empty()) std::cerr << error << "\n";
        return status;
    }
    return game.run_headless();
}
