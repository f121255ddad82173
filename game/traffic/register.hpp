#pragma once
// Registers the street life: traffic cars and pedestrians.
#include "engine/core/registry.hpp"

namespace game {

void register_traffic_components(engine::ComponentRegistry& registry);

}  // namespace game
