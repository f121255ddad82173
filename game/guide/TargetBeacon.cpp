/*
 * Moves the beacon to the current target in each late update, or hides it when there is none.
 */
#include "game/guide/TargetBeacon.hpp"

#include "engine/core/engine.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/MissionTarget.hpp"

namespace game {

void TargetBeacon::on_late_update() {
    engine::GameObject* b = beacon.get();
    if (!b) return;
    const auto target = current_mission_target(engine());
    show(b, target.has_value());
    if (!target) return;
    // Only x and z follow the target, so one high in the air still has its pillar standing on the
    // ground.
    const engine::Vec3 at(target->position.x, ground_height, target->position.z);
    if (b->transform().position() != at) b->transform().set_position(at);
}

void TargetBeacon::fields(engine::Fields& f) {
    f("beacon", beacon);
    f("ground_height", ground_height);
}

}  // namespace game
