#pragma once
// Primitive meshes on the CPU, in the object's local space of the world
// convention (left-handed: X right, Y up, Z forward). Sizes are those listed
// in engine/graphics/graphics.hpp.
//
// Winding: seen from outside (from where the normal points), each triangle
// runs clockwise in the left-handed frame, which is counter-clockwise on screen
// after the renderer's conversion to OpenGL's frame. So
// dot(cross(b - a, c - a), normal) < 0 for every front face.
#include <cstdint>
#include <vector>

#include "engine/graphics/graphics.hpp"
#include "engine/math/math.hpp"

namespace render {

struct Vertex {
    engine::Vec3 position;
    engine::Vec3 normal;
    engine::Vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    engine::Vec3 bounds_min{0.0f};
    engine::Vec3 bounds_max{0.0f};
};

// `segments` sets the roundness of spheres, cylinders and capsules (>= 3).
MeshData build_primitive(engine::Primitive primitive, int segments = 24);

}  // namespace render
