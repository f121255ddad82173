// The default bindings and the names they bind. Apart from the input mapper so
// that the headless game, which needs the names only, links no SDL: only SDL's
// key and button numbers are used here, no function of it.
#include <set>
#include <string>

#include "app/window/input_mapper.hpp"

namespace window {

Bindings Bindings::defaults() {
    Bindings b;
    b.keys = {{"back", {SDLK_ESCAPE, SDLK_BACKSPACE}},
              {"space", {SDLK_SPACE}},
              {"camera", {SDLK_c}},
              {"horn", {SDLK_h}},
              {"pause", {SDLK_p}},
              {"reset", {SDLK_r}},
              {"console", {SDLK_BACKQUOTE}},
              {"frame_times", {SDLK_F3}},
              {"submit", {SDLK_RETURN, SDLK_KP_ENTER}}};
    b.axes = {{"Horizontal", {{SDLK_a, SDLK_LEFT}, {SDLK_d, SDLK_RIGHT}}},
              {"Vertical", {{SDLK_s, SDLK_DOWN}, {SDLK_w, SDLK_UP}}},
              // The helicopter's throttle slider (W and S pitch the nose).
              {"Throttle", {{SDLK_q, SDLK_PAGEDOWN}, {SDLK_e, SDLK_PAGEUP}}}};
    b.pad_buttons = {
        {"back", {SDL_CONTROLLER_BUTTON_B}},      {"space", {SDL_CONTROLLER_BUTTON_A}},
        {"camera", {SDL_CONTROLLER_BUTTON_Y}},    {"horn", {SDL_CONTROLLER_BUTTON_X}},
        {"pause", {SDL_CONTROLLER_BUTTON_START}}, {"reset", {SDL_CONTROLLER_BUTTON_BACK}}};
    b.pad_axes = {{"Horizontal", {SDL_CONTROLLER_AXIS_LEFTX, false}},
                  {"Vertical", {SDL_CONTROLLER_AXIS_LEFTY, true}},
                  // The helicopter's throttle: the right trigger slides it up, the left down.
                  {"Throttle", {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false}},
                  {"ThrottleDown", {SDL_CONTROLLER_AXIS_TRIGGERLEFT, false}}};
    return b;
}

namespace {

// The names bound in either of two maps of bindings (keyboard and pad).
template <typename Keyboard, typename Pad>
std::set<std::string> names_in(const Keyboard& keyboard, const Pad& pad) {
    std::set<std::string> names;
    for (const auto& entry : keyboard)
        names.insert(entry.first);
    for (const auto& entry : pad)
        names.insert(entry.first);
    return names;
}

}  // namespace

std::set<std::string> Bindings::action_names() const {
    return names_in(keys, pad_buttons);
}

std::set<std::string> Bindings::axis_names() const {
    return names_in(axes, pad_axes);
}

}  // namespace window
