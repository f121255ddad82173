#pragma once
// Checkpoint, finish and free-roam marker volumes. The role comes from the tag
// of this component's own object:
//   "finish" / "ParkingParticle"  ends the level in chapters 3 and 5,
//   "ridemode" / "flymode"        free roam (chapter 4): switches vehicle and
//                                 opens a random mission of that kind,
//   anything else                 a plain checkpoint worth 50 coins.
// The parent object's audio source is the pass sound. Every wait here runs on
// real time, so checkpoints behave the same under the game's near-stops.
#include <cstdint>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class CheckPoints : public engine::Component {
public:
    engine::Ref<engine::GameObject> fireparticlesobject;  // shown when the finish is reached
    engine::Ref<engine::GameObject> endCamera;            // run time: "End_Camera" (chapter 5)
    // Run time: "Weather Particles" (chapter 5), two child effects 0 and 1.
    engine::Ref<engine::GameObject> weatherParticles;
    engine::Ref<engine::AudioSource> cheeringsource;  // optional
    std::int32_t rand = 0;                            // run time, free roam: mission 0..4
    engine::Ref<engine::GameObject> ParkingFiller;    // chapter-5 zone filling effect
    bool passed = false;  // run time: the vehicle went through (guidance moves on at once)

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    // Plain checkpoint: 50 coins, the checkpoint text for 1 s, then gone.
    engine::Routine DelayedText();
    // Chapter-3 finish: frozen, controls hidden, complete 2 s later.
    engine::Routine DelayedOff();
    // 1 s later: frozen, controls hidden.
    engine::Routine ControlsHide();
    // Chapter-5 parking finish: filling zone, weather effect, complete 4.5 s later.
    engine::Routine ParkingDelay();
    // Free roam: opens mission `rand` of the ride (0) or fly (non-zero) list.
    engine::Routine CallDialogueBox(std::int32_t index);

private:
    // Free roam: a switch this marker started is under way (the second of a
    // vehicle's colliders entering in the same step must not open it twice).
    bool switching_ = false;
    void play_pass_sound();
    void weather_finish();
};

}  // namespace game
