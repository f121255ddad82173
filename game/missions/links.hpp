#pragma once
// Small guarded links from the mission triggers to the rest of the game:
// a component of another module reached by registered type name (the
// helicopter controller), the player's vehicle body and the coin
// balance. Each helper reports absence instead of guessing. The level
// controller itself is reached through game/level/level_links.hpp.
#include <cstdint>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game::missions {

// Activates or deactivates the referenced object; an empty reference is skipped.
void set_active(const engine::Ref<engine::GameObject>& object, bool active);

// The first component registered as `type_name` on an active object, or nullptr.
engine::Component* find_component_of_type(const engine::Engine& engine, std::string_view type_name);

// Coins paid for each checkpoint passed (CheckPoints and CheckPointHandler).
inline constexpr std::int32_t kCheckpointCoins = 50;

// Adds `coins` to the stored balance ("XPCoins", read with default 0) of the
// engine's store; without a store the payment is logged and dropped.
void add_coins(engine::Engine& engine, std::int32_t coins, std::string_view who);

// Freezes the level controller's current vehicle (its rigid body kinematic).
void make_vehicle_kinematic();

}  // namespace game::missions
