#pragma once
// The guidance module's part of the game's registration: what tells the player
// the next goal and the way there (the HUD's goal line, the target's beacon,
// the minimap's marks).
#include "engine/core/registry.hpp"

namespace game {

// ObjectiveHud, TargetBeacon and MinimapGuide (no bindable operations).
void register_guide_components(engine::ComponentRegistry& registry);

}  // namespace game
