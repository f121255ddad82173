// The static buffer's layout: what each view's culling and drawing rely on.
#include "app/render/static_world.hpp"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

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

// A view draws each static mesh's faces turned to it from the kept facets:
// exactly the triangles the per-triangle test finds facing it, none twice,
// whether it looks from a corner, straight down a wall, from above
// (orthographic) or from under a plane.
TEST(StaticWorld, AViewGetsExactlyTheFacesTurnedToItFromTheFacets) {
    const render::MeshData box = render::build_primitive(engine::Primitive::Box);
    const render::MeshData plane = render::build_primitive(engine::Primitive::Plane);
    render::StaticWorldData world;
    // Turned and stretched, so a face's plane is not an axis of the world.
    StaticItem turned = placed(box, Vec3(10.0f, 3.0f, -4.0f), Vec3(6.0f, 2.0f, 3.0f), 0);
    turned.model = glm::rotate(turned.model, 0.6f, glm::normalize(Vec3(0.3f, 1.0f, 0.2f)));
    world.build({turned, placed(plane, Vec3(0.0f), Vec3(3.0f, 1.0f, 3.0f), 0)});
    const auto& v = world.vertices().vertices();
    const auto& idx = world.vertices().indices();
    const StaticItem& b = world.items()[0].mesh == &box ? world.items()[0] : world.items()[1];
    const StaticItem& p = &b == &world.items()[0] ? world.items()[1] : world.items()[0];
    EXPECT_EQ(b.facet_count, 6u) << "a box: six flat faces";
    EXPECT_EQ(p.facet_count, 1u) << "a plane: one";

    const render::FaceCulling from_corner{true, false, Vec3(40.0f, 30.0f, 35.0f), Vec3(0.0f)};
    const render::FaceCulling from_above{true, true, Vec3(0.0f), Vec3(0.0f, -1.0f, 0.0f)};
    const render::FaceCulling from_below{true, false, Vec3(1.0f, -5.0f, 2.0f), Vec3(0.0f)};
    const std::pair<const char*, render::FaceCulling> views[] = {
        {"from a corner", from_corner},
        {"down a wall", {true, false, Vec3(10.0f, 3.0f, 60.0f), Vec3(0.0f)}},
        {"from above", from_above},
        {"from below", from_below}};
    for (const StaticItem* it : {&b, &p}) {
        for (const auto& [name, view] : views) {
            SCOPED_TRACE(std::string(it == &b ? "box " : "plane ") + name);
            // The triangles a per-triangle test keeps, by their three indices.
            std::multiset<std::array<std::uint32_t, 3>> expected, got;
            for (std::size_t t = it->range.first; t < it->range.first + it->range.count; t += 3)
                if (render::faces_view(view, v[idx[t]].position, v[idx[t + 1]].position,
                                       v[idx[t + 2]].position))
                    expected.insert({idx[t], idx[t + 1], idx[t + 2]});
            std::vector<std::uint32_t> stream{99u};  // appends after what is there
            const render::BatchRange r = world.append_facing(*it, view, stream);
            EXPECT_EQ(r.first, 1u);
            ASSERT_EQ(r.first + r.count, stream.size());
            for (std::size_t t = r.first; t + 2 < stream.size(); t += 3)
                got.insert({stream[t], stream[t + 1], stream[t + 2]});
            EXPECT_EQ(got, expected);
        }
        // Without culling, every face.
        std::vector<std::uint32_t> all;
        EXPECT_EQ(world.append_facing(*it, render::FaceCulling{}, all).count, it->range.count);
    }
    // The views really differ: three faces from a corner, one from above.
    std::vector<std::uint32_t> s;
    EXPECT_EQ(world.append_facing(p, from_below, s).count, 0u);
    EXPECT_EQ(world.append_facing(p, from_above, s).count, 6u);
    EXPECT_EQ(world.append_facing(b, from_corner, s).count, 18u);
}
