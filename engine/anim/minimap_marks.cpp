/*
 * Converts world positions and yaws into map image pixels and directions by projecting them on the
 * frame's right and up axes, and pulls points outside the image back to its edge.
 */
#include "engine/anim/minimap_marks.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Vec2 MapFrame::to_image(Vec3 world) const {
    const Vec2 d = Vec2(world.x, world.z) - centre;
    return size * 0.5f + Vec2(glm::dot(d, right), glm::dot(d, up)) * pixels_per_metre;
}

Vec2 MapFrame::image_direction(float yaw_degrees) const {
    const float a = glm::radians(yaw_degrees);
    const Vec2 d(std::sin(a), std::cos(a));  // yaw 0 is +Z, 90 is +X
    const Vec2 v(glm::dot(d, right), glm::dot(d, up));
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec2(0.0f, 1.0f);
}

bool MapFrame::contains(Vec2 p, float margin) const {
    return p.x >= margin && p.y >= margin && p.x <= size.x - margin && p.y <= size.y - margin;
}

EdgePin pin_inside(const MapFrame& frame, Vec2 p, float margin) {
    EdgePin pin;
    // Clamped at zero, so a margin wider than half the image pins points to the centre line
    // instead of flipping them across.
    const Vec2 half = glm::max(frame.size * 0.5f - Vec2(margin), Vec2(0.0f));
    const Vec2 centre = frame.size * 0.5f;
    const Vec2 d = p - centre;
    const float len = glm::length(d);
    if (len > 1e-6f) pin.direction = d / len;
    if (frame.contains(p, margin)) {
        pin.at = p;
        return pin;
    }
    // Scale the offset down until it touches the inset rectangle.
    float k = 1.0f;
    // The tighter axis wins. Image 200 by 100, margin 10, d (200, 100): 90/200 = 0.45, then 40/100
    // = 0.4, so the point lands at (180, 90).
    if (std::abs(d.x) > half.x) k = std::min(k, half.x / std::abs(d.x));
    if (std::abs(d.y) > half.y) k = std::min(k, half.y / std::abs(d.y));
    pin.at = centre + d * k;
    pin.pinned = true;
    return pin;
}

}  // namespace engine
