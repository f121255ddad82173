#include "game/traffic/register.hpp"

#include "game/traffic/CharacterAnimScript.hpp"
#include "game/traffic/TrafficAI.hpp"

namespace game {

void register_traffic_components(engine::ComponentRegistry& registry) {
    // Both run on physics events only: no operation is bindable.
    registry.add<TrafficAI>("TrafficAI");
    registry.add<CharacterAnimScript>("CharacterAnimScript");
}

}  // namespace game
