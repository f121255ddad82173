/*
 * Holds a lens at its authored spot, or pulls it towards a pivot above the rig when the clearance
 * update allows less than the full reach. on_start must save the authored position before late
 * updates do anything.
 */
#include "engine/vehicle/lens_clearance.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

void LensClearance::on_start() {
    authored_ = transform().local_position();
    have_authored_ = true;
}

void LensClearance::on_late_update() {
    const Transform* rig = transform().parent();
    PhysicsWorld* world = PhysicsWorld::of(engine());
    if (!have_authored_ || !rig || !world) return;
    ArmSweep sweep;
    sweep.pivot = rig->position() + kUp * pivot_height;
    // Measured from the saved position, not the current one, so last frame's pull-in does not
    // shorten this frame's arm.
    const Vec3 arm = rig->transform_point(authored_) - sweep.pivot;
    sweep.reach = glm::length(arm);
    // A lens sitting on its pivot gives no direction to divide out.
    if (sweep.reach < 1e-4f) return;
    sweep.direction = arm / sweep.reach;
    sweep.radius = radius;
    sweep.min_length = min_distance;
    sweep.ease_rate = ease_out_rate;
    if (const GameObject* v = ignore.get()) sweep.ignore = v->get_component<Rigidbody>();
    const float limit = clearance_.update(*world, sweep, engine().time().delta);
    if (limit >= sweep.reach)
        transform().set_local_position(authored_);
    else
        transform().set_position(sweep.pivot + sweep.direction * limit);
}

void LensClearance::fields(Fields& f) {
    f("ignore", ignore);
    f("pivot_height", pivot_height);
    f("radius", radius);
    f("min_distance", min_distance);
    f("ease_out_rate", ease_out_rate);
}

}  // namespace engine
