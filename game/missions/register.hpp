#pragma once
// The missions module's part of the game's registration and static reset.
#include "engine/core/registry.hpp"

namespace game {

// CheckPoints, CheckPointHandler, CheckTrigger, PickDropTrigger and PlaceName with their
// bindable operations; the cutscene actors CutsceneCarMatcher and CutsceneAnim.
void register_mission_components(engine::ComponentRegistry& registry);

// The mission triggers keep no statics of their own (the weather alternation is
// GameConstants::weatherIndex, reset with the progress record); this exists so
// the game's reset has one call per module.
void reset_mission_statics();

}  // namespace game
