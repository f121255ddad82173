#include "engine/ui/touch_only.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

CanvasGroup* TouchOnly::group() {
    CanvasGroup* g = game_object().get_component<CanvasGroup>();
    return g ? g : &game_object().add_component<CanvasGroup>();
}

void TouchOnly::on_create() {
    group();
}

void TouchOnly::on_update() {
    const Input* input = engine().get<Input>();
    if (!input) return;
    const InputSource source = input->last_source();
    shown_ = source == InputSource::Touch || source == InputSource::None;
    CanvasGroup* g = group();
    // Presses follow the decision at once: a hidden control never takes one
    // while it fades, a shown one takes the next.
    g->blocks_raycasts = shown_;
    const float target = shown_ ? 1.0f : 0.0f;
    if (fade_seconds <= 0.0f) {
        g->alpha = target;
        return;
    }
    const float step = static_cast<float>(engine().time().unscaled_delta) / fade_seconds;
    g->alpha =
        g->alpha < target ? std::min(target, g->alpha + step) : std::max(target, g->alpha - step);
}

}  // namespace engine
