#pragma once
// Every key of the persistent store, in one place. Types and the defaults each
// reader passes are noted; the same key is read with different defaults in
// different places on purpose.
namespace game::keys {

// int, default 0. The coin balance.
inline constexpr const char* XPCoins = "XPCoins";
// int, default 0 (1 in the next-level step). 0-based level of the current chapter.
inline constexpr const char* Selected_level = "Selected_level";
// int, default 1 (0 in level selection's fully-unlocked test); + chapter index.
inline constexpr const char* unlockLevel = "unlockLevel";
// int, default 0; + "_" + chapter + "_" + vehicle index. Never stored for index 0.
inline constexpr const char* unlockedCars = "unlockedCars";
// float, default 0.4. Effects volume.
inline constexpr const char* savedVolume = "savedVolume";
// float, written only. Music volume.
inline constexpr const char* savedMusicVolume = "savedMusicVolume";
// int, default 0. Index of the lent vehicle (any chapter).
inline constexpr const char* REWARDED_VEHICLE = "REWARDED_VEHICLE";
// int, default 0. Level starts left on the lent vehicle.
inline constexpr const char* REWARDED_VEHICLE_COUNT = "REWARDED_VEHICLE_COUNT";
// string, default "". "Yes": the menu opens the chapter's level selection.
inline constexpr const char* Coming_From_GP = "Coming_From_GP";
// int, default 0. 1: the next menu start shows a full-screen advert.
inline constexpr const char* ChartBoastPart = "ChartBoastPart";
// int, default 0. Toggled by each main-menu advert.
inline constexpr const char* MM_Ad_Call = "MM_Ad_Call";
// int, default 0. 1 once the consent dialog was answered.
inline constexpr const char* ConsentAccepted = "ConsentAccepted";
// int, default 0. The player's consent (1 yes).
inline constexpr const char* ConsentValue = "ConsentValue";
// int, default 1. 1 allows the daily bonus.
inline constexpr const char* DAILY_BONUS_DONT_SHOW_AGAIN = "DAILY_BONUS_DONT_SHOW_AGAIN";
// int, default 0. The trailing underscore is part of the key.
inline constexpr const char* DAILY_BONUS_NUMBER_ = "DAILY_BONUS_NUMBER_";
// string, default "" (presence tested first). Decimal 64-bit date-time.
inline constexpr const char* DAILY_BONUS_LAST_TIME_ = "DAILY_BONUS_LAST_TIME_";
// int, written only.
inline constexpr const char* SPIN_WHEEL = "SPIN_WHEEL";
// int, written only.
inline constexpr const char* COMING_FROM_GAMEPLAY = "COMING_FROM_GAMEPLAY";

}  // namespace game::keys
