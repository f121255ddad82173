// The helicopter chapter from the menu, as a player takes it: play, chapter 2
// (its mode button open now that it has levels), level 1, the garage with the
// chapter's helicopters, start; the flight flown by the pilot to its result
// panel; on to level 2, and home from it to chapter 2's level panel with
// level 2 open.
#include "engine/core/game_object.hpp"
#include "game/vehicles/HelicopterController.hpp"
#include "tests/game/playthrough/menu_run.hpp"

namespace playthrough {
namespace {

class MenuFlight : public MenuRun {};

TEST_F(MenuFlight, ChapterTwoOpensFromTheMenuAndItsFirstFlightEndsOnTheResultPanel) {
    ASSERT_TRUE(launch_with(0, std::nullopt, std::nullopt));
    ASSERT_TRUE(script(R"(wait 3
press ConsentScript.Yes
frames 2
expect scene Menu
wait 2.1
press Play
expect active Canvas/ModeSelection
expect active Canvas/ModeSelection/Mode2
)" + play_first_level(2),
                       "menu to chapter 2 level 1"));
    EXPECT_EQ(controller().chapterIndex, 2);
    ASSERT_TRUE(
        script("wait 1.1\nexpect active objective_dailoug\npress Ok_dailoug_pressed\n"
               "wait 2.5\nexpect active #Player",
               "the objective read"));
    engine::GameObject* heli = controller().carObject.get();
    ASSERT_NE(heli, nullptr);
    EXPECT_NE(heli->get_component<game::HelicopterController>(), nullptr)
        << heli->name << ": the chapter's vehicle 0 is a helicopter";
    ASSERT_TRUE(script("fly 300\nexpect active LevelCompleteCanvas\nexpect store unlockLevel2 2",
                       "the first flight"));
    // The next button plays level 2; paused, its home button brings the player
    // to chapter 2's level panel.
    ASSERT_TRUE(script("press next_button_pressed\nframes 2\nexpect scene Level1\n" +
                           home_to_levels_from_level_two(2),
                       "back to chapter 2's levels"));
}

}  // namespace
}  // namespace playthrough
