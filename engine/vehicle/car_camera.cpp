#include "engine/vehicle/car_camera.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
// Heading of a rotation: its forward flattened onto the ground.
Vec3 flat_forward(Quat q) {
    Vec3 f = q * kForward;
    f.y = 0.0f;
    const float len = glm::length(f);
    return len > 1e-4f ? f / len : kForward;
}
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
    const Vec3 aim = tt.position() + kUp * look_height - from;
    if (glm::length(aim) < 1e-4f) return transform().rotation();
    return look_rotation(aim, kUp);
}

void CarCamera::snap() {
    const Vec3 p = wanted_position();
    transform().set_position_and_rotation(p, wanted_rotation(p));
}

void CarCamera::on_late_update() {
    if (!target) return;
    const float dt = engine().time().delta;
    if (mode == CarCameraMode::Cinematic)
        orbit_angle_ = std::fmod(orbit_angle_ + orbit_speed * dt, 360.0f);
    if (mode == CarCameraMode::Bumper) {
        snap();
        return;
    }
    // Exponential easing: the same feel whatever the frame rate.
    const float k = 1.0f - std::exp(-follow_rate * dt);
    const float kr = 1.0f - std::exp(-rotation_rate * dt);
    const Vec3 p = lerp(transform().position(), wanted_position(), k);
    transform().set_position_and_rotation(p, slerp(transform().rotation(), wanted_rotation(p), kr));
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
}

}  // namespace engine
