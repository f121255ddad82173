// Frame time of the shipped gameplay scene (Level1, chapter 1) at 1280x720
// through SDL's offscreen driver (Mesa's software GL on a machine without a
// GPU). The game runs headless for a few seconds so the level has started
// (the objective answered, the car on the road under the HUD). BM_GameplayFrame then times only
// the renderer's frames on a frozen scene, each finished before the next; BM_GameFrame times
// whole game frames as the window runs them. The budget is a median of 8 ms at the level the
// game picks by device memory (0 to 2; 2 on a 4 GB device).
//
//   SDL_VIDEODRIVER=offscreen ./gameplay_render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game_app.hpp"
#include "app/render/renderer.hpp"
#include "app/window/window.hpp"
#include "bench/render/bare_frame.hpp"
#include "bench/render/kept_rig.hpp"
#include "engine/anim/minimap.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Gameplay {
    std::unique_ptr<window::Window> win;
    std::unique_ptr<app::GameApp> game;
    std::unique_ptr<render::Renderer> renderer;
    std::filesystem::path data_dir;
    std::string error;

    ~Gameplay() {
        renderer.reset();
        game.reset();
        if (!data_dir.empty()) std::filesystem::remove_all(data_dir);
    }

    bool build() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window::WindowOptions wo;
        wo.hidden = true;
        wo.vsync = 0;
        // ROADWING_BENCH_GLES=1: the figures on an OpenGL ES 3.0 context.
        const char* es = std::getenv("ROADWING_BENCH_GLES");
        wo.gles = es && std::string(es) == "1";
        win = window::Window::open(wo, error);
        if (!win) return false;
        data_dir = std::filesystem::temp_directory_path() /
                   ("roadwing_gameplay_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_dir);
        app::GameOptions go;
        go.headless = true;
        go.data_dir = data_dir;
        go.assets = std::filesystem::path(ROADWING_SOURCE_DIR) / "assets";
        go.chapter = 1;
        go.scene = 2;  // Level1 in the build list
        game = std::make_unique<app::GameApp>(go);
        if (game->start(error) != 0) return false;
        // The objective dialog answered and the opening cutscene over: the car
        // is on the road under the driving HUD. (The renderer joins
        // afterwards, so these frames cost no drawing.)
        game->run_frames(75);
        const engine::ConsoleResult ok = game->console().execute("press Ok_dailoug_pressed");
        if (ok.status != 0) {
            error = "answering the objective dialog: " + ok.message;
            return false;
        }
        game->run_frames(14 * 60);
        if (game->engine().load_error()) {
            error = *game->engine().load_error();
            return false;
        }
        render::RendererOptions ro;
        ro.assets_dir = go.assets;
        ro.materials = &game->materials();
        ro.width = 1280;
        ro.height = 720;
        renderer = render::Renderer::create(game->engine(), ro, error);
        if (!renderer) return false;
        game->ui().set_screen_size(1280, 720);
        game->ui().set_sprite_size_lookup(
            [this](std::string_view s) { return renderer->sprite_size(s); });
        return true;
    }
};

bench::KeptRig<Gameplay> kept;

// The level started (once for all repetitions of the benchmark `name` with
// these arguments) and drawn at the benchmark's quality level, its first
// argument; nullptr, with the repetition skipped, when it cannot be.
Gameplay* start(benchmark::State& state, const char* name, int arguments = 1) {
    std::string key = name;
    for (int i = 0; i < arguments; ++i)
        key += "/" + std::to_string(state.range(i));
    Gameplay* g = kept.get(state, key);
    if (g) g->renderer->set_quality_level(static_cast<int>(state.range(0)));
    return g;
}

void BM_GameplayFrame(benchmark::State& state) {
    Gameplay* rig = start(state, "GameplayFrame");
    if (!rig) return;
    Gameplay& g = *rig;
    // One frame to fill caches at this level.
    g.renderer->render();
    glFinish();
    // CPU time of the whole process per frame, the driver's worker threads
    // included: the work a frame costs, steadier on a shared machine than the
    // wall-clock time the target is set in.
    const auto process_cpu_ms = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    const double cpu_start = process_cpu_ms();
    // The calling thread's time in each step, summed over the frames: its
    // CPU time, and the wall-clock time that includes waiting for the driver.
    struct Sum {
        const char* name;
        render::StepTime render::FrameStats::Steps::*step;
        double cpu = 0.0, wall = 0.0;
    };
    using Steps = render::FrameStats::Steps;
    Sum sums[] = {{"prepare", &Steps::prepare}, {"gather", &Steps::gather},
                  {"meshes", &Steps::meshes},   {"maps", &Steps::maps},
                  {"copy", &Steps::copy},       {"ui", &Steps::ui}};
    // The bare program drawing the same triangles and UI rectangles, one of
    // its frames after each of the renderer's, outside the timed part: the
    // ratio of the two is the figure, steadier than either time alone.
    bench::BareFrame bare;
    if (!bare.init(g.renderer->drawn_geometry(), g.renderer->width(), g.renderer->height(),
                   g.error)) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    double bare_ms = 0.0, frame_ms = 0.0;
    const std::uint64_t builds_before = g.renderer->static_builds();
    for (auto _ : state) {
        const double start = seconds_now();
        g.renderer->render();
        glFinish();
        g.win->swap();
        frame_ms += (seconds_now() - start) * 1e3;
        for (Sum& s : sums) {
            const render::StepTime& t = g.renderer->stats().steps.*s.step;
            s.cpu += t.cpu_ms;
            s.wall += t.wall_ms;
        }
        state.PauseTiming();
        const double t0 = seconds_now();
        bare.draw();
        glFinish();
        g.win->swap();
        bare_ms += (seconds_now() - t0) * 1e3;
        state.ResumeTiming();
    }
    // A look at the timed picture when wanted: ROADWING_BENCH_SHOTS=<folder>
    // gets level<N>.png (before and after a change, the same view).
    if (const char* dir = std::getenv("ROADWING_BENCH_SHOTS")) {
        const auto file =
            std::filesystem::path(dir) / ("level" + std::to_string(state.range(0)) + ".png");
        if (!g.renderer->save_screenshot(file, g.error)) state.SkipWithError(g.error.c_str());
    }
    const auto frames = static_cast<double>(state.iterations());
    double renderer_cpu = 0.0;
    for (const Sum& s : sums)
        renderer_cpu += s.cpu;
    // The calling thread's own CPU time in render(): what the renderer adds
    // on a phone's CPU whatever its GPU does.
    state.counters["renderer_cpu_ms"] = renderer_cpu / frames;
    state.counters["bare_ms"] = bare_ms / frames;
    state.counters["bare_triangles"] = static_cast<double>(bare.triangles());
    state.counters["bare_ui_quads"] = static_cast<double>(bare.ui_quads());
    // The frame's time over the bare program's, both measured in this run.
    state.counters["frame_ms"] = frame_ms / frames;
    state.counters["ratio"] = bare_ms > 0.0 ? frame_ms / bare_ms : 0.0;
    for (const Sum& s : sums) {
        state.counters[std::string(s.name) + "_cpu_ms"] = s.cpu / frames;
        state.counters[std::string(s.name) + "_wall_ms"] = s.wall / frames;
    }
    state.counters["all_threads_cpu_ms"] = (process_cpu_ms() - cpu_start) / frames;
    state.counters["drawn"] = g.renderer->stats().meshes_drawn;
    state.counters["culled"] = g.renderer->stats().meshes_culled;
    state.counters["occluded"] = g.renderer->stats().meshes_occluded;
    state.counters["draw_calls"] = g.renderer->stats().draw_calls;
    state.counters["direct"] = g.renderer->stats().direct_to_window ? 1 : 0;
    state.counters["triangles"] = static_cast<double>(g.renderer->stats().triangles);
    // The meshes placed once, and how often that buffer was rebuilt while timed.
    state.counters["static_meshes"] = static_cast<double>(g.renderer->static_mesh_count());
    state.counters["static_builds"] =
        static_cast<double>(g.renderer->static_builds() - builds_before);
    if (!g.renderer->stats().had_camera) state.SkipWithError("the level has no active camera");
}
// What the minimap's marks (the route, the icons, the labels) add to the map's
// step: the same frozen frame with the marks the level's guide put on the map
// (second argument 1) and with them taken off (0). The renderer reports the
// marks' triangles; the maps step is the calling thread's time for the map.
void BM_MapMarks(benchmark::State& state) {
    Gameplay* rig = start(state, "MapMarks", 2);
    if (!rig) return;
    Gameplay& g = *rig;
    std::size_t marks = 0;
    for (engine::Minimap* m : g.game->engine().find_objects_of_type<engine::Minimap>()) {
        marks += m->marks.marks.size();
        if (state.range(1) == 0) m->marks.clear();
    }
    if (marks == 0) state.SkipWithError("the level's minimap has no marks");
    g.renderer->render();
    glFinish();
    double cpu = 0.0, wall = 0.0, triangles = 0.0;
    for (auto _ : state) {
        g.renderer->render();
        glFinish();
        g.win->swap();
        cpu += g.renderer->stats().steps.maps.cpu_ms;
        wall += g.renderer->stats().steps.maps.wall_ms;
        triangles += static_cast<double>(g.renderer->stats().map_marks);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["maps_cpu_ms"] = cpu / frames;
    state.counters["maps_wall_ms"] = wall / frames;
    state.counters["mark_triangles"] = triangles / frames;
}

// A whole frame as the windowed game runs it: the game's update with the
// renderer as one of its systems, then the swap. There is no glFinish, as in
// the game: the driver draws one frame while the next is updated, and the
// time is the interval between frames once that settles.
void BM_GameFrame(benchmark::State& state) {
    Gameplay* rig = start(state, "GameFrame");
    if (!rig) return;
    Gameplay& g = *rig;
    g.game->run_frames(1);
    for (auto _ : state) {
        g.game->run_frames(1);
        g.win->swap();
    }
    glFinish();
    state.counters["drawn"] = g.renderer->stats().meshes_drawn;
    if (g.renderer->stats().meshes_drawn == 0) state.SkipWithError("the frames drew no meshes");
}
BENCHMARK(BM_GameFrame)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_MapMarks)
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({5, 1})
    ->Args({5, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_GameplayFrame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    kept.release();
    benchmark::Shutdown();
    return 0;
}
