#pragma once
// What the car's autopilot and the helicopter's flight pilot share: the
// player's vehicle as the level controller names it, the seconds between their
// steps, geometry on the ground and the words of their failure reports.
#include <string>

#include "engine/math/math.hpp"
#include "game/missions/MissionTarget.hpp"

namespace engine {
class GameObject;
}

namespace app {

// The level controller's current vehicle (car or helicopter), or nullptr.
engine::GameObject* player_vehicle();

// Game seconds since the last step: 0 at the first.
class StepSeconds {
public:
    float next(double now) {
        const float dt = last_ < 0.0 ? 0.0f : static_cast<float>(now - last_);
        last_ = now;
        return dt;
    }

private:
    double last_ = -1.0;
};

// Right of a heading on the ground (Y up, Z forward, X right).
inline engine::Vec3 right_on_ground(engine::Vec3 d) {
    return {d.z, 0.0f, -d.x};
}

// "(x, y, z)" to a tenth of a metre.
std::string where_text(engine::Vec3 v);

// A target as a report names it, in the words of the car ("checkpoint",
// "parking bay") or of the helicopter ("ring", "parking pad").
const char* target_word(game::TargetKind kind, bool flying);

}  // namespace app
