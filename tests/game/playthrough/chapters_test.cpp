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

// A ground chapter and what its levels end at (the test's name).
struct ChapterCase {
    int chapter;
    const char* name;
};

class ChapterRun : public Playthrough, public ::testing::WithParamInterface<ChapterCase> {
protected:
    // Plays level `index` to its result panel and goes on to the next one.
    void play(int chapter, int index) {
        SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(index));
        complete_level(chapter, index);
        if (HasFatalFailure()) return;
        const std::string unlock_key = "unlockLevel" + std::to_string(chapter);
        if (index + 1 < 10) {
            EXPECT_EQ(game->store().get_int(unlock_key, 1), index + 2) << "the next level unlocked";
        }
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

TEST_P(ChapterRun, EveryLevelPlaysToItsResultAndUnlocksTheNext) {
    play_chapter(GetParam().chapter);
}

INSTANTIATE_TEST_SUITE_P(GroundChapters, ChapterRun,
                         ::testing::Values(ChapterCase{0, "Chapter0RidesAndParking"},
                                           ChapterCase{1, "Chapter1RidesAndParking"},
                                           ChapterCase{3, "Chapter3FinishGates"},
                                           ChapterCase{5, "Chapter5ParkingFinishes"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playthrough
