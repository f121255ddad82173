#include "app/render/occlusion.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;

std::array<Vec4, 8> clip_corners(const Mat4& to_clip, Vec3 lo, Vec3 hi) {
    std::array<Vec4, 8> c;
    for (int i = 0; i < 8; ++i) {
        const Vec3 p((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        c[static_cast<std::size_t>(i)] = to_clip * Vec4(p, 1.0f);
    }
    return c;
}

// The box's faces as corner indices (bit 0: x, bit 1: y, bit 2: z), each
// going round its face.
constexpr std::array<std::array<int, 4>, 6> kFaces{{
    {0, 2, 6, 4},  // -x
    {1, 5, 7, 3},  // +x
    {0, 4, 5, 1},  // -y
    {2, 3, 7, 6},  // +y
    {0, 1, 3, 2},  // -z
    {4, 6, 7, 5},  // +z
}};

// Distance in front of OpenGL's near plane (z = -w), >= 0 inside.
float near_distance(const Vec4& c) {
    return c.z + c.w;
}

}  // namespace

void OcclusionBuffer::reset(const Mat4& view_proj, Vec3 eye, int width, int height) {
    view_proj_ = view_proj;
    eye_ = eye;
    // How far the near plane's corners lie from the eye.
    const Mat4 to_world = glm::inverse(view_proj);
    near_reach_ = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const Vec4 c = to_world * Vec4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, -1.0f, 1.0f);
        if (std::abs(c.w) > 1e-12f)
            near_reach_ = std::max(near_reach_, glm::length(Vec3(c) / c.w - eye));
    }
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    inverse_depth_.assign(static_cast<std::size_t>(width_ * height_), 0.0f);
}

void OcclusionBuffer::add_box(const Mat4& model, Vec3 local_min, Vec3 local_max) {
    const std::array<Vec4, 8> corners = clip_corners(view_proj_ * model, local_min, local_max);
    // A box the view starts in or at (the eye or its near plane inside it)
    // hides nothing: the driver cuts its faces open there and the view sees
    // out through them. Its local frame may be scaled: the reach is grown
    // per axis.
    const Vec3 eye = Vec3(glm::inverse(model) * Vec4(eye_, 1.0f));
    bool around_eye = true;
    for (int a = 0; a < 3 && around_eye; ++a) {
        const float grow = near_reach_ / std::max(glm::length(Vec3(model[a])), 1e-6f);
        around_eye = eye[a] >= local_min[a] - grow && eye[a] <= local_max[a] + grow;
    }
    if (around_eye) return;
    // Every face, the far ones too: each face is taken only where it covers
    // whole pixels, so the near faces leave a seam of pixels along the edges
    // where they meet, and the far faces (farther, still in front of what the
    // box hides) fill it.
    for (const auto& face : kFaces) {
        // The face cut at the near plane (one plane: the polygon stays convex).
        clipped_.clear();
        for (int k = 0; k < 4; ++k) {
            const Vec4& a = corners[static_cast<std::size_t>(face[static_cast<std::size_t>(k)])];
            const Vec4& b =
                corners[static_cast<std::size_t>(face[static_cast<std::size_t>((k + 1) % 4)])];
            const float da = near_distance(a), db = near_distance(b);
            if (da >= 0.0f) clipped_.push_back(a);
            if ((da >= 0.0f) != (db >= 0.0f)) clipped_.push_back(a + (b - a) * (da / (da - db)));
        }
        if (clipped_.size() < 3) continue;
        screen_.clear();
        bool usable = true;
        for (const Vec4& c : clipped_) {
            if (!(c.w > 1e-6f)) {
                usable = false;  // not a perspective view, or on the eye itself
                break;
            }
            const double inv = 1.0 / static_cast<double>(c.w);
            screen_.push_back({(static_cast<double>(c.x) * inv * 0.5 + 0.5) * width_,
                               (static_cast<double>(c.y) * inv * 0.5 + 0.5) * height_, inv});
        }
        if (usable) fill_polygon(screen_);
    }
}

void OcclusionBuffer::fill_polygon(const std::vector<ScreenPoint>& poly) {
    const std::size_t n = poly.size();
    double area = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const ScreenPoint& p = poly[i];
        const ScreenPoint& q = poly[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    if (std::abs(area) < 1e-6) return;  // edge-on
    const double side = area > 0.0 ? 1.0 : -1.0;

    // Edge functions a x + b y + c, positive inside; a pixel is taken only
    // when its whole square is inside (the centre at least half the square's
    // reach from every edge).
    struct Edge {
        double a, b, c, reach;
    };
    std::array<Edge, 8> edges{};
    if (n > edges.size()) return;
    for (std::size_t i = 0; i < n; ++i) {
        const ScreenPoint& p = poly[i];
        const ScreenPoint& q = poly[(i + 1) % n];
        const double a = -(q.y - p.y) * side;
        const double b = (q.x - p.x) * side;
        edges[i] = {a, b, -(a * p.x + b * p.y), 0.5 * (std::abs(a) + std::abs(b))};
    }

    // 1 / w over the face: a plane on screen, fitted to the widest triangle
    // of the polygon's vertices.
    std::size_t best = 1;
    double best_det = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double det = (poly[i].x - poly[0].x) * (poly[i + 1].y - poly[0].y) -
                           (poly[i + 1].x - poly[0].x) * (poly[i].y - poly[0].y);
        if (std::abs(det) > std::abs(best_det)) {
            best_det = det;
            best = i;
        }
    }
    if (std::abs(best_det) < 1e-9) return;
    const ScreenPoint& p0 = poly[0];
    const ScreenPoint& p1 = poly[best];
    const ScreenPoint& p2 = poly[best + 1];
    const double d1x = p1.x - p0.x, d1y = p1.y - p0.y, d2x = p2.x - p0.x, d2y = p2.y - p0.y;
    const double dv1 = p1.inverse_w - p0.inverse_w, dv2 = p2.inverse_w - p0.inverse_w;
    const double ga = (dv1 * d2y - dv2 * d1y) / best_det;
    const double gb = (dv2 * d1x - dv1 * d2x) / best_det;
    const double gc = p0.inverse_w - ga * p0.x - gb * p0.y;
    // The farthest point of a pixel's square lies half a pixel's reach away.
    const double depth_reach = 0.5 * (std::abs(ga) + std::abs(gb));

    double min_x = poly[0].x, max_x = poly[0].x, min_y = poly[0].y, max_y = poly[0].y;
    for (const ScreenPoint& p : poly) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    const int x0 = static_cast<int>(std::max(0.0, std::floor(min_x)));
    const int x1 = static_cast<int>(std::min(static_cast<double>(width_), std::ceil(max_x)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(min_y)));
    const int y1 = static_cast<int>(std::min(static_cast<double>(height_), std::ceil(max_y)));
    for (int y = y0; y < y1; ++y) {
        const double cy = y + 0.5;
        // The row's pixel centres inside every edge form one span (the
        // polygon is convex): each edge bounds it on one side.
        double lo = x0 + 0.5, hi = x1 - 0.5;
        for (std::size_t i = 0; i < n && lo <= hi; ++i) {
            const Edge& e = edges[i];
            const double rest = e.reach - e.b * cy - e.c;  // needs a * x >= rest
            if (e.a > 0.0)
                lo = std::max(lo, rest / e.a);
            else if (e.a < 0.0)
                hi = std::min(hi, rest / e.a);
            else if (rest > 0.0)
                hi = lo - 1.0;  // a level edge the row is outside of
        }
        if (lo > hi) continue;
        const int first = std::max(x0, static_cast<int>(std::ceil(lo - 0.5)));
        const int last = std::min(x1 - 1, static_cast<int>(std::floor(hi - 0.5)));
        float* row = &inverse_depth_[static_cast<std::size_t>(y * width_)];
        for (int x = first; x <= last; ++x) {
            const double far = ga * (x + 0.5) + gb * cy + gc - depth_reach;
            if (far > 0.0) row[x] = std::max(row[x], static_cast<float>(far));
        }
    }
}

bool OcclusionBuffer::may_be_visible(const Mat4& model, Vec3 local_min, Vec3 local_max) const {
    const std::array<Vec4, 8> corners = clip_corners(view_proj_ * model, local_min, local_max);
    double min_x = 0.0, max_x = 0.0, min_y = 0.0, max_y = 0.0, nearest = 0.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec4& c = corners[i];
        // Reaching past the near plane or behind the eye: no bound on screen.
        if (near_distance(c) < 0.0f || !(c.w > 1e-6f)) return true;
        const double inv = 1.0 / static_cast<double>(c.w);
        const double x = (static_cast<double>(c.x) * inv * 0.5 + 0.5) * width_;
        const double y = (static_cast<double>(c.y) * inv * 0.5 + 0.5) * height_;
        if (i == 0) {
            min_x = max_x = x;
            min_y = max_y = y;
            nearest = inv;
        } else {
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
            nearest = std::max(nearest, inv);
        }
    }
    // Every pixel the rectangle touches.
    const int x0 = static_cast<int>(std::max(0.0, std::floor(min_x)));
    const int x1 = static_cast<int>(std::min(width_ - 1.0, std::floor(max_x)));
    const int y0 = static_cast<int>(std::max(0.0, std::floor(min_y)));
    const int y1 = static_cast<int>(std::min(height_ - 1.0, std::floor(max_y)));
    if (x0 > x1 || y0 > y1) return true;  // off the image: for the view's own test
    // Hidden where an occluder is nearer than the box's nearest corner; a
    // hair of margin keeps a face lying on an occluder's face visible.
    const float needed = static_cast<float>(nearest * (1.0 + 1e-5));
    for (int y = y0; y <= y1; ++y) {
        const float* row = &inverse_depth_[static_cast<std::size_t>(y * width_)];
        for (int x = x0; x <= x1; ++x)
            if (row[x] <= needed) return true;
    }
    return false;
}

}  // namespace render
