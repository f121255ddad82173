#pragma once
// A coarse depth image of the large solid boxes in front of a camera (the
// buildings along a street), so the meshes they hide can be left out before
// the driver sees them: software GL pays for every triangle on the calling
// thread, hidden or not, and a street view hides most of the city.
//
// The test errs only towards "may be visible": a pixel holds an occluder
// only where the box's face covers the whole pixel, at the face's farthest
// depth over that pixel, and a tested box is checked over every pixel its
// projected corners' rectangle touches, at its nearest corner's depth. So a
// box is reported hidden only when boxes nearer than all of it cover every
// pixel it could reach.
//
// Depths are stored as 1 / w of OpenGL's clip coordinates (the distance in
// front of the camera's plane): linear over a face on screen, larger nearer.
#include <vector>

#include "engine/math/math.hpp"

namespace render {

class OcclusionBuffer {
public:
    // Starts over for one perspective view from `eye` (world): `view_proj`
    // maps the world to OpenGL's clip space; the image is width x height
    // pixels over the whole view (>= 1).
    void reset(const engine::Mat4& view_proj, engine::Vec3 eye, int width, int height);

    // A solid box: the local box [local_min, local_max] placed by `model`.
    void add_box(const engine::Mat4& model, engine::Vec3 local_min, engine::Vec3 local_max);

    // False only when the boxes added so far hide all of this box.
    bool may_be_visible(const engine::Mat4& model, engine::Vec3 local_min,
                        engine::Vec3 local_max) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // 1 / w of the nearest occluder fully covering pixel (x, y), 0 for none.
    float inverse_depth(int x, int y) const {
        return inverse_depth_[static_cast<std::size_t>(y * width_ + x)];
    }

private:
    struct ScreenPoint {
        double x, y, inverse_w;
    };
    void fill_polygon(const std::vector<ScreenPoint>& polygon);

    engine::Mat4 view_proj_{1.0f};
    engine::Vec3 eye_{0.0f};
    float near_reach_ = 0.0f;  // metres from the eye to the near plane's corners
    int width_ = 0, height_ = 0;
    std::vector<float> inverse_depth_;
    // Scratch space, kept between calls.
    std::vector<engine::Vec4> clipped_, next_;
    std::vector<ScreenPoint> screen_;
};

}  // namespace render
