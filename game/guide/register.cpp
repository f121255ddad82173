/*
 * Adds the guide components to the registry under the names by which scene files refer to them.
 */
#include "game/guide/register.hpp"

#include "game/guide/MinimapGuide.hpp"
#include "game/guide/ObjectiveHud.hpp"
#include "game/guide/TargetBeacon.hpp"

namespace game {

void register_guide_components(engine::ComponentRegistry& registry) {
    registry.add<ObjectiveHud>("ObjectiveHud");
    registry.add<TargetBeacon>("TargetBeacon");
    registry.add<MinimapGuide>("MinimapGuide");
}

}  // namespace game
