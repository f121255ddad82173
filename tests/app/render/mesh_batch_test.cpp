#include "app/render/mesh_batch.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/math/math.hpp"

namespace {

using engine::Mat4;
using engine::Vec3;
using engine::Vec4;
using render::BatchRange;
using render::FaceCulling;
using render::MeshBatchData;

// The outward normal of batch triangle t (the vertices carry the face's
// normal: primitives have flat faces or smooth ones whose normals all lean
// outwards).
Vec3 face_normal(const MeshBatchData& b, std::size_t first_index) {
    const auto& v = b.vertices();
    const auto& i = b.indices();
    return v[i[first_index]].normal + v[i[first_index + 1]].normal + v[i[first_index + 2]].normal;
}

TEST(MeshBatch, PlacesVerticesInTheWorldWithTheirAppearance) {
    MeshBatchData b;
    const render::MeshData box = render::build_primitive(engine::Primitive::Box);
    const Mat4 model = engine::trs(Vec3(10.0f, 0.0f, 0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f),
                                   Vec3(2.0f, 1.0f, 1.0f));
    b.add(box, model, glm::mat3(1.0f), Vec4(1.0f, 0.0f, 0.0f, 1.0f), Vec3(0.0f), {1.0f, 1.0f});
    const BatchRange second = b.add(box, Mat4(1.0f), glm::mat3(1.0f), Vec4(0.0f, 1.0f, 0.0f, 1.0f),
                                    Vec3(0.5f), {3.0f, 2.0f});
    EXPECT_EQ(second.first, box.indices.size());
    EXPECT_EQ(second.count, box.indices.size());
    ASSERT_EQ(b.vertices().size(), 2 * box.vertices.size());
    // Index t of each range stands for the mesh's index t.
    for (std::size_t t = 0; t < box.indices.size(); ++t) {
        const render::Vertex& original = box.vertices[box.indices[t]];
        const render::BatchVertex& placed = b.vertices()[b.indices()[t]];
        EXPECT_NEAR(placed.position.x, 10.0f + 2.0f * original.position.x, 1e-5f);
        EXPECT_EQ(placed.color, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
        const render::BatchVertex& plain = b.vertices()[b.indices()[second.first + t]];
        EXPECT_EQ(plain.position, original.position);
        EXPECT_EQ(plain.uv, original.uv * engine::Vec2(3.0f, 2.0f));  // tiled
        EXPECT_EQ(plain.emissive, Vec3(0.5f));
    }
}

// A view keeps exactly the faces turned towards it, and only their vertices.
TEST(MeshBatch, FacesTurnedAwayFromTheViewAreLeftOut) {
    const render::MeshData box = render::build_primitive(engine::Primitive::Box);
    struct Case {
        std::string name;
        FaceCulling view;
        int faces;  // of the box's six that show
    };
    FaceCulling front;  // straight in front of the -Z face
    front.on = true;
    front.eye = Vec3(0.0f, 0.0f, -5.0f);
    FaceCulling corner = front;  // off a corner: three faces
    corner.eye = Vec3(4.0f, 3.0f, -5.0f);
    FaceCulling above;  // a map camera looking down at a slant: top, -X and -Z faces
    above.on = true;
    above.orthographic = true;
    above.forward = glm::normalize(Vec3(0.1f, -1.0f, 0.2f));
    FaceCulling down = above;  // straight down: only the top, the sides are edge-on
    down.forward = Vec3(0.0f, -1.0f, 0.0f);
    const Case cases[] = {
        {"front", front, 1}, {"corner", corner, 3}, {"above", above, 3}, {"down", down, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBatchData b;
        const BatchRange r =
            b.add(box, Mat4(1.0f), glm::mat3(1.0f), Vec4(1.0f), Vec3(0.0f), {1.0f, 1.0f}, c.view);
        EXPECT_EQ(r.count, static_cast<std::size_t>(c.faces) * 6);  // two triangles a face
        EXPECT_EQ(b.vertices().size(), static_cast<std::size_t>(c.faces) * 4);
        std::set<std::uint32_t> used(b.indices().begin(), b.indices().end());
        EXPECT_EQ(used.size(), b.vertices().size()) << "every vertex kept is used";
        for (std::size_t t = r.first; t < r.first + r.count; t += 3) {
            const Vec3 n = face_normal(b, t);
            const Vec3 to_face = c.view.orthographic
                                     ? c.view.forward
                                     : b.vertices()[b.indices()[t]].position - c.view.eye;
            EXPECT_LE(glm::dot(n, to_face), 0.0f) << "a kept face looks at the view";
        }
    }
    // Seen from below, a plane shows nothing; without culling, everything.
    const render::MeshData plane = render::build_primitive(engine::Primitive::Plane);
    FaceCulling below;
    below.on = true;
    below.eye = Vec3(0.0f, -3.0f, 0.0f);
    MeshBatchData b;
    EXPECT_EQ(
        b.add(plane, Mat4(1.0f), glm::mat3(1.0f), Vec4(1.0f), Vec3(0.0f), {1, 1}, below).count, 0u);
    EXPECT_TRUE(b.vertices().empty());
    EXPECT_EQ(b.add(plane, Mat4(1.0f), glm::mat3(1.0f), Vec4(1.0f), Vec3(0.0f), {1, 1}).count,
              plane.indices.size());
}

}  // namespace
