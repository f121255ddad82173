#pragma once
// Earthquake: the first time the player's hull ("Player") enters this volume,
// the screen shakes for 1.5 s of real time, the earthquake sound plays and
// every rock is activated (they fall where they were placed and stay). Once per
// component per level.
#include <vector>

#include "engine/anim/camera_effects.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class EarthquakeManager : public engine::Component {
public:
    engine::Ref<engine::CameraShake> earthQuake;             // the chase camera's shake
    engine::Ref<engine::AudioSource> earthquakeSoundEffect;  // run time: this object's source
    std::vector<engine::Ref<engine::GameObject>> rocks;      // activated by the quake
    bool once = false;                                       // the quake has happened

    static constexpr float kShakeSeconds = 1.5f;  // real time

    void on_enable() override;
    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    // Shake on, sound, rocks; 1.5 s of real time later the shake stops.
    engine::Routine Quake();
};

}  // namespace game
