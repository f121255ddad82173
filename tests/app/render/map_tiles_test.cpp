// The minimap tiles' bookkeeping: which tiles a view needs, which are kept,
// which a change of the city or of the map's look forgets. No GL.
#include "app/render/map_tiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::Vec2;
using render::MapTileCache;
using render::MapTileIndex;
using render::MapTilePrint;

// The game's map: 284 x 204 pixels showing 140 m of ground top to bottom.
constexpr float kPixelsPerMetre = 204.0f / 140.0f;

engine::MapFrame map_at(Vec2 centre, float yaw_degrees, Vec2 size = {284.0f, 204.0f}) {
    const float a = glm::radians(yaw_degrees);
    engine::MapFrame f;
    f.centre = centre;
    f.up = Vec2(std::sin(a), std::cos(a));
    f.right = Vec2(f.up.y, -f.up.x);
    f.size = size;
    f.pixels_per_metre = size.y / 140.0f;
    return f;
}

MapTileCache cache_at(float pixels_per_metre) {
    MapTileCache c;
    render::MapTileLook look;
    look.pixels_per_metre = pixels_per_metre;
    c.set_look(look);
    return c;
}

bool listed(const std::vector<MapTileIndex>& list, MapTileIndex i) {
    return std::find(list.begin(), list.end(), i) != list.end();
}

MapTileIndex tile_of(const MapTileCache& c, Vec2 p) {
    return {static_cast<int>(std::floor(p.x / c.tile_metres())),
            static_cast<int>(std::floor(p.y / c.tile_metres()))};
}

// Every pixel of the image, turned any way, lies on a tile the view asks
// for, and the view asks for no tile it does not reach.
TEST(MapTiles, AViewNeedsTheTilesUnderEveryPixelOfItsImageTurnedAnyWay) {
    const MapTileCache c = cache_at(kPixelsPerMetre);
    ASSERT_NEAR(c.tile_metres(), 254.0f / kPixelsPerMetre, 1e-3f);
    struct Case {
        Vec2 centre;
        float yaw;
        Vec2 size;
    };
    const Case cases[] = {
        {{10.0f, 20.0f}, 0.0f, {284.0f, 204.0f}},
        {{c.tile_metres(), c.tile_metres()}, 30.0f, {284.0f, 204.0f}},  // on a corner
        {{-300.0f, 415.0f}, 45.0f, {284.0f, 204.0f}},
        {{-1.0f, -1.0f}, 200.0f, {284.0f, 204.0f}},
        {{500.0f, -70.0f}, 45.0f, {512.0f, 512.0f}},  // the largest image
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "centre " << k.centre.x << "," << k.centre.y << " yaw "
                                        << k.yaw << " size " << k.size.x);
        MapTileCache cache = cache_at(k.size.y / 140.0f);
        const engine::MapFrame f = map_at(k.centre, k.yaw, k.size);
        std::vector<MapTileIndex> under;
        cache.under(f, under);
        EXPECT_LE(under.size(), MapTileCache::kCap);
        std::vector<MapTileIndex> reached;
        for (float y = 0.0f; y <= f.size.y; y += 2.0f) {
            for (float x = 0.0f; x <= f.size.x; x += 2.0f) {
                const Vec2 p = f.centre + f.right * ((x - f.size.x * 0.5f) / f.pixels_per_metre) +
                               f.up * ((y - f.size.y * 0.5f) / f.pixels_per_metre);
                const MapTileIndex i = tile_of(cache, p);
                ASSERT_TRUE(listed(under, i)) << "pixel " << x << "," << y;
                if (!listed(reached, i)) reached.push_back(i);
            }
        }
        // A pixel to spare round the image may reach one tile more a side.
        EXPECT_LE(under.size(), reached.size() + 4);
    }
}

// Driving across the city with the map turning: the tiles kept stay under
// the cap, every tile under the view is there when the map is drawn, and
// after the first map frame the tiles are made one a frame ahead of the
// view, never several at once.
TEST(MapTiles, DrivingAcrossTheCityKeepsUnderTheCapAndMakesOneTileAFrame) {
    MapTileCache c = cache_at(kPixelsPerMetre);
    std::vector<MapTileIndex> under, near;
    int made_at_once_later = 0, most_in_a_frame = 0, made = 0;
    // 2,000 map frames (a minute at 30 a second) at 20 m/s, turning at the
    // corners of a 600 m square and then across it.
    Vec2 at(0.0f);
    float yaw = 0.0f;
    for (std::uint64_t frame = 1; frame <= 2000; ++frame) {
        const float t = static_cast<float>(frame);
        yaw = std::fmod(t * 0.3f, 360.0f);
        at = Vec2(600.0f * std::sin(t * 0.001f), 600.0f * std::cos(t * 0.0013f));
        const engine::MapFrame f = map_at(at, yaw);
        c.under(f, under);
        c.near(f.centre, 0.5f * glm::length(f.size) / f.pixels_per_metre + 0.25f * c.tile_metres(),
               near);
        c.mark(under, near, frame);
        int this_frame = 0;
        for (const MapTileIndex& i : under) {
            if (c.find(i)) continue;
            render::MapTile& tile = c.add_needed(i, frame);
            if (!tile.texture) tile.texture = static_cast<unsigned>(++made);
            ++this_frame;
            if (frame > 1) ++made_at_once_later;
        }
        for (const MapTileIndex& i : near) {
            if (c.find(i)) continue;
            if (render::MapTile* tile = c.add_ahead(i, frame)) {
                if (!tile->texture) tile->texture = static_cast<unsigned>(++made);
                ++this_frame;
            }
            break;
        }
        if (frame > 1) most_in_a_frame = std::max(most_in_a_frame, this_frame);
        ASSERT_LE(c.tiles().size(), MapTileCache::kCap) << "frame " << frame;
        for (const MapTileIndex& i : under)
            ASSERT_NE(c.find(i), nullptr) << "frame " << frame;
    }
    EXPECT_EQ(made_at_once_later, 0) << "tiles made ahead of the view";
    EXPECT_EQ(most_in_a_frame, 1);
    // Textures pushed out by the cap are drawn over, not made anew.
    EXPECT_LE(made, static_cast<int>(MapTileCache::kCap));
    EXPECT_TRUE(c.dropped().empty());
}

// A tile made ahead never pushes out one the view needs or wants; one the
// view needs pushes out the least recently used and takes its textures.
TEST(MapTiles, TilesMadeAheadGiveWayToTilesTheViewNeeds) {
    MapTileCache c = cache_at(kPixelsPerMetre);
    std::vector<MapTileIndex> wanted;
    for (int k = 0; k < static_cast<int>(MapTileCache::kCap); ++k) {
        render::MapTile& t = c.add_needed({k, 0}, 1);
        t.texture = static_cast<unsigned>(100 + k);
        t.depth = static_cast<unsigned>(200 + k);
        wanted.push_back({k, 0});
    }
    // Frame 5: all of them wanted (near the view), the first two needed.
    c.mark({{0, 0}, {1, 0}}, wanted, 5);
    EXPECT_EQ(c.add_ahead({0, 1}, 5), nullptr) << "no room ahead";
    EXPECT_EQ(c.tiles().size(), MapTileCache::kCap);
    // Frame 7: only the first two still wanted; a tile made ahead takes the
    // place of one left since frame 5.
    c.mark({{0, 0}}, {{0, 0}, {1, 0}}, 7);
    render::MapTile* ahead = c.add_ahead({0, 1}, 7);
    ASSERT_NE(ahead, nullptr);
    EXPECT_GE(ahead->texture, 102u) << "not the texture of a wanted tile";
    EXPECT_EQ(ahead->depth, ahead->texture + 100) << "the pushed-out tile's depths too";
    EXPECT_NE(c.find({0, 0}), nullptr);
    EXPECT_NE(c.find({1, 0}), nullptr);
    // A needed one pushes out even a wanted one, never a needed one.
    c.mark({{0, 0}}, {{1, 0}}, 9);
    for (int k = 2; k < static_cast<int>(MapTileCache::kCap) + 1; ++k)
        c.add_needed({k, 5}, 9);
    EXPECT_NE(c.find({0, 0}), nullptr);
    EXPECT_EQ(c.find({1, 0}), nullptr);
    EXPECT_EQ(c.tiles().size(), MapTileCache::kCap);
    EXPECT_TRUE(c.dropped().empty()) << "textures pushed out are reused, not dropped";
}

MapTilePrint print(std::uint64_t hash, Vec2 at, float radius) {
    return {hash, at, radius};
}

// A rebuilt static set forgets the tiles a mesh that came, went or moved
// reaches (its margin included), keeps the others, and forgets all of them
// when too much changed at once; another look forgets all.
TEST(MapTiles, ChangesOfTheCityForgetOnlyTheTilesTheyReach) {
    MapTileCache c = cache_at(kPixelsPerMetre);
    const float s = c.tile_metres();
    std::vector<MapTilePrint> city;
    for (int k = 0; k < 100; ++k)
        city.push_back(print(static_cast<std::uint64_t>(1000 + k),
                             Vec2(static_cast<float>(k % 10) * s * 0.4f, 0.5f * s), 2.0f));
    c.set_statics(1, city);
    auto fill = [&] {
        for (int z = -1; z <= 1; ++z)
            for (int x = -1; x <= 3; ++x)
                if (!c.find({x, z})) c.add_needed({x, z}, 1).texture = 1;
        c.dropped().clear();
    };
    fill();
    ASSERT_EQ(c.tiles().size(), 15u);

    c.set_statics(1, {});
    EXPECT_EQ(c.tiles().size(), 15u) << "the same build: nothing to compare";
    c.set_statics(2, city);
    EXPECT_EQ(c.tiles().size(), 15u) << "the same meshes in another order";

    // One mesh moves from tile (0, 0) to the middle of tile (2, 1).
    std::vector<MapTilePrint> moved = city;
    std::reverse(moved.begin(), moved.end());
    moved[0] = print(1, Vec2(2.5f * s, 1.5f * s), 2.0f);
    const Vec2 from = city.back().centre;
    c.set_statics(3, moved);
    EXPECT_EQ(c.find(tile_of(c, from)), nullptr) << "where it was";
    EXPECT_EQ(c.find({2, 1}), nullptr) << "where it is";
    EXPECT_EQ(c.tiles().size(), 13u);
    EXPECT_EQ(c.dropped().size(), 2u);

    // A mesh over the edge between two tiles, within their margins.
    fill();
    std::vector<MapTilePrint> edge = moved;
    edge.push_back(print(2, Vec2(3.0f * s + 0.1f, -0.5f * s), 0.05f));
    c.set_statics(4, edge);
    EXPECT_EQ(c.find({2, -1}), nullptr);
    EXPECT_EQ(c.find({3, -1}), nullptr);
    EXPECT_EQ(c.tiles().size(), 13u);

    // A level switched: more than a few dozen changed.
    fill();
    std::vector<MapTilePrint> other;
    for (int k = 0; k < 80; ++k)
        other.push_back(print(static_cast<std::uint64_t>(5000 + k), Vec2(-9000.0f), 1.0f));
    c.set_statics(5, other);
    EXPECT_TRUE(c.tiles().empty());

    // Another scale or another light: every tile.
    fill();
    render::MapTileLook look;
    look.pixels_per_metre = kPixelsPerMetre;
    EXPECT_FALSE(c.set_look(look)) << "the same look";
    look.light_dir = engine::Vec3(0.0f, -1.0f, 0.0f);
    EXPECT_TRUE(c.set_look(look));
    EXPECT_TRUE(c.tiles().empty());
    EXPECT_EQ(c.dropped().size(), 15u);
    look.pixels_per_metre = 2.0f * kPixelsPerMetre;
    c.set_look(look);
    EXPECT_NEAR(c.tile_metres(), 254.0f / (2.0f * kPixelsPerMetre), 1e-3f);
}

// The prints tell the meshes apart by what the tiles draw of them.
TEST(MapTiles, PrintsChangeWithAMeshesPlaceAndLookOnly) {
    const render::MeshData box = render::build_primitive(engine::Primitive::Box);
    render::StaticItem a;
    a.mesh = &box;
    a.centre = engine::Vec3(3.0f, 1.0f, -4.0f);
    a.radius = 2.0f;
    render::StaticItem moved = a;
    moved.model[3] = engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    render::StaticItem recoloured = a;
    recoloured.color = engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    render::StaticItem range_only = a;
    range_only.range = {40, 36};  // where it lies in the buffer: not what it shows
    const auto p = render::map_tile_prints({a, moved, recoloured, range_only});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_NE(p[0].hash, p[1].hash);
    EXPECT_NE(p[0].hash, p[2].hash);
    EXPECT_EQ(p[0].hash, p[3].hash);
    EXPECT_EQ(p[0].centre, Vec2(3.0f, -4.0f));
    EXPECT_EQ(p[0].radius, 2.0f);
}

}  // namespace
