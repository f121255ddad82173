/*
 * Gathers what backends feed between frames in pending members and makes it current in one step,
 * input(), so key presses, touches and pointer presses stay the same until the next step. An axis
 * is either set or driven: set values are copied over once, driven targets are approached by
 * ramp_axis at each step, and feeding a name one way drops its entry for the other. Touch shares
 * and held keys skip the pending stage and count at once.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Input::Input(Engine& engine) : engine_(engine) {
    engine_.add_system(*this);
    ramps_["Vertical"] = AxisRamp::pedals();
}
Input::~Input() {
    // The engine passed in must outlive this object, since the destructor still calls it.
    engine_.remove_system(*this);
}

float Input::axis(std::string_view name) const {
    if (withheld_) return 0.0f;
    const std::string key(name);
    auto it = axes_.find(key);
    auto touch = touch_axes_.find(key);
    const float held = (it == axes_.end() ? 0.0f : it->second) +
                       (touch == touch_axes_.end() ? 0.0f : touch->second);
    return std::clamp(held, -1.0f, 1.0f);
}

void Input::add_touch_axis(std::string_view name, float delta) {
    // The sum is kept unclamped so that releases balance: two controls adding 1 store 2, and
    // letting one go leaves 1.
    touch_axes_[std::string(name)] += delta;
}

bool Input::key_down(std::string_view key) const {
    return !withheld_ && std::find(down_.begin(), down_.end(), key) != down_.end();
}

bool Input::key_held(std::string_view key) const {
    if (withheld_) return false;
    auto it = held_.find(std::string(key));
    return (it != held_.end() && it->second) || key_down(key);
}

void Input::set_axis(std::string_view name, float value) {
    const std::string key(name);
    axis_targets_.erase(key);
    const float v = std::clamp(value, -1.0f, 1.0f);
    // Compared with the current value, so feeding the same value again, or a return to 0, does not
    // claim the source.
    auto was = axes_.find(key);
    if (v != 0.0f && (was == axes_.end() || was->second != v))
        pending_source_ = InputSource::Keyboard;
    pending_axes_[key] = v;
}

void Input::drive_axis(std::string_view name, float target) {
    const std::string key(name);
    pending_axes_.erase(key);
    const float v = std::clamp(target, -1.0f, 1.0f);
    auto was = axis_targets_.find(key);
    // Compared with the last target, not the axis value, which is still changing while the ramp
    // runs.
    if (v != 0.0f && (was == axis_targets_.end() || was->second != v))
        pending_source_ = InputSource::Keyboard;
    axis_targets_[key] = v;
}

void Input::set_axis_ramp(std::string_view name, AxisRamp ramp) {
    ramps_[std::string(name)] = ramp;
}

AxisRamp Input::axis_ramp(std::string_view name) const {
    auto it = ramps_.find(std::string(name));
    return it == ramps_.end() ? AxisRamp{} : it->second;
}

float ramp_axis(float value, float target, const AxisRamp& ramp, float seconds) {
    // With the default ramp, going from 1 to -1 over 0.2 s spends 0.1 s releasing to 0, then
    // presses for the remaining 0.1 s at 4 per second and returns -0.4.
    value = std::clamp(value, -1.0f, 1.0f);
    target = std::clamp(target, -1.0f, 1.0f);
    float left = std::max(seconds, 0.0f);
    const float press = std::max(ramp.press, 0.0f);
    const float release = std::max(ramp.release, 0.0f);
    // Heading back to centre: the target is nearer 0 on this side, or on the other side.
    const bool returning = (value > 0.0f && target < value) || (value < 0.0f && target > value);
    if (returning) {
        const float stop = (value > 0.0f) == (target > 0.0f) && target != 0.0f ? target : 0.0f;
        // A release rate of 0 makes the need infinite, so the value stays where it is and nothing
        // is divided by zero.
        const float need = release > 0.0f ? std::abs(value - stop) / release : INFINITY;
        if (need > left) return value + std::copysign(release * left, stop - value);
        value = stop;
        left -= need;
    }
    if (value == target) return value;
    const float step = press * left;
    if (std::abs(target - value) <= step) return target;
    return value + std::copysign(step, target - value);
}

void Input::press_key(std::string_view key) {
    pending_down_.emplace_back(key);
    pending_source_ = InputSource::Keyboard;
}
void Input::hold_key(std::string_view key, bool held) {
    held_[std::string(key)] = held;
}
void Input::feed_touch(const Touch& touch) {
    pending_touches_.push_back(touch);
    if (touch.phase == TouchPhase::Began) pending_source_ = InputSource::Touch;
}

std::optional<Vec2> Input::pending_press() const {
    if (pending_pointer_press_) return pending_pointer_;
    for (const Touch& t : pending_touches_) {
        if (t.phase == TouchPhase::Began) return t.position;
    }
    return std::nullopt;
}

void Input::cancel_pending_presses() {
    pending_pointer_press_ = false;
    pending_touches_.clear();
}

bool Input::pending_key_down(std::string_view key) const {
    return std::find(pending_down_.begin(), pending_down_.end(), key) != pending_down_.end();
}

void Input::input() {
    if (pending_source_ && !withheld_) last_source_ = *pending_source_;
    pending_source_.reset();
    for (auto& [name, v] : pending_axes_)
        axes_[name] = v;
    pending_axes_.clear();
    const float seconds = engine_.time().unscaled_delta;
    for (auto& [name, target] : axis_targets_) {
        // A name seen for the first time is created at 0, so its ramp starts from centre.
        float& v = axes_[name];
        v = ramp_axis(v, target, axis_ramp(name), seconds);
    }
    down_.swap(pending_down_);
    // After the swap this holds last frame's keys, which would otherwise come back at the next
    // step.
    pending_down_.clear();
    touches_.swap(pending_touches_);
    pending_touches_.clear();
    pointer_ = pending_pointer_;
    pointer_pressed_ = pending_pointer_press_;
    pending_pointer_press_ = false;
    // Cleared after the swaps, so presses fed while withheld do not pile up for the first frame
    // afterwards.
    if (withheld_) {
        down_.clear();
        touches_.clear();
        pointer_pressed_ = false;
    }
}

}  // namespace engine
