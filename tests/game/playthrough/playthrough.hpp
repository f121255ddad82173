#pragma once
// A headless run of the whole game on the shipped assets, driven the way the
// demo and a tester drive it: console lines between frames. Each test gets its
// own data directory, so progress starts fresh and nothing leaks between tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/game_app.hpp"
#include "engine/core/engine.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/missions/PickDropTrigger.hpp"

namespace playthrough {

namespace fs = std::filesystem;

// Under the address sanitizer a driven or flown level costs some ten times its
// CPU, so the long every-level runs take a few of their levels there unless
// ROADWING_ALL_LEVELS=1 asks for all; the default build always runs them all.
inline bool sanitized_build() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

inline bool every_level_wanted() {
    const char* all = std::getenv("ROADWING_ALL_LEVELS");
    return !sanitized_build() || (all && std::string(all) == "1");
}

// "Levels/Chapter0/Level03": the scene path of a level object.
inline std::string level_path(int chapter, int index) {
    const std::string n = std::to_string(index + 1);
    return "Levels/Chapter" + std::to_string(chapter) + "/Level" + (n.size() < 2 ? "0" : "") + n;
}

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
    // `memory_mb`: the device memory the game sees, when given; `seed`: the
    // run's random seed (--seed), when given.
    ::testing::AssertionResult launch(int scene, std::optional<int> chapter,
                                      std::optional<int> memory_mb = std::nullopt,
                                      std::optional<std::uint64_t> seed = std::nullopt) {
        game.reset();
        app::GameOptions o;
        o.headless = true;
        o.dt = dt;
        o.data_dir = data;
        o.scene = scene;
        o.chapter = chapter;
        o.memory_mb = memory_mb;
        if (seed) o.seed = *seed;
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

    // How many times `clip` started playing in this launch.
    int sounds_of(const std::string& clip) {
        int n = 0;
        for (const auto& r : records("sound"))
            n += r.value("clip", "") == clip;
        return n;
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

    // Names of the level's checkpoint gates, in the order they are driven.
    std::vector<std::string> gates(game::LevelHandler& lh) {
        std::vector<std::string> out;
        if (!lh.checkpointObject) return out;
        for (const auto& c : lh.checkpointObject->children())
            out.push_back(c->name);
        return out;
    }

    // Plays level `index` of `chapter`, already loaded, to its result panel by
    // teleporting the vehicle into its stops, checkpoints or finish in turn, and
    // checks the reward (500 and 50 a checkpoint) and the coin count-up.
    void complete_level(int chapter, int index) {
        SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(index));
        ASSERT_EQ(controller().selectedLevel_Prefs, index);
        game::LevelHandler& lh = level(chapter, index);
        const std::string L = level_path(chapter, index);
        ASSERT_TRUE(lh.game_object().active_self());
        const bool dusk = chapter == 3 || chapter == 5;
        if (!dusk) {
            ASSERT_TRUE(
                script("wait 1.1\nexpect active objective_dailoug\nexpect timescale "
                       "0.011\nexpect text Canvas/objective_dailoug/ObjectivePanel/ObjectiveText " +
                       lh.mainObjective + "\npress Ok_dailoug_pressed\nframes 1"));
        } else {
            ASSERT_TRUE(script("frames 1\nexpect inactive objective_dailoug"));
        }
        if (lh.hasCutScene) {
            // The opening cutscene plays before the vehicle is placed.
            ASSERT_TRUE(script("expect active " + L + "/Cutscene"));
            EXPECT_EQ(game->engine().find_with_tag("Player"), nullptr);
            ASSERT_TRUE(script("wait 10.2\nexpect inactive " + L + "/Cutscene"));
        }
        ASSERT_TRUE(script("wait 2.2\nexpect active #Player"));
        engine::GameObject* car = game->engine().find_with_tag("Player");
        ASSERT_NE(car, nullptr);
        EXPECT_TRUE(car->get_component<engine::CarController>()->can_control);

        const std::int64_t before = coins();
        const std::vector<std::string> arches = gates(lh);
        std::string lines;
        if (!dusk && !lh.isParking) {
            lines += "expect active " + L + "/PickUp\nteleport " + L + "/PickUp\nwait 4\n";
            lines += "expect active " + L + "/Drop\n";
        }
        for (const auto& g : arches)
            lines += "teleport " + L + "/Checkpoints/" + g + "/Gate\nwait 0.2\n";
        if (dusk) {
            const std::string finish =
                chapter == 3 ? L + "/Finish/FinishLine" : L + "/ParkingFinish/ParkingTrigger";
            // Chapter 3 ends 2 s after the finish line, chapter 5 4.5 s after
            // the parking zone is entered.
            const std::string wait_short = chapter == 3 ? "1.8" : "4.3";
            lines += "teleport " + finish + "\nwait " + wait_short +
                     "\nexpect inactive LevelCompleteCanvas\nwait 0.4\n";
        } else if (lh.isParking) {
            // The bay holds the car; the level ends 2 s of real time after arrival.
            lines += "teleport " + L +
                     "/ParkingBay\nwait 1.8\nexpect inactive "
                     "LevelCompleteCanvas\nwait 0.4\n";
        } else {
            // The first level's short drop-off ends 0.4 s after arrival, the
            // others after their door scene, 4.3 s.
            auto* pick = lh.picDropTarget->get_component<game::PickDropTrigger>();
            ASSERT_TRUE(pick && pick->DropTarget);
            auto* drop = pick->DropTarget->get_component<game::PickDropTrigger>();
            ASSERT_NE(drop, nullptr);
            const bool short_drop = drop->type == game::PickDropTrigger::Type::firstLevelCutScene;
            lines += "teleport " + L + "/Drop\nwait " + (short_drop ? "0.3" : "4.1") +
                     "\nexpect inactive LevelCompleteCanvas\nwait " + (short_drop ? "0.2" : "0.4") +
                     "\n";
        }
        lines += "expect active LevelCompleteCanvas\n";
        ASSERT_TRUE(script(lines, L));
        if (lh.isParking) {
            // Held in the bay until the end, not pushed out of it.
            const engine::Vec3 at = car->transform().position();
            const engine::Vec3 bay = lh.picDropTarget->transform().position();
            EXPECT_LT(std::hypot(at.x - bay.x, at.z - bay.z), 0.5f);
        }
        EXPECT_TRUE(controller().level_complete_or_fail_event);
        EXPECT_EQ(coins(), before + 500 + 50 * static_cast<std::int64_t>(arches.size()))
            << "the reward and 50 a checkpoint";
        ASSERT_TRUE(script("wait 4\nexpect text LetterTyping_Coins 500"));
    }
};

}  // namespace playthrough
