// Whole headless game frames of a chapter-1 ride on the shipped gameplay scene,
// with the city's traffic and the level's pedestrians: the objective answered,
// then the autopilot drives (as the console's `drive` does) for 6,000 frames of
// 1/60 s. No renderer: this is the game's own cost a frame (components,
// physics, animation, the autopilot's look ahead). The budget is 50 us a frame.
//
//   build/default/bench/level/level_bench
//   ROADWING_BENCH_ASSETS=DIR  takes the scene files from DIR instead of assets/
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/autopilot.hpp"
#include "app/game_app.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/traffic/CharacterAnimScript.hpp"
#include "game/traffic/TrafficAI.hpp"

namespace {

constexpr std::int64_t kFrames = 6000;

struct Ride {
    std::unique_ptr<app::GameApp> game;
    std::unique_ptr<app::Autopilot> pilot;
    std::filesystem::path data_dir;
    std::string error;

    ~Ride() {
        pilot.reset();
        game.reset();
        if (!data_dir.empty()) std::filesystem::remove_all(data_dir);
    }

    bool build(int level) {
        data_dir = std::filesystem::temp_directory_path() /
                   ("roadwing_level_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(data_dir);
        app::GameOptions go;
        go.headless = true;
        go.data_dir = data_dir;
        const char* assets = std::getenv("ROADWING_BENCH_ASSETS");
        go.assets = assets ? std::filesystem::path(assets)
                           : std::filesystem::path(ROADWING_SOURCE_DIR) / "assets";
        go.chapter = 1;
        go.scene = 2;  // Level1 in the build list
        game = std::make_unique<app::GameApp>(go);
        if (game->start(error) != 0) return false;
        if (!run("store-set Selected_level int " + std::to_string(level))) return false;
        if (!run("store-set unlockLevel1 int 10")) return false;
        game->engine().load_scene(2);
        game->run_frames(75);
        if (!run("press Ok_dailoug_pressed")) return false;
        game->run_frames(2);
        if (game->engine().load_error()) {
            error = *game->engine().load_error();
            return false;
        }
        pilot = std::make_unique<app::Autopilot>(game->engine(), game->input());
        return true;
    }

    bool run(const std::string& line) {
        const engine::ConsoleResult r = game->console().execute(line);
        if (r.status != 0) error = line + ": " + r.message;
        return r.status == 0;
    }
};

void BM_DrivenLevel(benchmark::State& state) {
    Ride ride;
    if (!ride.build(static_cast<int>(state.range(0)))) {
        state.SkipWithError(ride.error.c_str());
        return;
    }
    engine::Engine& eng = ride.game->engine();
    for (auto _ : state) {
        ride.pilot->step();
        ride.game->run_frames(1);
    }
    state.counters["traffic_cars"] =
        static_cast<double>(eng.find_objects_of_type<game::TrafficAI>().size());
    state.counters["pedestrians"] =
        static_cast<double>(eng.find_objects_of_type<game::CharacterAnimScript>().size());
    if (engine::PhysicsWorld* physics = engine::PhysicsWorld::of(eng)) {
        state.counters["colliders"] = static_cast<double>(physics->collider_count());
        state.counters["bodies"] = static_cast<double>(physics->body_count());
        // Dynamic bodies still awake at the end: the lamps and props should sleep.
        int awake = 0;
        btDiscreteDynamicsWorld& w = physics->bullet_world();
        for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
            const btCollisionObject* o = w.getCollisionObjectArray()[i];
            if (!o->isStaticOrKinematicObject() && o->isActive()) ++awake;
        }
        state.counters["awake"] = awake;
    }
    const game::Gameplay_Script_Handler* gp = game::Gameplay_Script_Handler::_instance.get();
    state.counters["level_ended"] = gp && gp->level_complete_or_fail_event ? 1.0 : 0.0;
}
BENCHMARK(BM_DrivenLevel)->Arg(0)->Arg(4)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
