#include "game/traffic/street_life.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/traffic/CharacterAnimScript.hpp"
#include "game/traffic/TrafficAI.hpp"

namespace game {

bool is_street_life(const engine::Collider& c) {
    // A car's or a walker's colliders all sit on (or under) its own body.
    const engine::Rigidbody* body = c.attached_rigidbody();
    const engine::GameObject& holder = body ? body->game_object() : c.game_object();
    return holder.get_component<TrafficAI>() || holder.get_component<CharacterAnimScript>();
}

}  // namespace game
