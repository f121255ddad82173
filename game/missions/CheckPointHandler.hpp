#pragma once
// The simple checkpoint: 50 coins, the level's checkpoint sound, the checkpoint
// text for 1 s of real time, then the checkpoint is destroyed.
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace game {

class CheckPointHandler : public engine::Component {
public:
    bool passed = false;  // run time: the vehicle went through (guidance moves on at once)

    void on_trigger_enter(engine::Collider& other) override;
    engine::Routine DelayedOff();
};

}  // namespace game
