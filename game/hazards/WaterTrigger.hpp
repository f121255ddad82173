#pragma once
// Water: the first fall of the player's vehicle into this volume puts it back at
// the level's respawn point (LevelHandler.PlayerPos), frozen for 0.4 s of real
// time; any later fall fails the level 0.75 s of real time after entry. The
// flag belongs to each volume.
//
// Two guards keep one fall one fall, and keep a respawned car from being left
// in the water:
// - the vehicle has two tagged colliders ("Park", "Player") that enter on the
//   same or nearly the same step: entries while a respawn is under way (until
//   the release) are the same fall and are ignored;
// - a vehicle still inside the volume after its release (a respawn point in or
//   over this water) would sink with no new entry to catch it: that counts as
//   the second fall.
// The car is put down at rest (no velocity carried from the fall), and the
// HUD's note line says the next fall fails. Each fall plays the volume's own
// audio source (a splash), when it has one. Without a
// respawn point the fall is logged and the vehicle's own recovery, when it has
// one, puts it back on the nearest street instead.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class WaterTrigger : public engine::Component {
public:
    bool isFailureAllowed = false;  // set at the first fall: the next one fails

    static constexpr float kFailDelay = 0.75f;    // seconds of real time
    static constexpr float kReleaseDelay = 0.4f;  // seconds of real time
    // Said on the HUD's note line (the camera-mode note) at the first fall.
    static constexpr const char* kRespawnNote = "Saved! The next fall fails";
    static constexpr float kRespawnNoteSeconds = 3.0f;  // real time

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_stay(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    // 0.75 s of real time, then the level fails.
    engine::Routine DelayedFail();
    // 0.4 s of real time, then the vehicle moves again.
    engine::Routine DelayedRelease(engine::Ref<engine::GameObject> vehicle);

private:
    static bool is_vehicle(const engine::Collider& other);
    void respawn(engine::GameObject& vehicle);
    void splash();
    void fail();

    bool respawning_ = false;
    bool failing_ = false;
};

}  // namespace game
