/*
 * Launches a coin marker from the pointer or a given point and tweens it home. SpawnCoins works
 * out a start point for the canvas's render mode, copies the template there and hands the copy to
 * MoveCoins, which reparents it under this manager and runs the flight. The tween's completion
 * callback hides the marker.
 */
#include "game/frontend/CoinAnimationManager.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_system.hpp"

namespace game {

engine::Ref<CoinAnimationManager> CoinAnimationManager::instance;

namespace {

constexpr float kFlightSeconds = 1.0f;

}  // namespace

// The manager created last takes over as instance.
void CoinAnimationManager::on_create() {
    instance = this;
}

void CoinAnimationManager::on_destroy() {
    // A newer manager may already have taken over; its reference must survive the old one's
    // destruction.
    if (instance.get() == this) instance = {};
}

void CoinAnimationManager::SpawnCoins(engine::Vec3 pos) {
    finalPos = pos;
    engine::Canvas* canvas = _canvas.get();
    if (!canvas || !markerTemplate) {
        engine::log_line("CoinAnimationManager " + game_object().path() +
                         ": no canvas or marker template; no coin flies");
        return;
    }
    const engine::Input* input = engine().get<engine::Input>();
    const engine::UiSystem* ui = engine::UiSystem::of(engine());
    const engine::Vec2 pointer = input ? input->pointer() : engine::Vec2(0.0f);
    const engine::Vec2 screen = ui ? ui->screen_size() : engine::Vec2(1280.0f, 720.0f);
    const engine::GameObject* cam_object = canvas->camera.get();
    const engine::Camera* camera =
        cam_object ? cam_object->get_component<engine::Camera>() : nullptr;
    // A camera canvas without a camera is treated as an overlay. On a 1280x720 screen a pointer at
    // (960, 540) gives (320, 180). A world-space canvas takes neither branch and keeps pos.
    if (canvas->render_mode == engine::RenderMode::ScreenOverlay ||
        (canvas->render_mode == engine::RenderMode::ScreenCamera && !camera)) {
        // An overlay's world frame is the screen in pixels about its centre.
        finalPos = engine::Vec3(pointer - screen * 0.5f, 0.0f);
    } else if (canvas->render_mode == engine::RenderMode::ScreenCamera) {
        // The pointer's point on the canvas plane, plane_distance ahead.
        const engine::Ray ray = engine::screen_to_world_ray(*camera, pointer, screen);
        // Dividing by the ray's forward share stretches it to reach the plane: a distance of 10
        // with a share of 0.8 needs 12.5 along the ray. A ray almost parallel to the plane, or
        // pointing backwards, is skipped and pos stands.
        const float along = glm::dot(ray.direction, camera->transform().forward());
        if (along > 1e-4f) finalPos = ray.origin + ray.direction * (canvas->plane_distance / along);
    }
    engine::GameObject& marker = engine().instantiate(*markerTemplate, &canvas->transform());
    marker.transform().set_position(finalPos);
    marker.transform().set_rotation(engine::identity_rotation());
    marker.set_active(true);
    MoveCoins(&marker);
}

void CoinAnimationManager::MoveCoins(engine::GameObject* obj) {
    if (!obj) return;
    obj->transform().set_parent(&transform(), true);
    auto* rect = obj->get_component<engine::RectTransform>();
    engine::TweenSystem* tweens = engine::TweenSystem::of(engine());
    // Without a rectangle or a tween system nothing would move or later hide the marker, so it is
    // hidden at once.
    if (!rect || !tweens) {
        obj->set_active(false);
        return;
    }
    // The callbacks run over later frames, when the marker may be gone, so they hold checked
    // references instead of raw pointers.
    engine::Ref<engine::GameObject> marker = obj;
    engine::Ref<engine::RectTransform> r = rect;
    tweens
        ->to(
            obj, [r] { return r ? r->anchored_position : engine::Vec2(0.0f); },
            [r](engine::Vec2 v) {
                if (r) r->anchored_position = v;
            },
            engine::Vec2(0.0f), kFlightSeconds)
        .on_complete([marker] {
            if (marker) marker->set_active(false);
        });
}

void CoinAnimationManager::fields(engine::Fields& f) {
    f("markerTemplate", markerTemplate);
    f("_canvas", _canvas);
}

}  // namespace game
