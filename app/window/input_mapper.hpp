#pragma once
// Desktop input for engine::Input: keyboard, mouse, touch and game controllers
// from SDL events, through remappable bindings.
//
// Bindings file (input.json in the data directory; every section and entry is
// optional, and an entry replaces the default of that action only):
//
//   {
//     "keys": {                      // action -> SDL key names
//       "back": ["Escape", "Backspace"], "space": ["Space"], "camera": ["C"],
//       "horn": ["H"], "pause": ["P"], "reset": ["R"], "console": ["`"]
//     },
//     "axes": {                      // virtual axis -> keys for -1 and +1
//       "Horizontal": { "negative": ["A", "Left"], "positive": ["D", "Right"] },
//       "Vertical":   { "negative": ["S", "Down"], "positive": ["W", "Up"] }
//     },
//     "gamepad": {
//       "buttons": { "back": ["b"], "space": ["a"], "camera": ["y"], "horn": ["x"],
//                    "pause": ["start"], "reset": ["back"] },  // SDL button names
//       "axes": { "Horizontal": "leftx", "Vertical": "-lefty" },  // "-" inverts
//       "dead_zone": 0.2                    // 0 .. 0.95 of full deflection
//     }
//   }
//
// Key names are SDL's ("Left Shift", "Return", "Keypad 8", "F1", letters and
// digits). The d-pad also moves the axes. An action in "keys" is pressed on the
// key's first down (not on auto-repeat) and held until it goes up; an axis
// heads for +1, -1 or 0 from its keys, else the controller's stick, at the
// rates of engine::AxisRamp (a key press is not a jump to full lock).
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/math/math.hpp"

namespace window {

struct AxisKeys {
    std::vector<SDL_Keycode> negative;
    std::vector<SDL_Keycode> positive;
};

struct PadAxis {
    SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
    bool inverted = false;
};

struct Bindings {
    std::map<std::string, std::vector<SDL_Keycode>> keys;
    std::map<std::string, AxisKeys> axes;
    std::map<std::string, std::vector<SDL_GameControllerButton>> pad_buttons;
    std::map<std::string, PadAxis> pad_axes;
    float dead_zone = 0.2f;

    static Bindings defaults();
    // The actions and the virtual axes these bindings feed (keyboard or pad).
    std::set<std::string> action_names() const;
    std::set<std::string> axis_names() const;
    // Applies the entries of one bindings text over these bindings. On an error
    // returns false, with `error` naming `source` and the entry, and changes
    // nothing.
    bool apply_text(std::string_view text, std::string_view source, std::string& error);
    // A missing file is no error (the defaults stay).
    bool apply_file(const std::filesystem::path& path, std::string& error);
};

class InputMapper {
public:
    explicit InputMapper(Bindings bindings = Bindings::defaults())
        : bindings_(std::move(bindings)) {}
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    const Bindings& bindings() const { return bindings_; }
    void set_bindings(Bindings b) { bindings_ = std::move(b); }
    // Output size in pixels and the window's size in screen coordinates
    // (they differ on high-density displays).
    void set_sizes(engine::Vec2 drawable, engine::Vec2 window) {
        drawable_ = drawable;
        window_ = window;
    }

    // One SDL event. Controllers are opened and closed here as they come and go.
    void handle(const SDL_Event& event, engine::Input& input);
    // Once a frame after the events: feeds the axes and the touches.
    void update(engine::Input& input);
    // Releases everything held (on focus loss, so no key stays stuck).
    void release_all(engine::Input& input);

    std::size_t controller_count() const { return pads_.size(); }
    // Rumbles every connected gamepad that has motors for SECONDS (the
    // platform's vibration on desktop). Returns how many took it.
    int rumble(double seconds);

private:
    struct Finger {
        int index = 0;  // the engine's finger number: lowest free when it began
        engine::Vec2 position{0.0f};
        engine::Vec2 moved{0.0f};
        engine::TouchPhase phase = engine::TouchPhase::Began;
        bool ended = false;
    };
    engine::Vec2 to_pixels_window(int x, int y) const;
    void key(SDL_Keycode k, bool down, bool repeat, engine::Input& input);
    void pad_button(SDL_GameControllerButton b, bool down, engine::Input& input);
    void finger(std::int64_t id, engine::Vec2 pos, engine::TouchPhase phase);
    float pad_axis_value(const std::string& axis) const;

    Bindings bindings_;
    engine::Vec2 drawable_{1280.0f, 720.0f};
    engine::Vec2 window_{1280.0f, 720.0f};
    std::set<SDL_Keycode> held_keys_;
    std::map<std::string, float> fed_;  // per axis, the target last driven
    std::set<std::string> tap_shown_;    // axes set at once for a tap shorter than a frame
    std::set<SDL_GameControllerButton> held_buttons_;
    // Pressed since the last update, released or not: a tap shorter than a
    // frame still moves its axis for one frame (the menu's highlight).
    std::set<SDL_Keycode> tapped_keys_;
    std::set<SDL_GameControllerButton> tapped_buttons_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<std::string, float> pad_axis_fed_;  // the pad's share of each axis last frame
    std::map<std::int64_t, Finger> fingers_;     // by SDL finger id; the mouse is kMouseFinger
    static constexpr std::int64_t kMouseFinger = -1;
};

}  // namespace window
