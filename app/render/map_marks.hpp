#pragma once
// A minimap's marks (engine/anim/minimap_marks.hpp) drawn into its image after
// the top-down view: the route as a thick outlined line, each mark as a small
// outlined shape, labels as text. The shapes become one list of coloured
// triangles in the image's pixels (built on the CPU, so tests can check them
// without a driver), handed to the driver in one draw; a few hundred vertices
// a frame, nothing next to the map's meshes.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "app/render/gl_util.hpp"
#include "app/render/overlay.hpp"
#include "engine/anim/minimap_marks.hpp"

namespace render {

struct MapVertex {
    engine::Vec2 position;  // image pixels from the lower left
    engine::Vec4 colour;
};

struct MapText {
    PixelRect box;  // image pixels; the text is centred in it
    std::string text;
    int size = 12;  // pixels
    engine::Vec4 colour{1.0f};
};

struct MapDrawing {
    std::vector<MapVertex> triangles;  // three vertices each, drawn in order
    std::vector<MapText> texts;        // drawn after the triangles of the route
    // Where the route's triangles end and the marks' begin: labels go between
    // them, so marks stay readable over a label.
    std::size_t route_vertices = 0;
    void clear() {
        triangles.clear();
        texts.clear();
        route_vertices = 0;
    }
};

// The marks as `frame` shows them. Points that are not finite are left out;
// marks wholly off the image are left out unless pinned to its edge.
void build_map_drawing(const engine::MapMarks& marks, const engine::MapFrame& frame,
                       MapDrawing& out);

class MapMarksPass {
public:
    MapMarksPass() = default;
    ~MapMarksPass();
    MapMarksPass(const MapMarksPass&) = delete;
    MapMarksPass& operator=(const MapMarksPass&) = delete;

    bool init(std::string& error);
    // Hands the triangles to the driver for the draws that follow.
    void upload(const std::vector<MapVertex>& triangles);
    // The uploaded vertices [first, last) over the bound framebuffer of
    // width x height pixels (blended, no depth).
    void draw(std::size_t first, std::size_t last, int width, int height);

private:
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t uploaded_ = 0;
};

}  // namespace render
