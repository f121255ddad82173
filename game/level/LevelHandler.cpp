/*
 * Sets up one level and runs its opening. InitializeLevel starts a routine that hides the HUD,
 * shows the level's targets, plays the optional cutscene, finds or spawns the vehicle, points the
 * matching camera at it and brings the HUD back. The level controller supplies the chapter,
 * cameras and HUD, and receives the spawned vehicle. on_start has to come before InitializeLevel,
 * since in free roam it adopts the controller's vehicle. The cutscene waits share a skip flag, so
 * one press ends the present wait and bypasses the later ones.
 */
#include "game/level/LevelHandler.hpp"

#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/HudNote.hpp"
#include "game/level/ImpactFeedback.hpp"
#include "game/level/level_links.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HelicopterController.hpp"

namespace game {

// Lent vehicle: one level start fewer on it, when it is the one chosen.
static void use_lent_vehicle(engine::Engine& eng, std::int32_t car_number) {
    engine::Store* store = eng.get<engine::Store>();
    if (!store) return;
    // A count of 3 becomes 2 when the chosen vehicle is the lent one; with another vehicle, or at
    // 0, nothing is written, so the count never goes below zero here.
    const std::int32_t left = store->get_int(keys::REWARDED_VEHICLE_COUNT, 0);
    if (left > 0 && store->get_int(keys::REWARDED_VEHICLE, 0) == car_number)
        store->set_int(keys::REWARDED_VEHICLE_COUNT, left - 1);
}

void LevelHandler::on_create() {
    show(environment, true);
}

void LevelHandler::on_start() {
    CarNumber = GameConstants::carNumber;
    // Car 3 in chapter 0 gives true; car 4, or any other chapter, gives false.
    isDriver = GameConstants::currentChapter == 0 && CarNumber < 4;
    use_lent_vehicle(engine(), CarNumber);
    // Free roam goes on with the vehicle the controller already has. With `car` set, the opening
    // takes the existing-vehicle branch and spawns nothing.
    if (Gameplay_Script_Handler* c = level_controller(); c && c->chapterIndex == kFreeRoamChapter)
        car = c->carObject;
}

void LevelHandler::InitializeLevel() {
    // A second call while the opening still runs (a double press) starts it
    // over instead of running two openings side by side.
    if (opening_ && engine().routines().is_running(opening_)) stop_routine(opening_);
    opening_ = start_routine(CutSceneDealy());
    if (SoundManager_Script* sm = SoundManager_Script::_instance.get())
        sm->playMusic_Sound(sm->gpSound, 0.5f);
}

// Runs the whole opening in order. Where a cutscene part is missing, its wait is left out, but the
// fades between parts still play.
engine::Routine LevelHandler::CutSceneDealy() {
    Gameplay_Script_Handler* c = level_controller();
    if (!c) {
        engine::log_line("LevelHandler " + game_object().path() +
                         ": no level controller; the level cannot start");
        co_return;
    }
    const int chapter = c->chapterIndex;
    bool played_cutscene = false;
    // The matching show call is the last step of this routine, so the HUD stays away through both
    // the cutscene and the vehicle set-up.
    c->hide_all_game_play_buttons();

    // A cancelled ride gets no pick-up target and no cutscene, but still goes through the vehicle
    // and camera steps below.
    if (c->isCancelRide) {
        if (chapter == 2) show(checkpointObject, false);
    } else {
        if (chapter != 3 && chapter != 5) show(picDropTarget, true);
        if (chapter == 2 || c->free_mode_flying()) {
            show(checkpointObject, true);
            show(parkingSpot, true);
        }
        // With all three parts present and no skip, the waits add up to 3 + 1 + 2 + 1 + 3 = 10 s,
        // and chapter 2 adds 1.5 s. After a skip the remaining parts are still switched on and
        // off, without waiting, so the scene ends in the same state.
        if (hasCutScene) {
            played_cutscene = true;
            begin_cutscene();
            show(cutscene, true);
            show(car, false);
            if (limoPart) {
                limoPart->set_active(true);
                if (!cutscene_skipped_) co_await cutscene_wait(3.0f);
                // The controller is looked up again after each wait, because it may have gone
                // while the routine was suspended; the old pointer must not be used then.
                if (!(c = level_controller())) co_return;
            }
            show(c->fade_Image, true);
            if (!cutscene_skipped_) co_await cutscene_wait(1.0f);
            if (!(c = level_controller())) co_return;
            show(c->fade_Image, false);
            show(limoPart, false);
            if (girlPart) {
                girlPart->set_active(true);
                if (!cutscene_skipped_) co_await cutscene_wait(2.0f);
                if (!(c = level_controller())) co_return;
            }
            show(c->fade_Image, true);
            if (!cutscene_skipped_) co_await cutscene_wait(1.0f);
            if (!(c = level_controller())) co_return;
            show(c->fade_Image, false);
            show(girlPart, false);
            if (sittingPart) {
                sittingPart->set_active(true);
                if (!cutscene_skipped_) co_await cutscene_wait(3.0f);
                if (!(c = level_controller())) co_return;
            }
            show(cutscene, false);
            show(car, true);
            // Free roam leaves the vehicle where it is; the other chapters move it to PlayerPos.
            if (chapter != kFreeRoamChapter && car) {
                if (chapter == 2) {
                    show(c->fade_Image, true);
                    // The helicopter is reset and moved while the fade image is up, before the
                    // wait.
                    ResetHelicopterController();
                    if (PlayerPos) car->transform().set_position(PlayerPos->transform().position());
                    if (!cutscene_skipped_) co_await cutscene_wait(1.5f);
                    if (!(c = level_controller())) co_return;
                    // The arrow is shown on the next line; the routine waits 4 s before hiding it,
                    // so starting it first does no harm.
                    start_routine(DisableMapArrow());
                    show(c->maparrow, true);
                }
                // In chapter 2 this sets the position a second time, undoing any drift during the
                // 1.5 s wait; in the others it is the first placement.
                if (car && PlayerPos) {
                    car->transform().set_rotation(PlayerPos->transform().rotation());
                    car->transform().set_position(PlayerPos->transform().position());
                }
                show(c->fade_Image, false);
            }
            end_cutscene();
        }
    }

    // Vehicle.
    if (!car) {
        const int number = GameConstants::carNumber;
        engine::GameObject* templ = nullptr;
        // The range is checked before indexing: number 5 with three entries leaves the template
        // null, and the first live entry is used instead.
        if (number >= 0 && static_cast<std::size_t>(number) < Cars.size())
            templ = Cars[static_cast<std::size_t>(number)].get();
        if (!templ) {
            for (auto& t : Cars) {
                if (t) {
                    templ = t.get();
                    break;
                }
            }
            engine::log_line("LevelHandler " + game_object().path() + ": Cars has no vehicle " +
                             std::to_string(number) +
                             (templ ? "; the first one is used" : " and no other vehicle"));
        }
        if (templ) {
            const engine::Transform& at = PlayerPos ? PlayerPos->transform() : transform();
            if (!PlayerPos)
                engine::log_line("LevelHandler " + game_object().path() +
                                 ": no PlayerPos; the vehicle starts at the level object");
            engine::GameObject& spawned =
                engine().instantiate(*templ, at.position(), at.rotation());
            car.reset(&spawned);
            c->carObject.reset(&spawned);
            if (chapter == 3 || chapter == 5) start_routine(ChangeCameraHeight());
            // The controller's vehicle-reference routine hands control over 2 s
            // after the objective OK; after an opening cutscene of 2 s or more it
            // has already run and found no vehicle, which would leave this one
            // never accepting input. Run it again from the spawn.
            if (played_cutscene) c->start_routine(c->DelayedCarRef());
        }
    } else if (chapter != 2 && !(chapter == kFreeRoamChapter && c->free_mode_flying())) {
        // A vehicle that was already there gets control at once. Chapter 2 and free-roam flying
        // are kept out of this branch.
        if (auto* cc = car->get_component<engine::CarController>()) cc->can_control = true;
    }

    // Camera.
    engine::GameObject* vehicle = car.get();
    // The CarController decides which camera is used: with one, the chase camera; without one, the
    // flying camera. With no vehicle neither is touched.
    c->isGroundCar = vehicle && vehicle->get_component<engine::CarController>() != nullptr;
    if (c->isGroundCar) {
        if (c->carCamera) {
            c->carCamera->set_active(true);
            if (auto* cam = c->carCamera->get_component<engine::CarCamera>()) {
                cam->target.reset(vehicle);
                // Straight behind the vehicle: easing in from wherever the
                // camera was left would sweep it through the buildings between.
                cam->snap();
                feel_impacts(*vehicle, *cam);
            }
        }
    } else if (vehicle) {
        auto* follow =
            c->flyingCamera ? c->flyingCamera->get_component<FollowTargetCamera>() : nullptr;
        if (follow) {
            follow->Target.reset(vehicle);
            follow->snap();
        } else {
            engine::log_line("LevelHandler: flyingCamera has no FollowTargetCamera to follow " +
                             vehicle->name);
        }
        show(c->flyingCamera, true);
    }

    show(c->mapObject, true);
    if (c->minimap) c->minimap->target.reset(vehicle);
    c->show_all_game_play_buttons();
}

// An existing ImpactFeedback is reused, so starting the level again on the same vehicle does not
// add a second one that would double the crash sound and shake.
void LevelHandler::feel_impacts(engine::GameObject& vehicle, engine::CarCamera& camera) {
    auto* feedback = vehicle.get_component<ImpactFeedback>();
    if (!feedback) feedback = &vehicle.add_component<ImpactFeedback>();
    feedback->camera.reset(&camera);
}

// Clears what an earlier opening may have left, since InitializeLevel can stop one midway; a
// leftover skip flag would otherwise cut the new cutscene short.
void LevelHandler::begin_cutscene() {
    cutscene_playing_ = true;
    cutscene_skipped_ = false;
    skip_hint_shown_ = false;
    cutscene_started_ = engine().time().unscaled_time;
}

// The hint is hidden only if cutscene_wait got as far as showing it, so a note set by other code
// is left alone when the cutscene ends early.
void LevelHandler::end_cutscene() {
    cutscene_playing_ = false;
    if (skip_hint_shown_) {
        if (HudNote* hint = HudNote::named(engine(), kSkipHintNote)) hint->hide();
        skip_hint_shown_ = false;
    }
}

bool LevelHandler::skip_pressed() const {
    const engine::Input* input = engine().get<engine::Input>();
    if (!input) return false;
    if (input->key_down("back") || input->key_down("space") || input->pointer_pressed())
        return true;
    // Only a touch that begins now counts; a finger already resting on the screen does not skip.
    for (const engine::Touch& t : input->touches())
        if (t.phase == engine::TouchPhase::Began) return true;
    return false;
}

// Waits in real time until the seconds are over or the cutscene is skipped: a 3 s wait begun at 10
// ends at 13 or at the first accepted press. The condition captures `this`, so it must be awaited
// by a routine of this component.
engine::WaitUntil LevelHandler::cutscene_wait(float seconds) {
    const double until = engine().time().unscaled_time + seconds;
    // Checked once a frame while the routine waits (after every on_update, so a
    // back key that skips has already been seen, with the pause button hidden,
    // by the key shortcuts: it cannot open the pause dialog too).
    return engine::wait_until([this, until] {
        const double now = engine().time().unscaled_time;
        // Measured from the start of the cutscene, not of this wait, so the delay before skipping
        // is served once; earlier presses are ignored.
        if (now - cutscene_started_ >= kSkipAfter) {
            if (!skip_hint_shown_) {
                if (HudNote* hint = HudNote::named(engine(), kSkipHintNote))
                    hint->say(kSkipHintText);
                // Set even when no note object was found, so the lookup happens once per cutscene.
                skip_hint_shown_ = true;
            }
            if (skip_pressed()) cutscene_skipped_ = true;
        }
        return cutscene_skipped_ || now >= until;
    });
}

// Free roam's way to show a mission's targets without running the opening: flying missions also
// get the parking spot and checkpoints, while the pick-up target is shown in either case.
void LevelHandler::TurnOnCheckPointsForFreeMode() {
    Gameplay_Script_Handler* c = level_controller();
    // The handler on the chapter entry being played (in free roam, entry 4).
    ChapterScript* ch = c ? c->chapter(c->chapterIndex) : nullptr;
    const FreeModeHandler* h = ch ? ch->game_object().get_component<FreeModeHandler>() : nullptr;
    if (h && h->fly) {
        show(parkingSpot, true);
        show(checkpointObject, true);
    }
    show(picDropTarget, true);
}

// Puts the helicopter back on the ground with its engine force and the throttle slider both at
// zero. The slider is set even when the vehicle has no HelicopterController.
void LevelHandler::ResetHelicopterController() {
    Gameplay_Script_Handler* c = level_controller();
    if (c && c->flyingSlider) c->flyingSlider->set_value(0.0f);
    auto* heli = car ? car->get_component<HelicopterController>() : nullptr;
    if (!heli) {
        engine::log_line("LevelHandler: the vehicle has no HelicopterController to reset");
        return;
    }
    heli->AnimationManager();
    heli->IsOnGround = true;
    heli->SetEngineForce(0.0f);
}

// Started when a vehicle is spawned in chapters 3 and 5. The camera is looked up after the wait,
// as it may have gone by then.
engine::Routine LevelHandler::ChangeCameraHeight() {
    co_await engine::wait_realtime(2.0f);
    Gameplay_Script_Handler* c = level_controller();
    auto* cam = c && c->carCamera ? c->carCamera->get_component<engine::CarCamera>() : nullptr;
    if (!cam) {
        engine::log_line("LevelHandler: carCamera has no CarCamera to pull back");
        co_return;
    }
    cam->distance = 12.0f;
    cam->height = 5.0f;
}

engine::Routine LevelHandler::DisableMapArrow() {
    co_await engine::wait_realtime(4.0f);
    if (Gameplay_Script_Handler* c = level_controller()) show(c->maparrow, false);
}

// Widens the object tagged "body" by a tenth along x. The scale is set, not multiplied, so
// repeated calls still give 1.1.
void LevelHandler::CarBodyScale() {
    if (engine::GameObject* body = engine().find_with_tag("body"))
        body->transform().set_local_scale({1.1f, 1.0f, 1.0f});
}

// `car` is not among these names: on_start takes it from the controller in free roam, and the
// opening fills it when it spawns a vehicle.
void LevelHandler::fields(engine::Fields& f) {
    f("CarNumber", CarNumber);
    f("PlayerPos", PlayerPos);
    f("hasCutScene", hasCutScene);
    f("delay", delay);
    f("cutscene", cutscene);
    f("limoPart", limoPart);
    f("girlPart", girlPart);
    f("sittingPart", sittingPart);
    f("mainObjective", mainObjective);
    f("levelObjective", levelObjective);
    f("isParking", isParking);
    f("environment", environment);
    f("Cars", Cars);
    f("isDriver", isDriver);
    f("picDropTarget", picDropTarget);
    f("parkingSpot", parkingSpot);
    f("checkpoints", checkpoints);
    f("checkpointObject", checkpointObject);
    f("currentCheck", currentCheck);
}

}  // namespace game
