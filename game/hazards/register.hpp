#pragma once
// The hazards module's part of the game's registration: water, respawn
// checkpoints, earthquakes, fatal obstacles, repair pickups and the camera
// switches placed in the ground levels.
#include "engine/core/registry.hpp"

namespace game {

// WaterTrigger, SpawnTransform, EarthquakeManager, FallingLimmoScript,
// RepairDamage, CameraTriger and uiCameraOff (no bindable operations: they run
// on trigger events and on enable).
void register_hazard_components(engine::ComponentRegistry& registry);

}  // namespace game
