/*
 * Turns entries into a water volume into either a rescue or a level failure. `isFailureAllowed`
 * picks the outcome, while `respawning_` and `failing_` filter out repeated events. Both outcomes
 * finish in coroutines on real time, so a changed time scale does not stretch them.
 */
#include "game/hazards/WaterTrigger.hpp"

#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_recovery.hpp"
#include "game/hazards/vehicle_links.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/HudNote.hpp"
#include "game/level/camera_mode_names.hpp"
#include "game/level/level_links.hpp"

namespace game {

void WaterTrigger::fields(engine::Fields& f) {
    // A volume loaded with this already true gives no rescue: its first fall fails.
    f("isFailureAllowed", isFailureAllowed);
}

bool WaterTrigger::is_vehicle(const engine::Collider& other) {
    const engine::GameObject& o = other.game_object();
    return o.compare_tag("Player") || o.compare_tag("Park");
}

void WaterTrigger::on_trigger_enter(engine::Collider& other) {
    if (!is_vehicle(other) || respawning_ || failing_) return;
    splash();
    if (isFailureAllowed) {
        fail();
        return;
    }
    engine::GameObject* vehicle = hazards::vehicle_root(other);
    // Returns before the flag is set, so an ignored fall does not use up the rescue.
    if (!vehicle) {
        engine::log_line("WaterTrigger " + game_object().path() + ": " +
                         other.game_object().path() +
                         " has no vehicle root two levels up; the fall is ignored");
        return;
    }
    isFailureAllowed = true;
    respawn(*vehicle);
}

// With a respawn point inside the water, the release comes at 0.4 s, the next stay event calls
// fail(), and the level fails 0.75 s later, about 1.15 s after the fall.
void WaterTrigger::on_trigger_stay(engine::Collider& other) {
    // Released and still in the water: nothing else would ever catch it.
    if (isFailureAllowed && !respawning_ && is_vehicle(other)) fail();
}

void WaterTrigger::splash() {
    if (auto* sound = game_object().get_component<engine::AudioSource>()) sound->play();
}

void WaterTrigger::fail() {
    // Stay events repeat while the car is in the water; without this guard each would start
    // another wait. The flag is never cleared.
    if (failing_) return;
    failing_ = true;
    start_routine(DelayedFail());
}

void WaterTrigger::respawn(engine::GameObject& vehicle) {
    auto* body = vehicle.get_component<engine::Rigidbody>();
    engine::GameObject* point = hazards::respawn_point();
    if (!point) {
        engine::log_line("WaterTrigger " + game_object().path() +
                         ": the level has no PlayerPos to respawn at; the vehicle's recovery "
                         "puts it back on the street");
        if (auto* recovery = vehicle.get_component<engine::VehicleRecovery>()) recovery->recover();
        return;
    }
    // Frozen before the move, so the body does not fall on while it waits at the respawn point.
    if (body) {
        body->is_kinematic = true;
        body->set_velocity(engine::Vec3(0.0f));
        body->set_angular_velocity(engine::Vec3(0.0f));
    }
    vehicle.transform().set_position(point->transform().position());
    vehicle.transform().set_rotation(point->transform().rotation());
    // Set only on the path that starts DelayedRelease, the one place that clears it. Set before
    // the early return above, it would block later entries for good.
    respawning_ = true;
    // The car is simply somewhere else: say why, and what the next fall does.
    if (HudNote* note = HudNote::named(engine(), kCameraModeNote))
        note->say_for(kRespawnNote, kRespawnNoteSeconds);
    start_routine(DelayedRelease(engine::Ref<engine::GameObject>(&vehicle)));
}

engine::Routine WaterTrigger::DelayedFail() {
    co_await engine::wait_realtime(kFailDelay);
    if (Gameplay_Script_Handler* gp = level_controller()) gp->level_fail_dailoug();
}

engine::Routine WaterTrigger::DelayedRelease(engine::Ref<engine::GameObject> vehicle) {
    co_await engine::wait_realtime(kReleaseDelay);
    // Cleared before the null check, so a vehicle destroyed during the wait does not leave the
    // volume ignoring entries.
    respawning_ = false;
    engine::GameObject* car = vehicle.get();
    if (!car) co_return;
    if (auto* body = car->get_component<engine::Rigidbody>()) {
        body->is_kinematic = false;
        // Zeroed again once the body is dynamic, so the car starts from rest.
        body->set_velocity(engine::Vec3(0.0f));
        body->set_angular_velocity(engine::Vec3(0.0f));
    }
}

}  // namespace game
