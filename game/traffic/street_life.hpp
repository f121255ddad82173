#pragma once
// Whether a collider belongs to the city's street life (a traffic car or a
// pedestrian, with its sensors and volumes): mission volumes that react to any
// body use this to leave passing traffic and walkers out.
namespace engine {
class Collider;
}

namespace game {

bool is_street_life(const engine::Collider& c);

}  // namespace game
