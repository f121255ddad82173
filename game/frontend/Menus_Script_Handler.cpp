// The menu controller's creation, start, per-frame work (back key, backdrop
// camera) and the main menu's own buttons.
#include "game/frontend/Menus_Script_Handler.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/core/analytics.hpp"
#include "game/core/runtime.hpp"
#include "game/core/settings.hpp"
#include "game/frontend/menu_support.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/Hint_Populate_Data.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

namespace game {

// Runs the menu scene from creation to destruction and moves between its main menu and mode
// selection. on_create publishes the live controller through this reference, and on_start begins
// the loading overlay, which ends in the main menu or replays the button path to the chapter just
// played. SelectMode records the chapter in GameConstants, where the level and garage code read
// it, and hands over to playButton. Each frame handles the back key and turns the backdrop camera.
// Stored flags carry the return from gameplay and the pending main menu advert across scenes.
engine::Ref<Menus_Script_Handler> Menus_Script_Handler::instance;

void Menus_Script_Handler::reset_statics() {
    instance = {};
}

// ---------------------------------------------------------------------------
// Creation and start

void Menus_Script_Handler::on_create() {
    start_routine(DelayedBanner());
    instance = this;
    // Normal speed is restored before on_start begins its timed loading screen, whatever scale the
    // previous scene left behind.
    engine().set_time_scale(1.0f);
    Hint_Populate_Data::enableHints = enableHints_loadingScreen;
    if (privacyLink.empty()) privacyLink = GameSettings::current().privacy_policy_url;
    show_coins(std::to_string(GameConstants::getCoins()));
    // Memory is read once for the whole list; a device reporting exactly 2048 does not pass the
    // test and has these objects hidden.
    const int memory = menu::device_memory_mb(engine());
    for (auto& o : optimizationObjects)
        menu::show(o, memory > 2048);
}

void Menus_Script_Handler::on_start() {
    SoundManager_Script* sm = menu::sound();
    if (sm) {
        sm->playMusic_Sound(sm->mmSound, 0.75f);
        // The sound manager outlives this scene, so it borrows the sliders here and on_destroy
        // takes them back.
        sm->volumeSilder = volumeSilder_ref;
        sm->musicSilder = musicSilder_ref;
    }
    // The sliders open where the player left the volumes.
    if (auto* s = volumeSilder_ref.get())
        s->set_value_without_notify(Runtime::store().get_float(keys::savedVolume, 0.4f));
    // Setting the value without notifying keeps the opening of the menu from being handled as a
    // change by the player. With nothing stored, this slider opens at 0.75.
    if (auto* s = musicSilder_ref.get())
        s->set_value_without_notify(Runtime::store().get_float(keys::savedMusicVolume, 0.75f));
    start_routine(loadScreenDisplay());
    // loadScreenDisplay raises the advert flag about two seconds after this call, so an advert
    // armed by this return from gameplay waits for a later call, such as the one in backButton.
    showMainMenuAds();
}

void Menus_Script_Handler::on_destroy() {
    // Cleared only while it still names this object; if another menu has already registered
    // itself, its reference must survive.
    if (instance.get() == this) instance = {};
    // A scene load while a toggler waited would leave the effects muted for
    // the rest of the run: the routine dies with this component.
    if (effects_mutes_ > 0) {
        // Mute is a plain on/off switch, so one reset is enough however many waits were running.
        if (engine::AudioSource* fx = menu::effects_source()) fx->mute = false;
    }
    if (SoundManager_Script* sm = menu::sound()) {
        // Without this the surviving sound manager would keep references to sliders that belong to
        // the destroyed menu.
        sm->volumeSilder = {};
        sm->musicSilder = {};
    }
}

engine::Routine Menus_Script_Handler::loadScreenDisplay() {
    // The 2.25 s mute outlasts the 2 s wait below, so the effects source is still silent when the
    // screens change.
    start_routine(DelayedWhooshToggler(2.25f));
    menu::show(loadingScreenObject, true);
    menu::show(main_menu_screen, false);
    co_await engine::wait_seconds(2.0f);
    engine::Store& store = Runtime::store();
    if (store.get_string(keys::Coming_From_GP, "") == "Yes") {
        start_routine(DelayedWhooshToggler(1.25f));
        // Coming back from gameplay replays the player's own route through the menu, so flags,
        // panels and unlocked buttons are set by the same code as for real presses.
        Play();
        SelectMode(GameConstants::currentChapter);
        playButton();
        // The mark is used up here; left in place, it would send every later menu start to the
        // level panel as well.
        store.remove(keys::Coming_From_GP);
        // Arms showMainMenuAds for one advert.
        store.set_int(keys::ChartBoastPart, 1);
    } else {
        menu::show(main_menu_screen, true);
    }
    // The overlay comes down after the screen beneath it has been chosen, which hides the
    // switching.
    menu::show(loadingScreenObject, false);
}

engine::Routine Menus_Script_Handler::DelayedBanner() {
    // The rectangular banner is hidden first, and the normal one is requested after a second of
    // real time.
    AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
    co_await engine::wait_realtime(1.0f);
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
}

engine::Routine Menus_Script_Handler::DelayedWhooshToggler(float delay) {
    engine::AudioSource* fx = menu::effects_source();
    if (fx) fx->mute = true;
    // Raised before the wait and lowered after it, so a value above zero tells on_destroy that a
    // mute is still waiting to be undone.
    ++effects_mutes_;
    co_await engine::wait_realtime(delay);
    --effects_mutes_;
    // The manager outlives the menu; look again in case it went meanwhile.
    if ((fx = menu::effects_source())) fx->mute = false;
}

void Menus_Script_Handler::showMainMenuAds() {
    engine::Store& store = Runtime::store();
    // The flag makes this a no-op unless a return from gameplay has armed it, so callers may call
    // it freely.
    if (store.get_int(keys::ChartBoastPart, 0) != 1) return;
    AdsUtility::showAd(PlaceholderName::MainMenu);
    // This value flips between 0 and 1 on successive adverts and here affects only the log text;
    // the request above is the same either way.
    if (store.get_int(keys::MM_Ad_Call, 0) == 0) {
        engine::log_line("Calling 1st AdsUtility.showAd = 1");
        store.set_int(keys::MM_Ad_Call, 1);
    } else {
        engine::log_line("Calling 2nd AdsUtility.showAd = 1");
        store.set_int(keys::MM_Ad_Call, 0);
    }
    // Lowered again so that one return from gameplay gives one request.
    store.set_int(keys::ChartBoastPart, 0);
}

// ---------------------------------------------------------------------------
// Every frame

void Menus_Script_Handler::on_update() {
    engine::Input* input = engine().get<engine::Input>();
    if (!input) return;
    if (input->key_down("back")) {
        // The level panel goes back to the main menu. With only the garage open the key changes no
        // screen, but it is still caught here so that the exit dialog does not open.
        if (inLevelSelection || inCarSelection) {
            if (inLevelSelection) backFromMode();
            inLevelSelection = false;
        } else {
            showExitAd();
        }
    }
    engine::Camera* camera = engine::find_active_camera(engine());
    if (!camera) return;
    const float dt = engine().time().delta;
    // The clamp on t stops a long frame from overshooting: at a delta of 0.5 s, dt * 5 is 2.5,
    // which becomes 1 and lands exactly on the target.
    auto lerp = [](float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); };
    const auto& touches = input->touches();
    // Exactly one finger steers. A finger that rests without moving changes neither the turn nor
    // the view, so the backdrop keeps its last speed.
    if (touches.size() == 1) {
        const engine::Touch& t = touches.front();
        if (t.phase == engine::TouchPhase::Moved) {
            // The swipe is limited to 2 units either way, so the target is at most 3 degrees per
            // frame. At 60 frames a second the step is 0.04 of the gap, taking x from 0 to 0.12 on
            // a fast swipe.
            x = lerp(x, std::clamp(t.delta.x, -2.0f, 2.0f) * cameraRotateSpeed, dt * 2.4f);
            camera->field_of_view = std::clamp(camera->field_of_view, 50.0f, 60.0f);
            // A drag slowly narrows the view towards 50 degrees; the other branch widens it back
            // to 60.
            camera->field_of_view = lerp(camera->field_of_view, 50.0f, dt);
        }
    } else {
        // With no finger, or more than one, the turn settles to a slow drift of 0.015 degrees per
        // frame.
        x = lerp(x, cameraRotateSpeed * 0.01f, dt * 5.0f);
        camera->field_of_view = lerp(camera->field_of_view, 60.0f, dt);
    }
    // The camera's parent is turned, not the camera itself, so a camera without a parent stays
    // still. x is added once per frame and is not scaled by the frame time here.
    if (engine::Transform* rig = camera->transform().parent())
        rig->set_local_euler_angles(rig->local_euler_angles() + engine::Vec3(0.0f, x, 0.0f));
}

// ---------------------------------------------------------------------------
// Main menu and mode selection

void Menus_Script_Handler::Play() {
    AdsUtility::showAd(PlaceholderName::SelectionScene);
    // Clears what an earlier garage shortcut left. ShowGarage calls this first and sets the flag
    // again at its end.
    isDirectGarage = false;
    menu::click();
    menu::show(main_menu_screen, false);
    menu::show(modeSelectionScreen, true);
}

void Menus_Script_Handler::SelectMode(int modeID) {
    menu::click();
    AdsUtility::showAd(PlaceholderName::MidScene1);
    // Must come before playButton, which reads the current chapter to decide which screen to open.
    GameConstants::currentChapter = modeID;
    menu::show(modeSelectionScreen, false);
    menu::show(main_menu_screen, false);
    // Exactly one chapter's panel and vehicles stay shown. An ID outside the list hides them all,
    // and playButton then shows its notice.
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        ChapterScript* c = chapters[i].get();
        if (!c) continue;
        const bool current = static_cast<int>(i) == modeID;
        menu::show(c->chapterObject, current);
        menu::show(c->vehicleObject, current);
    }
    playButton();
}

void Menus_Script_Handler::backFromMode() {
    menu::click();
    menu::show(level_selection, false);
    inLevelSelection = false;
    // The mode selection may be showing as well: carSelection(false) calls backButton, which opens
    // it, just before this.
    menu::show(modeSelectionScreen, false);
    menu::show(main_menu_screen, true);
}

void Menus_Script_Handler::settingsDialoug(bool temp) {
    menu::click();
    menu::show(settings_Dialoug, temp);
}

void Menus_Script_Handler::Cancel(engine::GameObject* obj) {
    menu::click();
    if (obj) obj->set_active(false);
}

void Menus_Script_Handler::showExitAd() {
    AdsUtility::showAd(PlaceholderName::AppExit);
    menu::show(exitdialogue, true);
}

void Menus_Script_Handler::ExitApplication() {
    if (auto* p = engine().get<engine::Platform>()) p->quit();
}

void Menus_Script_Handler::rateUSButton() {
    menu::click();
    AnalyticsWrapper::designEvent("User_Rated_from_MainMenu");
    engine::AdService* ads = AdsUtility::service();
    // The address comes from the advert service, so without that service or the platform the press
    // only clicks and is logged.
    if (auto* p = engine().get<engine::Platform>(); p && ads) p->open_url(ads->rate_us_url());
}

void Menus_Script_Handler::moreAppsButton() {
    menu::click();
    AnalyticsWrapper::designEvent("User_Clicked_MoreApps_from_MainMenu");
    engine::AdService* ads = AdsUtility::service();
    if (auto* p = engine().get<engine::Platform>(); p && ads) p->open_url(ads->more_apps_url());
}

void Menus_Script_Handler::privacyPolicy() {
    menu::click();
    if (auto* p = engine().get<engine::Platform>()) p->open_url(privacyLink);
}

// ---------------------------------------------------------------------------
// Shared helpers

ChapterScript* Menus_Script_Handler::chapter(int index) const {
    // Null stands both for an index outside the list and for an empty slot, so callers test the
    // pointer before use.
    if (index < 0 || static_cast<std::size_t>(index) >= chapters.size()) return nullptr;
    return chapters[static_cast<std::size_t>(index)].get();
}

std::size_t Menus_Script_Handler::level_count() const {
    const ChapterScript* c = chapter(GameConstants::currentChapter);
    return c ? c->levelArray.size() : 0;
}

void Menus_Script_Handler::show_coins(const std::string& text) {
    for (auto& label : Coins) {
        if (label) label->set_text(text);
    }
}

std::string Menus_Script_Handler::grouped(std::int64_t value) {
    const std::string digits = std::to_string(value);
    // A minus sign takes the first position, and the loop must not put a comma right after it:
    // -123456 has six digits left at index 1, yet becomes "-123,456".
    const std::size_t sign = value < 0 ? 1 : 0;
    std::string out;
    // Room for the digits and the largest possible number of commas: 12500 reserves 5 + 1, the
    // exact length of "12,500".
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma before every digit that starts a group of three from the right.
        if (i > sign && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

void Menus_Script_Handler::fields(engine::Fields& f) {
    // Ties each authored member to its name in the scene data, so a string changed here no longer
    // matches scenes saved under the old one. Run-time state such as cars, carNumber and the
    // selection flags is left out and starts from its defaults in the class.
    f("rewardedVideoBtn", rewardedVideoBtn);
    f("loadingScreenObject", loadingScreenObject);
    f("main_menu_screen", main_menu_screen);
    f("level_selection", level_selection);
    f("settings_Dialoug", settings_Dialoug);
    f("lowCheck", lowCheck);
    f("mediumCheck", mediumCheck);
    f("highCheck", highCheck);
    f("chapters", chapters);
    f("modeSelectionScreen", modeSelectionScreen);
    f("carSelectionScreen", carSelectionScreen);
    f("carSelectionObj", carSelectionObj);
    f("nextCarBtn", nextCarBtn);
    f("previousCarBtn", previousCarBtn);
    f("lockedIcon", lockedIcon);
    f("Coins", Coins);
    f("costText", costText);
    f("watchVideoRewardDialog", watchVideoRewardDialog);
    f("enableHints_loadingScreen", enableHints_loadingScreen);
    f("volumeSilder_ref", volumeSilder_ref);
    f("musicSilder_ref", musicSilder_ref);
    f("privacyLink", privacyLink);
    f("notEnoughCoins", notEnoughCoins);
    f("spinWheel", spinWheel);
    f("endCamera", endCamera);
    f("anotherCamera", anotherCamera);
    f("targetCanvas", targetCanvas);
    f("optimizationObjects", optimizationObjects);
    f("exitdialogue", exitdialogue);
    f("fireworks", fireworks);
    f("shurliEffect", shurliEffect);
    f("comingSoonPanel", comingSoonPanel);
    f("showroomCar", showroomCar);
}

void Menus_Script_Handler::register_type(engine::ComponentRegistry& registry) {
    using M = Menus_Script_Handler;
    // Makes these methods callable by name. Routines and helpers such as showMainMenuAds are not
    // listed and are reached from code.
    registry.add<M>("Menus_Script_Handler")
        .op("Play", &M::Play)
        .op("SelectMode", &M::SelectMode)
        .op("backFromMode", &M::backFromMode)
        .op("settingsDialoug", &M::settingsDialoug)
        .op("Cancel", &M::Cancel)
        .op("showExitAd", &M::showExitAd)
        .op("ExitApplication", &M::ExitApplication)
        .op("rateUSButton", &M::rateUSButton)
        .op("moreAppsButton", &M::moreAppsButton)
        .op("privacyPolicy", &M::privacyPolicy)
        .op("playButton", &M::playButton)
        .op("backButton", &M::backButton)
        .op("UnlockLevelRewardedVideo", &M::UnlockLevelRewardedVideo)
        .op("PlayLevel", &M::PlayLevel)
        .op("GameStart", &M::GameStart)
        .op("carSelection", &M::carSelection)
        .op("nextCar", &M::nextCar)
        .op("previousCar", &M::previousCar)
        .op("buyingCar", &M::buyingCar)
        .op("VehicleRewardedVideo", &M::VehicleRewardedVideo)
        .op("ShowGarage", &M::ShowGarage)
        .op("AddCoins", &M::AddCoins)
        .op("CoinsRewardedVideo", &M::CoinsRewardedVideo)
        .op("changeQuality_Settings", &M::changeQuality_Settings)
        .op("ChangeVolume", &M::ChangeVolume)
        .op("ChangeMusic", &M::ChangeMusic);
}

}  // namespace game
