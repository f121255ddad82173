#pragma once
// The world convention: Y up, Z forward, X right (left-handed). Euler angles are
// in degrees and apply roll (Z) first, then pitch (X), then yaw (Y). Positive yaw
// turns forward towards right; positive pitch tips forward downwards.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};

inline Quat identity_rotation() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Rotation from Euler angles in degrees (x = pitch, y = yaw, z = roll).
Quat euler(Vec3 degrees);
inline Quat euler(float x, float y, float z) {
    return euler(Vec3(x, y, z));
}
// Euler angles in degrees, each in [0, 360), of a rotation; euler(to_euler(q)) == q.
Vec3 to_euler(Quat q);
Quat angle_axis(float degrees, Vec3 axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat look_rotation(Vec3 forward, Vec3 up = kUp);
// Interpolations clamp t to [0, 1].
Vec3 lerp(Vec3 a, Vec3 b, float t);
float lerp(float a, float b, float t);
Quat slerp(Quat a, Quat b, float t);
// Signed difference b - a of two angles in degrees, in (-180, 180].
float delta_angle(float a, float b);
// Moves `current` towards `target` by at most `max_step`.
Vec3 move_towards(Vec3 current, Vec3 target, float max_step);
float angle_between(Quat a, Quat b);  // degrees

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);

}  // namespace engine
