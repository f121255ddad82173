#pragma once
// A headless run of the whole game on the shipped assets, driven the way the
// demo and a tester drive it: console lines between frames. Each test gets its
// own data directory, so progress starts fresh and nothing leaks between tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "engine/core/engine.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"

namespace playthrough {

namespace fs = std::filesystem;

class Playthrough : public ::testing::Test {
protected:
    fs::path data;
    std::unique_ptr<app::GameApp> game;
    double dt = 1.0 / 60.0;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        data = fs::temp_directory_path() / ("roadwing-playthrough-" + std::to_string(::getpid()) +
                                            "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(data);
    }

    // Starts the game at build index `scene` with `chapter` as the current
    // chapter; the event log goes to a file so records written while the first
    // scene is created (before a test could switch recording on) are kept.
    ::testing::AssertionResult launch(int scene, int chapter) {
        game.reset();
        app::GameOptions o;
        o.headless = true;
        o.dt = dt;
        o.data_dir = data;
        o.scene = scene;
        o.chapter = chapter;
        o.assets = fs::path(ROADWING_SOURCE_DIR) / "assets";
        o.events = (data / "events.jsonl").string();
        game = std::make_unique<app::GameApp>(o);
        std::string error;
        if (game->start(error) != 0) return ::testing::AssertionFailure() << "start: " << error;
        return ::testing::AssertionSuccess();
    }

    // Stores progress the way a tester does before a run: a short run of the
    // first scene with store-set lines, then closed, so the next launch reads it.
    ::testing::AssertionResult prepare_store(const std::string& lines) {
        auto ok = launch(0, 0);
        if (!ok) return ok;
        ok = script(lines, "prepare");
        game.reset();
        return ok;
    }

    // Runs console lines; the failure names the line and what went wrong.
    ::testing::AssertionResult script(const std::string& text, const std::string& label = "ride") {
        const engine::ConsoleResult r = game->console().run_script(text, label);
        if (r.status != 0)
            return ::testing::AssertionFailure() << "status " << r.status << ": " << r.message;
        return ::testing::AssertionSuccess();
    }

    // Every record of `kind` written so far in this launch.
    std::vector<nlohmann::json> records(const std::string& kind) {
        game->engine().events().flush();
        std::vector<nlohmann::json> out;
        std::ifstream in(data / "events.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_discarded() && j.value("kind", "") == kind) out.push_back(std::move(j));
        }
        return out;
    }

    std::vector<std::string> design_events() {
        std::vector<std::string> names;
        for (const auto& r : records("design_event"))
            names.push_back(r.value("name", ""));
        return names;
    }

    game::Gameplay_Script_Handler& controller() {
        auto* gp = game::Gameplay_Script_Handler::_instance.get();
        if (!gp) throw std::runtime_error("no level controller in the running scene");
        return *gp;
    }

    game::LevelHandler& level(int chapter, int index) {
        engine::GameObject* o = controller().level_object(chapter, index);
        auto* lh = o ? o->get_component<game::LevelHandler>() : nullptr;
        if (!lh)
            throw std::runtime_error("chapter " + std::to_string(chapter) + " has no level " +
                                     std::to_string(index));
        return *lh;
    }

    std::int64_t coins() { return game->store().get_int("XPCoins", 0); }
};

// "Levels/Chapter0/Level03": the scene path of a level object.
inline std::string level_path(int chapter, int index) {
    const std::string n = std::to_string(index + 1);
    return "Levels/Chapter" + std::to_string(chapter) + "/Level" + (n.size() < 2 ? "0" : "") + n;
}

}  // namespace playthrough
