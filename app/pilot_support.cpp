/*
 * Looks up the level controller's vehicle afresh at each call, and turns positions and target
 * kinds into words for reports.
 */
#include "app/pilot_support.hpp"

#include <cstdio>

#include "game/level/Gameplay_Script_Handler.hpp"

namespace app {

// Null both while no controller exists and while it holds no vehicle.
engine::GameObject* player_vehicle() {
    const game::Gameplay_Script_Handler* gp = game::Gameplay_Script_Handler::_instance.get();
    return gp ? gp->carObject.get() : nullptr;
}

// For example, 12.34, 0, -5.06 becomes "(12.3, 0.0, -5.1)".
std::string where_text(engine::Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return buf;
}

const char* target_word(game::TargetKind kind, bool flying) {
    switch (kind) {
        case game::TargetKind::PickUp:
            return "pick-up";
        case game::TargetKind::DropOff:
            return "drop-off";
        case game::TargetKind::Checkpoint:
            return flying ? "ring" : "checkpoint";
        case game::TargetKind::Finish:
            return "finish";
        case game::TargetKind::Parking:
            return flying ? "parking pad" : "parking bay";
        case game::TargetKind::RideMarker:
            return "taxi marker";
        case game::TargetKind::FlyMarker:
            return "helicopter marker";
    }
    // Reached only by a value outside the cases above; with no default label, compilers can warn
    // about a kind left out.
    return "target";
}

}  // namespace app
