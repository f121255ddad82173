#include "engine/vehicle/lens_clearance.hpp"

#include <algorithm>
#include <cmath>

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
    const Vec3 pivot = rig->position() + kUp * pivot_height;
    const Vec3 wanted = rig->transform_point(authored_);
    const Vec3 arm = wanted - pivot;
    const float reach = glm::length(arm);
    if (reach < 1e-4f) return;
    const Vec3 dir = arm / reach;
    RaycastOptions options;
    if (const GameObject* v = ignore.get()) options.ignore = v->get_component<Rigidbody>();
    float clear = reach;
    if (auto hit = world->sphere_cast(pivot, radius, dir, reach, options))
        clear = std::clamp(hit->distance, std::min(min_distance, reach), reach);
    if (clear < limit_) {
        limit_ = clear;  // in at once: easing in would pass through the wall
    } else {
        const float k = 1.0f - std::exp(-ease_out_rate * engine().time().delta);
        limit_ += (clear - limit_) * k;
    }
    if (limit_ >= reach - 0.01f) {
        limit_ = std::numeric_limits<float>::infinity();
        transform().set_local_position(authored_);
        return;
    }
    transform().set_position(pivot + dir * limit_);
}

void LensClearance::fields(Fields& f) {
    f("ignore", ignore);
    f("pivot_height", pivot_height);
    f("radius", radius);
    f("min_distance", min_distance);
    f("ease_out_rate", ease_out_rate);
}

}  // namespace engine
