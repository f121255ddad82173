#include "game/hazards/FallingLimmoScript.hpp"

#include "engine/physics/collider.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"
#include "game/traffic/street_life.hpp"

namespace game {

void FallingLimmoScript::fields(engine::Fields& /*f*/) {}

void FallingLimmoScript::on_trigger_enter(engine::Collider& other) {
    // Another volume it passes through (a stunt zone, a checkpoint) is no body, and
    // a passing traffic car or walker is not the player's doing.
    if (other.is_trigger || is_street_life(other)) return;
    start_routine(DelayedFail());
}

engine::Routine FallingLimmoScript::DelayedFail() {
    co_await engine::wait_seconds(kFailDelay);
    if (Gameplay_Script_Handler* gp = level_controller()) gp->level_fail_dailoug();
}

}  // namespace game
