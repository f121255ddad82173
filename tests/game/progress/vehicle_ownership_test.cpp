// Vehicle ownership as the garage and the menu's start button read it: the
// key each vehicle is stored under, and vehicle 0 of every chapter owned
// whatever its key holds.
#include <gtest/gtest.h>

#include <optional>

#include "game/progress/GameConstants.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

using game::GameConstants;

TEST(VehicleOwnership, KeyFormAndTheAlwaysOwnedFirstVehicle) {
    struct Case {
        int chapter;
        int index;
        std::optional<int> stored;  // what the ownership key holds, if anything
        const char* key;
        int owned;
    };
    const Case cases[] = {
        {1, 3, 1, "unlockedCars_1_3", 1},
        {1, 3, std::nullopt, "unlockedCars_1_3", 0},  // never bought
        {0, 5, 0, "unlockedCars_0_5", 0},
        {5, 2, 1, "unlockedCars_5_2", 1},
        {0, 0, std::nullopt, "unlockedCars_0_0", 1},  // the first vehicle, no key
        {2, 0, 0, "unlockedCars_2_0", 1},             // its key holding 0 changes nothing
        {12, 10, 1, "unlockedCars_12_10", 1},         // numbers in decimal, not digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        testing_support::GameFixture f;
        EXPECT_EQ(GameConstants::carKey(c.chapter, c.index), c.key);
        if (c.stored) f.store.set_int(c.key, *c.stored);
        EXPECT_EQ(GameConstants::unlockedCars(c.chapter, c.index), c.owned);
        // Ownership of one vehicle says nothing of its neighbours.
        EXPECT_EQ(GameConstants::unlockedCars(c.chapter, c.index + 1), 0);
    }
}

}  // namespace
