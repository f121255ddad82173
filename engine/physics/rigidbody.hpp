#pragma once
// A rigid body: the object's transform is driven by physics (dynamic) or drives
// the body (kinematic). Its colliders are those on its own object and on
// descendants that have no rigid body of their own (taken when a collider or
// body is enabled; moving a collider under another body later needs a disable
// and enable to take effect).
//
// Setting the transform of a dynamic body from outside teleports it at the next
// step, keeping its velocity. A kinematic body moved less than 1 m between two
// steps moves with the velocity of that move (so it pushes what it meets); a
// bigger jump is a teleport.
#include "engine/core/component.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/authored.hpp"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyProxy;
}

enum class ForceMode {
    Force,           // newtons, spread over this physics step
    Acceleration,    // metres per second squared, whatever the mass, over this step
    Impulse,         // newton-seconds, at once
    VelocityChange,  // metres per second, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    // Authored; changes take effect at the next physics step.
    Authored<float> mass = 1.0f;           // kilograms, > 0
    Authored<float> drag = 0.0f;           // linear: v *= 1 / (1 + drag * dt) each step
    Authored<float> angular_drag = 0.05f;  // the same for the angular velocity
    Authored<bool> use_gravity = true;
    // A kinematic body is frozen: forces and gravity do not move it, only its
    // transform does; it still pushes dynamic bodies and sets off triggers.
    Authored<bool> is_kinematic = false;
    Authored<bool> freeze_position_x = false, freeze_position_y = false, freeze_position_z = false;
    Authored<bool> freeze_rotation_x = false, freeze_rotation_y = false, freeze_rotation_z = false;
    // A dynamic body that joins the world asleep: it neither falls nor sets off the
    // static triggers it stands in until a moving body touches it (or it is woken).
    Authored<bool> start_asleep = false;

    ~Rigidbody() override;

    // World velocity, metres per second; angular in radians per second.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);
    // Velocity of the body at a world point.
    Vec3 point_velocity(Vec3 world_point) const;

    // Forces through the centre (the object's origin), in world or local frame.
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    void add_relative_force(Vec3 local_force, ForceMode mode = ForceMode::Force);
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(Vec3 local_torque, ForceMode mode = ForceMode::Force);
    void add_force_at_position(Vec3 force, Vec3 world_point, ForceMode mode = ForceMode::Force);

    bool is_sleeping() const;
    void wake_up();
    // Continuous force and torque waiting for the next step (world frame).
    Vec3 pending_force() const { return pending_force_; }
    Vec3 pending_torque() const { return pending_torque_; }

    void on_enable() override;
    void on_disable() override;
    void fields(Fields& f) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    detail::BodyProxy* proxy_ = nullptr;
    Vec3 pending_force_{0.0f};
    Vec3 pending_torque_{0.0f};
};

}  // namespace engine
