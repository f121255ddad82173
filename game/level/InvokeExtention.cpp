/*
 * Hands the action to a routine started on the given component, which waits out the delay and
 * skips an empty action.
 */
#include "game/level/InvokeExtention.hpp"

#include <utility>

namespace game {

void InvokeExtention::Invoke(engine::Component& me, std::function<void()> theDelegate, float time) {
    me.start_routine(ExecuteAfterTime(std::move(theDelegate), time));
}

engine::Routine InvokeExtention::ExecuteAfterTime(std::function<void()> theDelegate, float delay) {
    co_await engine::wait_seconds(delay);
    if (theDelegate) theDelegate();
}

}  // namespace game
