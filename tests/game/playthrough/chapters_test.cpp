// Every level of the ground chapters played to its result panel on the shipped
// gameplay scene: each chapter from its first level, through the objective
// dialog where it has one, to its stops, checkpoints or finish by teleport, and
// on with the next-level button, as a player going through the chapter would.
#include <string>
#include <vector>

#include "engine/vehicle/car_controller.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

class ChapterRun : public Playthrough {
protected:
    // Names of the level's checkpoint gates, in the order they are driven.
    std::vector<std::string> gates(game::LevelHandler& lh) {
        std::vector<std::string> out;
        if (!lh.checkpointObject) return out;
        for (const auto& c : lh.checkpointObject->children())
            out.push_back(c->name);
        return out;
    }

    // Plays level `index` of `chapter`, already loaded, to its result panel.
    void play(int chapter, int index) {
        SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(index));
        ASSERT_EQ(controller().selectedLevel_Prefs, index);
        game::LevelHandler& lh = level(chapter, index);
        const std::string L = level_path(chapter, index);
        ASSERT_TRUE(lh.game_object().active_self());
        const bool dusk = chapter == 3 || chapter == 5;
        if (!dusk) {
            ASSERT_TRUE(
                script("wait 1.1\nexpect active objective_dailoug\nexpect timescale "
                       "0.011\npress Ok_dailoug_pressed\nframes 1"));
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
        EXPECT_TRUE(controller().level_complete_or_fail_event);
        EXPECT_EQ(coins(), before + 500 + 50 * static_cast<std::int64_t>(arches.size()))
            << "the reward and 50 a checkpoint";
        const std::string unlock_key = "unlockLevel" + std::to_string(chapter);
        if (index + 1 < 10) {
            EXPECT_EQ(game->store().get_int(unlock_key, 1), index + 2) << "the next level unlocked";
        }
        ASSERT_TRUE(script("wait 4\nexpect text LetterTyping_Coins 500"));
        if (index + 1 < 10) {
            ASSERT_TRUE(
                script("expect active Gameplay_Script_Handler.nextLevelButton\n"
                       "press next_button_pressed\nframes 2\nexpect scene Level1"));
        } else {
            // No next level after the chapter's last one.
            ASSERT_TRUE(script("expect inactive Gameplay_Script_Handler.nextLevelButton"));
        }
    }

    void play_chapter(int chapter) {
        // About two frames a physics step: every wait checked below is a few
        // frames longer or shorter than the rule it brackets.
        dt = 1.0 / 30.0;
        ASSERT_TRUE(prepare_store("store-set Selected_level int 0"));
        ASSERT_TRUE(launch(2, chapter));
        ASSERT_EQ(controller().chapter(chapter)->levelArray.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            play(chapter, i);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(design_events().size(), 20u) << "a start and a completion per level";
    }
};

TEST_F(ChapterRun, Chapter0RidesAndParking) {
    play_chapter(0);
}
TEST_F(ChapterRun, Chapter1RidesAndParking) {
    play_chapter(1);
}
TEST_F(ChapterRun, Chapter3FinishGates) {
    play_chapter(3);
}
TEST_F(ChapterRun, Chapter5ParkingFinishes) {
    play_chapter(5);
}

}  // namespace
}  // namespace playthrough
