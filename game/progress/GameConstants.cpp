/*
 * Holds the game's shared progress values: coins and car unlocks are read from the runtime store
 * on each call, while weather, car and chapter live in statics for the run. Both coin writers
 * store the balance first and then report it through coins_changed.
 */
#include "game/progress/GameConstants.hpp"

#include "engine/store/store.hpp"
#include "game/core/runtime.hpp"
#include "game/progress/keys.hpp"
#include "game/progress/level_controller_link.hpp"

namespace game {

const std::string GameConstants::selectedPref = keys::Selected_level;
const std::string GameConstants::unlockedPref = keys::unlockLevel;
const std::string GameConstants::fxVolume = keys::savedVolume;
const std::string GameConstants::musicVolume = keys::savedMusicVolume;
const std::string GameConstants::unlockCarPref = keys::unlockedCars;

std::int32_t GameConstants::weatherIndex = 0;
std::int32_t GameConstants::carNumber = 0;
std::int32_t GameConstants::currentChapter = 0;

std::int32_t GameConstants::getCoins() {
    return Runtime::store().get_int(keys::XPCoins, 0);
}

void GameConstants::setCoins(std::int32_t temp) {
    Runtime::store().set_int(keys::XPCoins, temp);
    coins_changed(temp);
}

void GameConstants::addCoins() {
    // A finished level pays 500 less 50 per casualty: 2 casualties add 400, 10 add nothing.
    const std::int32_t coins =
        Runtime::store().get_int(keys::XPCoins, 0) + 500 - 50 * level_casualties();
    Runtime::store().set_int(keys::XPCoins, coins);
    coins_changed(coins);
}

std::int32_t GameConstants::unlockedCars(std::int32_t chapter, std::int32_t index) {
    // The first car of each chapter counts as unlocked without a store entry; others default to 0,
    // locked.
    if (index == 0) return 1;
    return Runtime::store().get_int(carKey(chapter, index), 0);
}

std::string GameConstants::unlockedKey(std::int32_t chapter) {
    return unlockedPref + std::to_string(chapter);
}

std::string GameConstants::carKey(std::int32_t chapter, std::int32_t index) {
    // The separators keep keys distinct: chapter 1 car 12 ends in "_1_12", chapter 11 car 2 in
    // "_11_2".
    return unlockCarPref + "_" + std::to_string(chapter) + "_" + std::to_string(index);
}

// Touches only the in-memory values; stored coins and unlocks stay.
void GameConstants::reset_statics() {
    weatherIndex = 0;
    carNumber = 0;
    currentChapter = 0;
}

}  // namespace game
