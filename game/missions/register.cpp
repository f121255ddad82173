#include "game/missions/register.hpp"

#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "game/missions/CheckTrigger.hpp"
#include "game/missions/LandingManager.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "game/missions/PlaceName.hpp"
// Cutscene actors.
#include "game/missions/CutsceneAnim.hpp"
#include "game/missions/CutsceneCarMatcher.hpp"

namespace game {

void register_mission_components(engine::ComponentRegistry& registry) {
    // The triggers run on physics events only: no operation is bindable.
    registry.add<CheckPoints>("CheckPoints");
    registry.add<CheckPointHandler>("CheckPointHandler");
    registry.add<CheckTrigger>("CheckTrigger");
    registry.add<PickDropTrigger>("PickDropTrigger");
    registry.add<PlaceName>("PlaceName");
    // Cutscene actors: the chosen vehicle's copy and the straight-ahead mover.
    registry.add<CutsceneCarMatcher>("CutsceneCarMatcher");
    registry.add<CutsceneAnim>("CutsceneAnim");
    registry.add<LandingManager>("LandingManager");
}

void reset_mission_statics() {}

}  // namespace game
