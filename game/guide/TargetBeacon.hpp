#pragma once
// The light pillar over the mission's current target, seen from anywhere in
// the city: `beacon` (a tall beam) stands on the ground under the target's
// volume while there is a target, and is hidden while there is none. One
// beacon serves every level, so only the target that matters now glows.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"

namespace game {

class TargetBeacon : public engine::Component {
public:
    engine::Ref<engine::GameObject> beacon;  // moved and shown; not this object
    float ground_height = 0.0f;              // metres: the road surface the pillar stands on

    void on_late_update() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
