// The whole road through the menu, as a first-time player takes it, in
// console lines: first start, main menu, play, chapter 1, level 1, garage,
// start, the level completed, back in chapter 1's level panel with level 2
// open and the coins shown; vehicle 1 bought with coins, level 2 started with
// it, and that vehicle is the one the level spawns.
#include "engine/core/game_object.hpp"
#include "tests/game/playthrough/menu_run.hpp"

namespace playthrough {
namespace {

class MenuRoad : public MenuRun {};

TEST_F(MenuRoad, FromTheFirstStartThroughALevelToABoughtVehicleInTheNext) {
    ASSERT_TRUE(launch_with(0, std::nullopt, std::nullopt));
    ASSERT_TRUE(script(R"(wait 3
press ConsentScript.Yes
frames 2
expect scene Menu
expect active Canvas/LoadingScreen
wait 2.1
expect active Canvas/MainMenu
expect text Canvas/CoinsBar/Amount 0
press Play
expect active Canvas/ModeSelection
)" + play_first_level(1),
                       "menu to level 1"));
    complete_level(1, 0);
    ASSERT_EQ(coins(), 600) << "the level's reward and its two checkpoints";

    // The result panel's next button plays level 2 and notes the return; its
    // home button then brings the player to chapter 1's level panel.
    ASSERT_TRUE(
        script(R"(expect store unlockLevel1 2
press next_button_pressed
frames 2
expect scene Level1
expect store Coming_From_GP Yes
)" + home_to_levels_from_level_two(1) +
                   "expect text Canvas/CoinsBar/Amount 600\nexpect inactive Canvas/MainMenu\n",
               "back to the level panel"));

    // Coins from a tester's store-set buy vehicle 1 (1500), which level 2 then spawns.
    ASSERT_TRUE(script(R"(store-set XPCoins int 2000
press PlayLevel 1
wait 3.6
press nextCar
expect active GarageDisplay/Chapter1Vehicles/Vehicle1
expect text Canvas/Garage/LockedPanel/Price 1500
press GameStart
expect inactive Canvas/LoadingScreen
press buyingCar
expect store XPCoins 500
expect store unlockedCars_1_1 1
expect text Canvas/CoinsBar/Amount 500
expect inactive Canvas/Garage/LockedPanel
press GameStart
wait 3
frames 2
expect scene Level1
)",
                       "buy and start"));
    EXPECT_EQ(controller().selectedLevel_Prefs, 1);
    EXPECT_EQ(level(1, 1).CarNumber, 1);
    ASSERT_TRUE(script("wait 1.1\npress Ok_dailoug_pressed\nwait 2.5\nexpect active #Player"));
    engine::GameObject* car = game->engine().find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name.rfind("Sedan", 0), 0u) << car->name << ": vehicle 1 of the city chapters";
}

}  // namespace
}  // namespace playthrough
