/*
 * Turns rectangles into triangles in one vertex list, split into runs that can each be drawn with
 * one state. Each quad is first cut to its fill, then clipped, then appended; it extends the last
 * run when their states match and starts a new one otherwise. Plain rectangles borrow a white
 * texel from a texture already in use, so that they can share runs with textured quads.
 */
#include "app/render/ui_batch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace render {

using engine::Vec2;
using engine::Vec4;

// Rounds outwards to whole pixels: 10.2 to 19.5 becomes x 10, width 10. An inverted clip gives
// size 0, as GL rejects a negative scissor size.
ScissorBox scissor_box(const PixelRect& clip) {
    const int x0 = static_cast<int>(std::floor(clip.min.x));
    const int y0 = static_cast<int>(std::floor(clip.min.y));
    const int x1 = static_cast<int>(std::ceil(clip.max.x));
    const int y1 = static_cast<int>(std::ceil(clip.max.y));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {

// a at t = 0 and b at t = 1 exactly, as GLSL's mix gives them.
float mix(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}

}  // namespace

// white_ is kept, so the white texels need not be set again for the next batch.
void UiBatch::clear() {
    vertices_.clear();
    runs_.clear();
}

void UiBatch::add(const PixelRect& rect, const QuadStyle& style, unsigned texture,
                  const PixelRect* clip) {
    const FilledQuad q = cut_to_fill(rect, style);
    if (!q.visible) return;
    const QuadStyle& s = q.style;
    UiRun run;
    run.texture = texture;
    run.radial = s.fill == Fill::Radial360;
    PixelRect shown = q.rect;
    // The part of the quad kept, as fractions of it on each axis.
    Vec2 t0(0.0f), t1(1.0f);
    const Vec2 size = q.rect.max - q.rect.min;
    const bool upright = s.turn == 0.0f && size.x > 0.0f && size.y > 0.0f;
    // An upright quad is cut here to the same whole pixels a scissor would keep, so it carries no
    // scissor that could split the run. Turned quads, and those without area, which would divide
    // by zero below, take the scissor instead.
    if (clip && upright) {
        const ScissorBox b = scissor_box(*clip);
        const Vec2 lo(static_cast<float>(b.x), static_cast<float>(b.y));
        const Vec2 hi(static_cast<float>(b.x + b.width), static_cast<float>(b.y + b.height));
        shown.min = glm::max(q.rect.min, lo);
        shown.max = glm::min(q.rect.max, hi);
        if (shown.min.x >= shown.max.x || shown.min.y >= shown.max.y) return;
        for (int a = 0; a < 2; ++a) {
            // A quad from 0 to 100 clipped at 25 gets t0 = 0.25, and its texture coordinates start
            // a quarter of the way in. Sides left uncut keep exactly 0 or 1.
            if (shown.min[a] > q.rect.min[a]) t0[a] = (shown.min[a] - q.rect.min[a]) / size[a];
            if (shown.max[a] < q.rect.max[a]) t1[a] = (shown.max[a] - q.rect.min[a]) / size[a];
        }
    } else if (clip) {
        run.scissor = scissor_box(*clip);
    }
    const Vec4 fill = run.radial ? Vec4(s.fill_amount, static_cast<float>(s.fill_origin),
                                        s.fill_clockwise ? 1.0f : 0.0f, 0.0f)
                                 : Vec4(0.0f);
    const Vec2 mid = (q.rect.min + q.rect.max) * 0.5f;
    const float cs = std::cos(s.turn), sn = std::sin(s.turn);
    // Corners in strip order (lower left, lower right, upper left, upper
    // right), then the strip's two triangles.
    std::array<UiVertex, 4> corner;
    for (int k = 0; k < 4; ++k) {
        const Vec2 c(static_cast<float>(k & 1), static_cast<float>(k >> 1));
        const Vec2 f(c.x == 0.0f ? t0.x : t1.x, c.y == 0.0f ? t0.y : t1.y);
        UiVertex& v = corner[static_cast<std::size_t>(k)];
        const Vec2 p(c.x == 0.0f ? shown.min.x : shown.max.x,
                     c.y == 0.0f ? shown.min.y : shown.max.y);
        if (s.turn == 0.0f) {
            v.position = p;
        } else {
            // Turned about the middle of the whole quad; `shown` is still all of it here, since
            // only upright quads are cut.
            const Vec2 d = p - mid;
            v.position = mid + Vec2(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
        }
        v.local = f;
        v.uv = Vec2(mix(s.uv.x, s.uv.z, f.x), mix(s.uv.y, s.uv.w, f.y));
        v.color = s.color;
        v.fill = fill;
    }
    run.first = vertices_.size();
    run.count = kQuadVertices;
    for (const int k : {0, 1, 2, 2, 1, 3})
        vertices_.push_back(corner[static_cast<std::size_t>(k)]);
    // Only the last run is tried: joining an earlier one would change the drawing order of
    // overlapping quads. The new vertices directly follow that run's, so raising its count is
    // enough.
    if (!runs_.empty() && runs_.back().same_state(run))
        runs_.back().count += kQuadVertices;
    else
        runs_.push_back(std::move(run));
}

void UiBatch::add_plain(const PixelRect& rect, const QuadStyle& style, const PixelRect* clip) {
    QuadStyle s = style;
    unsigned texture = 0;
    if (!white_.empty()) {
        const WhiteTexel* w = &white_.front();
        if (!runs_.empty()) {
            // Prefers the white texel in the last run's texture, so the rectangle can join that
            // run if the rest of its state matches too; otherwise the first one serves.
            for (const WhiteTexel& t : white_)
                if (t.texture == runs_.back().texture) w = &t;
        }
        texture = w->texture;
        // Both uv corners are the same point, so the whole rectangle samples that one texel
        // position.
        s.uv = Vec4(w->uv, w->uv);
    }
    add(rect, s, texture, clip);
}

}  // namespace render
