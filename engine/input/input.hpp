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

    // On-screen controls held by a finger add their share to an axis on top of
    // what the keys and sticks feed (a control adds on press and takes it back
    // on release); the sum is clamped to -1 .. 1. Takes effect at once.
    void add_touch_axis(std::string_view name, float delta);

    // Feeding (backend side): takes effect at the next frame's input step.
    void set_axis(std::string_view name, float value);
    void press_key(std::string_view key);  // down this frame, then up
    void hold_key(std::string_view key, bool held);
    void feed_touch(const Touch& touch);
    void set_pointer(Vec2 position) { pending_pointer_ = position; }
    void press_pointer() { pending_pointer_press_ = true; }

    // Where the pointer was pressed or a touch began since the last frame, if
    // anywhere; an overlay (an advert) that takes the press cancels it so the
    // game underneath never sees it.
    std::optional<Vec2> pending_press() const;
    void cancel_pending_presses();
    // Keys pressed since the last frame, likewise before the game sees them.
    const std::vector<std::string>& pending_keys() const { return pending_down_; }
    void cancel_pending_keys() { pending_down_.clear(); }

    void input() override;

private:
    Engine& engine_;
    std::unordered_map<std::string, float> axes_;
    std::unordered_map<std::string, float> pending_axes_;
    std::unordered_map<std::string, float> touch_axes_;
    std::vector<std::string> down_;
    std::vector<std::string> pending_down_;
    std::unordered_map<std::string, bool> held_;
    std::vector<Touch> touches_;
    std::vector<Touch> pending_touches_;
    Vec2 pointer_{0.0f};
    Vec2 pending_pointer_{0.0f};
    bool pointer_pressed_ = false;
    bool pending_pointer_press_ = false;
};

}  // namespace engine
