/*
 * Each update reduces the touch list to one held flag, and set_held acts only when that flag
 * changes, so a press and its release add equal and opposite amounts to the axis.
 */
#include "engine/ui/axis_button.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void AxisButton::set_held(bool held) {
    if (held == held_) return;
    held_ = held;
    Input* input = engine().get<Input>();
    if (!input) return;
    // With value 1.0 a press adds 1.0 and the release adds -1.0; value and axis must stay the same
    // in between for the two to cancel.
    input->add_touch_axis(axis, held ? value : -value);
}

void AxisButton::on_update() {
    Input* input = engine().get<Input>();
    UiSystem* ui = UiSystem::of(engine());
    if (!input || !ui) return;
    bool held = false;
    if (!input->touches().empty()) {
        // A control faded out by its CanvasGroup takes no touches.
        if (const std::optional<UiElement> e = ui->frame_element(game_object()); e && e->raycasts) {
            for (const Touch& t : input->touches()) {
                if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
                if (e->screen.contains(t.position)) held = true;
            }
        }
    }
    set_held(held);
}

void AxisButton::on_disable() {
    set_held(false);
}

}  // namespace engine
