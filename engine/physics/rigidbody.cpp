/*
 * Keeps a rigid body's public state and turns calls on it into work for the physics world.
 * Velocity is read from the proxy that stands for the body. Velocity writes, impulses and wake-ups
 * go to the world at once, while continuous force and torque add up here until the next step.
 * Without a world the writes do nothing, and without a proxy the reads give zero.
 */
#include "engine/physics/rigidbody.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using detail::from_bt;
using detail::to_bt;

Rigidbody::~Rigidbody() {
    if (world_) world_->body_disabled(*this);
}

void Rigidbody::on_enable() {
    if (PhysicsWorld* w = PhysicsWorld::of(engine())) w->body_enabled(*this);
}

void Rigidbody::on_disable() {
    if (world_) world_->body_disabled(*this);
    // Force gathered but not yet used by a step is dropped, so a body enabled again does not start
    // with an old push.
    pending_force_ = pending_torque_ = Vec3(0.0f);
}

void Rigidbody::fields(Fields& f) {
    reflect(f, "mass", mass);
    reflect(f, "drag", drag);
    reflect(f, "angular_drag", angular_drag);
    reflect(f, "use_gravity", use_gravity);
    reflect(f, "is_kinematic", is_kinematic);
    reflect(f, "freeze_position_x", freeze_position_x);
    reflect(f, "freeze_position_y", freeze_position_y);
    reflect(f, "freeze_position_z", freeze_position_z);
    reflect(f, "freeze_rotation_x", freeze_rotation_x);
    reflect(f, "freeze_rotation_y", freeze_rotation_y);
    reflect(f, "freeze_rotation_z", freeze_rotation_z);
    reflect(f, "start_asleep", start_asleep);
}

Vec3 Rigidbody::velocity() const {
    if (!proxy_) return Vec3(0.0f);
    // Until the Bullet body is built there is none to ask, so the velocity waiting in the proxy is
    // the answer.
    if (!proxy_->built) return from_bt(proxy_->pending_velocity);
    return from_bt(proxy_->body->getLinearVelocity());
}

Vec3 Rigidbody::angular_velocity() const {
    if (!proxy_) return Vec3(0.0f);
    if (!proxy_->built) return from_bt(proxy_->pending_angular);
    return from_bt(proxy_->body->getAngularVelocity());
}

void Rigidbody::set_velocity(Vec3 v) {
    if (world_) world_->body_set_velocity(*this, &v, nullptr);
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (world_) world_->body_set_velocity(*this, nullptr, &w);
}

Vec3 Rigidbody::point_velocity(Vec3 world_point) const {
    // Spin adds the cross product of angular velocity and lever arm: turning at (0, 2, 0) rad/s, a
    // point 3 m along +x gains (0, 0, -6) m/s.
    return velocity() + glm::cross(angular_velocity(), world_point - transform().position());
}

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    if (!world_ || is_kinematic) return;
    // A mass of zero or less counts as 1 kg here. With 1200 kg, an acceleration of 2 adds 2400 N.
    const float m = mass > 0.0f ? mass.get() : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            pending_force_ += force;
            break;
        case ForceMode::Acceleration:
            pending_force_ += force * m;
            break;
        case ForceMode::Impulse:
            world_->body_impulse(*this, force, Vec3(0.0f));
            break;
        case ForceMode::VelocityChange:
            world_->body_impulse(*this, force * m, Vec3(0.0f));
            break;
    }
}

void Rigidbody::add_relative_force(Vec3 local_force, ForceMode mode) {
    add_force(transform().rotation() * local_force, mode);
}

void Rigidbody::add_torque(Vec3 torque, ForceMode mode) {
    if (!world_ || is_kinematic) return;
    // Mass-independent modes scale by the world inertia tensor.
    auto scaled = [&](Vec3 t) {
        if (!proxy_ || !proxy_->built) return t;
        const btMatrix3x3& inv = proxy_->body->getInvInertiaTensorWorld();
        // A tensor with a zero on one axis cannot be inverted, so such a body gets no torque from
        // these modes.
        if (std::abs(inv.determinant()) < 1e-12f) return Vec3(0.0f);
        // Bullet keeps the inverse inertia, so it is inverted back: 0.5 about an axis means an
        // inertia of 2, and 3 rad/s² there needs 6 N·m.
        return from_bt(inv.inverse() * to_bt(t));
    };
    switch (mode) {
        case ForceMode::Force:
            pending_torque_ += torque;
            break;
        case ForceMode::Acceleration:
            pending_torque_ += scaled(torque);
            break;
        case ForceMode::Impulse:
            world_->body_impulse(*this, Vec3(0.0f), torque);
            break;
        case ForceMode::VelocityChange:
            world_->body_impulse(*this, Vec3(0.0f), scaled(torque));
            break;
    }
}

void Rigidbody::add_relative_torque(Vec3 local_torque, ForceMode mode) {
    add_torque(transform().rotation() * local_torque, mode);
}

void Rigidbody::add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode) {
    add_force(force, mode);
    // The lever arm starts at the object's origin. In Force mode, 10 N along +y applied 2 m along
    // +x gives 20 N·m about +z.
    add_torque(glm::cross(world_point - transform().position(), force), mode);
}

bool Rigidbody::is_sleeping() const {
    // A body not yet built counts as awake, even with start_asleep set.
    return proxy_ && proxy_->built && !proxy_->body->isActive();
}

void Rigidbody::wake_up() {
    if (world_) world_->body_wake(*this);
}

}  // namespace engine
