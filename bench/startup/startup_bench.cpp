// Loading the shipped gameplay scene (Level1, chapter 1) headless, in one
// process, in three parts: a whole start of the game (services, store, the
// scene, one frame, then the teardown), loading the scene again in a started
// game (parse, build, references, activation), and parsing its file alone (as
// the loader does, and through the JSON library's parser for comparison). The
// start-up of the binary as a whole process (the dynamic loader included) is
// measured from outside: docs/performance.md says how.
//
//   build/default/bench/startup/startup_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "engine/assets/scene_loader.hpp"
#include "engine/core/engine.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kGameplayScene = 2;  // Level1 in the build list

fs::path assets() {
    return fs::path(ROADWING_SOURCE_DIR) / "assets";
}

struct DataDir {
    fs::path path =
        fs::temp_directory_path() / ("roadwing_startup_bench_" + std::to_string(::getpid()));
    DataDir() { fs::create_directories(path); }
    ~DataDir() { fs::remove_all(path); }
};

std::unique_ptr<app::GameApp> start_game(const fs::path& data, benchmark::State& state) {
    app::GameOptions o;
    o.headless = true;
    o.data_dir = data;
    o.assets = assets();
    o.chapter = 1;
    o.scene = kGameplayScene;
    auto game = std::make_unique<app::GameApp>(o);
    std::string error;
    if (game->start(error) != 0) {
        state.SkipWithError(("the game cannot start: " + error).c_str());
        return nullptr;
    }
    return game;
}

void BM_GameStartToFirstFrame(benchmark::State& state) {
    DataDir data;
    for (auto _ : state) {
        auto game = start_game(data.path, state);
        if (!game) return;
        game->run_frames(1);
        game.reset();
    }
}
BENCHMARK(BM_GameStartToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_LoadGameplayScene(benchmark::State& state) {
    DataDir data;
    auto game = start_game(data.path, state);
    if (!game) return;
    for (auto _ : state) {
        if (!game->engine().load_scene_now(kGameplayScene)) {
            state.SkipWithError("the gameplay scene did not load again");
            return;
        }
    }
    state.counters["objects"] = static_cast<double>(game->engine().active_scene()->roots().size());
}
BENCHMARK(BM_LoadGameplayScene)->Unit(benchmark::kMillisecond);

void BM_ParseGameplaySceneFile(benchmark::State& state) {
    const fs::path file = assets() / "scenes" / "Level1.json";
    std::string error;
    for (auto _ : state) {
        nlohmann::json data;
        if (!engine::SceneLoader::read_json(file, data, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ParseGameplaySceneFile)->Unit(benchmark::kMillisecond);

// The same file through the JSON library's own parser, which the loader falls
// back on for a file the quick reader declines (and for the message of a
// broken one): what the quick reader saves.
void BM_ParseGameplaySceneFileLibrary(benchmark::State& state) {
    const fs::path file = assets() / "scenes" / "Level1.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    for (auto _ : state) {
        nlohmann::json data = nlohmann::json::parse(bytes);
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseGameplaySceneFileLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
