#include "app/render/map_marks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace render {

using engine::Vec2;
using engine::Vec4;

namespace {

constexpr const char* kMapMarksVertex = R"(
layout(location = 0) in vec2 a_position;  // pixels, origin bottom left
layout(location = 1) in vec4 a_colour;
uniform vec2 u_size;
out vec4 v_colour;
void main() {
    v_colour = a_colour;
    gl_Position = vec4(a_position / u_size * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kMapMarksFragment = R"(
in vec4 v_colour;
out vec4 frag_color;
void main() { frag_color = v_colour; }
)";

// The dark rim around every shape, so marks read on streets, grass and water.
const Vec4 kOutline(0.05f, 0.06f, 0.08f, 0.9f);
// Sides of a dot; at 10-20 pixels across an octagon reads as round.
constexpr int kDotSides = 8;

bool finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

struct Builder {
    std::vector<MapVertex>& out;

    void tri(Vec2 a, Vec2 b, Vec2 c, Vec4 colour) {
        out.push_back({a, colour});
        out.push_back({b, colour});
        out.push_back({c, colour});
    }
    // A fan round `centre` through `points` (a convex outline, in order).
    template <std::size_t N>
    void fan(Vec2 centre, const std::array<Vec2, N>& points, Vec4 colour) {
        for (std::size_t i = 0; i < N; ++i)
            tri(centre, points[i], points[(i + 1) % N], colour);
    }
    void dot(Vec2 c, float radius, Vec4 colour) {
        std::array<Vec2, kDotSides> p;
        for (int i = 0; i < kDotSides; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / kDotSides;
            p[static_cast<std::size_t>(i)] = c + Vec2(std::cos(a), std::sin(a)) * radius;
        }
        fan(c, p, colour);
    }
    void diamond(Vec2 c, float radius, Vec4 colour) {
        fan(c,
            std::array<Vec2, 4>{c + Vec2(0.0f, radius), c + Vec2(radius, 0.0f),
                                c + Vec2(0.0f, -radius), c + Vec2(-radius, 0.0f)},
            colour);
    }
    // An arrowhead of `length` pointing along `dir` (unit), centred on `c`:
    // tip, two back corners and a notch between them.
    void arrow(Vec2 c, Vec2 dir, float length, Vec4 colour) {
        const Vec2 side(dir.y, -dir.x);
        const Vec2 tip = c + dir * (length * 0.5f);
        const Vec2 back = c - dir * (length * 0.5f);
        const Vec2 notch = c - dir * (length * 0.2f);
        const Vec2 left = back - side * (length * 0.42f);
        const Vec2 right = back + side * (length * 0.42f);
        tri(tip, notch, left, colour);
        tri(tip, right, notch, colour);
    }
    // A straight piece of line from a to b, `half` pixels either side.
    void segment(Vec2 a, Vec2 b, float half, Vec4 colour) {
        const Vec2 d = b - a;
        const float len = glm::length(d);
        if (!(len > 1e-4f)) return;
        const Vec2 n = Vec2(-d.y, d.x) / len * half;
        tri(a - n, a + n, b + n, colour);
        tri(a - n, b + n, b - n, colour);
    }
};

// The route: an outline, then the line over it; the joints are filled with
// dots so corners have no notch.
void build_route(const engine::MapMarks& marks, const engine::MapFrame& frame, Builder& b) {
    std::vector<Vec2> points;
    points.reserve(marks.route.size());
    for (const engine::Vec3& w : marks.route) {
        const Vec2 p = frame.to_image(w);
        if (finite(p)) points.push_back(p);
    }
    if (points.size() < 2) return;
    const float half = std::max(1.0f, marks.route_width * frame.size.y * 0.5f);
    const float rim = std::max(1.0f, half * 0.4f);
    for (int pass = 0; pass < 2; ++pass) {
        const float h = pass == 0 ? half + rim : half;
        const Vec4 colour = pass == 0 ? kOutline : marks.route_colour;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            b.segment(points[i], points[i + 1], h, colour);
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            b.dot(points[i], h, colour);
    }
}

void build_mark(const engine::MapMark& m, const engine::MapFrame& frame, Builder& b) {
    const Vec2 p = frame.to_image(m.position);
    if (!finite(p) || !std::isfinite(m.size) || !(m.size > 0.0f)) return;
    const float across = std::max(3.0f, m.size * frame.size.y);
    const float rim = std::max(1.0f, across * 0.12f);
    if (!frame.contains(p, -across)) {
        if (!m.pin_to_edge) return;
    }
    if (m.pin_to_edge && !frame.contains(p, across * 0.5f)) {
        // Off the image (or under its rim): an arrow at the edge pointing out
        // towards it, a little larger than the mark so it catches the eye.
        // Held in by half the outlined arrow's length and a pixel, so none of
        // it is cut off by the image's edge whichever way it points.
        const float len = across * 1.25f;
        const float outlined = len + 2.0f * rim;
        const engine::EdgePin pin = engine::pin_inside(frame, p, outlined * 0.5f + 1.0f);
        b.arrow(pin.at, pin.direction, outlined, kOutline);
        b.arrow(pin.at, pin.direction, len, m.colour);
        return;
    }
    switch (m.shape) {
        case engine::MapMarkShape::Dot:
            b.dot(p, across * 0.5f + rim, kOutline);
            b.dot(p, across * 0.5f, m.colour);
            break;
        case engine::MapMarkShape::Diamond:
            b.diamond(p, across * 0.6f + rim, kOutline);
            b.diamond(p, across * 0.6f, m.colour);
            break;
        case engine::MapMarkShape::Arrow: {
            const Vec2 dir =
                std::isfinite(m.heading) ? frame.image_direction(m.heading) : Vec2(0.0f, 1.0f);
            b.arrow(p, dir, across + 2.5f * rim, kOutline);
            b.arrow(p, dir, across, m.colour);
            break;
        }
    }
}

}  // namespace

void build_map_drawing(const engine::MapMarks& marks, const engine::MapFrame& frame,
                       MapDrawing& out) {
    out.clear();
    Builder b{out.triangles};
    build_route(marks, frame, b);
    out.route_vertices = out.triangles.size();
    for (const engine::MapLabel& l : marks.labels) {
        if (l.text.empty() || !std::isfinite(l.size) || !(l.size > 0.0f)) continue;
        const Vec2 p = frame.to_image(l.position);
        if (!finite(p) || !frame.contains(p)) continue;
        const float h = std::max(8.0f, l.size * frame.size.y);
        // Centred on the place just above it (below it near the top edge),
        // moved in from a side edge far enough for the text to show whole:
        // about 0.6 of its height a character in the default font. The box is
        // as wide as the image, so the text never wraps.
        const float half_text =
            std::min(frame.size.x * 0.5f, 0.3f * h * static_cast<float>(l.text.size()) + 2.0f);
        const float cx = std::clamp(p.x, half_text, frame.size.x - half_text);
        const bool below = p.y + h * 1.4f > frame.size.y;
        const float y0 = below ? p.y - h * 1.4f : p.y + h * 0.2f;
        MapText t;
        t.box.min = Vec2(cx - frame.size.x * 0.5f, y0);
        t.box.max = Vec2(cx + frame.size.x * 0.5f, y0 + h * 1.2f);
        t.text = l.text;
        t.size = static_cast<int>(std::lround(h));
        t.colour = l.colour;
        out.texts.push_back(std::move(t));
    }
    for (const engine::MapMark& m : marks.marks)
        build_mark(m, frame, b);
}

MapMarksPass::~MapMarksPass() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

bool MapMarksPass::init(std::string& error) {
    if (!program_.build("map marks", kMapMarksVertex, kMapMarksFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(MapVertex),
                          reinterpret_cast<void*>(offsetof(MapVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(MapVertex),
                          reinterpret_cast<void*>(offsetof(MapVertex, colour)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void MapMarksPass::upload(const std::vector<MapVertex>& triangles) {
    uploaded_ = triangles.size();
    if (triangles.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(MapVertex)),
                 triangles.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MapMarksPass::draw(std::size_t first, std::size_t last, int width, int height) {
    last = std::min(last, uploaded_);
    if (first >= last) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    program_.set("u_size", Vec2(static_cast<float>(width), static_cast<float>(height)));
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace render
