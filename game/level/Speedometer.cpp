/*
 * Each update picks a vehicle, looks for a car controller on its root and turns that controller's
 * speed into label text. The car reference, when set, wins over the level controller's current
 * object. Without a controller, or with one that cannot be controlled, the panel is hidden and the
 * text becomes empty.
 */
#include "game/level/Speedometer.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"

namespace game {

std::string Speedometer::reading(float kmh) {
    // NaN and infinity read as 0 and negative speeds clamp to 0; 46.5 rounds to 47.
    const long whole = std::isfinite(kmh) ? std::lround(std::max(kmh, 0.0f)) : 0;
    return std::to_string(whole) + " km/h";
}

void Speedometer::show(const std::string& text) {
    // The flag forces the first write even for an empty text, which equals the initial shown_.
    // Nothing is recorded while no label is found, so the next frame tries again.
    if (written_ && text == shown_) return;
    engine::Text* t = label ? label.get() : get_component<engine::Text>();
    if (!t) return;
    t->set_text(text);
    shown_ = text;
    written_ = true;
}

void Speedometer::on_update() {
    engine::GameObject* vehicle = car.get();
    if (!vehicle) {
        if (Gameplay_Script_Handler* level = Gameplay_Script_Handler::_instance.get())
            vehicle = level->carObject.get();
    }
    // The controller sits on the vehicle's root, with its rigid body.
    const engine::CarController* controller =
        vehicle ? vehicle->transform().root().game_object().get_component<engine::CarController>()
                : nullptr;
    const bool driving = controller && controller->can_control;
    if (engine::GameObject* backdrop = panel.get(); backdrop && backdrop->active_self() != driving)
        backdrop->set_active(driving);
    show(driving ? reading(controller->speed_kmh()) : std::string());
}

void Speedometer::fields(engine::Fields& f) {
    f("label", label);
    f("car", car);
    f("panel", panel);
}

}  // namespace game
