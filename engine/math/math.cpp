#include "engine/math/math.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Quat angle_axis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat euler(Vec3 d) {
    // Applied to a vector: roll first, then pitch, then yaw, that is
    // angle_axis(d.y, kUp) * angle_axis(d.x, kRight) * angle_axis(d.z, kForward)
    // written out: each factor has two zero parts, so the products keep only
    // the terms that are not zero (the same sums in the same order, so the
    // same numbers). An angle of 0 is a factor of exactly 1 and is left out:
    // animated limbs and wheels mostly turn about one axis.
    Quat q = identity_rotation();
    if (d.y != 0.0f) {
        const float h = glm::radians(d.y) * 0.5f;
        q = Quat(std::cos(h), 0.0f, std::sin(h), 0.0f);
    }
    if (d.x != 0.0f) {
        const float h = glm::radians(d.x) * 0.5f;
        const float c = std::cos(h);
        const float s = std::sin(h);
        q = Quat(q.w * c - q.x * s, q.x * c + q.w * s, q.y * c + q.z * s, q.z * c - q.y * s);
    }
    if (d.z != 0.0f) {
        const float h = glm::radians(d.z) * 0.5f;
        const float c = std::cos(h);
        const float s = std::sin(h);
        q = Quat(q.w * c - q.z * s, q.x * c + q.y * s, q.y * c - q.x * s, q.w * s + q.z * c);
    }
    return q;
}

Vec3 to_euler(Quat q) {
    q = glm::normalize(q);
    // Rotation matrix entries of R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sin_x = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sin_x);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sin_x) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

namespace {

// look_rotation for a level forward (y 0) and up straight up, as traffic and
// walkers turn: the general steps below with every part known to be zero
// left out (the cross products, the matrix, its quaternion and the final
// normalising written for these columns), so the numbers are the same.
Quat level_look_rotation(float fx, float fz) {
    const float length = std::sqrt(fx * fx + fz * fz);
    if (length < 1e-6f) return identity_rotation();
    const float k = 1.0f / length;
    const float zx = fx * k;
    const float zz = fz * k;
    // Right = up x forward = (zz, 0, -zx), normalised; up = forward x right.
    const float x_length = std::sqrt(zz * zz + zx * zx);
    const float kx = 1.0f / x_length;
    const float xx = zz * kx;
    const float xz = -zx * kx;
    const float yy = zz * xx - xz * zx;
    // glm::quat_cast of the columns (xx, 0, xz), (0, yy, 0), (zx, 0, zz).
    const float four[4] = {(xx + yy) + zz, (xx - yy) - zz, (yy - xx) - zz, (zz - xx) - yy};
    int biggest = 0;
    for (int i = 1; i < 4; ++i)
        if (four[i] > four[biggest]) biggest = i;
    const float big = std::sqrt(four[biggest] + 1.0f) * 0.5f;
    const float mult = 0.25f / big;
    switch (biggest) {
        case 0:
            return glm::normalize(Quat(big, 0.0f, (zx - xz) * mult, 0.0f));
        case 1:
            return glm::normalize(Quat(0.0f, big, 0.0f, (zx + xz) * mult));
        case 2:
            return glm::normalize(Quat((zx - xz) * mult, 0.0f, big, 0.0f));
        default:
            return glm::normalize(Quat(0.0f, (zx + xz) * mult, 0.0f, big));
    }
}

}  // namespace

Quat look_rotation(Vec3 forward, Vec3 up) {
    if (forward.y == 0.0f && up == kUp) return level_look_rotation(forward.x, forward.z);
    // Each length serves its test and its normalising (glm::normalize is
    // v * (1 / length), so the numbers are those of a normalize call).
    const float forward_length = glm::length(forward);
    if (forward_length < 1e-6f) return identity_rotation();
    const Vec3 z = forward * (1.0f / forward_length);
    Vec3 x = glm::cross(up, z);
    const float x_length = glm::length(x);
    if (x_length < 1e-6f) {
        // forward is parallel to up: pick any perpendicular right.
        x = glm::normalize(glm::cross(std::abs(z.y) < 0.9f ? kUp : kForward, z));
    } else {
        x *= 1.0f / x_length;
    }
    const Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
Quat slerp(Quat a, Quat b, float t) {
    return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

float delta_angle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_step) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    if (len <= max_step || len < 1e-9f) return target;
    return current + d / len * max_step;
}

float angle_between(Quat a, Quat b) {
    const float dot = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(dot));
}

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m *= glm::mat4_cast(rotation);
    return glm::scale(m, scale);
}

}  // namespace engine
