#pragma once
// The flying camera: sits on its target's position with a lag and looks along
// the target's horizontal heading, so the view stays level while the
// helicopter pitches and rolls. The camera itself usually carries the view
// offset as a child.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace game {

class FollowTargetCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> Target;  // the flying vehicle; set by the level set-up
    float PositionFolowForce = 5.0f;         // position smoothing rate, per second
    float RotationFolowForce = 5.0f;         // rotation smoothing rate, per second

    // Onto the target at once, looking along its heading: where the level
    // set-up hands the camera a new target (easing in from wherever the rig
    // was left would sweep the view through the buildings between).
    void snap();

    void on_fixed_update() override;
    void fields(engine::Fields& f) override;

private:
    engine::Quat heading_rotation() const;
};

}  // namespace game
