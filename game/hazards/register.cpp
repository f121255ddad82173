/*
 * Adds the hazard components to the caller's registry, each under a string equal to its class
 * name.
 */
#include "game/hazards/register.hpp"

#include "game/hazards/CameraTriger.hpp"
#include "game/hazards/EarthquakeManager.hpp"
#include "game/hazards/FallingLimmoScript.hpp"
#include "game/hazards/RepairDamage.hpp"
#include "game/hazards/SpawnTransform.hpp"
#include "game/hazards/WaterTrigger.hpp"
#include "game/hazards/uiCameraOff.hpp"

namespace game {

void register_hazard_components(engine::ComponentRegistry& registry) {
    // The names are separate literals: renaming a class does not change its registered name, and a
    // new component needs its own line here.
    registry.add<WaterTrigger>("WaterTrigger");
    registry.add<SpawnTransform>("SpawnTransform");
    registry.add<EarthquakeManager>("EarthquakeManager");
    registry.add<FallingLimmoScript>("FallingLimmoScript");
    registry.add<RepairDamage>("RepairDamage");
    registry.add<CameraTriger>("CameraTriger");
    registry.add<uiCameraOff>("uiCameraOff");
}

}  // namespace game
