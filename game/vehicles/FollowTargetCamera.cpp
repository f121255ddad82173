#include "game/vehicles/FollowTargetCamera.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/math/math.hpp"
#include "engine/vehicle/lens_clearance.hpp"

namespace game {

engine::Quat FollowTargetCamera::heading_rotation() const {
    engine::Vec3 f = Target->transform().rotation() * engine::kForward;
    f.y = 0.0f;
    const float length = glm::length(f);
    // Nose straight up or down leaves only rounding noise in the flattened
    // vector, whose direction means nothing: face north then.
    const engine::Vec3 heading = length > 1e-4f ? f / length : engine::kForward;
    return engine::look_rotation(heading);
}

void FollowTargetCamera::snap() {
    if (!Target) return;
    transform().set_position_and_rotation(Target->transform().position(), heading_rotation());
}

void FollowTargetCamera::on_fixed_update() {
    // No target (the vehicle was destroyed): the camera stays where it is.
    if (!Target) return;
    // The lens keeps out of walls but not out of the helicopter it follows.
    if (auto* lens = game_object().get_component_in_children<engine::LensClearance>())
        lens->ignore.reset(Target.get());
    const float dt = engine().time().fixed_delta;
    engine::Transform& self = transform();
    self.set_position(engine::lerp(self.position(), Target->transform().position(),
                                   std::clamp(PositionFolowForce * dt, 0.0f, 1.0f)));
    self.set_rotation(engine::slerp(self.rotation(), heading_rotation(),
                                    std::clamp(RotationFolowForce * dt, 0.0f, 1.0f)));
}

void FollowTargetCamera::fields(engine::Fields& f) {
    f("Target", Target);
    f("PositionFolowForce", PositionFolowForce);
    f("RotationFolowForce", RotationFolowForce);
}

}  // namespace game
