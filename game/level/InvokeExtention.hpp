#pragma once
// Runs an action on a component after a delay of scaled time. The action dies
// with the component's routines: deactivating or destroying its object before
// the delay ends means the action never runs.
#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace game {

class InvokeExtention {
public:
    static void Invoke(engine::Component& me, std::function<void()> theDelegate, float time);
    static engine::Routine ExecuteAfterTime(std::function<void()> theDelegate, float delay);
};

}  // namespace game
