#pragma once
// The game as one unit for the app and the tests.
#include "engine/core/registry.hpp"

namespace game {

// Registers every game component type with the names scene files use.
void register_game_components(engine::ComponentRegistry& registry);

// Returns every static of the game (singletons, GameConstants' choices, the
// ads facade's counters) to its start-of-run value. Tests call it between runs.
void reset_statics();

}  // namespace game
