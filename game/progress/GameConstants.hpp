#pragma once
// The game's shared progress record: the names of the persistent keys, the
// player's choices that travel from the menu scene into the gameplay scene, and
// the coin and vehicle-ownership operations. Every persistent key of the game
// is listed in keys.hpp.
#include <cstdint>
#include <string>

namespace game {

class GameConstants {
public:
    // Key names (never change during a run).
    static const std::string selectedPref;   // "Selected_level"
    static const std::string unlockedPref;   // "unlockLevel" + chapter
    static const std::string fxVolume;       // "savedVolume"
    static const std::string musicVolume;    // "savedMusicVolume"
    static const std::string unlockCarPref;  // "unlockedCars" + "_" + chapter + "_" + index

    // Run-time choices; not persisted, 0 at program start, kept across loads.
    static std::int32_t weatherIndex;
    static std::int32_t carNumber;
    static std::int32_t currentChapter;

    static std::int32_t getCoins();
    static void setCoins(std::int32_t temp);
    // Pays the level reward: 500 minus 50 per pedestrian casualty of the level
    // controller (not clamped). Needs the level controller of the gameplay scene.
    static void addCoins();
    // 1 for vehicle 0 of every chapter (no key read), else the stored ownership.
    static std::int32_t unlockedCars(std::int32_t chapter, std::int32_t index);

    // "unlockLevel3", "unlockedCars_1_3".
    static std::string unlockedKey(std::int32_t chapter);
    static std::string carKey(std::int32_t chapter, std::int32_t index);

    static void reset_statics();
};

}  // namespace game
