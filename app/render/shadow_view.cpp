/*
 * Builds the shadow map's matrices from one snapped focus point: the light's pose backs off from
 * it, the projection is applied to that pose's view, and the lookup only remaps the result.
 */
#include "app/render/shadow_view.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/renderer.hpp"

namespace render {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

// Depth is not tested, so a caster far along the light's direction still passes.
bool ShadowView::reaches(Vec3 centre, float radius) const {
    const Vec3 c = Vec3(light_view * Vec4(centre, 1.0f));
    return std::abs(c.x) <= extent + radius && std::abs(c.y) <= extent + radius;
}

ShadowView make_shadow_view(Vec3 camera_pos, Vec3 camera_forward, Vec3 light_dir, int map_size) {
    ShadowView s;
    s.light_dir = light_dir;
    // A near vertical light would be almost parallel to the up vector, so forward stands in.
    const engine::Quat light_rot = engine::look_rotation(
        light_dir, std::abs(light_dir.y) > 0.99f ? engine::kForward : engine::kUp);
    const Mat4 light_axes = gl_view_matrix(engine::trs(Vec3(0.0f), light_rot, Vec3(1.0f)));
    // The box's centre half its width ahead of the camera, snapped to a texel.
    Vec3 focus_ls = Vec3(light_axes * Vec4(camera_pos + camera_forward * (s.extent * 0.5f), 1.0f));
    // With a 2048 map, 120 / 2048 gives steps of about 0.059.
    const float texel = 2.0f * s.extent / static_cast<float>(map_size);
    focus_ls.x = std::floor(focus_ls.x / texel) * texel;
    focus_ls.y = std::floor(focus_ls.y / texel) * texel;
    const Vec3 focus = Vec3(glm::inverse(light_axes) * Vec4(focus_ls, 1.0f));
    // Backing off 150 puts the focus about midway in the 1 to 300 depth range.
    const Mat4 light_pose = engine::trs(focus - light_dir * 150.0f, light_rot, Vec3(1.0f));
    s.light_view = gl_view_matrix(light_pose);
    s.view_proj = glm::ortho(-s.extent, s.extent, -s.extent, s.extent, 1.0f, 300.0f) * s.light_view;
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    s.lookup = bias * s.view_proj;
    return s;
}

}  // namespace render
