/*
 * Handles a vehicle entering or leaving a trigger, with the chapter and the object's tag choosing
 * the outcome. In free roam a marker draws a mission and opens its dialog; elsewhere a finish tag
 * can end the level, and other objects act as checkpoints that pay coins. The entry handler does
 * the immediate part and starts a routine for the rest. The routines wait in real time, so a
 * changed time scale does not stretch them, and they look the level controller up again after a
 * wait because it may have gone.
 */
#include "game/missions/CheckPoints.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/links.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/traffic/street_life.hpp"

namespace game {

using missions::set_active;

namespace {
constexpr std::int32_t kFireFinishChapter = 3;
constexpr std::int32_t kParkingFinishChapter = 5;
constexpr int kFreeRoamMissions = 5;  // missions 0..4 of each free-roam list
// The chapter-5 weather effect sits this far along -x from the end camera, metres.
constexpr float kWeatherOffsetX = -10.0f;

bool is_finish_tag(const engine::GameObject& o) {
    return o.compare_tag("finish") || o.compare_tag("ParkingParticle");
}
}  // namespace

void CheckPoints::fields(engine::Fields& f) {
    f("fireparticlesobject", fireparticlesobject);
    f("endCamera", endCamera);
    f("weatherParticles", weatherParticles);
    f("cheeringsource", cheeringsource);
    f("rand", rand);
    f("ParkingFiller", ParkingFiller);
}

void CheckPoints::on_trigger_enter(engine::Collider& other) {
    // Passing traffic and pedestrians are no vehicle of the player's.
    if (is_street_life(other)) return;
    engine::GameObject& self = game_object();
    if (GameConstants::currentChapter == kFreeRoamChapter) {
        // Free-roam marker: any body counts, and every entry redraws the mission.
        rand = engine().random().range(0, kFreeRoamMissions);
        Gameplay_Script_Handler* gp = level_controller();
        if (gp) gp->FreeModeRandomValue = rand;
        FreeModeHandler* handler = gp ? gp->free_mode_handler() : nullptr;
        if (!handler) {
            engine::log_line("CheckPoints " + self.path() +
                             ": no free-roam handler in this chapter; the marker does nothing");
            return;
        }
        const bool flying = handler->fly;
        std::int32_t mode = 0;
        if (self.compare_tag("ridemode") && !flying) {
            mode = 0;
            engine::log_line("RIde mode");
        } else if (self.compare_tag("flymode") && !flying) {
            mode = 1;
            engine::log_line("FlyMode mode");
        } else {
            return;  // already flying: nothing beyond the redraw
        }
        // Stays set until the wait in CallDialogueBox ends. With three colliders on one vehicle,
        // the first starts the routine and the other two stop here, after redrawing the mission.
        if (switching_) return;  // another collider of the same vehicle
        switching_ = true;
        play_pass_sound();
        handler->ChangeCar(mode);
        start_routine(CallDialogueBox(mode));
        return;
    }

    if (!other.game_object().compare_tag("Park")) return;
    // A finish in a chapter other than 3 or 5 starts no routine and pays no coins: entering it
    // only plays the pass sound.
    if (is_finish_tag(self)) {
        if (GameConstants::currentChapter == kFireFinishChapter) {
            set_active(fireparticlesobject, true);
            start_routine(DelayedOff());
        } else if (GameConstants::currentChapter == kParkingFinishChapter) {
            start_routine(ParkingDelay());
        }
    } else {
        passed = true;
        start_routine(DelayedText());
    }
    play_pass_sound();
}

void CheckPoints::on_trigger_exit(engine::Collider& other) {
    // Whatever leaves a finish, the vehicle stays where it stopped; but a traffic
    // car driving through the gate must not freeze the player's car far away.
    if (is_street_life(other)) return;
    // Narrower than is_finish_tag: leaving a "ParkingParticle" object neither freezes the vehicle
    // nor plays the cheer.
    if (!game_object().compare_tag("finish")) return;
    missions::make_vehicle_kinematic();
    if (engine::AudioSource* cheer = cheeringsource.get()) cheer->play();
}

// Pays before the wait, so the coins do not depend on the routine reaching its end. The checkpoint
// is deactivated rather than destroyed, so the object still exists afterwards.
engine::Routine CheckPoints::DelayedText() {
    missions::add_coins(engine(), missions::kCheckpointCoins,
                        "CheckPoints " + game_object().path());
    Gameplay_Script_Handler* gp = level_controller();
    if (gp) set_active(gp->TextCheckPoint, true);
    co_await engine::wait_realtime(1.0f);
    if ((gp = level_controller())) set_active(gp->TextCheckPoint, false);
    game_object().set_active(false);
}

// The chapter 3 finish: the vehicle is frozen and the buttons hidden at once, and the result
// dialog follows 2 s later.
engine::Routine CheckPoints::DelayedOff() {
    missions::make_vehicle_kinematic();
    if (Gameplay_Script_Handler* gp = level_controller()) gp->hide_all_game_play_buttons();
    co_await engine::wait_realtime(2.0f);
    // on_trigger_exit may have started the cheer during the wait; it is silenced before the dialog
    // opens.
    if (engine::AudioSource* cheer = cheeringsource.get()) cheer->stop();
    if (Gameplay_Script_Handler* gp = level_controller()) {
        gp->level_complete_dailoug();
        set_active(gp->fade_Image, false);
    }
}

// Runs beside ParkingDelay, which does not wait for it. The delay gives the vehicle one more
// second to roll into the spot before it is frozen.
engine::Routine CheckPoints::ControlsHide() {
    co_await engine::wait_realtime(1.0f);
    missions::make_vehicle_kinematic();
    if (Gameplay_Script_Handler* gp = level_controller()) gp->hide_all_game_play_buttons();
}

// The chapter 5 finish, in real time from entry: filler on at 0 s, vehicle frozen and buttons
// hidden at 1 s by ControlsHide, particles and weather at 3 s, result dialog at 4.5 s.
engine::Routine CheckPoints::ParkingDelay() {
    set_active(ParkingFiller, true);
    start_routine(ControlsHide());
    co_await engine::wait_realtime(3.0f);
    // Only active objects are found, so a hit means the zone is still glowing.
    if (engine::GameObject* glow = engine().find("GlowZonePurple")) {
        glow->set_active(false);
        set_active(ParkingFiller, false);
    }
    set_active(fireparticlesobject, true);
    if (GameConstants::currentChapter == kParkingFinishChapter) weather_finish();
    co_await engine::wait_realtime(1.5f);
    if (Gameplay_Script_Handler* gp = level_controller()) {
        gp->level_complete_dailoug();
        set_active(gp->fade_Image, false);
    }
}

// Hangs the weather object under the end camera, then activates one of its first two children and
// poses it by that camera. If an object is missing it logs and returns, and ParkingDelay still
// goes on to the result dialog.
void CheckPoints::weather_finish() {
    endCamera.reset(engine().find("End_Camera"));
    weatherParticles.reset(engine().find("Weather Particles"));
    // Read before the index advances: 0 picks child 0 and leaves 1, then 1 picks child 1 and the
    // resulting 2 wraps to 0, so finishes alternate between the two effects.
    const std::int32_t k = GameConstants::weatherIndex != 0 ? 1 : 0;
    // The alternation counts finishes, whether or not this level could show one.
    GameConstants::weatherIndex += 1;
    if (GameConstants::weatherIndex >= 2) GameConstants::weatherIndex = 0;

    engine::GameObject* cam = endCamera.get();
    engine::GameObject* weather = weatherParticles.get();
    if (!cam || !weather) {
        engine::log_line("CheckPoints " + game_object().path() + ": no active " +
                         (cam ? "\"Weather Particles\"" : "\"End_Camera\"") +
                         " object; the finish shows no weather effect");
        return;
    }
    weather->transform().set_parent(&cam->transform());
    engine::log_line("Weather walay kam<<<<<<<");
    engine::GameObject* effect = weather->child(static_cast<std::size_t>(k));
    if (!effect) {
        engine::log_line("CheckPoints: \"Weather Particles\" has no child " + std::to_string(k) +
                         "; the finish shows no weather effect");
        return;
    }
    effect->set_active(true);
    // The offset is not turned with the camera: a camera at (4, 2, 7) puts the effect at (-6, 2,
    // 7) whichever way it faces.
    const engine::Vec3 at = cam->transform().position() + engine::Vec3(kWeatherOffsetX, 0, 0);
    effect->transform().set_position(at);
    engine::GameObject* view = cam;
    // Effect 1 takes its rotation from the camera's first child, effect 0 from the camera itself.
    // The position comes from the camera in both cases.
    if (k == 1) {
        if (engine::GameObject* first = cam->child(0))
            view = first;
        else
            engine::log_line("CheckPoints: \"End_Camera\" has no child; effect 1 faces the camera");
    }
    effect->transform().set_rotation(view->transform().rotation());
}

// Opens the mission drawn on entry; index is the mode chosen there, 0 for ride and 1 for fly. At
// scale 0.2 the one-second wait lets only about 0.2 s of game time pass.
engine::Routine CheckPoints::CallDialogueBox(std::int32_t index) {
    engine().set_time_scale(0.2f);
    co_await engine::wait_realtime(1.0f);
    // Released before the early exits below, so a missing controller or mission does not leave the
    // marker locked.
    switching_ = false;
    engine::log_line("Call Dialogue");
    Gameplay_Script_Handler* gp = level_controller();
    if (!gp) co_return;
    const auto& list = index != 0 ? gp->flyLevels : gp->rideLevels;
    // rand is read after the wait, so the latest draw counts. A list may be shorter than the range
    // of draws: rand 4 with three entries gives null instead of reading past the end, and an empty
    // entry ends the same way.
    engine::GameObject* level =
        rand >= 0 && static_cast<std::size_t>(rand) < list.size() ? list[rand].get() : nullptr;
    if (!level) {
        engine::log_line("CheckPoints: free-roam " + std::string(index != 0 ? "fly" : "ride") +
                         " mission " + std::to_string(rand) + " is missing (" +
                         std::to_string(list.size()) + " listed); no mission opens");
        co_return;
    }
    level->set_active(true);
    // Set before the dialog opens, so this mission is already the current one by then. A level
    // without the component leaves the reference empty, and the dialog still opens.
    gp->levelHandler.reset(level->get_component<LevelHandler>());
    if (LevelHandler* handler = gp->levelHandler.get())
        handler->TurnOnCheckPointsForFreeMode();
    else
        engine::log_line("CheckPoints: free-roam mission " + level->path() +
                         " has no LevelHandler");
    // Looked up afresh after the wait. ChangeCar then runs a second time with the mode it was
    // given on entry, now with the mission active.
    FreeModeHandler* free_mode = gp->free_mode_handler();
    if (free_mode) free_mode->ChangeCar(index);
    gp->display_objective_dailoug();
    if (free_mode) set_active(free_mode->Checkpoint, false);
}

// The source sits on the parent, which stays active when DelayedText deactivates this object.
// Without a parent or a source there, the pass is silent.
void CheckPoints::play_pass_sound() {
    engine::GameObject* parent = game_object().parent();
    if (!parent) return;
    if (auto* source = parent->get_component<engine::AudioSource>()) source->play();
}

}  // namespace game
