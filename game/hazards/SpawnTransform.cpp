/*
 * Moves the level's shared respawn point when a tagged vehicle passes. WaterTrigger reads the same
 * point through hazards::respawn_point(), so the last checkpoint passed decides where a fallen car
 * returns.
 */
#include "game/hazards/SpawnTransform.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/hazards/vehicle_links.hpp"

namespace game {

void SpawnTransform::fields(engine::Fields& /*f*/) {}

void SpawnTransform::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Player")) return;
    engine::GameObject* vehicle = hazards::vehicle_root(other);
    engine::GameObject* point = hazards::respawn_point();
    // Both are needed: the vehicle gives the pose and the point receives it.
    if (!vehicle || !point) {
        engine::log_line("SpawnTransform " + game_object().path() + ": " +
                         (vehicle ? "the level has no PlayerPos" : "no vehicle root") +
                         "; the respawn point stays where it was");
        return;
    }
    // A car being put back by the water (frozen) is not passing the checkpoint.
    if (auto* body = vehicle->get_component<engine::Rigidbody>(); body && body->is_kinematic)
        return;
    const engine::Vec3 forward = vehicle->transform().forward();
    // The y part of forward is left out, which drops pitch and roll. A car facing +X has forward
    // (1, 0, 0), so atan2(1, 0) is pi/2 and the rotation below gets 90 degrees.
    const float yaw = std::atan2(forward.x, forward.z);  // radians; +Z is 0, +X is +90 deg
    point->transform().set_position(vehicle->transform().position() +
                                    engine::Vec3(0.0f, kLift, 0.0f));
    point->transform().set_rotation(
        engine::euler(0.0f, yaw * 180.0f / std::numbers::pi_v<float>, 0.0f));
}

}  // namespace game
