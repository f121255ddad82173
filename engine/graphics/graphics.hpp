#pragma once
// What a scene authors for drawing: cameras, mesh renderers, the directional
// light and the scene's render settings. Plain data read by the renderer; no
// graphics API here.
//
// Primitive meshes, in the object's local space (1 unit = 1 metre):
//   box       1 x 1 x 1, centred
//   sphere    diameter 1, centred
//   cylinder  diameter 1, height 2 along Y, centred
//   capsule   diameter 1, height 2 along Y (hemispherical ends), centred
//   plane     10 x 10 in XZ, facing +Y
//   quad      1 x 1 in XY, facing -Z (towards a camera that looks along +Z)
//   dome      the upper half of the sphere on a flat base: diameter 1, base at
//             y = 0, top at 0.5 (a hill half sunk in the ground costs half a sphere)
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/registry.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Engine;

enum class Primitive { Box, Sphere, Cylinder, Capsule, Plane, Quad, Dome };
inline constexpr int kPrimitiveCount = 7;

// "box", "sphere", ... (lower case, as scene files write them).
std::string_view primitive_name(Primitive p);
std::optional<Primitive> parse_primitive(std::string_view name);

// A view into the world. The active camera is the enabled one on an active
// object with the highest depth (the first in scene order on a tie) among
// those that draw the world; a camera with draw_world off only carries
// screen-camera canvases (a HUD camera) and never replaces the world view.
class Camera final : public Component {
public:
    bool draw_world = true;
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;       // metres
    float far_clip = 1000.0f;     // metres
    // Drawn behind everything when clear_with_sky is off, or when the scene's
    // sky material is missing.
    Vec4 clear_color{0.19f, 0.30f, 0.47f, 1.0f};
    bool clear_with_sky = true;
    float depth = 0.0f;

    void fields(Fields& f) override;
};

// Draws one primitive with a material from the library, or with its own colour
// when no material is named. The colour tints the material's colour.
class MeshRenderer final : public Component {
public:
    std::string shape = "box";  // see parse_primitive
    MaterialName material;
    Vec4 color{1.0f};
    std::string texture;  // optional: replaces the material's texture
    bool cast_shadows = true;
    // Decorative objects are dropped at low quality levels.
    bool decorative = false;

    // The parsed shape, or nullopt when `shape` names no primitive.
    std::optional<Primitive> primitive() const { return parse_primitive(shape); }

    void fields(Fields& f) override;
};

// The scene's sun: a directional light shining along its object's forward.
class Light final : public Component {
public:
    Vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    bool shadows = true;

    void fields(Fields& f) override;
};

// The sky, ambient light and fog of a scene. The first active one is used; a
// scene without one gets the defaults below.
class RenderSettings final : public Component {
public:
    MaterialName sky;  // a material with a sky gradient
    Vec3 ambient_color{0.42f, 0.45f, 0.50f};
    bool fog = true;
    Vec3 fog_color{0.70f, 0.78f, 0.86f};
    float fog_density = 0.004f;  // exponential-squared fog, per metre

    void fields(Fields& f) override;
};

// Where a world point shows on a screen of `screen` pixels seen by `camera`
// (pixels, origin bottom left, as engine::Touch): nullopt when the point is
// not in front of the camera. The result may lie outside the screen.
std::optional<Vec2> world_to_screen(const Camera& camera, Vec3 world, Vec2 screen);

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};
// The ray from the camera through a screen pixel (origin bottom left).
Ray screen_to_world_ray(const Camera& camera, Vec2 pixel, Vec2 screen);

// Lookups the renderer makes each frame (also handy in tests).
Camera* find_active_camera(const Engine& engine);
RenderSettings* find_render_settings(const Engine& engine);
Light* find_main_light(const Engine& engine);

// "Camera", "MeshRenderer", "Light", "RenderSettings".
void register_graphics_components(ComponentRegistry& registry);

}  // namespace engine
