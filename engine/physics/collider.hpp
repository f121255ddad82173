#pragma once
// Colliders: shapes attached to an object. On (or below) a Rigidbody's object
// they are part of that body; elsewhere they are static. A trigger collider
// never blocks anything: it reports what overlaps it.
// Enabling / disabling the component adds it to / takes it out of the world.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/authored.hpp"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct ColliderProxy;
}

class Collider : public Component {
public:
    // Authored; changes take effect at the next physics step.
    Authored<bool> is_trigger = false;
    Authored<Vec3> center = Vec3(0.0f);  // local offset of the shape, in the object's frame
    Authored<float> friction = 0.5f;     // Coulomb coefficient
    Authored<float> bounciness = 0.0f;   // restitution, 0 .. 1

    ~Collider() override;

    // The rigid body this collider belongs to (its own object's or a parent's).
    Rigidbody* attached_rigidbody() const;
    // World centre of the shape.
    Vec3 world_center() const;

    void on_enable() override;
    void on_disable() override;
    void fields(Fields& f) override;

    // The Bullet shape for the given world scale, sized and centred at its own
    // origin (the world adds `center`). Used by PhysicsWorld.
    virtual std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const = 0;
    // The values make_shape depends on, compared each step to spot changes.
    virtual Vec4 shape_key() const = 0;
    // Why the authored shape cannot be built ("size must be positive ..."), or
    // empty when it can.
    virtual std::string shape_problem() const { return {}; }
    // True for shapes that can only be static (the ground plane).
    virtual bool static_only() const { return false; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    detail::ColliderProxy* proxy_ = nullptr;
};

class BoxCollider : public Collider {
public:
    std::string shape_problem() const override;
    Authored<Vec3> size = Vec3(1.0f);  // full extents, metres
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    Vec4 shape_key() const override { return Vec4(size.get(), 0.0f); }
    void fields(Fields& f) override;
};

class SphereCollider : public Collider {
public:
    std::string shape_problem() const override;
    Authored<float> radius = 0.5f;
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    Vec4 shape_key() const override { return Vec4(radius.get(), 0.0f, 0.0f, 1.0f); }
    void fields(Fields& f) override;
};

class CapsuleCollider : public Collider {
public:
    std::string shape_problem() const override;
    Authored<float> radius = 0.5f;
    Authored<float> height = 2.0f;  // end to end, caps included
    Authored<int> direction = 1;    // axis: 0 = X, 1 = Y, 2 = Z
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    Vec4 shape_key() const override {
        return Vec4(radius.get(), height.get(), static_cast<float>(direction.get()), 2.0f);
    }
    void fields(Fields& f) override;
};

// The upper half of an ellipsoid on a flat base (a hill): base radius
// `radius` times the object's X and Z scale, height `radius` times its Y scale,
// base at the object's origin (plus `center`). With radius 0.5 it is the drawn
// "dome" primitive at the same scale, faceted the same way, so what a car
// meets is the surface the player sees. Usable on bodies too (convex).
class DomeCollider : public Collider {
public:
    // The drawn dome's facets: segments around, steps from the base to the top.
    static constexpr int kSegments = 24;
    static constexpr int kSteps = kSegments / 2;

    std::string shape_problem() const override;
    Authored<float> radius = 0.5f;
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    Vec4 shape_key() const override { return Vec4(radius.get(), 0.0f, 0.0f, 4.0f); }
    void fields(Fields& f) override;
};

// Endless flat ground through the object's position, facing its up. Static only.
class PlaneCollider : public Collider {
public:
    std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const override;
    Vec4 shape_key() const override { return Vec4(0.0f, 0.0f, 0.0f, 3.0f); }
    bool static_only() const override { return true; }
};

class ComponentRegistry;
// "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "DomeCollider",
// "PlaneCollider".
void register_physics_components(ComponentRegistry& registry);

}  // namespace engine
