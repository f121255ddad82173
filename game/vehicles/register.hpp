#pragma once
// The vehicles module's part of the game's registration: the helicopter's
// flight model, its rotors and its follow camera.
#include "engine/core/registry.hpp"

namespace game {

// HelicopterController (operation AnimationManager), HeliRotorController,
// FollowTargetCamera and ThrottleKeys (the keyboard's throttle).
void register_vehicle_components(engine::ComponentRegistry& registry);

}  // namespace game
