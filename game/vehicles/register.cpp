/*
 * Adds the vehicle components to the registry, each under a string equal to its class name.
 */
#include "game/vehicles/register.hpp"

#include "game/vehicles/DriverHandler.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HeliRotorController.hpp"
#include "game/vehicles/HelicopterController.hpp"
#include "game/vehicles/ThrottleKeys.hpp"
#include "game/vehicles/TyreRotator.hpp"

namespace game {

void register_vehicle_components(engine::ComponentRegistry& registry) {
    // AnimationManager is also registered as a named operation, besides being called from
    // on_fixed_update; its name and its signature without parameters matter to both uses.
    registry.add<HelicopterController>("HelicopterController")
        .op("AnimationManager", &HelicopterController::AnimationManager);
    registry.add<HeliRotorController>("HeliRotorController");
    registry.add<FollowTargetCamera>("FollowTargetCamera");
    registry.add<ThrottleKeys>("ThrottleKeys");
    registry.add<TyreRotator>("TyreRotator");
    registry.add<DriverHandler>("DriverHandler");
}

}  // namespace game
