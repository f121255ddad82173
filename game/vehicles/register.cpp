#include "game/vehicles/register.hpp"

#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HeliRotorController.hpp"
#include "game/vehicles/HelicopterController.hpp"
#include "game/vehicles/ThrottleKeys.hpp"

namespace game {

void register_vehicle_components(engine::ComponentRegistry& registry) {
    registry.add<HelicopterController>("HelicopterController")
        .op("AnimationManager", &HelicopterController::AnimationManager);
    registry.add<HeliRotorController>("HeliRotorController");
    registry.add<FollowTargetCamera>("FollowTargetCamera");
    registry.add<ThrottleKeys>("ThrottleKeys");
}

}  // namespace game
