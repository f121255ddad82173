/*
 * Builds each primitive listed in a table and checks the mesh data itself, with no renderer or GL
 * context. The first test compares the bounds with expected extents, then walks the index list
 * three at a time to check winding and normals per triangle. The second compares index counts
 * across segment counts and shapes.
 */
#include <gtest/gtest.h>

#include "app/render/meshes.hpp"

namespace {

using engine::Primitive;
using engine::Vec3;

struct Expected {
    Primitive primitive;
    Vec3 min, max;
};

TEST(PrimitiveMeshes, SizesNormalsIndicesAndFrontFaceWinding) {
    const Expected cases[] = {
        {Primitive::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {Primitive::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {Primitive::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
        {Primitive::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
        {Primitive::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
        {Primitive::Dome, {-0.5f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(std::string(engine::primitive_name(c.primitive)));
        const render::MeshData m = render::build_primitive(c.primitive, 16);
        ASSERT_FALSE(m.indices.empty());
        // The loop below reads i, i + 1 and i + 2 together, so a partial triangle must stop the
        // test here.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.bounds_min[k], c.min[k], 1e-4f);
            EXPECT_NEAR(m.bounds_max[k], c.max[k], 1e-4f);
        }
        const Vec3 centre = (c.min + c.max) * 0.5f;
        int front_faces = 0, outward = 0, triangles = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i], m.vertices.size());
            ASSERT_LT(m.indices[i + 1], m.vertices.size());
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const auto& a = m.vertices[m.indices[i]];
            const auto& b = m.vertices[m.indices[i + 1]];
            const auto& cc = m.vertices[m.indices[i + 2]];
            // Unnormalised on purpose: its length is twice the triangle's area, which exposes
            // slivers, and the winding check needs only its sign. The same goes for the summed
            // normals.
            const Vec3 n = glm::cross(b.position - a.position, cc.position - a.position);
            ASSERT_GT(glm::length(n), 1e-7f) << "degenerate triangle " << i / 3;
            const Vec3 avg_normal = a.normal + b.normal + cc.normal;
            ++triangles;
            // Left-handed front faces: the right-hand cross points inward.
            if (glm::dot(n, avg_normal) < 0.0f) ++front_faces;
            const Vec3 mid = (a.position + b.position + cc.position) / 3.0f;
            // Flat shapes give exactly the limit case: for the plane, mid - centre lies in the
            // surface, so its dot with the normal is 0. The small negative tolerance lets that and
            // rounding pass.
            if (glm::dot(mid - centre, avg_normal) >= -1e-5f) ++outward;
        }
        EXPECT_EQ(front_faces, triangles);
        EXPECT_EQ(outward, triangles);  // normals point away from the middle
        for (const auto& v : m.vertices)
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
}

TEST(PrimitiveMeshes, RoundShapesUseTheSegmentCount) {
    const auto coarse = render::build_primitive(Primitive::Sphere, 8);
    const auto fine = render::build_primitive(Primitive::Sphere, 32);
    // Segments go up fourfold, so strictly more than four times the indices means the sphere gets
    // finer in both directions, not just around.
    EXPECT_GT(fine.indices.size(), coarse.indices.size() * 4);
    // Fewer than three segments is raised to three rather than making nothing.
    EXPECT_FALSE(render::build_primitive(Primitive::Cylinder, 1).indices.empty());
    // Six faces of two triangles with three indices each: 6 * 2 * 3 = 36.
    EXPECT_EQ(render::build_primitive(Primitive::Box).indices.size(), 36u);
    // A dome is half a sphere (and its base).
    EXPECT_LT(render::build_primitive(Primitive::Dome, 24).indices.size(),
              render::build_primitive(Primitive::Sphere, 24).indices.size() * 6 / 10);
}

}  // namespace
