#pragma once
// The sun's view for the shadow map: an orthographic box around the camera's
// neighbourhood, looking along the light, that follows the camera in whole
// shadow-map texels so shadow edges stay put instead of crawling as it moves.
#include "engine/math/math.hpp"

namespace render {

struct ShadowView {
    engine::Mat4 light_view{1.0f};              // world to the light's eye space
    engine::Mat4 view_proj{1.0f};               // world to the shadow map's clip space
    engine::Mat4 lookup{1.0f};                  // world to shadow-map texture coordinates and depth
    engine::Vec3 light_dir{0.0f, -1.0f, 0.0f};  // the direction light travels, unit
    float extent = 60.0f;                       // half the box's width and height, metres

    // Whether a caster whose bounds are the sphere `centre`, `radius` (world)
    // can reach the map.
    bool reaches(engine::Vec3 centre, float radius) const;
};

// The box for a camera at `camera_pos` looking along `camera_forward`, in a
// map of `map_size` texels a side.
ShadowView make_shadow_view(engine::Vec3 camera_pos, engine::Vec3 camera_forward,
                            engine::Vec3 light_dir, int map_size);

}  // namespace render
