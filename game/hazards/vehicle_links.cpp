/*
 * Finds the vehicle root and the respawn point by walking links afresh on each call, so nothing is
 * cached across levels.
 */
#include "game/hazards/vehicle_links.hpp"

#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"

namespace game::hazards {

engine::GameObject* vehicle_root(const engine::Collider& collider) {
    engine::GameObject* holder = collider.game_object().parent();
    return holder ? holder->parent() : nullptr;
}

engine::GameObject* respawn_point() {
    // Any missing link in the chain gives nullptr, which callers must check.
    Gameplay_Script_Handler* gp = level_controller();
    LevelHandler* level = gp ? gp->levelHandler.get() : nullptr;
    return level ? level->PlayerPos.get() : nullptr;
}

}  // namespace game::hazards
