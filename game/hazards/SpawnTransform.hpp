#pragma once
// Respawn checkpoint: when the player's hull ("Player") passes this volume, the
// level's respawn point (LevelHandler.PlayerPos) moves to one unit above the
// vehicle, with the vehicle's heading. A later water fall puts the car back
// there.
//
// Only the heading is kept, not the tilt: a car passing the checkpoint on a
// ramp or bouncing over a kerb would otherwise be put back tipped, and could
// land on its side. A car frozen by a water respawn (put back at this very
// point) does not count as passing.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace game {

class SpawnTransform : public engine::Component {
public:
    static constexpr float kLift = 1.0f;  // metres above the vehicle's origin

    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
