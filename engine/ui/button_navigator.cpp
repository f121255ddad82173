/*
 * Each update turns axis movement and submit keys into one focus move or one press. The candidate
 * buttons are gathered afresh whenever there is something to do, and the focused one must be among
 * them, otherwise the focus starts again from the top left. All focus changes go through
 * set_focus, which keeps the enlarged scale and its undo value paired.
 */
#include "engine/ui/button_navigator.hpp"

#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

std::vector<ButtonNavigator::Candidate> ButtonNavigator::reachable() const {
    std::vector<Candidate> out;
    UiSystem* ui = UiSystem::of(engine());
    if (!ui) return out;
    for (Button* b : engine().find_objects_of_type<Button>()) {
        if (!b->is_interactable()) continue;
        const std::optional<UiElement> e = ui->frame_element(b->game_object());
        if (!e || e->world_space) continue;
        const Vec2 centre = e->screen.center();
        // Testing the button's own centre drops it when another control, or none, is hit there.
        if (ui->hit_test(centre).control != b) continue;
        out.push_back({b, centre});
    }
    return out;
}

void ButtonNavigator::set_focus(Button* button) {
    // The old button's scale is restored before the new one's is saved, so focusing the same
    // button twice gives 1.1 times its size, not 1.21.
    if (Button* old = focus_.get()) old->transform().set_local_scale(focus_scale_before_);
    focus_ = button;
    if (!button) return;
    focus_scale_before_ = button->transform().local_scale();
    button->transform().set_local_scale(focus_scale_before_ * focus_scale);
}

void ButtonNavigator::on_update() {
    Input* input = engine().get<Input>();
    UiSystem* ui = UiSystem::of(engine());
    if (!input || !ui) return;
    const Vec2 axes{input->axis(horizontal_axis), input->axis(vertical_axis)};
    // A push is the frame an axis passes the threshold; holding it moves once.
    Vec2 push{0.0f};
    for (int i = 0; i < 2; ++i) {
        if (std::abs(axes[i]) >= threshold && std::abs(last_axes_[i]) < threshold)
            push[i] = axes[i] > 0.0f ? 1.0f : -1.0f;
    }
    // Stored before the early returns below, so a held axis does not count as a new push next
    // frame.
    last_axes_ = axes;
    bool submit = false;
    for (const std::string& k : submit_keys)
        submit = submit || input->key_down(k);
    if (push == Vec2(0.0f) && !submit) {
        // A focus that can no longer be reached (its screen closed) is let go.
        if (Button* f = focus_.get(); f && !f->is_interactable()) set_focus(nullptr);
        return;
    }

    const std::vector<Candidate> candidates = reachable();
    const Candidate* current = nullptr;
    for (const Candidate& c : candidates) {
        if (c.button == focus_.get()) current = &c;
    }
    if (!current) {
        set_focus(nullptr);
        // Nothing focused: the first push or submit focuses the top-left button.
        const Candidate* best = nullptr;
        for (const Candidate& c : candidates) {
            // With y pointing up, height counts four times as much as leftness: a button at (100,
            // 500) scores 475 and beats one at (400, 520), which scores 420.
            if (!best || c.centre.y - c.centre.x * 0.25f > best->centre.y - best->centre.x * 0.25f)
                best = &c;
        }
        if (best) set_focus(best->button);
        return;
    }
    // Submit wins over a push that arrives in the same frame.
    if (submit) {
        ui->press(*current->button);
        return;
    }
    // The nearest button ahead, sideways distance counting double.
    const Candidate* best = nullptr;
    float best_cost = std::numeric_limits<float>::infinity();
    // For a push right, a button 100 pixels straight ahead costs 100, while one 60 ahead and 30
    // aside costs 120 and loses. Buttons less than about a pixel ahead, or behind, are skipped.
    for (const Candidate& c : candidates) {
        if (&c == current) continue;
        const Vec2 d = c.centre - current->centre;
        const float ahead = d.x * push.x + d.y * push.y;
        if (ahead <= 1.0f) continue;
        const float side = std::abs(d.x * push.y - d.y * push.x);
        const float cost = ahead + 2.0f * side;
        if (cost < best_cost) {
            best_cost = cost;
            best = &c;
        }
    }
    if (best) set_focus(best->button);
}

void ButtonNavigator::on_disable() {
    set_focus(nullptr);
}

void ButtonNavigator::fields(Fields& f) {
    f("horizontal_axis", horizontal_axis);
    f("vertical_axis", vertical_axis);
    f("submit_keys", submit_keys);
    f("threshold", threshold);
    f("focus_scale", focus_scale);
}

}  // namespace engine
