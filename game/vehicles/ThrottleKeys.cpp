/*
 * Moves the shared throttle slider from the "Throttle" and "ThrottleDown" axes once per frame,
 * using the slider taken from the level controller on enabling.
 */
#include "game/vehicles/ThrottleKeys.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"

namespace game {

void ThrottleKeys::on_enable() {
    Gameplay_Script_Handler* gp = level_controller();
    if (gp && gp->flyingSlider) slider.reset(gp->flyingSlider.get());
}

void ThrottleKeys::on_update() {
    const engine::Input* input = engine().get<engine::Input>();
    if (!slider || !input) return;
    // Both axes held equally cancel out, and the slider rests.
    const float axis = input->axis("Throttle") - input->axis("ThrottleDown");
    if (std::abs(axis) < 1e-3f) return;
    // Scaling by the range keeps the feel the same for any slider: at rate 0.6 a full axis crosses
    // it in about 1.7 s.
    const float range = slider->max_value - slider->min_value;
    // Real time: the throttle answers the hands even in the slowed seconds of
    // a stop's cutscene.
    slider->set_value(slider->value + axis * rate * range * engine().time().unscaled_delta);
}

void ThrottleKeys::fields(engine::Fields& f) {
    f("rate", rate);
    f("slider", slider);
}

}  // namespace game
