/*
 * Tells the physics world when colliders come and go, and turns their authored sizes into Bullet
 * shapes. Enabling hands a collider to the engine's PhysicsWorld; disabling or destruction goes
 * back through world_, which is null when there is no world to tell. Each kind pairs
 * shape_problem(), which names the first unusable value, with make_shape(), which does no checks
 * of its own and so relies on that answer being empty. The world scale is baked into the shape's
 * dimensions, while the center offset is left out.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

using detail::to_bt;

namespace {
// NaN already fails the comparison; infinity passes it and needs the second test.
bool positive(float v) {
    return v > 0.0f && std::isfinite(v);
}
std::string num(float v) {
    return std::to_string(v);
}
}  // namespace

Collider::~Collider() {
    // The derived part is already gone here, so the world must not call make_shape() or
    // shape_key() on this collider. Passing false means no exits are reported.
    if (world_) world_->collider_disabled(*this, false);
}

Rigidbody* Collider::attached_rigidbody() const {
    return game_object().get_component_in_parent<Rigidbody>();
}

Vec3 Collider::world_center() const {
    return transform().transform_point(center);
}

void Collider::on_enable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->collider_enabled(*this);
}

void Collider::on_disable() {
    if (!world_) return;
    // Destroyed objects close their pairs silently; disabled ones owe exits.
    bool destroying = false;
    // The destroy request may sit on a parent rather than on this object, so the whole chain is
    // searched.
    for (const GameObject* o = &game_object(); o; o = o->parent()) {
        if (o->destroy_requested()) {
            destroying = true;
            break;
        }
    }
    world_->collider_disabled(*this, !destroying);
}

void Collider::fields(Fields& f) {
    // Each setting is assigned only if its value changed, so saving or showing the fields does not
    // count as a physics write.
    reflect(f, "is_trigger", is_trigger);
    reflect(f, "center", center);
    reflect(f, "friction", friction);
    reflect(f, "bounciness", bounciness);
}

// --- box -----------------------------------------------------------------------

std::string BoxCollider::shape_problem() const {
    if (!positive(size->x) || !positive(size->y) || !positive(size->z))
        return "size must be positive on every axis, got (" + num(size->x) + ", " + num(size->y) +
               ", " + num(size->z) + ")";
    return {};
}

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(Vec3 scale) const {
    // Bullet takes half extents: size (2, 1, 4) at scale (1, 3, 1) gives (1, 1.5, 2).
    return std::make_unique<btBoxShape>(to_bt(size.get() * scale * 0.5f));
}

void BoxCollider::fields(Fields& f) {
    Collider::fields(f);
    reflect(f, "size", size);
}

// --- sphere --------------------------------------------------------------------

std::string SphereCollider::shape_problem() const {
    if (!positive(radius)) return "radius must be positive, got " + num(radius);
    return {};
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(Vec3 scale) const {
    // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, 3) gives
    // 1.5.
    return std::make_unique<btSphereShape>(radius * std::max({scale.x, scale.y, scale.z}));
}

void SphereCollider::fields(Fields& f) {
    Collider::fields(f);
    reflect(f, "radius", radius);
}

// --- capsule -------------------------------------------------------------------

std::string CapsuleCollider::shape_problem() const {
    if (!positive(radius)) return "radius must be positive, got " + num(radius);
    if (!positive(height)) return "height must be positive, got " + num(height);
    // make_shape() indexes the scale with direction, so a value outside 0 to 2 would read past the
    // vector.
    if (direction < 0 || direction > 2)
        return "direction must be 0 (X), 1 (Y) or 2 (Z), got " + std::to_string(direction);
    return {};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(Vec3 scale) const {
    const int axis = direction;
    const float along = scale[axis];
    // The two other axes, wrapping round: for Y they are Z and X. The cross-section stays round,
    // so the larger scale counts. Radius 0.5 and height 2 along Y at scale (1, 2, 3) give r = 1.5
    // and a cylinder of 4 - 3 = 1.
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float r = radius * across;
    // Height counts the caps; a capsule shorter than its width is a sphere.
    const float cylinder = std::max(0.0f, height * along - 2.0f * r);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

void CapsuleCollider::fields(Fields& f) {
    Collider::fields(f);
    reflect(f, "radius", radius);
    reflect(f, "height", height);
    reflect(f, "direction", direction);
}

// --- dome --------------------------------------------------------------------

std::string DomeCollider::shape_problem() const {
    if (!positive(radius)) return "radius must be positive, got " + num(radius);
    return {};
}

std::unique_ptr<btCollisionShape> DomeCollider::make_shape(Vec3 scale) const {
    // The vertices of the drawn dome (rings from the base to the pole), so the
    // hull is the drawn mesh: a dome is convex and its base ring closes the floor.
    constexpr float kPi = 3.14159265358979f;
    auto hull = std::make_unique<btConvexHullShape>();
    // The unit dome below has radius 0.5, hence the doubling: radius 2 at scale (1, 3, 1) gives
    // axes (4, 12, 4), a base radius of 2 and a height of 6.
    const Vec3 axes = radius * 2.0f * scale;  // base diameters and twice the height
    // Stops one ring short of the pole, at 82.5 degrees, because there all 24 segments would fall
    // on one point; that point is added once after the loop.
    for (int i = 0; i < kSteps; ++i) {
        const float lat = static_cast<float>(i) / static_cast<float>(kSteps) * kPi / 2.0f;
        for (int s = 0; s < kSegments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(kSegments);
            const Vec3 unit(0.5f * std::cos(lat) * std::cos(a), 0.5f * std::sin(lat),
                            0.5f * std::cos(lat) * std::sin(a));
            // False puts off recomputing the bounds, so the point added with true must stay last.
            hull->addPoint(to_bt(unit * axes), false);
        }
    }
    hull->addPoint(btVector3(0.0f, 0.5f * axes.y, 0.0f), true);  // the top; bounds once
    return hull;
}

void DomeCollider::fields(Fields& f) {
    Collider::fields(f);
    reflect(f, "radius", radius);
}

// --- plane ---------------------------------------------------------------------

std::unique_ptr<btCollisionShape> PlaneCollider::make_shape(Vec3) const {
    // An endless plane has no size to scale; it passes through the shape's own origin with local Y
    // as its normal.
    return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
}

// -------------------------------------------------------------------------------

void register_physics_components(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody").op("WakeUp", &Rigidbody::wake_up);
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<DomeCollider>("DomeCollider");
    registry.add<PlaneCollider>("PlaneCollider");
}

}  // namespace engine
