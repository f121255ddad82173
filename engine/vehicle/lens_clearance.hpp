#pragma once
// Keeps a camera lens that rides on a rig out of walls. The lens's authored
// local position (on its parent, the rig) is where it wants to be; each late
// update a sphere of `radius` is swept from a pivot `pivot_height` metres above
// the rig's origin out towards that point. Where something solid other than
// `ignore`'s body is in the way, the lens moves in at once to just short of it
// (never nearer the pivot than `min_distance`); when the way is clear again it
// eases back out at `ease_out_rate` per second. Without a physics world, or on
// a lens with no parent, it stays where it is authored.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/vehicle/arm_clearance.hpp"

namespace engine {

class LensClearance final : public Component {
public:
    Ref<GameObject> ignore;      // the followed vehicle: its own colliders are no wall
    float pivot_height = 2.0f;   // metres above the rig's origin
    float radius = 0.4f;         // metres of clearance round the lens
    float min_distance = 3.0f;   // metres from the pivot at the nearest
    float ease_out_rate = 3.0f;  // per second, back out once clear

    void on_start() override;
    void on_late_update() override;
    void fields(Fields& f) override;

private:
    Vec3 authored_{0.0f};
    bool have_authored_ = false;
    ArmClearance clearance_;
};

}  // namespace engine
