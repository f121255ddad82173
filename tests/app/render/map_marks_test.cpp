// The minimap's marks as triangles and texts in the map image's pixels,
// without a driver: what is left out, where labels go, and that pinned marks
// stay inside the image.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/render/map_marks.hpp"

namespace {

using engine::MapFrame;
using engine::MapMark;
using engine::MapMarks;
using engine::Vec2;
using engine::Vec3;

// 200 x 100 pixels, 2 pixels a metre, north up, centred on the world origin.
MapFrame frame() {
    MapFrame f;
    f.size = Vec2(200.0f, 100.0f);
    f.pixels_per_metre = 2.0f;
    return f;
}

bool all_finite(const render::MapDrawing& d) {
    for (const render::MapVertex& v : d.triangles)
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y)) return false;
    return true;
}

TEST(MapDrawing, LeavesOutWhatCannotBePlaced) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    MapMarks marks;
    marks.route = {Vec3(nan, 0, 0), Vec3(10, 0, 0)};  // one usable point: no line
    MapMark broken;
    broken.position = Vec3(0, 0, nan);
    broken.pin_to_edge = true;
    MapMark zero;
    zero.size = 0.0f;
    MapMark far_away;  // off the image and not pinned
    far_away.position = Vec3(500, 0, 0);
    marks.marks = {broken, zero, far_away};
    marks.labels = {{Vec3(0), "", {1, 1, 1, 1}, 0.1f},
                    {Vec3(500, 0, 0), "Far", {1, 1, 1, 1}, 0.1f}};
    render::MapDrawing d;
    render::build_map_drawing(marks, frame(), d);
    EXPECT_TRUE(d.triangles.empty());
    EXPECT_TRUE(d.texts.empty());
    EXPECT_EQ(d.route_vertices, 0u);
}

TEST(MapDrawing, KeepsTheRouteUnderTheMarksAndLabelsAboveTheirPlace) {
    MapMarks marks;
    marks.route = {Vec3(-20, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 20)};
    marks.marks = {MapMark{}};
    marks.labels = {{Vec3(10, 0, -5), "the tower", {1, 1, 1, 1}, 0.1f}};
    render::MapDrawing d;
    render::build_map_drawing(marks, frame(), d);
    ASSERT_TRUE(all_finite(d));
    EXPECT_GT(d.route_vertices, 0u);
    EXPECT_GT(d.triangles.size(), d.route_vertices) << "the mark after the route";
    EXPECT_EQ(d.triangles.size() % 3, 0u);
    ASSERT_EQ(d.texts.size(), 1u);
    const render::MapText& t = d.texts[0];
    EXPECT_EQ(t.text, "the tower");
    EXPECT_EQ(t.size, 10);  // a tenth of 100 pixels
    // Centred on the place (pixel 120, 40) and just above it.
    EXPECT_NEAR((t.box.min.x + t.box.max.x) * 0.5f, 120.0f, 1e-3f);
    EXPECT_GT(t.box.min.y, 40.0f);
    EXPECT_LT(t.box.min.y, 45.0f);
}

// A label by an edge moves in so its text shows whole; one by the top edge
// goes under its place.
TEST(MapDrawing, KeepsLabelsByTheEdgesInside) {
    MapMarks marks;
    marks.labels = {{Vec3(-48, 0, 0), "the railway station", {1, 1, 1, 1}, 0.1f},
                    {Vec3(0, 0, 24), "the park", {1, 1, 1, 1}, 0.1f}};
    render::MapDrawing d;
    render::build_map_drawing(marks, frame(), d);
    ASSERT_EQ(d.texts.size(), 2u);
    // 19 characters at 10 pixels: about 114 pixels wide, so its centre is at
    // least 57 pixels in from the left edge (the place is 4 pixels in).
    EXPECT_GE((d.texts[0].box.min.x + d.texts[0].box.max.x) * 0.5f, 57.0f);
    EXPECT_LT(d.texts[1].box.max.y, 98.0f) << "the place is at row 98";
    EXPECT_LE(d.texts[1].box.max.y, 100.0f);
}

struct PinnedCase {
    const char* name;
    Vec3 target;
};

class PinnedMark : public ::testing::TestWithParam<PinnedCase> {};

// An off-image target pinned to the edge draws inside the image, in the
// part of it that faces the target.
TEST_P(PinnedMark, StaysInsideOnTheSideTowardsTheTarget) {
    MapMark m;
    m.position = GetParam().target;
    m.pin_to_edge = true;
    m.size = 0.1f;
    MapMarks marks;
    marks.marks = {m};
    render::MapDrawing d;
    const MapFrame f = frame();
    render::build_map_drawing(marks, f, d);
    ASSERT_FALSE(d.triangles.empty());
    const Vec2 towards = glm::normalize(f.to_image(m.position) - f.size * 0.5f);
    for (const render::MapVertex& v : d.triangles) {
        EXPECT_TRUE(f.contains(v.position)) << v.position.x << ", " << v.position.y;
        EXPECT_GT(glm::dot(v.position - f.size * 0.5f, towards), 20.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, PinnedMark,
                         ::testing::Values(PinnedCase{"East", {300, 0, 0}},
                                           PinnedCase{"West", {-300, 0, 0}},
                                           PinnedCase{"North", {0, 0, 300}},
                                           PinnedCase{"SouthEast", {200, 0, -200}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
