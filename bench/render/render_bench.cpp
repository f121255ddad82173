// Frame time of a city-like scene at 1280x720 through SDL's offscreen driver
// (Mesa's software GL on a machine without a GPU). Reports the median of the
// repetitions per quality level, with the draw calls, triangles and the
// renderer's own CPU time per frame.
//
//   SDL_VIDEODRIVER=offscreen ./render_bench
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/render/renderer.hpp"
#include "app/window/window.hpp"
#include "bench/render/kept_rig.hpp"
#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"

namespace {

using engine::Vec3;
using engine::Vec4;

// Members are destroyed in reverse order, so the renderer goes first, then the window, the
// materials and the engine it was made from. The clock is declared before the engine, which is
// built with its address.
struct City {
    engine::ManualClock clock;
    engine::Engine eng{{&clock}};
    engine::MaterialLibrary materials;
    std::unique_ptr<window::Window> win;
    std::unique_ptr<render::Renderer> renderer;
    std::string error;
    int meshes = 0;

    bool build(bool with_city = true) {
        // The last argument 0 leaves a driver already set in the environment alone. This has to
        // run before the window is opened, since SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng.build_list().push_back({"City", [](engine::Scene&, std::string&) { return true; }});
        eng.load_scene_now(0);
        if (!materials.load_file(
                std::filesystem::path(ROADWING_SOURCE_DIR) / "assets" / "materials.json", error))
            return false;
        window::WindowOptions wo;
        wo.hidden = true;
        // The swap is inside the timed loop, so waiting for a display refresh would be counted as
        // frame time.
        wo.vsync = 0;
        win = window::Window::open(wo, error);
        if (!win) return false;
        render::RendererOptions ro;
        ro.materials = &materials;
        ro.width = 1280;
        ro.height = 720;
        renderer = render::Renderer::create(eng, ro, error);
        if (!renderer) return false;

        // Each object is named after its material. The count it keeps is the number of meshes
        // placed, reported beside the number the renderer says it drew.
        auto mesh = [&](const char* shape, const char* material, Vec3 pos, Vec3 scale) {
            auto& o = eng.create_object(material);
            o.transform().set_position(pos);
            o.transform().set_local_scale(scale);
            auto& mr = o.add_component<engine::MeshRenderer>();
            mr.shape = shape;
            mr.material.name = material;
            ++meshes;
            return &o;
        };
        // The empty rig has the same window, renderer, camera and light as the full one, so the
        // two timings differ by the meshes alone.
        if (!with_city) return add_view();
        mesh("plane", "grass", Vec3(0.0f), Vec3(60.0f, 1.0f, 60.0f));
        const char* facades[] = {"building_white", "building_grey", "building_brick",
                                 "building_sand", "building_blue"};
        // A 14 x 14 street grid: blocks of 4 buildings, a road each way.
        const float block = 40.0f;
        for (int i = -7; i < 7; ++i) {
            // With a box of unit size, a centre at 0.02 and a thickness of 0.04 put the road's top
            // at 0.04, clear of the grass plane at 0.
            mesh("box", "asphalt", Vec3(i * block, 0.02f, 0.0f), Vec3(8.0f, 0.04f, 14 * block));
            mesh("box", "asphalt", Vec3(0.0f, 0.02f, i * block), Vec3(14 * block, 0.04f, 8.0f));
            for (int j = -7; j < 7; ++j) {
                // Two buildings per cell give 14 * 14 * 2 = 392; with 28 roads, the grass and the
                // water the scene has 422 meshes.
                for (int k = 0; k < 2; ++k) {
                    // A fixed hash, so every run draws the same city. The mask also brings
                    // negative sums into 0..255: i = -7, j = -7, k = 0 gives -1568, which becomes
                    // 224, so the height is 8 + 24 = 32 and the facade is number 4.
                    const unsigned h = static_cast<unsigned>((i * 73 + j * 151 + k * 37) & 0xff);
                    const float height = 8.0f + static_cast<float>(h % 40);
                    // Half the height as y stands the box on the ground. Across x it covers 9 to
                    // 31 of the 40-unit cell, and the two boxes cover 6 to 18 and 22 to 34 along
                    // z, so none reaches a road, which is 4 wide on either side of the cell's
                    // edge.
                    const Vec3 pos(i * block + 20.0f, height * 0.5f, j * block + 12.0f + k * 16.0f);
                    mesh("box", facades[h % 5], pos, Vec3(22.0f, height, 12.0f));
                }
            }
        }
        mesh("plane", "water", Vec3(0.0f, -0.5f, 320.0f), Vec3(60.0f, 1.0f, 6.0f));
        return add_view();
    }

    // Returns true so that build() can end with it on both paths.
    bool add_view() {
        auto& cam = eng.create_object("Camera");
        cam.transform().set_position(Vec3(4.0f, 6.0f, -150.0f));
        cam.transform().set_euler_angles(Vec3(6.0f, 10.0f, 0.0f));
        cam.add_component<engine::Camera>();
        auto& sun = eng.create_object("Sun");
        sun.transform().set_euler_angles(Vec3(45.0f, 30.0f, 0.0f));
        sun.add_component<engine::Light>();
        auto& env = eng.create_object("Environment").add_component<engine::RenderSettings>();
        env.sky.name = "sky_day";
        return true;
    }
};

// KeptRig calls build() without arguments, so each rig type hides City::build with one that fixes
// the choice of scene.
struct FullCity : City {
    bool build() { return City::build(true); }
};
struct EmptyCity : City {
    bool build() { return City::build(false); }
};
// One holder per scene, because the key is only the quality level: level 0 of both benchmarks
// would otherwise share a rig.
bench::KeptRig<FullCity> full_city;
bench::KeptRig<EmptyCity> empty_city;

void run_frames(benchmark::State& state, bool with_city) {
    const std::string key = std::to_string(state.range(0));
    City* rig = with_city ? static_cast<City*>(full_city.get(state, key))
                          : static_cast<City*>(empty_city.get(state, key));
    // The holder has already marked the repetition as skipped, with the reason.
    if (!rig) return;
    City& city = *rig;
    // Set before the warm-up frame, so that what the frame prepares belongs to the level being
    // measured.
    city.renderer->set_quality_level(static_cast<int>(state.range(0)));
    // One frame to compile shaders and fill caches.
    city.renderer->render();
    // Waits for the warm-up's GL work, which would otherwise run on into the first timed frame.
    glFinish();
    double renderer_cpu = 0.0;
    for (auto _ : state) {
        city.renderer->render();
        // GL calls may return before the drawing is done; waiting here puts the whole frame inside
        // its own iteration.
        glFinish();
        city.win->swap();
        const render::FrameStats::Steps& s = city.renderer->stats().steps;
        for (const render::StepTime* t :
             {&s.prepare, &s.gather, &s.meshes, &s.maps, &s.copy, &s.ui})
            renderer_cpu += t->cpu_ms;
    }
    // The calling thread's own CPU time in render().
    state.counters["renderer_cpu_ms"] = renderer_cpu / static_cast<double>(state.iterations());
    // Nothing moves the scene between frames, so the figures of the last frame stand for the
    // others.
    state.counters["triangles"] = static_cast<double>(city.renderer->stats().triangles);
    state.counters["meshes"] = city.meshes;
    state.counters["drawn"] = city.renderer->stats().meshes_drawn;
    state.counters["draw_calls"] = city.renderer->stats().draw_calls;
}

void BM_CityFrame(benchmark::State& state) {
    run_frames(state, true);
}
// Wall time is used because the wait for GL need not show up as CPU time of this thread.
BENCHMARK(BM_CityFrame)
    ->Arg(0)
    ->Arg(2)
    ->Arg(3)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The fixed cost of a frame: sky, image copies and the swap, no meshes.
void BM_EmptyFrame(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_EmptyFrame)
    ->Arg(0)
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
    // The rigs are globals, so without this they would be destroyed only after main returns.
    full_city.release();
    empty_city.release();
    benchmark::Shutdown();
    return 0;
}
