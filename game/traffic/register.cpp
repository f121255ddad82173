#include "game/traffic/register.hpp"

#include "game/traffic/CharacterAnimScript.hpp"
#include "game/traffic/TrafficAI.hpp"
#include "game/traffic/TrafficClosure.hpp"

namespace game {

void register_traffic_components(engine::ComponentRegistry& registry) {
    // Both run on physics events only: no operation is bindable.
    registry.add<TrafficAI>("TrafficAI");
    registry.add<CharacterAnimScript>("CharacterAnimScript");
    registry.add<TrafficClosure>("TrafficClosure");
}

}  // namespace game
