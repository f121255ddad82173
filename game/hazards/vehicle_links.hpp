#pragma once
// What the hazard triggers share about the player's vehicle: its colliders are
// tagged "Park" (the body) and "Player" (the hull), both two levels below the
// vehicle's root, which carries the rigid body; and the level's respawn pose,
// the current LevelHandler's PlayerPos.
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"

namespace game::hazards {

// The vehicle root of a collider two levels below it (the parent of the
// collider's parent), or nullptr when the collider sits higher than that.
engine::GameObject* vehicle_root(const engine::Collider& collider);

// The current level's respawn pose (LevelHandler.PlayerPos), or nullptr when
// no level controller, level or PlayerPos is there.
engine::GameObject* respawn_point();

}  // namespace game::hazards
