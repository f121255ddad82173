#include "engine/anim/minimap.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/report_once.hpp"

namespace engine {

Vec3 Minimap::view_position(Vec3 target_position) const {
    return target_position + Vec3(0.0f, height, 0.0f);
}

Quat Minimap::view_rotation(float target_yaw) const {
    // Pitch +90 tips forward down; the view's up is then the yawed forward.
    return euler(90.0f, rotate_with_target ? target_yaw : 0.0f, 0.0f);
}

MapFrame Minimap::frame(Vec2 image_size) const {
    MapFrame f;
    const Transform& t = transform();
    const Vec3 at = t.position();
    f.centre = Vec2(at.x, at.z);
    // The image's axes are the view's right and up laid on the ground; a view
    // looking straight down has both level.
    auto level = [](Vec3 v, Vec2 fallback) {
        const Vec2 g(v.x, v.z);
        const float len = glm::length(g);
        return len > 1e-6f ? g / len : fallback;
    };
    f.right = level(t.right(), Vec2(1.0f, 0.0f));
    f.up = level(t.up(), Vec2(0.0f, 1.0f));
    f.size = image_size;
    f.pixels_per_metre = image_size.y / (2.0f * orthographic_size);
    return f;
}

std::string Minimap::check() const {
    if (!std::isfinite(height)) return "height: must be a number of metres";
    if (!std::isfinite(orthographic_size) || orthographic_size <= 0.0f)
        return "orthographic_size: must be a number of metres > 0";
    return {};
}

void Minimap::on_late_update() {
    GameObject* t = target.get();
    if (!t) return;
    if (!report_once(*this, "Minimap", check(), reported_, "; the minimap stays where it is"))
        return;
    const Transform& tt = t->transform();
    // Yaw of the target's forward on the ground plane (pitch and roll ignored).
    const Vec3 f = tt.forward();
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    transform().set_position_and_rotation(view_position(tt.position()), view_rotation(yaw));
}

void Minimap::fields(Fields& f) {
    f("height", height);
    f("target", target);
    f("orthographic_size", orthographic_size);
    f("rotate_with_target", rotate_with_target);
    f("view", view);
}

}  // namespace engine
