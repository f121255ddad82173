#pragma once
// What the level's components and the mission triggers share about the running
// gameplay scene: the free-roam chapter's index, the level controller, and the
// guarded activation of authored object references.
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

class Gameplay_Script_Handler;

// Chapter 4 is free roam: its missions are drawn by markers, it has no level
// list to finish and no next level.
inline constexpr int kFreeRoamChapter = 4;

// The level controller of the gameplay scene, or nullptr when none is running.
Gameplay_Script_Handler* level_controller();

// Activates or deactivates the object; an empty reference or null is skipped.
inline void show(const engine::Ref<engine::GameObject>& o, bool active) {
    if (o) o->set_active(active);
}
inline void show(engine::GameObject* o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace game
