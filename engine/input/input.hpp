#pragma once
// Input as the game reads it in one frame: virtual axes, keys pressed this frame,
// touches and the pointer. Backends (the SDL window, the script console, tests)
// feed it between frames; Engine step 4 makes what they fed current.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};  // pixels, origin bottom left
    Vec2 delta{0.0f};     // pixels moved since the last frame
};

// How a person's hands move an axis fed by keys or a stick: towards what is
// pressed at `press` units per second, and back towards 0 (on release, or on
// the way to the other side) at the faster `release` rate. Real seconds: a
// slowed game does not slow the hands. From 0 to full: 1 / press seconds.
// Every axis starts with the steering hands' ramp, except "Vertical" (the
// pedals: a foot stamps on the brake), which starts with pedals().
struct AxisRamp {
    float press = 4.0f;     // 0.25 s to full deflection
    float release = 10.0f;  // 0.1 s from full back to centre
    static constexpr AxisRamp pedals() { return {8.0f, 12.0f}; }
};

// Moves `value` towards `target` over `seconds` as the ramp allows: at the
// release rate while it heads for (or through) 0, at the press rate beyond.
float ramp_axis(float value, float target, const AxisRamp& ramp, float seconds);

// Where the player's latest input came from. A finger, and the desktop mouse
// button (which the window feeds as a finger), count as touch; keys and the
// script console's key and axis lines as keyboard; pad buttons and sticks as
// gamepad (the window says so, see note_source).
enum class InputSource { None, Touch, Keyboard, Gamepad };

// Named keys the game asks about: "back" (Esc, Backspace, the phone's back key),
// "space", "camera", "horn", "pause", and any other name a backend sends.
class Input final : public System {
public:
    explicit Input(Engine& engine);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Reading (game side).
    float axis(std::string_view name) const;    // -1 .. 1, held value
    bool key_down(std::string_view key) const;  // pressed this frame
    bool key_held(std::string_view key) const;
    const std::vector<Touch>& touches() const { return touches_; }
    std::size_t touch_count() const { return touches_.size(); }
    Vec2 pointer() const { return pointer_; }
    bool pointer_pressed() const { return pointer_pressed_; }  // pressed this frame
    // The source of the latest input made current (None before any): a touch
    // that began, a key pressed, an axis moved off its value.
    InputSource last_source() const { return last_source_; }

    // On-screen controls held by a finger add their share to an axis on top of
    // what the keys and sticks feed (a control adds on press and takes it back
    // on release); the sum is clamped to -1 .. 1. Takes effect at once.
    void add_touch_axis(std::string_view name, float delta);

    // Feeding (backend side): takes effect at the next frame's input step.
    // set_axis puts the value at once (scripts, tests, a program driving);
    // drive_axis is a person's hands: the axis moves towards `target` at its
    // ramp's rates, one input step after another, until fed something else.
    // A set_axis stops the ramp of that axis.
    void set_axis(std::string_view name, float value);
    void drive_axis(std::string_view name, float target);
    void set_axis_ramp(std::string_view name, AxisRamp ramp);
    AxisRamp axis_ramp(std::string_view name) const;
    void press_key(std::string_view key);  // down this frame, then up
    void hold_key(std::string_view key, bool held);
    void feed_touch(const Touch& touch);
    void set_pointer(Vec2 position) { pending_pointer_ = position; }
    void press_pointer() {
        pending_pointer_press_ = true;
        pending_source_ = InputSource::Touch;  // a click too short to be fed as a finger
    }
    // Names the source of what was just fed (a pad's axis arrives through
    // set_axis as a key's does); the latest fed wins at the next input step.
    void note_source(InputSource source) { pending_source_ = source; }

    // Where the pointer was pressed or a touch began since the last frame, if
    // anywhere; an overlay (an advert) that takes the press cancels it so the
    // game underneath never sees it.
    std::optional<Vec2> pending_press() const;
    void cancel_pending_presses();
    // Whether `key` was pressed since the last frame (for an overlay that acts
    // on it before the game does).
    bool pending_key_down(std::string_view key) const;

    // While withheld (a full-screen advert is up), the input steps make nothing
    // current: no key is down or held, every axis reads 0, no touch or pointer
    // press arrives, and the last source stays; what backends feed meanwhile
    // is dropped. Once it ends the axes read what was fed last.
    void set_withheld(bool withheld) { withheld_ = withheld; }
    bool withheld() const { return withheld_; }

    // Keys pressed since the last frame, likewise before the game sees them.
    const std::vector<std::string>& pending_keys() const { return pending_down_; }
    void cancel_pending_keys() { pending_down_.clear(); }

    void input() override;

private:
    Engine& engine_;
    std::unordered_map<std::string, float> axes_;
    std::unordered_map<std::string, float> pending_axes_;
    std::unordered_map<std::string, float> touch_axes_;
    std::unordered_map<std::string, float> axis_targets_;  // driven axes: where the hands go
    std::unordered_map<std::string, AxisRamp> ramps_;
    std::vector<std::string> down_;
    std::vector<std::string> pending_down_;
    std::unordered_map<std::string, bool> held_;
    std::vector<Touch> touches_;
    std::vector<Touch> pending_touches_;
    Vec2 pointer_{0.0f};
    Vec2 pending_pointer_{0.0f};
    bool pointer_pressed_ = false;
    bool pending_pointer_press_ = false;
    InputSource last_source_ = InputSource::None;
    std::optional<InputSource> pending_source_;
    bool withheld_ = false;
};

}  // namespace engine
