// The menu controller's level selection (a chapter's level panel) and the
// start of a level from the garage.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/core/analytics.hpp"
#include "game/core/runtime.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/frontend/menu_support.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/level_links.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

namespace game {

namespace {

// Carries the player from a chosen chapter to a loaded level. playButton sends the current chapter
// to a notice, straight to the garage or to its level panel, where levelCheck opens the buttons
// the stored unlock count allows. PlayLevel stores the chosen level and opens the garage;
// GameStart then checks the displayed vehicle and begins the delayed load. PlayAd and GameStart
// share the loading overlay, with start_accepted_ deciding whether PlayAd may take it down.
constexpr float kComingSoonSeconds = 3.0f;

}  // namespace

void Menus_Script_Handler::playButton() {
    menu::click();
    if (SoundManager_Script* sm = menu::sound()) sm->playMusic_Sound(sm->ssSound, 1.0f);
    menu::show(main_menu_screen, false);
    const int current = GameConstants::currentChapter;
    // A chapter whose levels (or, for free roam, whose vehicles) have not landed
    // yet would open a panel of nothing or start an empty level: say so and
    // stay on the mode selection.
    const ChapterScript* c = chapter(current);
    const bool playable =
        c && (current == kFreeRoamChapter ? !c->vehicleArray.empty() : !c->levelArray.empty());
    if (!playable) {
        engine::log_line("Menu: chapter " + std::to_string(current) + " has no levels yet");
        // SelectMode hides this screen before it calls playButton, so it has to be shown again.
        // Neither selection flag is set on this path, which is how ShowGarage knows to stop.
        menu::show(modeSelectionScreen, true);
        start_routine(ComingSoon());
        return;
    }
    if (current == kFreeRoamChapter) {
        // Set before PlayAd starts, because that routine reads it to skip its advert and longer
        // wait; carSelection(false) reads it too, to return to the main menu.
        isDirectGarage = true;
        menu::show(main_menu_screen, false);
        menu::click();
        start_routine(PlayAd());
        carSelection(true);
        if (costText) costText->set_text(std::to_string(carPrice));
        return;
    }
    menu::show(level_selection, true);
    inLevelSelection = true;
    level_selection_initaliztion();
}

engine::Routine Menus_Script_Handler::ComingSoon() {
    menu::show(comingSoonPanel, true);
    co_await engine::wait_realtime(kComingSoonSeconds);
    menu::show(comingSoonPanel, false);
}

void Menus_Script_Handler::level_selection_initaliztion() {
    engine().set_time_scale(1.0f);
    // With no record this reads 0, so the video button stays for a chapter that has levels; with
    // 10 levels it goes once the count reaches 10.
    const std::int64_t unlocked =
        Runtime::store().get_int(GameConstants::unlockedKey(GameConstants::currentChapter), 0);
    if (unlocked >= static_cast<std::int64_t>(level_count())) menu::show(rewardedVideoBtn, false);
    const engine::Scene* scene = engine().active_scene();
    AnalyticsWrapper::designEvent("Showing" + (scene ? scene->name() : std::string()));
    levelCheck();
}

void Menus_Script_Handler::levelCheck() {
    // The default is 1 here, so a chapter with no record still opens its first level.
    playerPrefUnlockValue = static_cast<std::int32_t>(
        Runtime::store().get_int(GameConstants::unlockedKey(GameConstants::currentChapter), 1));
    ChapterScript* c = chapter(GameConstants::currentChapter);
    if (!c) return;
    const std::size_t count = c->levelArray.size();
    if (c->chapterObject && count > 0) {
        if (auto* scroll = c->chapterObject->get_component<engine::ScrollView>()) {
            // The view scrolls in proportion to progress: 3 unlocked of 12 gives 0.25. The count
            // test above keeps the division away from zero.
            scroll->set_horizontal_normalized_position(static_cast<float>(playerPrefUnlockValue) /
                                                       static_cast<float>(count));
        }
    }
    // A count of 3 opens indices 0, 1 and 2. The second bound matters when the stored count
    // exceeds the number of buttons.
    for (std::size_t i = 0; static_cast<std::int64_t>(i) < playerPrefUnlockValue && i < count;
         ++i) {
        engine::log_line("value of a " + std::to_string(i) + " player pref unlock value " +
                         std::to_string(playerPrefUnlockValue));
        engine::GameObject* button = c->levelArray[i].get();
        if (!button) continue;
        if (button->transform().child_count() > 0)
            button->transform().child(0).game_object().set_active(false);
        if (auto* b = button->get_component<engine::Button>()) b->set_enabled(true);
    }
}

void Menus_Script_Handler::backButton() {
    menu::click();
    if (SoundManager_Script* sm = menu::sound()) sm->playMusic_Sound(sm->mmSound, 1.0f);
    // This returns to the mode selection; carSelection(false) calls backFromMode straight
    // afterwards when the garage was entered directly.
    menu::show(modeSelectionScreen, true);
    menu::show(level_selection, false);
    inLevelSelection = false;
    showMainMenuAds();
}

void Menus_Script_Handler::UnlockLevelRewardedVideo() {
    rewardType = RewardType::UnlockLevel;
    menu::click();
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
}

void Menus_Script_Handler::PlayLevel(int levelNumber) {
    menu::click();
    start_routine(PlayAd());
    // The number is stored as given, as a zero-based index; ShowGarage caps it at the last level
    // before calling.
    Runtime::store().set_int(keys::Selected_level, levelNumber);
    carSelection(true);
    if (costText) costText->set_text(std::to_string(carPrice));
}

engine::Routine Menus_Script_Handler::PlayAd() {
    menu::show(loadingScreenObject, true);
    co_await engine::wait_realtime(1.0f);
    // Read after the wait, not at the start: ShowGarage sets the flag only after PlayLevel has
    // started this routine, and it still counts. The overlay then lasts 1 s instead of 3.5 s.
    if (!isDirectGarage) {
        AdsUtility::showAd(PlaceholderName::SelectionScene);
        co_await engine::wait_realtime(2.5f);
    }
    // A start accepted meanwhile keeps the overlay up until the level loads.
    if (!start_accepted_) menu::show(loadingScreenObject, false);
}

void Menus_Script_Handler::GameStart() {
    engine::log_line("Current Chapter " + std::to_string(GameConstants::currentChapter));
    engine::log_line(isDirectGarage ? "True" : "False");
    // One press starts one load: a second press while the overlay is up would
    // ask for a second advert and a second load.
    if (start_accepted_) return;
    engine::Store& store = Runtime::store();
    const bool owned = GameConstants::unlockedCars(GameConstants::currentChapter, carNumber) == 1;
    // The count defaults to 0, so an empty store lends nothing, even though vehicle 0 matches the
    // default number.
    const bool lent = carNumber == store.get_int(keys::REWARDED_VEHICLE, 0) &&
                      store.get_int(keys::REWARDED_VEHICLE_COUNT, 0) > 0;
    if (!owned && !lent) return;
    // Set only after the ownership test, so a refused press leaves the next one free to start.
    start_accepted_ = true;
    menu::click();
    menu::show(loadingScreenObject, true);
    GameConstants::carNumber = carNumber;
    start_routine(DelayedSceneLoad());
}

engine::Routine Menus_Script_Handler::DelayedSceneLoad() {
    AdsUtility::showAd(PlaceholderName::MidScene1);
    // The load depends on this wait alone, not on whether an advert appeared.
    co_await engine::wait_realtime(3.0f);
    engine().load_scene("Level1");
}

}  // namespace game
