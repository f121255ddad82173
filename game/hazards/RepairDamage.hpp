#pragma once
// Repair pickup: when the player's body ("Park") enters, the damage bar (the
// level controller's hitDamageimg) fills back to 1 in steps of 0.02 within the
// frame (never past 1), the pickup hides its own box collider and mesh renderer
// and its shown children, shows OnCollidePartice, plays RepairSoundPickUp, and
// is destroyed 1 s of real time later. Every entry is logged. Only the bar is
// restored: the helicopter's hurdle count is not.
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class RepairDamage : public engine::Component {
public:
    engine::Ref<engine::GameObject> OnCollidePartice;  // the pickup effect
    engine::Ref<engine::AudioSource> RepairSoundPickUp;

    static constexpr float kFillStep = 0.02f;
    static constexpr float kDestroyAfter = 1.0f;  // seconds of real time

    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    // 1 s of real time, then the pickup's object is destroyed.
    engine::Routine DelayedDestroy();

private:
    void refill();
    void hide();
    bool collected_ = false;
};

}  // namespace game
