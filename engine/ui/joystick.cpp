/*
 * One finger at a time owns the stick: on_update picks the owner, value_at turns its offset into a
 * stick value, and apply passes the change on to the axes. finger_ and value_ carry the state
 * between frames, and every release path clears the finger and applies zero, so the stick's share
 * leaves the axes.
 */
#include "engine/ui/joystick.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/report_once.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

std::string Joystick::check() const {
    // Written as a negated range so that NaN fails too. The 0.9 limit keeps the divisor 1 -
    // dead_zone in value_at well away from zero.
    if (!(dead_zone >= 0.0f && dead_zone <= 0.9f))
        return "dead_zone: must be a fraction of the reach from 0 to 0.9";
    if (horizontal_axis.empty() && vertical_axis.empty()) return "no axis named";
    return {};
}

Vec2 Joystick::value_at(Vec2 offset, float reach) const {
    if (!(reach > 0.0f) || !check().empty()) return Vec2(0.0f);
    const Vec2 v = offset / reach;
    const float length = glm::length(v);
    const float dz = dead_zone;
    if (!(length > dz)) return Vec2(0.0f);
    // Rescaled so the value leaves the dead zone at 0 instead of jumping.
    const float out = (std::min(length, 1.0f) - dz) / (1.0f - dz);
    // With dead_zone 0.1 and reach 100, an offset of (55, 0) has length 0.55 and gives (0.55 -
    // 0.1) / 0.9 = 0.5. Direction is kept, and lengths above 1 give 1.
    return v / length * out;
}

void Joystick::apply(Vec2 v) {
    if (v == value_) return;
    if (Input* input = engine().get<Input>()) {
        // Axes sum every control's share: take back the old one, add the new.
        if (v.x != value_.x && !horizontal_axis.empty())
            input->add_touch_axis(horizontal_axis, v.x - value_.x);
        if (v.y != value_.y && !vertical_axis.empty())
            input->add_touch_axis(vertical_axis, v.y - value_.y);
    }
    value_ = v;
}

void Joystick::move_handle(Vec2 offset_pixels, Vec2 scale) {
    GameObject* knob = handle.get();
    if (!knob) return;
    // Dividing by the scale turns screen pixels into the knob's own units: 30 pixels at scale 2
    // become 15.
    if (RectTransform* r = knob->get_component<RectTransform>())
        r->anchored_position = Vec2(scale.x > 0.0f ? offset_pixels.x / scale.x : 0.0f,
                                    scale.y > 0.0f ? offset_pixels.y / scale.y : 0.0f);
}

void Joystick::on_update() {
    Input* input = engine().get<Input>();
    UiSystem* ui = UiSystem::of(engine());
    if (!input || !ui) return;
    if (!report_once(*this, "Joystick", check(), reported_, "; the stick reads 0")) return;
    if (finger_ < 0 && input->touches().empty()) return;  // let go, and nothing to take it
    const std::optional<UiElement> e = ui->frame_element(game_object());
    if (!e) {
        finger_ = -1;
        apply(Vec2(0.0f));
        return;
    }
    const Vec2 centre = e->screen.center();
    const float reach = 0.5f * std::min(e->screen.size().x, e->screen.size().y);
    const Touch* holding = nullptr;
    for (const Touch& t : input->touches()) {
        const bool down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        // Once a finger owns the stick, other touches match neither branch. If the owner has ended
        // or is absent from the list, holding stays null and the stick is released below.
        if (finger_ >= 0 && t.finger == finger_) {
            if (down) holding = &t;
        } else if (finger_ < 0 && down && t.phase == TouchPhase::Began &&
                   e->screen.contains(t.position)) {
            finger_ = t.finger;
            holding = &t;
        }
    }
    if (!holding) {
        finger_ = -1;
        apply(Vec2(0.0f));
        move_handle(Vec2(0.0f), e->scale);
        return;
    }
    const Vec2 v = value_at(holding->position - centre, reach);
    apply(v);
    // The knob follows the finger up to the edge of the reach.
    Vec2 offset = holding->position - centre;
    // At reach 100 an offset of length 250 is multiplied by 0.4, leaving the knob on the edge in
    // the same direction.
    if (glm::length(offset) > reach && reach > 0.0f) offset *= reach / glm::length(offset);
    move_handle(offset, e->scale);
}

void Joystick::on_disable() {
    finger_ = -1;
    apply(Vec2(0.0f));
    // A zero offset gives zero at any scale, so 1 will do here without looking up the element.
    move_handle(Vec2(0.0f), Vec2(1.0f));
}

void Joystick::fields(Fields& f) {
    f("horizontal_axis", horizontal_axis);
    f("vertical_axis", vertical_axis);
    f("dead_zone", dead_zone);
    f("handle", handle);
}

}  // namespace engine
