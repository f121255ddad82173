/*
 * A touch claims the turntable in on_update and sets both this frame's turn and the coasting
 * speed; without one, the stored speed decays until the idle speed takes over. Both paths end in
 * the same rotation of the target, and speed_ is kept in degrees a second so that it carries over
 * between frames of different length.
 */
#include "engine/ui/touch_turntable.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/report_once.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

std::string TouchTurntable::check() const {
    if (!std::isfinite(degrees_per_pixel)) return "degrees_per_pixel: must be a number";
    if (!(friction >= 0.0f) || !std::isfinite(friction))
        return "friction: must be a number >= 0 (1/s)";
    if (!std::isfinite(idle_speed)) return "idle_speed: must be a number of degrees a second";
    if (!(idle_after >= 0.0f) || !std::isfinite(idle_after))
        return "idle_after: must be a number of seconds >= 0";
    return {};
}

void TouchTurntable::on_update() {
    if (!report_once(*this, "TouchTurntable", check(), reported_, "; nothing turns")) return;
    Input* input = engine().get<Input>();
    UiSystem* ui = UiSystem::of(engine());
    const float dt = engine().time().unscaled_delta;
    if (!input || !ui || !(dt > 0.0f)) return;

    const Touch* holding = nullptr;
    for (const Touch& t : input->touches()) {
        const bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        // While a finger owns the drag, other touches are passed over and cannot take it.
        if (finger_ >= 0) {
            if (t.finger == finger_ && down) holding = &t;
            continue;
        }
        if (t.phase != TouchPhase::Began) continue;
        const std::optional<UiElement> e = ui->frame_element(game_object());
        if (!e || !e->screen.contains(t.position)) continue;
        // A press on a button drawn over the backdrop is the button's.
        const UiHit hit = ui->hit_test(t.position);
        if (hit.control && &hit.control->game_object() != &game_object()) continue;
        finger_ = t.finger;
        holding = &t;
    }
    float turn = 0.0f;  // degrees this frame
    if (holding) {
        turn = holding->delta.x * degrees_per_pixel;
        // A 10 pixel move at 0.4 degrees per pixel turns 4 degrees; over 0.02 s that is 200
        // degrees a second. A finger resting still sets the speed to 0, so letting go then does
        // not coast.
        speed_ = turn / dt;
        untouched_ = 0.0f;
    } else {
        finger_ = -1;
        untouched_ += dt;
        // Exponential decay depends on elapsed time, not frame count: with friction 4, a quarter
        // second leaves about 37% of the speed.
        speed_ *= std::exp(-friction * dt);
        // Idle turning waits until the coast is slower than it, so a fast spin is not cut short.
        // With idle_speed 0 this never holds.
        if (untouched_ >= idle_after && std::abs(speed_) < std::abs(idle_speed))
            speed_ = idle_speed;
        turn = speed_ * dt;
    }
    GameObject* t = target.get();
    if (!t || turn == 0.0f) return;
    // About the world's up axis, whatever the target's own tilt.
    t->transform().set_rotation(angle_axis(turn, kUp) * t->transform().rotation());
}

void TouchTurntable::on_disable() {
    finger_ = -1;
    speed_ = 0.0f;
    untouched_ = 0.0f;
}

void TouchTurntable::fields(Fields& f) {
    f("target", target);
    f("degrees_per_pixel", degrees_per_pixel);
    f("friction", friction);
    f("idle_speed", idle_speed);
    f("idle_after", idle_after);
}

}  // namespace engine
