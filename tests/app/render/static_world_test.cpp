// The static buffer's layout: what each view's culling and drawing rely on.
#include "app/render/static_world.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/meshes.hpp"

namespace {

using engine::Mat4;
using engine::Vec3;
using render::StaticItem;

StaticItem placed(const render::MeshData& mesh, Vec3 at, Vec3 scale, unsigned texture) {
    StaticItem it;
    it.mesh = &mesh;
    it.model = glm::scale(glm::translate(Mat4(1.0f), at), scale);
    it.texture = texture;
    return it;
}

TEST(StaticWorld, EachMeshKeepsItsWorldBoundsAndItsOwnVerticesInItsRange) {
    const render::MeshData box = render::build_primitive(engine::Primitive::Box);
    const render::MeshData plane = render::build_primitive(engine::Primitive::Plane);
    render::StaticWorldData world;
    // Two textures, given out of order, and meshes in cells far apart.
    world.build({placed(box, Vec3(100.0f, 2.0f, 50.0f), Vec3(4.0f, 1.0f, 2.0f), 7),
                 placed(plane, Vec3(0.0f), Vec3(30.0f, 1.0f, 30.0f), 3),
                 placed(box, Vec3(-300.0f, 0.0f, 10.0f), Vec3(1.0f), 7)});
    ASSERT_EQ(world.items().size(), 3u);
    EXPECT_EQ(world.builds(), 1u);
    const auto& v = world.vertices().vertices();
    const auto& idx = world.vertices().indices();
    std::size_t covered = 0;
    for (std::size_t i = 0; i < world.items().size(); ++i) {
        const StaticItem& it = world.items()[i];
        SCOPED_TRACE("item " + std::to_string(i));
        if (i > 0) {
            EXPECT_LE(world.items()[i - 1].texture, it.texture) << "ordered by texture";
        }
        // The bounding sphere holds the placed mesh (never less, or a view
        // would drop it while a corner still shows): centred on its bounds,
        // every vertex of its range inside.
        const Vec3 lo = Vec3(it.model * engine::Vec4(it.mesh->bounds_min, 1.0f));
        const Vec3 hi = Vec3(it.model * engine::Vec4(it.mesh->bounds_max, 1.0f));
        EXPECT_LT(glm::length(it.centre - (lo + hi) * 0.5f), 1e-3f);
        EXPECT_GE(it.radius, glm::length(hi - lo) * 0.5f - 1e-3f);
        ASSERT_EQ(it.range.count, it.mesh->indices.size()) << "every face: the driver culls";
        for (std::size_t k = it.range.first; k < it.range.first + it.range.count; ++k)
            EXPECT_LE(glm::length(v[idx[k]].position - it.centre), it.radius + 1e-3f);
        covered += it.range.count;
    }
    EXPECT_EQ(covered, idx.size()) << "the ranges cover the buffer";
    world.build({});
    EXPECT_TRUE(world.items().empty());
    EXPECT_TRUE(world.vertices().indices().empty());
    EXPECT_EQ(world.builds(), 2u);
}

}  // namespace
