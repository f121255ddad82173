#pragma once
// The vehicles module's part of the game's registration: the helicopter's
// flight model, its rotors and its follow camera;
// the wheels and driver figures of vehicle models.
#include "engine/core/registry.hpp"

namespace game {

// HelicopterController (operation AnimationManager), HeliRotorController,
// FollowTargetCamera, ThrottleKeys (the keyboard's throttle), and the model
// helpers TyreRotator and DriverHandler.
void register_vehicle_components(engine::ComponentRegistry& registry);

}  // namespace game
