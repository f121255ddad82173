/*
 * Fills in the coin balance when the scene starts, then turns a chapter choice into a playable
 * level. The chapter, car and level are written to GameConstants and the store before the gameplay
 * scene is loaded.
 */
#include "game/frontend/QuickStartMenu.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/core/runtime.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

namespace game {

void QuickStartMenu::on_start() {
    if (coinsLabel) coinsLabel->set_text(std::to_string(GameConstants::getCoins()));
    // The next-level button's note is for the full menu; it is read here so it
    // does not linger.
    Runtime::store().remove(keys::Coming_From_GP);
    if (auto& sound = SoundManager_Script::_instance) sound->playMusic_Sound(sound->mmSound, 0.5f);
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
}

void QuickStartMenu::StartChapter(int chapter) {
    if (auto& sound = SoundManager_Script::_instance) sound->buttonClickSound();
    GameConstants::currentChapter = chapter;
    GameConstants::carNumber = 0;
    const int unlocked = Runtime::store().get_int(GameConstants::unlockedKey(chapter), 1);
    // The stored number counts from 1 and the selected level from 0: the default 1 gives 0, 4
    // gives 3, and 12 is held at 9.
    Runtime::store().set_int(keys::Selected_level, std::clamp(unlocked - 1, 0, 9));
    engine().load_scene("Level1");
}

}  // namespace game
