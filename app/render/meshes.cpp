#include "app/render/meshes.hpp"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds triangle (a, b, c) given counter-clockwise about `outward` in the usual
// right-hand sense, stored reversed to get the left-handed front-face winding.
void add_triangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    m.indices.push_back(a);
    m.indices.push_back(c);
    m.indices.push_back(b);
}

std::uint32_t add_vertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// A flat quad with corners origin, origin+u, origin+u+v, origin+v; its normal is
// cross(u, v) normalised (right-hand rule).
void add_face(MeshData& m, Vec3 origin, Vec3 u, Vec3 v, Vec2 uv_scale = Vec2(1.0f)) {
    const Vec3 n = glm::normalize(glm::cross(u, v));
    const auto i0 = add_vertex(m, origin, n, Vec2(0, 0));
    const auto i1 = add_vertex(m, origin + u, n, Vec2(uv_scale.x, 0));
    const auto i2 = add_vertex(m, origin + u + v, n, uv_scale);
    const auto i3 = add_vertex(m, origin + v, n, Vec2(0, uv_scale.y));
    add_triangle(m, i0, i1, i2);
    add_triangle(m, i0, i2, i3);
}

void build_box(MeshData& m) {
    const float h = 0.5f;
    // Each face: origin corner and two edges with cross(u, v) pointing outward.
    add_face(m, {h, -h, -h}, {0, 1, 0}, {0, 0, 1});   // +X
    add_face(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0});  // -X
    add_face(m, {-h, h, -h}, {0, 0, 1}, {1, 0, 0});   // +Y
    add_face(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1});  // -Y
    add_face(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0});   // +Z
    add_face(m, {-h, -h, -h}, {0, 1, 0}, {1, 0, 0});  // -Z
}

// A surface of revolution about Y from a profile of (radius, y, normal radial,
// normal y) rings, bottom to top.
struct Ring {
    float radius, y, nr, ny, v;
};

void add_revolution(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), cz = std::sin(a);
            Vec3 n(r.nr * cx, r.ny, r.nr * cz);
            const float len = glm::length(n);
            n = len > 0.0f ? n / len : Vec3(0, r.ny >= 0 ? 1.0f : -1.0f, 0);
            add_vertex(m, {r.radius * cx, r.y, r.radius * cz}, n,
                       {static_cast<float>(s) / static_cast<float>(segments), r.v});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            const auto a =
                base + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(s);
            const auto b = a + 1;
            const auto c = a + row;
            const auto d = c + 1;
            // The angle runs from +X towards +Z; with Y up, (a, c, b) turns
            // counter-clockwise about the outward normal in the right-hand sense.
            if (rings[i].radius > 0.0f) add_triangle(m, a, c, b);
            if (rings[i + 1].radius > 0.0f) add_triangle(m, b, c, d);
        }
    }
}

void add_disc(MeshData& m, float y, float radius, bool up, int segments) {
    const Vec3 n(0, up ? 1.0f : -1.0f, 0);
    const auto centre = add_vertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        add_vertex(m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) {
        const auto a = first + static_cast<std::uint32_t>(s);
        // Angle from +X to +Z turns clockwise seen from +Y (right-hand sense).
        if (up)
            add_triangle(m, centre, a + 1, a);
        else
            add_triangle(m, centre, a, a + 1);
    }
}

std::vector<Ring> hemisphere_rings(float radius, float centre_y, bool top, int steps, float v0,
                                   float v1) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // Bottom cap: from the pole (-90 degrees) to the equator; top: equator to pole.
        const float lat = top ? t * kPi / 2.0f : -kPi / 2.0f + t * kPi / 2.0f;
        const float r = radius * std::cos(lat);
        rings.push_back({i == (top ? steps : 0) ? 0.0f : r, centre_y + radius * std::sin(lat),
                         std::cos(lat), std::sin(lat), v0 + (v1 - v0) * t});
    }
    return rings;
}

}  // namespace

MeshData build_primitive(engine::Primitive primitive, int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    switch (primitive) {
        case engine::Primitive::Box:
            build_box(m);
            break;
        case engine::Primitive::Sphere: {
            auto rings = hemisphere_rings(0.5f, 0.0f, false, segments / 2, 0.0f, 0.5f);
            auto top = hemisphere_rings(0.5f, 0.0f, true, segments / 2, 0.5f, 1.0f);
            rings.insert(rings.end(), top.begin() + 1, top.end());
            add_revolution(m, rings, segments);
            break;
        }
        case engine::Primitive::Cylinder:
            add_revolution(m, {{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}}, segments);
            add_disc(m, 1.0f, 0.5f, true, segments);
            add_disc(m, -1.0f, 0.5f, false, segments);
            break;
        case engine::Primitive::Capsule: {
            auto rings = hemisphere_rings(0.5f, -0.5f, false, segments / 4 + 1, 0.0f, 0.25f);
            auto top = hemisphere_rings(0.5f, 0.5f, true, segments / 4 + 1, 0.75f, 1.0f);
            rings.insert(rings.end(), top.begin(), top.end());
            add_revolution(m, rings, segments);
            break;
        }
        case engine::Primitive::Dome:
            add_revolution(m, hemisphere_rings(0.5f, 0.0f, true, segments / 2, 0.0f, 1.0f),
                           segments);
            add_disc(m, 0.0f, 0.5f, false, segments);
            break;
        case engine::Primitive::Plane:
            add_face(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, Vec2(10.0f));
            break;
        case engine::Primitive::Quad:
            add_face(m, {-0.5f, -0.5f, 0}, {0, 1, 0}, {1, 0, 0});
            // UVs of a quad run with X and Y.
            for (auto& v : m.vertices)
                v.uv = Vec2(v.position.x + 0.5f, v.position.y + 0.5f);
            break;
    }
    if (!m.vertices.empty()) {
        m.bounds_min = m.bounds_max = m.vertices.front().position;
        for (const auto& v : m.vertices) {
            m.bounds_min = glm::min(m.bounds_min, v.position);
            m.bounds_max = glm::max(m.bounds_max, v.position);
        }
    }
    return m;
}

}  // namespace render
