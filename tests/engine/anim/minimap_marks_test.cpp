// The minimap's image frame (where a world point shows on the map as the map
// follows and turns with its target) and holding a point inside the image.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/minimap.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::MapFrame;
using engine::Minimap;
using engine::Vec2;
using engine::Vec3;
using testing_support::EngineFixture;

struct FrameCase {
    const char* name;
    bool rotate_with_target;
    float target_yaw;  // degrees
    Vec3 offset;       // world metres from the target
    Vec2 expected;     // image pixels from the centre
};

class MinimapFrame : public ::testing::TestWithParam<FrameCase> {};

// A 200 x 100 pixel image of a map 20 m tall: 5 pixels a metre. The target
// stands at (30, 0, -40), so a frame that ignored the map's own position
// would put every point far off.
TEST_P(MinimapFrame, PutsWorldPointsWhereTheViewShowsThem) {
    const FrameCase& c = GetParam();
    EngineFixture f;
    auto& car = f.eng.create_object("Car");
    car.transform().set_position(Vec3(30.0f, 0.0f, -40.0f));
    car.transform().set_euler_angles(Vec3(0.0f, c.target_yaw, 0.0f));
    auto& map = f.eng.create_object("Map").add_component<Minimap>();
    map.target = &car;
    map.orthographic_size = 10.0f;
    map.rotate_with_target = c.rotate_with_target;
    f.step();
    const MapFrame frame = map.frame(Vec2(200.0f, 100.0f));
    const Vec2 p = frame.to_image(car.transform().position() + c.offset);
    EXPECT_NEAR(p.x - 100.0f, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y - 50.0f, c.expected.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinimapFrame,
    ::testing::Values(
        // North up: +Z is up the image, +X right, whatever the target faces.
        FrameCase{"NorthUpAhead", false, 90.0f, {0, 0, 4}, {0, 20}},
        FrameCase{"NorthUpEast", false, 90.0f, {4, 0, 0}, {20, 0}},
        // Turning with a target that faces +X: +X is up, and its right (-Z) is right.
        FrameCase{"TurnedAhead", true, 90.0f, {4, 0, 0}, {0, 20}},
        FrameCase{"TurnedRight", true, 90.0f, {0, 0, -4}, {20, 0}},
        // Facing -Z: behind it (+Z) is down the image.
        FrameCase{"TurnedBehind", true, 180.0f, {0, 0, 2}, {0, -10}},
        // Height does not move a point on a view from straight above.
        FrameCase{"HeightIgnored", true, 0.0f, {2, 7, 0}, {10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MinimapFrame, TurnsWorldHeadingsIntoImageDirections) {
    EngineFixture f;
    auto& car = f.eng.create_object("Car");
    car.transform().set_euler_angles(Vec3(0.0f, 90.0f, 0.0f));
    auto& map = f.eng.create_object("Map").add_component<Minimap>();
    map.target = &car;
    map.rotate_with_target = true;
    f.step();
    const MapFrame frame = map.frame(Vec2(100.0f));
    // The target's own heading is up; a quarter turn right of it is right.
    const Vec2 ahead = frame.image_direction(90.0f);
    const Vec2 right = frame.image_direction(180.0f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 1.0f, 1e-4f);
    EXPECT_NEAR(right.x, 1.0f, 1e-4f);
    EXPECT_NEAR(right.y, 0.0f, 1e-4f);
}

struct PinCase {
    const char* name;
    Vec2 point;  // image pixels
    bool pinned;
    Vec2 at;
};

class PinInside : public ::testing::TestWithParam<PinCase> {};

// A 200 x 100 image with a 10 pixel margin: the inset box is 10..190 x 10..90.
TEST_P(PinInside, HoldsPointsOnTheLineFromTheCentre) {
    const PinCase& c = GetParam();
    MapFrame frame;
    frame.size = Vec2(200.0f, 100.0f);
    const engine::EdgePin pin = engine::pin_inside(frame, c.point, 10.0f);
    EXPECT_EQ(pin.pinned, c.pinned);
    EXPECT_NEAR(pin.at.x, c.at.x, 1e-3f);
    EXPECT_NEAR(pin.at.y, c.at.y, 1e-3f);
    // The direction always points from the centre towards the point itself.
    const Vec2 d = c.point - Vec2(100.0f, 50.0f);
    if (glm::length(d) > 0.0f) {
        EXPECT_NEAR(glm::dot(pin.direction, glm::normalize(d)), 1.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PinInside,
                         ::testing::Values(PinCase{"Inside", {150, 60}, false, {150, 60}},
                                           PinCase{"Centre", {100, 50}, false, {100, 50}},
                                           PinCase{"FarRight", {1100, 50}, true, {190, 50}},
                                           PinCase{"FarBelow", {100, -950}, true, {100, 10}},
                                           // Up and right at 45 degrees hits the top edge first
                                           // (the image is wider than tall).
                                           PinCase{"Diagonal", {300, 250}, true, {140, 90}},
                                           PinCase{"InTheMargin", {195, 50}, true, {190, 50}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
