#pragma once
// What a game draws over a minimap's top-down view: marks (an arrow, a dot, a
// diamond), one polyline and text labels, all at world positions. A game fills
// a Minimap's `marks` each frame; the renderer draws them into the map's image
// after the view, so they turn and move with the map. The engine gives them no
// meaning: a mark is a shape, a colour and a size.
//
// Sizes are shares of the map image's height, so a mark looks the same on any
// screen and at any quality level.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace engine {

enum class MapMarkShape : std::uint8_t { Dot, Diamond, Arrow };

struct MapMark {
    Vec3 position{0.0f};  // world metres; y is ignored
    MapMarkShape shape = MapMarkShape::Dot;
    Vec4 colour{1.0f};
    float size = 0.08f;    // across, as a share of the image's height
    float heading = 0.0f;  // Arrow: world yaw in degrees its tip points along (0: +Z, 90: +X)
    // Off the image: drawn instead as an arrow of its colour at the image's
    // edge, pointing out towards it.
    bool pin_to_edge = false;
};

struct MapLabel {
    Vec3 position{0.0f};  // world metres; the text is centred just above it
    std::string text;
    Vec4 colour{1.0f};
    float size = 0.075f;  // text height, as a share of the image's height
};

struct MapMarks {
    std::vector<Vec3> route;  // a polyline in world metres; fewer than 2 points: none
    Vec4 route_colour{0.25f, 0.8f, 1.0f, 1.0f};
    float route_width = 0.035f;    // share of the image's height
    std::vector<MapLabel> labels;  // over the route
    std::vector<MapMark> marks;    // over the labels, in order (the last on top)

    void clear() {
        route.clear();
        labels.clear();
        marks.clear();
    }
};

// How a map image shows the ground: the world point at its centre, the world
// directions (x, z) of its +x and +y, and its scale. Image coordinates are
// pixels from the image's lower left corner.
struct MapFrame {
    Vec2 centre{0.0f};       // world x, z at the image's centre
    Vec2 right{1.0f, 0.0f};  // unit world x, z of the image's +x
    Vec2 up{0.0f, 1.0f};     // unit world x, z of the image's +y
    float pixels_per_metre = 1.0f;
    Vec2 size{1.0f};  // the image, pixels

    Vec2 to_image(Vec3 world) const;
    // The image direction (unit) of a world yaw in degrees.
    Vec2 image_direction(float yaw_degrees) const;
    bool contains(Vec2 image_point, float margin = 0.0f) const;
};

// A point held inside the image `margin` pixels from its edge: where it goes
// along the line from the image's centre towards it, and that line's direction
// (unit; up when the point is the centre). `pinned` is false when the point
// was inside already (then `at` is the point).
struct EdgePin {
    Vec2 at{0.0f};
    Vec2 direction{0.0f, 1.0f};
    bool pinned = false;
};
EdgePin pin_inside(const MapFrame& frame, Vec2 image_point, float margin);

}  // namespace engine
