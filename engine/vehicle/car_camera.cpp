#include "engine/vehicle/car_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {
// Heading of a rotation: its forward flattened onto the ground.
Vec3 flat_forward(Quat q) {
    Vec3 f = q * kForward;
    f.y = 0.0f;
    const float len = glm::length(f);
    return len > 1e-4f ? f / len : kForward;
}

constexpr float kShakeFrequency = 11.0f;  // wobbles per second
}  // namespace

void CarCamera::next_camera_mode() {
    mode = static_cast<CarCameraMode>((static_cast<int>(mode) + 1) % 4);
    // The bumper view has no lag; the others ease in from where the camera is.
    if (mode == CarCameraMode::Bumper) snap();
}

Vec3 CarCamera::wanted_position() const {
    const GameObject* t = target.get();
    if (!t) return transform().position();
    const Transform& tt = t->transform();
    const Vec3 p = tt.position();
    const Vec3 fwd = flat_forward(tt.rotation());
    switch (mode) {
        case CarCameraMode::ThirdPerson:
            return p - fwd * distance + kUp * height;
        case CarCameraMode::Bumper:
            return tt.transform_point(bumper_offset);
        case CarCameraMode::Top:
            return p + kUp * top_height;
        case CarCameraMode::Cinematic: {
            const Quat around = angle_axis(orbit_angle_, kUp);
            return p + around * (fwd * orbit_radius) + kUp * orbit_height;
        }
    }
    return p;
}

Quat CarCamera::wanted_rotation(Vec3 from) const {
    const GameObject* t = target.get();
    if (!t) return transform().rotation();
    const Transform& tt = t->transform();
    switch (mode) {
        case CarCameraMode::Bumper:
            return look_rotation(flat_forward(tt.rotation()), kUp);
        case CarCameraMode::Top:
            return look_rotation(-kUp, flat_forward(tt.rotation()));
        case CarCameraMode::ThirdPerson:
        case CarCameraMode::Cinematic:
            break;
    }
    const Vec3 aim = look_point() - from;
    if (glm::length(aim) < 1e-4f) return transform().rotation();
    return look_rotation(aim, kUp);
}

Vec3 CarCamera::look_point() const {
    const GameObject* t = target.get();
    return t ? t->transform().position() + kUp * look_height : transform().position();
}

bool CarCamera::uses_arm() const {
    return mode == CarCameraMode::ThirdPerson || mode == CarCameraMode::Cinematic;
}

Vec3 CarCamera::keep_clear(Vec3 candidate, float dt, bool at_once) {
    PhysicsWorld* world = PhysicsWorld::of(engine());
    rise_ = Vec3(0.0f);
    if (!world || !uses_arm()) {
        clearance_.reset();
        return candidate;
    }
    const Vec3 look = look_point();
    const Vec3 arm = candidate - look;
    const float length = glm::length(arm);
    if (length < 1e-4f) return candidate;
    ArmSweep sweep;
    sweep.pivot = look;
    sweep.direction = arm / length;
    // How far out the lens could go before it touches something, up to the
    // whole arm it wants (the candidate may lag short of it).
    sweep.reach = std::max(length, glm::length(wanted_position() - look));
    sweep.radius = collision_radius;
    sweep.min_length = min_arm;
    sweep.ease_rate = arm_ease_rate;
    // A lamp post or cone behind the car, or a passing car, would pull the lens
    // in to the car's roof for a moment at every kerb-side post.
    sweep.static_only = true;
    if (const GameObject* t = target.get()) sweep.ignore = t->get_component<Rigidbody>();
    const float limit = clearance_.update(*world, sweep, dt, at_once);
    const Vec3 held = look + sweep.direction * std::min(length, limit);
    rise_ = rise_over(*world, held, sweep.reach - std::min(sweep.reach, limit), sweep.ignore);
    return held;
}

Vec3 CarCamera::rise_over(PhysicsWorld& world, Vec3 held, float lost,
                          const Rigidbody* ignore) const {
    const float wanted = arm_rise * lost;
    if (!(wanted > 1e-3f)) return Vec3(0.0f);
    RaycastOptions options;
    options.ignore = ignore;
    options.static_only = true;
    float up = wanted;
    if (auto hit = world.sphere_cast(held, collision_radius, kUp, wanted, options))
        up = std::max(0.0f, hit->distance);
    return kUp * up;
}

void CarCamera::add_shake(float amplitude, float seconds) {
    if (!(amplitude > 0.0f) || !(seconds > 0.0f) || !std::isfinite(amplitude) ||
        !std::isfinite(seconds))
        return;
    // What is left of the running kick, by the same decay as the wobble.
    const float left = shake_time_ < shake_length_
                           ? shake_amplitude_ * (1.0f - shake_time_ / shake_length_)
                           : 0.0f;
    if (amplitude < left) return;
    shake_amplitude_ = amplitude;
    shake_length_ = seconds;
    shake_time_ = 0.0f;
}

void CarCamera::place(Vec3 position, Quat rotation) {
    rest_ = position;
    shake_offset_ = Vec3(0.0f);
    if (shake_time_ < shake_length_) {
        const float fade = 1.0f - shake_time_ / shake_length_;
        const float w = 6.2831853f * kShakeFrequency * shake_time_;
        const float a = shake_amplitude_ * fade * fade;
        // Mostly sideways and up, across the view.
        shake_offset_ = rotation * Vec3(a * std::sin(w), a * 0.8f * std::sin(1.618f * w + 1.3f),
                                        a * 0.2f * std::sin(0.7f * w + 2.1f));
    }
    written_ = position + rise_ + shake_offset_;
    transform().set_position_and_rotation(written_, rotation);
    placed_ = true;
}

void CarCamera::snap() {
    const Vec3 p = keep_clear(wanted_position(), 0.0f, true);
    place(p, wanted_rotation(p + rise_));
}

void CarCamera::on_late_update() {
    if (!target) return;
    const float dt = engine().time().delta;
    shake_time_ = std::min(shake_time_ + engine().time().unscaled_delta, shake_length_);
    if (mode == CarCameraMode::Cinematic)
        orbit_angle_ = std::fmod(orbit_angle_ + orbit_speed * dt, 360.0f);
    if (mode == CarCameraMode::Bumper) {
        snap();
        return;
    }
    // Something else placed the camera since the last frame (a cut, a respawn):
    // that is where it eases from.
    if (!placed_ || glm::length(transform().position() - written_) > 1e-3f)
        rest_ = transform().position();
    // Exponential easing: the same feel whatever the frame rate.
    const float k = 1.0f - std::exp(-follow_rate * dt);
    const float kr = 1.0f - std::exp(-rotation_rate * dt);
    const Vec3 p = keep_clear(lerp(rest_, wanted_position(), k), dt, false);
    place(p, slerp(transform().rotation(), wanted_rotation(p + rise_), kr));
}

void CarCamera::fields(Fields& f) {
    f("target", target);
    f("mode", mode);
    f("distance", distance);
    f("height", height);
    f("look_height", look_height);
    f("follow_rate", follow_rate);
    f("rotation_rate", rotation_rate);
    f("bumper_offset", bumper_offset);
    f("top_height", top_height);
    f("orbit_radius", orbit_radius);
    f("orbit_height", orbit_height);
    f("orbit_speed", orbit_speed);
    f("collision_radius", collision_radius);
    f("min_arm", min_arm);
    f("arm_ease_rate", arm_ease_rate);
    f("arm_rise", arm_rise);
}

}  // namespace engine
