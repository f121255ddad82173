/*
 * Connects the drawing components to scene data and to the screen. The fields() methods hand
 * members to a visitor under their scene names, and registration makes the types known by name.
 * Both projection functions share half_extent, so a point's pixel and that pixel's ray agree. The
 * lookups return null when nothing active matches.
 */
#include "engine/graphics/graphics.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
// Entries must follow the order of the Primitive enum, because the enum value is the index in both
// directions: "plane" is entry 4, Primitive::Plane.
constexpr std::array<std::string_view, kPrimitiveCount> kPrimitiveNames{
    "box", "sphere", "cylinder", "capsule", "plane", "quad", "dome"};
}

std::string_view primitive_name(Primitive p) {
    return kPrimitiveNames[static_cast<std::size_t>(p)];
}

std::optional<Primitive> parse_primitive(std::string_view name) {
    for (std::size_t i = 0; i < kPrimitiveNames.size(); ++i) {
        if (kPrimitiveNames[i] == name) return static_cast<Primitive>(i);
    }
    return std::nullopt;
}

void Camera::fields(Fields& f) {
    f("field_of_view", field_of_view);
    f("near_clip", near_clip);
    f("far_clip", far_clip);
    f("clear_color", clear_color);
    f("clear_with_sky", clear_with_sky);
    f("depth", depth);
    f("draw_world", draw_world);
}

void MeshRenderer::fields(Fields& f) {
    f("shape", shape);
    f("material", material);
    f("color", color);
    f("texture", texture);
    f("cast_shadows", cast_shadows);
    f("decorative", decorative);
}

void Light::fields(Fields& f) {
    f("color", color);
    f("intensity", intensity);
    f("shadows", shadows);
}

void RenderSettings::fields(Fields& f) {
    f("sky", sky);
    f("ambient_color", ambient_color);
    f("fog", fog);
    f("fog_color", fog_color);
    f("fog_density", fog_density);
}

namespace {
// Half the view's height and width at one metre ahead of the camera.
Vec2 half_extent(const Camera& camera, Vec2 screen) {
    // At 180 degrees the tangent below would blow up, and at 0 the extent would be zero, which
    // world_to_screen divides by.
    const float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f);
    // Dividing by 360 rather than 180 halves the angle as it becomes radians: 60 degrees gives
    // tan(30 degrees), about 0.577.
    const float h = std::tan(fov * 3.14159265358979f / 360.0f);
    // A screen of no height counts as square, which avoids dividing by zero.
    const float aspect = screen.y > 0.0f ? screen.x / screen.y : 1.0f;
    return {h * aspect, h};
}
}  // namespace

std::optional<Vec2> world_to_screen(const Camera& camera, Vec3 world, Vec2 screen) {
    const Transform& t = camera.transform();
    // The camera's own frame: X right, Y up, Z forward (left-handed, like the world).
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    // Also keeps the division by depth below away from zero.
    if (local.z <= 1e-6f) return std::nullopt;
    const Vec2 half = half_extent(camera, screen);
    // The visible range maps to -1..1. At 60 degrees, a point 10 m ahead and 5.77 m up gives y =
    // 1, the top edge.
    const Vec2 ndc(local.x / (local.z * half.x), local.y / (local.z * half.y));
    return (ndc * 0.5f + Vec2(0.5f)) * screen;
}

Ray screen_to_world_ray(const Camera& camera, Vec2 pixel, Vec2 screen) {
    const Transform& t = camera.transform();
    const Vec2 half = half_extent(camera, screen);
    // Undoes the mapping in world_to_screen: pixel (400, 300) of 800 x 600 gives (0, 0), straight
    // ahead. The floor of 1 keeps an empty screen from dividing by zero.
    const Vec2 ndc = pixel / glm::max(screen, Vec2(1.0f)) * 2.0f - Vec2(1.0f);
    const Vec3 local(ndc.x * half.x, ndc.y * half.y, 1.0f);
    return {t.position(), glm::normalize(t.rotation() * local)};
}

// From the engine's kept lookups: the renderer asks every frame.
namespace {
template <class T>
T* first_active(const Engine& engine) {
    // With several active, the order of the engine's list decides.
    for (T* t : engine.find_objects_of_type<T>()) {
        if (t->is_active_and_enabled()) return t;
    }
    return nullptr;
}
}  // namespace

Camera* find_active_camera(const Engine& engine) {
    Camera* best = nullptr;
    for (Camera* c : engine.find_objects_of_type<Camera>()) {
        // The strict comparison keeps the earlier camera on a tie; >= would pick the last.
        if (c->draw_world && c->is_active_and_enabled() && (!best || c->depth > best->depth))
            best = c;
    }
    return best;
}

RenderSettings* find_render_settings(const Engine& engine) {
    return first_active<RenderSettings>(engine);
}

Light* find_main_light(const Engine& engine) {
    return first_active<Light>(engine);
}

void register_graphics_components(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Light>("Light");
    registry.add<RenderSettings>("RenderSettings");
}

}  // namespace engine
