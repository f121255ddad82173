// The menu controller's garage: the chapter's vehicles one at a time, their
// prices, buying with coins, borrowing by a rewarded video, and the shortcut
// from the main menu.
#include <algorithm>
#include <array>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/core/runtime.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/frontend/menu_support.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

namespace game {

namespace {

// Coins by vehicle number 1..12, the same in every chapter; 0 is free.
constexpr std::array<std::int32_t, 12> kVehiclePrices = {1500, 3000,  4500,  5500,  6500,  8000,
                                                         9500, 12000, 13000, 14000, 14500, 15000};

bool vehicle_owned(int number) {
    return GameConstants::unlockedCars(GameConstants::currentChapter, number) == 1;
}

bool vehicle_lent(int number) {
    engine::Store& store = Runtime::store();
    return number == store.get_int(keys::REWARDED_VEHICLE, 0) &&
           store.get_int(keys::REWARDED_VEHICLE_COUNT, 0) > 0;
}

}  // namespace

std::int32_t Menus_Script_Handler::DecidePrice(int index) {
    if (index >= 1 && index <= static_cast<int>(kVehiclePrices.size()))
        carPrice = kVehiclePrices[static_cast<std::size_t>(index - 1)];
    return carPrice;
}

void Menus_Script_Handler::InitializeVehicles() {
    menu::show(nextCarBtn, true);
    const ChapterScript* c = chapter(GameConstants::currentChapter);
    cars = c ? c->vehicleArray : std::vector<engine::Ref<engine::GameObject>>{};
}

void Menus_Script_Handler::carSelection(bool temp) {
    if (engine::Canvas* canvas = targetCanvas.get()) {
        canvas->camera = temp ? endCamera : anotherCamera;
        canvas->plane_distance = temp ? 2.5f : 100.0f;
    }
    InitializeVehicles();
    menu::click();
    menu::show(carSelectionScreen, temp);
    menu::show(carSelectionObj, temp);
    menu::show(showroomCar, !temp);
    inCarSelection = temp;
    inLevelSelection = !temp;
    menu::show(level_selection, !temp);
    if (temp) {
        if (!cars.empty()) menu::show(cars[0], true);
        carNumber = 0;
        menu::show(previousCarBtn, false);
        return;
    }
    menu::show(lockedIcon, false);
    for (auto& car : cars)
        menu::show(car, false);
    if (isDirectGarage) {
        backButton();
        backFromMode();
    }
}

void Menus_Script_Handler::show_locked_panel(bool with_coins_word) {
    if (vehicle_owned(carNumber)) {
        menu::show(lockedIcon, false);
    } else {
        menu::show(lockedIcon, true);
        const std::string price = std::to_string(DecidePrice(carNumber));
        engine::GameObject* panel = lockedIcon.get();
        if (panel && panel->transform().child_count() > 1) {
            if (auto* label =
                    panel->transform().child(1).game_object().get_component<engine::Text>())
                label->set_text(with_coins_word ? price + " coins" : price);
        }
    }
    if (vehicle_lent(carNumber)) menu::show(lockedIcon, false);
    if (costText) costText->set_text(std::to_string(carPrice));
}

void Menus_Script_Handler::nextCar() {
    // The browse buttons hide at the ends; a press that still arrives there
    // (a script, a key) must not step past the list.
    if (static_cast<std::size_t>(carNumber) + 1 >= cars.size()) return;
    menu::click();
    menu::show(cars[static_cast<std::size_t>(carNumber)], false);
    menu::show(cars[static_cast<std::size_t>(carNumber) + 1], true);
    ++carNumber;
    menu::show(previousCarBtn, true);
    if (static_cast<std::size_t>(carNumber) + 1 == cars.size()) menu::show(nextCarBtn, false);
    show_locked_panel(false);
}

void Menus_Script_Handler::previousCar() {
    if (carNumber <= 0 || static_cast<std::size_t>(carNumber) >= cars.size()) return;
    menu::click();
    menu::show(cars[static_cast<std::size_t>(carNumber)], false);
    menu::show(cars[static_cast<std::size_t>(carNumber) - 1], true);
    --carNumber;
    menu::show(nextCarBtn, true);
    if (carNumber == 0) menu::show(previousCarBtn, false);
    show_locked_panel(true);
}

void Menus_Script_Handler::buyingCar() {
    menu::click();
    // The shown vehicle is priced before the balance is compared, so the test
    // and the payment use the same price; a vehicle already owned is never
    // paid for again.
    if (vehicle_owned(carNumber)) {
        menu::show(lockedIcon, false);
        return;
    }
    const std::int32_t price = DecidePrice(carNumber);
    const std::int32_t coins = GameConstants::getCoins();
    if (coins < price) {
        start_routine(notEnough());
        return;
    }
    GameConstants::setCoins(coins - price);
    Runtime::store().set_int(GameConstants::carKey(GameConstants::currentChapter, carNumber), 1);
    show_coins(std::to_string(coins - price));
    menu::show(lockedIcon, false);
    start_routine(Celebration());
}

engine::Routine Menus_Script_Handler::notEnough() {
    menu::show(notEnoughCoins, true);
    co_await engine::wait_realtime(3.0f);
    menu::show(notEnoughCoins, false);
}

engine::Routine Menus_Script_Handler::Celebration() {
    SoundManager_Script* sm = menu::sound();
    if (sm) sm->ApplauseSound();
    menu::show(fireworks, true);
    if (shurliEffect) shurliEffect->play();
    co_await engine::wait_realtime(2.0f);
    if (shurliEffect) shurliEffect->stop();
    if ((sm = menu::sound())) {
        constexpr auto applause = static_cast<std::size_t>(SoundManager_Script::kApplauseChild);
        if (sm->transform().child_count() > applause) {
            if (auto* a = sm->transform()
                              .child(applause)
                              .game_object()
                              .get_component<engine::AudioSource>())
                a->stop();
        }
    }
    co_await engine::wait_realtime(2.0f);
    menu::show(fireworks, false);
}

void Menus_Script_Handler::VehicleRewardedVideo() {
    rewardType = RewardType::Vehicle;
    menu::click();
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
}

void Menus_Script_Handler::ShowGarage() {
    start_routine(DelayedWhooshToggler(3.5f));
    Play();
    SelectMode(GameConstants::currentChapter);
    // A chapter without levels stays on the mode selection with its notice.
    if (!inLevelSelection && !inCarSelection) return;
    playButton();
    engine::log_line("player pref unlock value " + std::to_string(playerPrefUnlockValue));
    if (!inCarSelection) {
        // The unlock count names the first level past the open ones; with every
        // level open it names none, so the last level is chosen instead of a
        // level the gameplay scene does not have.
        const int last = static_cast<int>(level_count()) - 1;
        PlayLevel(std::min(playerPrefUnlockValue, last));
    }
    isDirectGarage = true;
}

}  // namespace game
