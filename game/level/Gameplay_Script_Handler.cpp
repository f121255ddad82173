/*
 * Runs one gameplay scene from start to result. on_create reads the chapter and level, activates
 * the level object and leads through the loading screen and objective dialog into play; the
 * dialog's buttons then initialise the level and hand over the vehicle. Completion and failure
 * share one flag, so the first outcome wins, and both end in the result panels and adverts. Pause,
 * result and objective panels work by lowering the time scale, hiding controls and quieting
 * sounds, which the matching resume or OK step undoes. Progress passes to the next scene through
 * the store and GameConstants.
 */
#include "game/level/Gameplay_Script_Handler.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/store/store.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/core/analytics.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/level/HudNote.hpp"
#include "game/level/LetterTyping.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/camera_mode_names.hpp"
#include "game/level/level_links.hpp"
#include "game/level/starFxController.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"
#include "game/progress/level_controller_link.hpp"
#include "game/vehicles/HelicopterController.hpp"

namespace game {

// Claimed by the first handler whose on_create runs and emptied by reset_statics, so it can be
// null between levels.
engine::Ref<Gameplay_Script_Handler> Gameplay_Script_Handler::_instance;

// Null while no handler is registered; both users in this file, the casualty reader and the coin
// listener, test for that.
Gameplay_Script_Handler* level_controller() {
    return Gameplay_Script_Handler::_instance.get();
}

namespace {

// Build indexes handed to load_scene; they must match the order of the scenes in the build.
constexpr int kMenuScene = 1;
constexpr int kGameplayScene = 2;

// Reports 0 casualties when no level is running, so a caller outside gameplay gets a usable number
// instead of a null access.
std::int32_t read_casualties() {
    Gameplay_Script_Handler* c = level_controller();
    return c ? c->civilainCasualityCount : 0;
}

// addCoins reads the casualties through this link as soon as the level module
// is part of the program.
[[maybe_unused]] const bool kCasualtiesLinked = (set_casualty_reader(&read_casualties), true);

// Can be null, so each use here tests the result before calling into it.
SoundManager_Script* sound() {
    return SoundManager_Script::_instance.get();
}

// Chapter indexes count from 0. These two skip the loading screen and objective dialog at the
// start, use the second skybox and play without the damage panel.
bool open_world_chapter(int chapter) {
    return chapter == 3 || chapter == 5;
}

// Stored indexes count from 0 and event names from 1: prefix "StartedLevelNo_" with chapter 2 and
// level 4 gives "StartedLevelNo_3_5".
std::string level_event(const char* prefix, int chapter, int level) {
    return std::string(prefix) + std::to_string(chapter + 1) + "_" + std::to_string(level + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lookups

ChapterScript* Gameplay_Script_Handler::chapter(int index) const {
    // Both ends are checked because the index comes from GameConstants, not from the list. An
    // entry inside the range may still be an empty reference, so callers test for null either way.
    if (index < 0 || static_cast<std::size_t>(index) >= chapters.size()) return nullptr;
    return chapters[static_cast<std::size_t>(index)].get();
}

// Null covers a missing chapter, an index outside the list and an empty entry alike. on_create and
// next_button_pressed rely on this to decide whether a level exists at all.
engine::GameObject* Gameplay_Script_Handler::level_object(int chapter_index, int level) const {
    ChapterScript* ch = chapter(chapter_index);
    if (!ch || level < 0 || static_cast<std::size_t>(level) >= ch->levelArray.size())
        return nullptr;
    return ch->levelArray[static_cast<std::size_t>(level)].get();
}

// The handler is looked up on the same game object that carries the free-roam ChapterScript, so
// both components have to stay together there.
FreeModeHandler* Gameplay_Script_Handler::free_mode_handler() const {
    ChapterScript* ch = chapter(kFreeRoamChapter);
    return ch ? ch->game_object().get_component<FreeModeHandler>() : nullptr;
}

bool Gameplay_Script_Handler::free_mode_flying() const {
    const FreeModeHandler* h = free_mode_handler();
    return h && h->fly;
}

// Found through the hierarchy: the panel is whatever object directly holds the damage image.
// Moving the image under another parent changes what gets shown and hidden.
engine::GameObject* Gameplay_Script_Handler::damage_panel() const {
    return hitDamageimg ? hitDamageimg->game_object().parent() : nullptr;
}

// The amount printed on the result panels: 500 less 50 per casualty, so three casualties give 500
// - 150 = 350 and ten bring it to 0. It credits nothing; the balance changes through
// GameConstants::addCoins.
std::int32_t Gameplay_Script_Handler::level_reward() const {
    return 500 - 50 * civilainCasualityCount;
}

void Gameplay_Script_Handler::set_music_volume(float volume) {
    if (SoundManager_Script* sm = sound()) {
        if (engine::AudioSource* music = sm->source(SoundManager_Script::kMusicChild))
            music->volume = volume;
    } else {
        engine::log_line("Gameplay_Script_Handler: no sound manager; music volume left as it is");
    }
}

// The vehicle's sound under a dialog (quiet) or in play (full): a ground
// vehicle's engine-sound range, or the own source of a flying vehicle (and of
// every vehicle in the helicopter chapter).
void Gameplay_Script_Handler::set_vehicle_sound(float min_pitch, float max_pitch, float max_volume,
                                                float own_volume) {
    // carObject is refilled by DelayedCarRef two seconds after a dialog is answered; until it
    // refers to a vehicle, there is nothing to adjust.
    engine::GameObject* car = carObject.get();
    if (!car) return;
    // In chapter 2 the object's own source is the one in charge, so the engine range of a
    // CarController is left alone even if the vehicle has one.
    if (chapterIndex == 2) {
        if (auto* src = car->get_component<engine::AudioSource>()) src->volume = own_volume;
        return;
    }
    // This test and the next are independent: a vehicle with both a CarController and a
    // HelicopterController gets its engine range and its own source set.
    if (auto* cc = car->get_component<engine::CarController>()) {
        cc->min_engine_pitch = min_pitch;
        cc->max_engine_pitch = max_pitch;
        cc->max_engine_volume = max_volume;
    }
    if (car->get_component<HelicopterController>()) {
        if (auto* src = car->get_component<engine::AudioSource>()) src->volume = own_volume;
    }
}

// ---------------------------------------------------------------------------
// Level start

void Gameplay_Script_Handler::on_create() {
    // A second handler created while the first is still registered does not take its place.
    if (!_instance) _instance.reset(this);
    set_casualty_reader(&read_casualties);

    if (SoundManager_Script* sm = sound()) sm->playMusic_Sound(sm->gpSound, 0.005f);

    engine::Store* store = engine().get<engine::Store>();
    chapterIndex = GameConstants::currentChapter;
    // Without a store, or before anything was saved, play starts at level index 0 with one level
    // unlocked.
    selectedLevel_Prefs = store ? store->get_int(keys::Selected_level, 0) : 0;
    unlockedLevel_Prefs =
        store ? store->get_int(GameConstants::unlockedKey(GameConstants::currentChapter), 1) : 1;
    // The pause and fail panels leave the scale near zero, so a new start has to bring it back to
    // 1 before the loading screen and the ride depend on time passing.
    engine().set_time_scale(1.0f);
    // A level that does not exist is neither announced nor makes a menu
    // advert due: the start returns to the menu below.
    const bool level_exists =
        chapterIndex == kFreeRoamChapter || level_object(chapterIndex, selectedLevel_Prefs);
    if (level_exists) {
        if (store) store->set_int(keys::ChartBoastPart, 1);
        AnalyticsWrapper::designEvent(
            level_event("StartedLevelNo_", GameConstants::currentChapter, selectedLevel_Prefs));
    }
    // The listener reports later changes only, hence the direct call after it, which puts the
    // stored balance on the panel at once.
    set_coins_listener(&show_coins_of_level);
    show_coins(store ? store->get_int(keys::XPCoins, 0) : 0);

    // Free roam has no level object to activate; its FreeModeHandler sets the mode up instead, and
    // no LevelHandler is looked up.
    if (chapterIndex == kFreeRoamChapter) {
        show(Env, true);
        if (FreeModeHandler* h = free_mode_handler()) {
            h->InitializeMode();
        } else {
            engine::log_line(
                "Gameplay_Script_Handler: chapter entry 4 has no FreeModeHandler; free roam "
                "cannot place the vehicle");
        }
        show(CancelRidebtn, false);
    } else if (!level_exists) {
        // Reached after a chapter's last level (the next-level step stores an
        // index past the list) or with a broken chapter list: no level object
        // can be activated, so no objective dialog may open for it.
        engine::log_line("Gameplay_Script_Handler: chapter " + std::to_string(chapterIndex) +
                         " has no level " + std::to_string(selectedLevel_Prefs) + " (" +
                         std::to_string(chapters.size()) +
                         " chapter entries); returning to the menu scene");
        // on_create carries on below after asking for the menu, so this flag is what makes
        // display_objective_dailoug return early if something still calls it.
        start_aborted_ = true;
        engine().load_scene(kMenuScene);
    } else {
        // Must come before either branch below: it activates the level object and fills
        // levelHandler, which the objective text and the delayed call sound read.
        loadNextLevel();
        if (open_world_chapter(chapterIndex)) {
            // Acts as if the player had accepted the dialog: the level is initialised at once and
            // the vehicle reference follows two seconds later.
            Ok_dailoug_pressed();
            show(hotballoons, true);
        } else {
            loadScreenDisplay(1.0f);
        }
    }

    // Runs after the branches above. In chapters 3 and 5 InitializeLevel has already been called
    // by then, so anything it counted is cleared here.
    civilainCasualityCount = 0;
    hurdleCount = 0;

    if (ChapterScript* ch = chapter(chapterIndex)) {
        if (minimap) minimap->height = static_cast<float>(ch->minimapHeight);
    }

    // Element 1 is the sky of chapters 3 and 5, element 0 that of the others, so the list needs
    // two entries to serve every chapter.
    const std::size_t sky = open_world_chapter(chapterIndex) ? 1 : 0;
    if (sky < skybox.size()) {
        if (engine::RenderSettings* rs = engine::find_render_settings(engine()))
            rs->sky = skybox[sky];
    } else {
        engine::log_line("Gameplay_Script_Handler: skybox has no element " + std::to_string(sky));
    }
    // The minimap's parent holds its camera. The dusk chapters used to hide it,
    // which left the HUD's map panel (shown with the other controls) as a blank
    // grey box: their races need the map's route and gate icons as much as any
    // ride, so every chapter keeps it.
    engine::GameObject* map_panel = minimap ? minimap->game_object().parent() : nullptr;
    show(map_panel, true);
    // The driving preset belongs to CarSettings as a whole, not to one vehicle; chapters 3 and 5
    // do not touch it and drive with the value it already holds.
    if (open_world_chapter(chapterIndex)) {
        show(damage_panel(), false);
        show(CancelRidebtn, false);
        show(waterobj, false);
    } else {
        show(damage_panel(), true);
        engine::CarSettings::driving_preset = engine::DrivingPreset::Simulator;
        show(waterobj, true);
    }
    show(maparrow, false);
}

// Activates the currently selected level, not the one after it; advancing the index is the work of
// next_button_pressed. If the object is missing, levelHandler stays as it was.
void Gameplay_Script_Handler::loadNextLevel() {
    engine::GameObject* level = level_object(chapterIndex, selectedLevel_Prefs);
    if (!level) {
        engine::log_line("Gameplay_Script_Handler: no level object " +
                         std::to_string(selectedLevel_Prefs) + " in chapter " +
                         std::to_string(chapterIndex));
        return;
    }
    level->set_active(true);
    levelHandler = level->get_component<LevelHandler>();
    if (!levelHandler)
        engine::log_line("Gameplay_Script_Handler: level object " + level->path() +
                         " has no LevelHandler");
}

void Gameplay_Script_Handler::loadScreenDisplay(float time) {
    start_routine(loading_screen(time));
}

// The objective dialog opens only after the loading screen is gone, and opening it slows time, so
// the wait has to finish first.
engine::Routine Gameplay_Script_Handler::loading_screen(float time) {
    show(loadingScreenObject, true);
    co_await engine::wait_seconds(time);
    show(loadingScreenObject, false);
    display_objective_dailoug();
}

// Reached from the loading screen and again 30 seconds after a cancelled ride. Ok_dailoug_pressed
// and Cancel_dailoug_pressed are the two ways back to normal speed and volume.
void Gameplay_Script_Handler::display_objective_dailoug() {
    if (start_aborted_) return;
    // Nearly freezes the ride behind the dialog: at 0.011 one second of game time takes about 91
    // real seconds. Free roam keeps running at its current speed.
    if (chapterIndex != kFreeRoamChapter) engine().set_time_scale(0.011f);
    set_vehicle_sound(0.15f, 0.25f, 0.15f, 0.15f);
    set_music_volume(0.05f);
    if (objective_dailoug) {
        objective_dailoug->set_active(true);
        // The dialog's children are addressed by position, so their order matters: child 0 is
        // hidden when the dialog returns after a cancelled ride, child 1 in chapters 3 and 5, and
        // child 2 holds the text.
        if (isCancelRide) show(objective_dailoug->child(0), false);
        if (open_world_chapter(chapterIndex)) show(objective_dailoug->child(1), false);
    }
    ring_routine_ = start_routine(DelayedRing());
    objective_text();
}

// The ring plays one second after the dialog opens and the level's own clip two seconds later,
// three in all. Real time is needed because the dialog has slowed the game clock.
engine::Routine Gameplay_Script_Handler::DelayedRing() {
    co_await engine::wait_realtime(1.0f);
    if (ring) ring->play();
    co_await engine::wait_realtime(2.0f);
    if (levelHandler) {
        if (auto* call = levelHandler->get_component<engine::AudioSource>()) call->play();
    }
}

namespace {
// Follows the fixed path dialog, child 2, child 0, and gives null as soon as one step is missing,
// so callers can log or skip.
engine::Text* objective_label(const engine::Ref<engine::GameObject>& dialog) {
    engine::GameObject* box = dialog ? dialog->child(2) : nullptr;
    engine::GameObject* label = box ? box->child(0) : nullptr;
    return label ? label->get_component<engine::Text>() : nullptr;
}
}  // namespace

void Gameplay_Script_Handler::objective_text() {
    engine::Text* label = objective_label(objective_dailoug);
    if (!label) {
        engine::log_line(
            "Gameplay_Script_Handler: objective dialog has no text label at child 2/0");
        return;
    }
    // Without a level handler, as in free roam, the label keeps whatever text it had.
    if (levelHandler) label->set_text(levelHandler->mainObjective);
}

// Reuses the objective dialog for a message during the ride. Unlike display_objective_dailoug it
// leaves the sounds alone and does not ring; time slows even further, to 0.0001, until the dialog
// is answered.
void Gameplay_Script_Handler::showSecondaryObjective(std::string txt) {
    engine().set_time_scale(0.0001f);
    if (engine::Text* label = objective_label(objective_dailoug)) label->set_text(std::move(txt));
    show(objective_dailoug, true);
}

// Undoes what display_objective_dailoug did to time and sound, then starts the level. on_create
// also calls it directly for chapters 3 and 5, so it must work without a dialog having been open.
void Gameplay_Script_Handler::Ok_dailoug_pressed() {
    engine().set_time_scale(1.0f);
    show(objective_dailoug, false);
    set_vehicle_sound(0.75f, 1.75f, 0.85f, 1.0f);
    // The extra test avoids the log line that set_music_volume writes when there is no sound
    // manager.
    if (sound()) set_music_volume(0.5f);
    // Reset so that the next objective dialog shows its child 0 again.
    isCancelRide = false;
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    if (chapterIndex != kFreeRoamChapter) {
        // The handler is looked up afresh from the chapter and level indexes, so this works even
        // if levelHandler was not filled.
        engine::GameObject* level = level_object(chapterIndex, selectedLevel_Prefs);
        LevelHandler* lh = level ? level->get_component<LevelHandler>() : nullptr;
        if (lh) {
            lh->InitializeLevel();
        } else {
            engine::log_line("Gameplay_Script_Handler: no LevelHandler to initialise for level " +
                             std::to_string(selectedLevel_Prefs));
        }
    }
    start_routine(DelayedCarRef());
}

// Cancelling does not leave the level: play resumes, the level is initialised as it is after OK,
// and the same dialog is scheduled to come back. isCancelRide has to be set before then, because
// the returning dialog reads it.
void Gameplay_Script_Handler::Cancel_dailoug_pressed() {
    engine().set_time_scale(1.0f);
    if (engine::GameObject* car = carObject.get()) {
        if (chapterIndex == 2) {
            if (auto* src = car->get_component<engine::AudioSource>()) src->volume = 1.0f;
        } else if (auto* cc = car->get_component<engine::CarController>()) {
            cc->min_engine_pitch = 0.75f;
            cc->max_engine_pitch = 1.75f;
            cc->max_engine_volume = 0.85f;
        }
    }
    set_music_volume(0.5f);
    show(objective_dailoug, false);
    isCancelRide = true;
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    if (levelHandler) {
        levelHandler->InitializeLevel();
    } else {
        engine::log_line("Gameplay_Script_Handler: ride cancelled with no active level");
    }
    // The 30 seconds may outlast the level, so the outcome flag is checked when the call fires
    // rather than when it is scheduled. Opening the dialog then would also change the time scale
    // under the result panel.
    invoke("display_objective_dailoug", 30.0f, [this] {
        // A level that ended meanwhile keeps its result panel.
        if (level_complete_or_fail_event) {
            engine::log_line(
                "Gameplay_Script_Handler: the level has ended; the objective "
                "dialog stays closed");
            return;
        }
        display_objective_dailoug();
    });
    start_routine(DelayedCarRef());
}

// Gives the level two real seconds to bring its vehicle into the scene before searching for the
// "Player" tag, then lets the player drive.
engine::Routine Gameplay_Script_Handler::DelayedCarRef() {
    co_await engine::wait_realtime(2.0f);
    engine::GameObject* player = engine().find_with_tag("Player");
    // Assigned before the null test on purpose of effect: a failed search also empties the
    // reference, and set_vehicle_sound then does nothing.
    carObject.reset(player);
    if (!player) co_return;
    // Chapter 2 and free roam hand over by activating the object; elsewhere the vehicle is already
    // active and waits for its CarController to accept input.
    if (chapterIndex == 2 || chapterIndex == kFreeRoamChapter) {
        player->set_active(true);
    } else if (auto* cc = player->get_component<engine::CarController>()) {
        cc->can_control = true;
    }
}

// Clears the screen for a pause or result panel and silences the vehicle. The sources found are
// kept in audios, which show_all_game_play_buttons needs to undo the same change.
void Gameplay_Script_Handler::hide_all_game_play_buttons() {
    show(gp_1, false);
    show(gp_2, false);
    show(gp_3, false);
    show(damage_panel(), false);
    show(mapObject, false);

    // The list is rebuilt on each call, since the vehicle followed by the minimap may have
    // changed. Sounds are taken from that target, not from carObject.
    audios.clear();
    engine::GameObject* target = minimap ? minimap->target.get() : nullptr;
    if (target) {
        for (engine::AudioSource* s : target->get_components_in_children<engine::AudioSource>())
            audios.emplace_back(s);
    }
    if (audios.empty()) return;
    // A ground vehicle's sounds are switched off together through their holder; other vehicles,
    // and ground vehicles without a usable holder, are muted source by source.
    if (engine::GameObject* holder = isGroundCar ? sounds_holder() : nullptr) {
        holder->set_active(false);
    } else {
        for (auto& s : audios)
            if (s) s->mute = true;
    }
}

// The common parent of a ground vehicle's sounds: the parent object of the
// first source. A source sitting on the vehicle or one of its direct children
// has the vehicle (or nothing) as that parent; switching it would switch the
// vehicle itself off, so such vehicles get their sources muted instead.
engine::GameObject* Gameplay_Script_Handler::sounds_holder() const {
    if (audios.empty() || !audios.front()) return nullptr;
    engine::GameObject* holder = audios.front()->game_object().parent();
    engine::GameObject* vehicle = minimap ? minimap->target.get() : nullptr;
    // Three layouts are refused: a source without a parent, a source on a direct child of the
    // vehicle (holder is the vehicle), and a source on the vehicle itself (holder is the vehicle's
    // parent, with the vehicle below it).
    if (!holder || holder == vehicle ||
        (vehicle && vehicle->transform().is_child_of(holder->transform()))) {
        engine::log_line(
            "Gameplay_Script_Handler: vehicle sounds have no common parent below the "
            "vehicle; they are muted instead");
        return nullptr;
    }
    return holder;
}

// The counterpart of hide_all_game_play_buttons. Child 0 of gp_3 is shown for ground vehicles and
// child 1 for the others; the damage panel stays hidden in chapters 3 and 5.
void Gameplay_Script_Handler::show_all_game_play_buttons() {
    if (gp_3) {
        show(gp_3->child(0), isGroundCar);
        show(gp_3->child(1), !isGroundCar);
    }
    show(gp_1, true);
    show(gp_2, true);
    show(gp_3, true);
    if (!open_world_chapter(GameConstants::currentChapter)) show(damage_panel(), true);
    show(mapObject, true);

    // An empty list means the last hide found no sources, or none has run yet, so there is no
    // sound to restore.
    if (audios.empty()) return;
    // Has to choose the same way as the hide did: isGroundCar, the minimap target and audios
    // should be unchanged in between, or the sounds are restored by the other method.
    if (engine::GameObject* holder = isGroundCar ? sounds_holder() : nullptr) {
        holder->set_active(true);
    } else {
        for (auto& s : audios)
            if (s) s->mute = false;
    }
}

// ---------------------------------------------------------------------------
// Level outcome

void Gameplay_Script_Handler::level_complete_dailoug() {
    // Shared with level_fail_dailoug: once either outcome is recorded, later calls do nothing, so
    // coins and unlocks are handed out once per level.
    if (level_complete_or_fail_event) return;
    level_complete_or_fail_event = true;
    AnalyticsWrapper::designEvent(
        level_event("CompletedLevelNo_", GameConstants::currentChapter, selectedLevel_Prefs));
    if (LevelNo) LevelNo->set_text(std::to_string(selectedLevel_Prefs));
    show(mapObject, false);
    // Has to run while civilainCasualityCount still holds this ride's total, since the reward
    // depends on it.
    GameConstants::addCoins();

    engine::Store* store = engine().get<engine::Store>();
    ChapterScript* ch = chapter(GameConstants::currentChapter);
    // A missing chapter counts as 0 levels, which both prevents an unlock and hides the next-level
    // controls further down.
    const auto levels = static_cast<std::int32_t>(ch ? ch->levelArray.size() : 0);
    if (store) {
        const std::string key = GameConstants::unlockedKey(GameConstants::currentChapter);
        const std::int32_t s = store->get_int(keys::Selected_level, 0);
        // The stored value is how many levels are open. With ten levels, finishing index 3 while 4
        // are open passes 4 < 10 and 4 == 4 and opens a fifth. Replaying index 1 gives 2, not 4,
        // and changes nothing; index 9 gives 10 < 10 and stops there.
        if (s + 1 < levels && s + 1 == store->get_int(key, 1)) {
            store->set_int(key, store->get_int(key, 1) + 1);
            unlockedLevel_Prefs = store->get_int(key, 1);
        }
    }
    if (auto* platform = engine().get<engine::Platform>()) platform->vibrate();
    if (SoundManager_Script* sm = sound()) {
        sm->gp_Sound_Stop();
        sm->levelFail_Or_CompleteSound(sm->levelComplete);
    }
    hide_all_game_play_buttons();

    show(LevelCompleteCanvas, true);
    show(carCamera, false);
    show(starsController, true);
    if (starFxController* stars = starFxController::myStarFxController.get()) stars->ea = 3;
    if (LevelNo) LevelNo->set_text(std::to_string(selectedLevel_Prefs));
    // After a chapter's last level there is no next level to start.
    if (chapterIndex != kFreeRoamChapter && selectedLevel_Prefs + 1 >= levels)
        hide_next_level_controls();
    start_routine(delayedTimeScaler_CompleteFail());
}

// Real-time waits keep this sequence independent of the time scale: the reward starts printing
// after two seconds and the adverts follow half a second later.
engine::Routine Gameplay_Script_Handler::delayedTimeScaler_CompleteFail() {
    co_await engine::wait_realtime(2.0f);
    if (LetterTyping_Coins) LetterTyping_Coins->startPrinting(level_reward());
    co_await engine::wait_realtime(0.5f);
    showAds();
}

// Uses the same one-outcome flag as completion, but gives no coins, unlocks nothing and shows the
// adverts without delay.
void Gameplay_Script_Handler::level_fail_dailoug() {
    if (level_complete_or_fail_event) return;
    AnalyticsWrapper::designEvent(
        level_event("FailedLevelNo_", GameConstants::currentChapter, selectedLevel_Prefs));
    show(mapObject, false);
    level_complete_or_fail_event = true;
    if (SoundManager_Script* sm = sound()) {
        sm->gp_Sound_Stop();
        sm->levelFail_Or_CompleteSound(sm->levelFail);
    }
    hide_all_game_play_buttons();
    if (auto* platform = engine().get<engine::Platform>()) platform->vibrate();
    // Practically stops the scene behind the fail panel. restart_game_play and home set it back to
    // 1, and so does the next on_create.
    engine().set_time_scale(0.000001f);
    show(level_fail, true);
    showAds();
}

// Both outcomes lead here, and displayAdsOnce limits the advert to one per handler. The
// rectangular banner takes the place of the normal one shown during play.
void Gameplay_Script_Handler::showAds() {
    if (displayAdsOnce) return;
    displayAdsOnce = true;
    if (engine::Store* store = engine().get<engine::Store>())
        store->set_int(keys::ChartBoastPart, 1);
    AdsUtility::showAd(PlaceholderName::Gameplay);
    AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
    AdsUtility::showBanner(AdsUtility::BannerViewRectangle, PlaceholderName::MainMenu);
}

// Moves on through the store: the new level index is saved first and the gameplay scene, on
// loading, reads it in on_create. Free roam has no index to advance and simply loads the scene
// again.
void Gameplay_Script_Handler::next_button_pressed() {
    SoundManager_Script* sm = sound();
    if (sm) sm->buttonClickSound();
    if (chapterIndex == kFreeRoamChapter) {
        if (sm) sm->levelFail_Or_CompleteSoundOff();
        engine().load_scene(kGameplayScene);
        return;
    }
    engine::Store* store = engine().get<engine::Store>();
    if (!store) {
        engine::log_line("Gameplay_Script_Handler: no store; back to the menu scene");
        engine().load_scene(kMenuScene);
        return;
    }
    // Written before the choice below, so the menu sees these values as well when the chapter has
    // no further level.
    store->set_string(keys::Coming_From_GP, "Yes");
    store->set_int(keys::ChartBoastPart, 0);
    if (sm) sm->levelFail_Or_CompleteSoundOff();
    const std::int32_t level = store->get_int(keys::Selected_level, 1);
    // Past the chapter's last level there is nothing to start (a control left
    // on screen, or a script's press): the menu, and the index stays.
    if (level > 9 || !level_object(chapterIndex, level + 1)) {
        engine::log_line("Gameplay_Script_Handler: chapter " + std::to_string(chapterIndex) +
                         " has no level after " + std::to_string(level) +
                         "; back to the menu scene");
        engine().load_scene(kMenuScene);
    } else {
        store->set_int(keys::Selected_level, level + 1);
        engine().load_scene(kGameplayScene);
    }
}

// The car number lives in GameConstants, not in this object, so it outlasts the scene change that
// next_button_pressed starts. It must be chosen before that call.
void Gameplay_Script_Handler::NextForRandomCar() {
    GameConstants::carNumber = engine().random().range(0, 6);
    next_button_pressed();
}

void Gameplay_Script_Handler::restart_game_play() {
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    engine().set_time_scale(1.0f);
    // Selected_level is not changed, so loading the active scene again replays the same level.
    // Without an active scene the gameplay index is used.
    engine::Scene* scene = engine().active_scene();
    engine().load_scene(scene ? scene->build_index() : kGameplayScene);
}

void Gameplay_Script_Handler::home() {
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    // The button can be pressed on a panel that has nearly stopped time, so normal speed is
    // restored before the delayed exit.
    engine().set_time_scale(1.0f);
    start_routine(DelayedHome());
}

// The advert is requested first and the menu loads three real seconds later, which gives it time
// to appear.
engine::Routine Gameplay_Script_Handler::DelayedHome() {
    AdsUtility::showAd(PlaceholderName::MainMenu);
    co_await engine::wait_realtime(3.0f);
    engine().load_scene(kMenuScene);
}

// Carries on into the completion flow whether or not a rating page could be opened. If an outcome
// is already recorded, that last call returns at once.
void Gameplay_Script_Handler::rateUSButton() {
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    AnalyticsWrapper::designEvent("User_Rated_from_Gameplay");
    engine::AdService* ads = AdsUtility::service();
    auto* platform = engine().get<engine::Platform>();
    if (ads && platform) {
        platform->open_url(ads->rate_us_url());
    } else {
        engine::log_line("Gameplay_Script_Handler: no ad service or platform for the rating page");
    }
    level_complete_dailoug();
}

// Swaps the rating dialog for the completion panel and prints the reward there. The label is found
// by position: child 0 of level_complete, then its child 1. No coins are credited here.
void Gameplay_Script_Handler::not_now_rate() {
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    show(rate_us_dialoug, false);
    show(level_complete, true);
    engine::GameObject* panel = level_complete ? level_complete->child(0) : nullptr;
    engine::GameObject* label = panel ? panel->child(1) : nullptr;
    if (auto* typing = label ? label->get_component<LetterTyping>() : nullptr) {
        typing->startPrinting(level_reward());
    } else {
        engine::log_line("Gameplay_Script_Handler: level_complete has no coin label at child 0/1");
    }
}

void Gameplay_Script_Handler::next_dialogue_fun() {
    show(next_dialogue, true);
    // active_in_hierarchy also covers the parents: if one of them is inactive the dialog is not
    // visible, and hiding the other canvas would leave the player with neither.
    if (next_dialogue && next_dialogue->active_in_hierarchy()) show(levelCompleteCanvAlt, false);
}

// Every control of the result canvas that leads on to a next level: the
// result panel's next-level button, the next-level dialog's buttons and the
// button that opens that dialog. Hidden dialogs included, so none shows later.
void Gameplay_Script_Handler::hide_next_level_controls() {
    show(nextLevelButton, false);
    if (!LevelCompleteCanvas) return;
    for (engine::Button* b :
         LevelCompleteCanvas->get_components_in_children<engine::Button>(true)) {
        // Buttons are recognised by the name of the method they call, so renaming one of these
        // three methods, or adding another that leads to a next level, means updating this list.
        for (const engine::UiAction& a : b->on_click) {
            const std::string_view op = a.operation_name();
            if (op == "next_button_pressed" || op == "NextForRandomCar" ||
                op == "next_dialogue_fun") {
                b->game_object().set_active(false);
                break;
            }
        }
    }
}

// Only requests the video. The coins follow in RewardedVideoShown, when the ad service raises
// rewarded_completed.
void Gameplay_Script_Handler::showRewardedVideo() {
    engine().set_time_scale(1.0f);
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
}

// Credits the level's coins a second time and hides the button that offers it. The printed 1000 is
// a fixed figure, twice the 500 of a ride without casualties.
void Gameplay_Script_Handler::RewardedVideoShown() {
    GameConstants::addCoins();
    if (LetterTyping_Coins) LetterTyping_Coins->startPrinting(1000);
    show(doubleRewardButton, false);
}

// ---------------------------------------------------------------------------
// In-level controls

// ---------------------------------------------------------------------------
// The HUD's coin panel: the stored balance, from the level's start and after
// every change of it (checkpoint coins, the reward, the double reward).

void Gameplay_Script_Handler::show_coins_of_level(std::int32_t balance) {
    // The listener is a plain function without an object, so the handler is looked up at each
    // change; with none registered the new balance is simply not shown.
    if (Gameplay_Script_Handler* c = level_controller()) c->show_coins(balance);
}

void Gameplay_Script_Handler::show_coins(std::int32_t balance) {
    if (coinsText) coinsText->set_text(std::to_string(balance));
}

// Subscribes to finished rewarded videos for as long as the handler is enabled, and sets the
// normal banner used during play.
void Gameplay_Script_Handler::on_enable() {
    if (engine::AdService* ads = AdsUtility::service()) {
        rewarded_subscription_ =
            ads->rewarded_completed.subscribe(*this, [this](int) { RewardedVideoShown(); });
    }
    AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
}

// Drops the subscription so that enabling the handler again does not leave two of them, which
// would credit one video twice.
void Gameplay_Script_Handler::on_disable() {
    if (engine::AdService* ads = AdsUtility::service(); ads && rewarded_subscription_)
        ads->rewarded_completed.unsubscribe(rewarded_subscription_);
    rewarded_subscription_ = {};
    AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
}

// Everything changed here has its reverse in resume_game_play: game sound, banners, controls and
// time scale. A change to one of the two usually needs the same in the other.
void Gameplay_Script_Handler::pause_game_play() {
    if (SoundManager_Script* sm = sound()) {
        sm->buttonClickSound();
        sm->gp_Sound_Stop();
    }
    AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
    AdsUtility::showAd(PlaceholderName::OnPause);
    AdsUtility::showBanner(AdsUtility::BannerViewRectangle, PlaceholderName::MainMenu);
    // In chapter 2 the controls and vehicle sounds stay as they are during a pause;
    // resume_game_play makes the same exception.
    if (chapterIndex != 2) hide_all_game_play_buttons();
    // A tiny scale rather than 0: game time still creeps forward, at one second in 100,000.
    engine().set_time_scale(0.00001f);
    show(pause_dailoug, true);
}

// Controls and vehicle sounds return before time runs at full speed again, and the normal banner
// replaces the rectangular one.
void Gameplay_Script_Handler::resume_game_play() {
    if (SoundManager_Script* sm = sound()) {
        sm->buttonClickSound();
        sm->gp_Sound_Resume();
    }
    if (chapterIndex != 2) show_all_game_play_buttons();
    engine().set_time_scale(1.0f);
    show(pause_dailoug, false);
    AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
}

void Gameplay_Script_Handler::ChangeCamera() {
    auto* cam = carCamera ? carCamera->get_component<engine::CarCamera>() : nullptr;
    if (cam) {
        // The mode is advanced first, so the note names the camera the player now has.
        cam->next_camera_mode();
        if (HudNote* note = HudNote::named(engine(), kCameraModeNote))
            note->say_for(camera_mode_name(cam->mode), kCameraModeNoteSeconds);
    } else {
        engine::log_line("Gameplay_Script_Handler: carCamera has no CarCamera");
    }
}

void Gameplay_Script_Handler::HonkHorn() {
    if (!hornTemplate) {
        engine::log_line("Gameplay_Script_Handler: no horn template");
        return;
    }
    // Each press creates a new instance of the template, so hornTemplate itself stays unchanged
    // for the next one.
    engine().instantiate(*hornTemplate, &transform());
}

// The parking meter is visible only while the vehicle is in the parking area. set_active is called
// just on a change of state, which keeps repeated calls cheap.
void Gameplay_Script_Handler::UpdateParking(bool inCollider, float amount) {
    if (!parkingImage) return;
    engine::GameObject& meter = parkingImage->game_object();
    if (!inCollider) {
        if (meter.active_self()) meter.set_active(false);
        // Emptied on leaving, so the next entry does not begin with the old fill.
        parkingImage->fill_amount = 0.0f;
    } else {
        if (!meter.active_self()) meter.set_active(true);
        // Keeps the fill within the image's range: 1.4 becomes 1 and -0.2 becomes 0.
        parkingImage->fill_amount = std::clamp(amount, 0.0f, 1.0f);
    }
}

void Gameplay_Script_Handler::DisplayHitText() {
    // Each hit takes a quarter of the meter: from 1.0 it reads 0.75, 0.5, 0.25 and 0 after four
    // hits, and further hits leave it at 0.
    if (hitDamageimg) hitDamageimg->fill_amount = std::max(0.0f, hitDamageimg->fill_amount - 0.25f);
}

void Gameplay_Script_Handler::ShowScoreAnim() {
    start_routine(ScoreAnim());
}

engine::Routine Gameplay_Script_Handler::ScoreAnim() {
    show(scoredeductionAnim, true);
    co_await engine::wait_seconds(1.0f);
    show(scoredeductionAnim, false);
}

// Brings the controls in after a delay. Since it goes through show_all_game_play_buttons, it also
// turns back on the sounds that the last hide silenced.
engine::Routine Gameplay_Script_Handler::disable_game_play_buttons_on_start(float disable_time) {
    co_await engine::wait_seconds(disable_time);
    show_all_game_play_buttons();
}

void Gameplay_Script_Handler::on_update() {
    // Both flags are exposed as fields, so an outcome can be triggered by setting one. Each is
    // cleared before its call and fires once; if both are set, completion runs first and its
    // outcome flag makes the failure return.
    if (level_complete_test) {
        level_complete_test = false;
        level_complete_dailoug();
    }
    if (level_fail_test) {
        level_fail_test = false;
        level_fail_dailoug();
    }
}

// Clears the static links to a level so that none survives into a fresh start. The casualty reader
// can stay registered, because it returns 0 without an instance.
void Gameplay_Script_Handler::reset_statics() {
    _instance.reset();
    set_coins_listener(nullptr);
}

// Pairs each exposed member with its name as text, so renaming a member means deciding whether its
// string changes too. Run-time state such as audios, start_aborted_, ring_routine_ and
// rewarded_subscription_ is not listed.
void Gameplay_Script_Handler::fields(engine::Fields& f) {
    f("next_dialogue", next_dialogue);
    f("levelCompleteCanvAlt", levelCompleteCanvAlt);
    f("TextCheckPoint", TextCheckPoint);
    f("hornTemplate", hornTemplate);
    f("rain", rain);
    f("lightening", lightening);
    f("minimap", minimap);
    f("mapObject", mapObject);
    f("objective_dailoug", objective_dailoug);
    f("gp_1", gp_1);
    f("gp_2", gp_2);
    f("gp_3", gp_3);
    f("loadingScreenObject", loadingScreenObject);
    f("pause_dailoug", pause_dailoug);
    f("level_fail", level_fail);
    f("level_complete", level_complete);
    f("chapters", chapters);
    f("parkingImage", parkingImage);
    f("level_complete_or_fail_event", level_complete_or_fail_event);
    f("displayAdsOnce", displayAdsOnce);
    f("level_complete_test", level_complete_test);
    f("level_fail_test", level_fail_test);
    f("rate_us_dialoug", rate_us_dialoug);
    // on_create assigns this and the next two from GameConstants and the store, so values set on
    // them beforehand do not decide which level starts.
    f("chapterIndex", chapterIndex);
    f("selectedLevel_Prefs", selectedLevel_Prefs);
    f("unlockedLevel_Prefs", unlockedLevel_Prefs);
    f("isTestingMode", isTestingMode);
    f("isCancelRide", isCancelRide);
    f("tempPos", tempPos);
    f("tempRot", tempRot);
    f("CancelRidebtn", CancelRidebtn);
    f("waterobj", waterobj);
    f("carCamera", carCamera);
    f("flyingCamera", flyingCamera);
    f("starsController", starsController);
    f("LevelCompleteCanvas", LevelCompleteCanvas);
    f("Norewardspanel", Norewardspanel);
    f("LetterTyping_Coins", LetterTyping_Coins);
    f("LevelNo", LevelNo);
    f("objectiveText", objectiveText);
    f("civilainCasualityCount", civilainCasualityCount);
    f("hurdleCount", hurdleCount);
    f("hitDamageimg", hitDamageimg);
    f("scoredeductionAnim", scoredeductionAnim);
    f("ring", ring);
    f("fade_Image", fade_Image);
    f("flyingSlider", flyingSlider);
    f("carObject", carObject);
    f("heliCar", heliCar);
    f("skybox", skybox);
    f("maparrow", maparrow);
    f("Env", Env);
    f("FreeModeRandomValue", FreeModeRandomValue);
    f("rideLevels", rideLevels);
    f("flyLevels", flyLevels);
    f("hotballoons", hotballoons);
    f("_AdsAreLoading", _AdsAreLoading);
    f("CheckPoint", CheckPoint);
    f("isGroundCar", isGroundCar);
    f("levelHandler", levelHandler);
    f("doubleRewardButton", doubleRewardButton);
    f("nextLevelButton", nextLevelButton);
    f("coinsText", coinsText);
}

}  // namespace game
