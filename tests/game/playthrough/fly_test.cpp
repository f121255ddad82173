// Every helicopter level flown to its result panel: the level starts as a
// player starts it (the objective dialog's OK), then the flight pilot flies
// with the throttle slider and the stick alone (`fly`): takes off, climbs over
// the pads and hurdles, flies through every ring, sinks onto the pick-up pad,
// and glides onto the drop-off's landing pad. The level must end on its result
// panel with the reward and 50 coins a ring paid; a failure names the level,
// the target and where the helicopter was. The sanitizer build flies levels 1
// and 6 only unless ROADWING_ALL_LEVELS=1 asks for all (as the driving test).
#include <string>

#include "game/vehicles/HelicopterController.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

class FlyLevel : public Playthrough, public ::testing::WithParamInterface<int> {};

TEST_P(FlyLevel, ThePilotFinishesItByFlying) {
    const int index = GetParam();
    if (!every_level_wanted() && index != 0 && index != 5)
        GTEST_SKIP() << "sanitizer build: levels 1 and 6 only (ROADWING_ALL_LEVELS=1 for all)";
    const std::string L = level_path(2, index);
    ASSERT_TRUE(prepare_store("store-set Selected_level int " + std::to_string(index) +
                              "\nstore-set unlockLevel2 int 10\n"));
    ASSERT_TRUE(launch(2, 2));
    game::LevelHandler& lh = level(2, index);
    ASSERT_EQ(controller().selectedLevel_Prefs, index);
    const auto rings = static_cast<std::int64_t>(gates(lh).size());
    ASSERT_TRUE(script("wait 1.1\nexpect active objective_dailoug\npress Ok_dailoug_pressed", L));
    const std::int64_t before = coins();

    // Five minutes of game time is several times what any flight needs.
    ASSERT_TRUE(script("fly 300\nexpect active LevelCompleteCanvas", L));
    EXPECT_TRUE(controller().level_complete_or_fail_event);
    EXPECT_EQ(coins(), before + 500 + 50 * rings)
        << L << ": the reward and 50 for each of its " << rings << " rings";
    // The drop-off's pad took the helicopter over: the flight model is off
    // and the flying camera rides on it.
    engine::GameObject* vehicle = controller().carObject.get();
    ASSERT_NE(vehicle, nullptr) << L;
    auto* heli = vehicle->get_component<game::HelicopterController>();
    ASSERT_NE(heli, nullptr) << L;
    EXPECT_FALSE(heli->enabled()) << L << ": the landing pad did not take the helicopter over";
}

std::string flight_level_name(const ::testing::TestParamInfo<int>& info) {
    return "Chapter2Level" + std::to_string(info.param + 1);
}

INSTANTIATE_TEST_SUITE_P(HelicopterChapter, FlyLevel, ::testing::Range(0, 10), flight_level_name);

}  // namespace
}  // namespace playthrough
