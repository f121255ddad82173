#pragma once
// Fatal obstacle: any body entering this volume fails the level 0.1 s of scaled
// time later. Every entry starts its own wait; the level controller's guard
// keeps the failure single. Other trigger volumes it moves through (a stunt
// zone, a checkpoint's gate) are not bodies and are ignored: a block dropping
// through a stunt zone would otherwise fail the level with no car near. Place it where nothing but
// a passing vehicle can enter: the road, a lamp or a parked car in the volume would fail the level
// as surely as the player.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/routine.hpp"

namespace game {

class FallingLimmoScript : public engine::Component {
public:
    static constexpr float kFailDelay = 0.1f;  // seconds of scaled time

    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    engine::Routine DelayedFail();
};

}  // namespace game
