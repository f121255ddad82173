#include "engine/vehicle/arm_clearance.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.hpp"

namespace engine {

float ArmClearance::update(PhysicsWorld& world, const ArmSweep& arm, float dt, bool at_once) {
    RaycastOptions options;
    options.ignore = arm.ignore;
    options.static_only = arm.static_only;
    float clear = arm.reach;
    if (auto hit = world.sphere_cast(arm.pivot, arm.radius, arm.direction, arm.reach, options))
        clear = std::min(std::max(arm.min_length, hit->distance), arm.reach);
    if (clear < limit_ || at_once) {
        limit_ = clear;  // in at once: easing in would pass through the wall
    } else {
        const float k = 1.0f - std::exp(-arm.ease_rate * dt);
        limit_ += (clear - limit_) * k;
    }
    // Fully out again: no limit until the next obstruction.
    if (clear >= arm.reach && limit_ >= arm.reach - 0.01f) reset();
    return limit_;
}

}  // namespace engine
