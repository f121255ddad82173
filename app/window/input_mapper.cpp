/*
 * Translates SDL events into the game's named actions, axes, pointer and touches, using bindings
 * that a JSON text can change. Events go through handle, which passes actions on at once but only
 * records held keys, held buttons, taps and finger movement. A later update turns those records
 * into axis values and touches, then clears the taps, so it has to run once per frame after that
 * frame's events. Keyboard and pad share the action names, and on an axis the keys come before the
 * pad.
 */
#include "app/window/input_mapper.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/json_text.hpp"

namespace window {

using engine::Vec2;
using nlohmann::json;

Bindings Bindings::defaults() {
    Bindings b;
    b.keys = {{"back", {SDLK_ESCAPE, SDLK_BACKSPACE}},
              {"space", {SDLK_SPACE}},
              {"camera", {SDLK_c}},
              {"horn", {SDLK_h}},
              {"pause", {SDLK_p}},
              {"reset", {SDLK_r}},
              {"console", {SDLK_BACKQUOTE}},
              {"submit", {SDLK_RETURN, SDLK_KP_ENTER}}};
    // The first list of each axis pulls towards -1, the second towards +1.
    b.axes = {{"Horizontal", {{SDLK_a, SDLK_LEFT}, {SDLK_d, SDLK_RIGHT}}},
              {"Vertical", {{SDLK_s, SDLK_DOWN}, {SDLK_w, SDLK_UP}}},
              // The helicopter's throttle slider (W and S pitch the nose).
              {"Throttle", {{SDLK_q, SDLK_PAGEDOWN}, {SDLK_e, SDLK_PAGEUP}}}};
    b.pad_buttons = {
        {"back", {SDL_CONTROLLER_BUTTON_B}},      {"space", {SDL_CONTROLLER_BUTTON_A}},
        {"camera", {SDL_CONTROLLER_BUTTON_Y}},    {"horn", {SDL_CONTROLLER_BUTTON_X}},
        {"pause", {SDL_CONTROLLER_BUTTON_START}}, {"reset", {SDL_CONTROLLER_BUTTON_BACK}}};
    // SDL's stick Y grows downwards, so lefty is inverted to make a push up positive. Each trigger
    // reports only from 0 upwards, which is why the throttle takes two axis names.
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
    // A set, so a name bound on both devices, such as "pause", is listed once.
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

// Includes names bound on one device only: by default "ThrottleDown" comes from the pad map alone.
std::set<std::string> Bindings::axis_names() const {
    return names_in(axes, pad_axes);
}

namespace {

// Replaces `out` with the keys named in the array, so an empty array unbinds the action. On
// failure `out` may be half filled; apply_text can accept that because it passes lists of a copy
// it then drops.
bool read_keys(const json& j, const std::string& where, std::vector<SDL_Keycode>& out,
               std::string& why) {
    if (!j.is_array()) {
        why = fmt::format("{}: must be an array of key names", where);
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) {
            why = fmt::format("{}[{}]: must be a key name", where, i);
            return false;
        }
        const std::string name = j[i].get<std::string>();
        // SDL gives SDLK_UNKNOWN for a name it does not know, and an empty name is treated the
        // same way.
        const SDL_Keycode k = name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(name.c_str());
        if (k == SDLK_UNKNOWN) {
            why = fmt::format("{}[{}]: \"{}\" is not a key name", where, i, name);
            return false;
        }
        out.push_back(k);
    }
    return true;
}

}  // namespace

// Lays a JSON text over the present bindings. What the text does not mention stays as it was:
// {"keys": {"horn": ["J"]}} rebinds the horn's keys and leaves its pad button and all other
// actions alone. On failure `error` names the source and the place.
bool Bindings::apply_text(std::string_view text, std::string_view source, std::string& error) {
    json doc;
    if (std::string why; !engine::parse_json_text(text, "at", doc, why)) {
        error = fmt::format("{}: not valid JSON ({})", source, why);
        return false;
    }
    if (!doc.is_object()) {
        error = fmt::format("{}: expected an object with keys, axes and gamepad", source);
        return false;
    }
    // All edits go into a copy that replaces *this only after the last check, so a text with an
    // error in its final entry changes nothing.
    Bindings next = *this;
    std::string why;
    auto fail = [&](const std::string& w) {
        error = fmt::format("{}: {}", source, w);
        return false;
    };
    // Unknown sections are refused, so a misspelt name is reported instead of silently having no
    // effect.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "keys" && it.key() != "axes" && it.key() != "gamepad")
            return fail(fmt::format("\"{}\" is not a section (keys, axes, gamepad)", it.key()));
    }
    if (doc.contains("keys")) {
        const json& keys = doc["keys"];
        if (!keys.is_object()) return fail("keys: must be an object of action -> key names");
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            // Actions and axes are fed to the input by different calls, so a name already known as
            // an axis cannot be bound as an action here.
            if (next.axes.count(it.key()))
                return fail(fmt::format("keys.{}: is an axis; bind it under axes", it.key()));
            // Indexing creates the entry when the action is new, so a text may also add actions
            // that have no default.
            if (!read_keys(it.value(), "keys." + it.key(), next.keys[it.key()], why))
                return fail(why);
        }
    }
    if (doc.contains("axes")) {
        const json& axes = doc["axes"];
        if (!axes.is_object())
            return fail("axes: must be an object of axis -> {negative, positive}");
        for (auto it = axes.begin(); it != axes.end(); ++it) {
            const std::string where = "axes." + it.key();
            if (!it.value().is_object())
                return fail(where + ": must be an object with negative and positive");
            // A reference to the existing entry, so giving only "positive" keeps the negative
            // keys.
            AxisKeys& ak = next.axes[it.key()];
            for (auto side = it.value().begin(); side != it.value().end(); ++side) {
                if (side.key() == "negative") {
                    if (!read_keys(side.value(), where + ".negative", ak.negative, why))
                        return fail(why);
                } else if (side.key() == "positive") {
                    if (!read_keys(side.value(), where + ".positive", ak.positive, why))
                        return fail(why);
                } else {
                    return fail(
                        fmt::format("{}.{}: expected negative or positive", where, side.key()));
                }
            }
        }
    }
    if (doc.contains("gamepad")) {
        const json& pad = doc["gamepad"];
        if (!pad.is_object())
            return fail("gamepad: must be an object with buttons, axes and dead_zone");
        for (auto it = pad.begin(); it != pad.end(); ++it) {
            const std::string& k = it.key();
            if (k == "buttons") {
                if (!it.value().is_object())
                    return fail("gamepad.buttons: must be an object of action -> button names");
                for (auto b = it.value().begin(); b != it.value().end(); ++b) {
                    const std::string where = "gamepad.buttons." + b.key();
                    if (!b.value().is_array())
                        return fail(where + ": must be an array of button names");
                    auto& list = next.pad_buttons[b.key()];
                    list.clear();
                    for (std::size_t i = 0; i < b.value().size(); ++i) {
                        const json& n = b.value()[i];
                        // A value that is not a string takes the same path as an unknown name, and
                        // get<std::string>() is not called on it, which would throw.
                        const auto button = n.is_string() ? SDL_GameControllerGetButtonFromString(
                                                                n.get<std::string>().c_str())
                                                          : SDL_CONTROLLER_BUTTON_INVALID;
                        if (button == SDL_CONTROLLER_BUTTON_INVALID)
                            return fail(
                                fmt::format("{}[{}]: {} is not a controller button "
                                            "(a, b, x, y, back, start, dpup, ...)",
                                            where, i, engine::json_brief(n)));
                        list.push_back(button);
                    }
                }
            } else if (k == "axes") {
                if (!it.value().is_object())
                    return fail("gamepad.axes: must be an object of axis -> stick axis name");
                for (auto a = it.value().begin(); a != it.value().end(); ++a) {
                    const std::string where = "gamepad.axes." + a.key();
                    if (!a.value().is_string())
                        return fail(where + ": must be a stick axis name such as \"leftx\"");
                    std::string name = a.value().get<std::string>();
                    PadAxis pa;
                    // A leading minus turns the axis round: "-lefty" is read as lefty, inverted.
                    // It is cut off first because SDL knows the bare name only.
                    if (!name.empty() && name.front() == '-') {
                        pa.inverted = true;
                        name.erase(0, 1);
                    }
                    pa.axis = SDL_GameControllerGetAxisFromString(name.c_str());
                    if (pa.axis == SDL_CONTROLLER_AXIS_INVALID)
                        return fail(
                            fmt::format("{}: \"{}\" is not a stick axis (leftx, lefty, "
                                        "rightx, righty, lefttrigger, righttrigger)",
                                        where, a.value().get<std::string>()));
                    next.pad_axes[a.key()] = pa;
                }
            } else if (k == "dead_zone") {
                // The upper limit keeps 1 - dead_zone at about 0.05 or more; pad_axis_value
                // divides by it.
                if (!it.value().is_number() || it.value().get<double>() < 0.0 ||
                    it.value().get<double>() > 0.95)
                    return fail("gamepad.dead_zone: must be a number from 0 to 0.95");
                next.dead_zone = it.value().get<float>();
            } else {
                return fail(fmt::format("gamepad.{}: expected buttons, axes or dead_zone", k));
            }
        }
    }
    *this = std::move(next);
    return true;
}

// A file that does not exist counts as success and leaves the bindings as they are, so the file is
// optional. One that exists but cannot be opened is an error.
bool Bindings::apply_file(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", path.string());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return apply_text(ss.str(), path.string(), error);
}

// Shakes every open pad and returns how many accepted, which is 0 when none is connected. The time
// is limited to 0 to 5 seconds: 0.25 gives 250 ms, 9 gives 5000 ms.
int InputMapper::rumble(double seconds) {
    const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0, 5.0) * 1000.0);
    int took = 0;
    for (auto& [id, pad] : pads_) {
        // Both motors at three quarters: felt, not harsh.
        if (SDL_GameControllerRumble(pad, 0xC000, 0xC000, ms) == 0) ++took;
    }
    return took;
}

// Closes the pads opened in handle, so the mapper must be destroyed before SDL's controller
// subsystem is shut down.
InputMapper::~InputMapper() {
    for (auto& [id, pad] : pads_)
        SDL_GameControllerClose(pad);
}

// Scales window units to drawable pixels, which differ on high-density screens. With a 1280x720
// window and a 2560x1440 drawable, (100, 50) becomes (200, 1340). The maximum with 1 avoids
// dividing by zero for a window without size.
Vec2 InputMapper::to_pixels_window(int x, int y) const {
    // Window coordinates have the origin top left; the engine's, bottom left.
    const Vec2 scale = drawable_ / glm::max(window_, Vec2(1.0f));
    return Vec2(static_cast<float>(x) * scale.x, drawable_.y - static_cast<float>(y) * scale.y);
}

// Records the key, then updates every action it is bound to. The held set must change first,
// because the hold state is worked out from it: with Escape and Backspace both down, releasing
// Escape leaves "back" held. A key bound only to an axis just enters the sets, for update to read.
void InputMapper::key(SDL_Keycode k, bool down, bool repeat, engine::Input& input) {
    if (down) {
        if (repeat) return;
        held_keys_.insert(k);
        // Stays until the next update even if the key comes up before it, so that a very short
        // press still moves its axis.
        tapped_keys_.insert(k);
    } else {
        held_keys_.erase(k);
    }
    for (const auto& [action, keys] : bindings_.keys) {
        if (std::find(keys.begin(), keys.end(), k) == keys.end()) continue;
        if (down) input.press_key(action);
        // Held while any of its keys is down.
        const bool any = std::any_of(keys.begin(), keys.end(),
                                     [&](SDL_Keycode x) { return held_keys_.count(x) > 0; });
        input.hold_key(action, any);
    }
}

// Works as key does, but a press also reports the gamepad as the input source. Buttons bound to no
// action, such as the d-pad by default, are still recorded because update reads them for the axes.
void InputMapper::pad_button(SDL_GameControllerButton b, bool down, engine::Input& input) {
    if (down) {
        held_buttons_.insert(b);
        tapped_buttons_.insert(b);
    } else {
        held_buttons_.erase(b);
    }
    for (const auto& [action, buttons] : bindings_.pad_buttons) {
        if (std::find(buttons.begin(), buttons.end(), b) == buttons.end()) continue;
        if (down) {
            input.press_key(action);
            input.note_source(engine::InputSource::Gamepad);
        }
        const bool any =
            std::any_of(buttons.begin(), buttons.end(),
                        [&](SDL_GameControllerButton x) { return held_buttons_.count(x) > 0; });
        input.hold_key(action, any);
    }
}

// Merges the events of one finger between two updates into one record; the mouse takes part under
// its own id. Nothing is sent to the input here, update does that.
void InputMapper::finger(std::int64_t id, Vec2 pos, engine::TouchPhase phase) {
    auto it = fingers_.find(id);
    if (phase == engine::TouchPhase::Began) {
        int index = 0;
        // Finds the lowest index not in use: with fingers 0 and 2 down, a new one gets 1. SDL's
        // own ids can be any number.
        for (bool taken = true; taken; ++index) {
            taken = std::any_of(fingers_.begin(), fingers_.end(),
                                [&](const auto& f) { return f.second.index == index; });
            if (!taken) break;
        }
        Finger f;
        f.index = index;
        f.position = pos;
        f.phase = engine::TouchPhase::Began;
        fingers_[id] = f;
        return;
    }
    // A move or release without a recorded start is ignored, such as one for a finger that update
    // has already removed.
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    // Adds up the steps of all events since the last update, which passes the sum on as the
    // touch's delta.
    f.moved += pos - f.position;
    f.position = pos;
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled) {
        // Only marked here: the entry must survive until update has reported the end.
        f.ended = true;
    } else if (f.phase != engine::TouchPhase::Began) {
        // A finger that began since the last update keeps Began even if it has moved, so that the
        // start is not lost.
        f.phase = engine::TouchPhase::Moved;
    }
}

// Takes one SDL event; types without a case are ignored. Positions are converted to pixels from
// the bottom left before they are passed on.
void InputMapper::handle(const SDL_Event& e, engine::Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0, input);
            break;
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are dropped here and below, since
            // the finger events already report the same touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.set_pointer(to_pixels_window(e.motion.x, e.motion.y));
            // The mouse acts as a finger only while its left button is down; otherwise it just
            // moves the pointer.
            if (e.motion.state & SDL_BUTTON_LMASK)
                finger(kMouseFinger, to_pixels_window(e.motion.x, e.motion.y),
                       engine::TouchPhase::Moved);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            input.set_pointer(to_pixels_window(e.button.x, e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) input.press_pointer();
            finger(kMouseFinger, to_pixels_window(e.button.x, e.button.y),
                   e.type == SDL_MOUSEBUTTONDOWN ? engine::TouchPhase::Began
                                                 : engine::TouchPhase::Ended);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Normalised 0..1 from the top left of the window.
            const Vec2 pos(e.tfinger.x * drawable_.x, (1.0f - e.tfinger.y) * drawable_.y);
            // On a 1280x720 drawable, a touch at (0.25, 0.1) has become pixel (320, 648).
            const auto phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                               : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                        : engine::TouchPhase::Moved;
            // Clearing the top bit keeps the ids of real fingers from being negative.
            finger(static_cast<std::int64_t>(e.tfinger.fingerId) & 0x7fffffffffffffffLL, pos,
                   phase);
            // Only the start of a touch places and presses the pointer; later movement reaches the
            // input through the touch alone.
            if (phase == engine::TouchPhase::Began) {
                input.set_pointer(pos);
                input.press_pointer();
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                // `which` is a device index when a pad is added but an instance id when it is
                // removed, so pads_ is keyed by instance id.
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // Opening a pad again returns the same handle with its reference count raised;
                // this close gives the extra reference back.
                if (pads_.count(id))
                    SDL_GameControllerClose(pad);
                else
                    pads_[id] = pad;
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                // An unplugged pad may send no release for its buttons, which would then stay
                // held. Keyboard keys are let go too and count again only after a fresh press,
                // because repeats are ignored.
                release_all(input);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pad_button(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                       e.type == SDL_CONTROLLERBUTTONDOWN, input);
            break;
        default:
            break;
    }
}

// Reads the axis on every open pad and returns the strongest push, from -1 to 1, or 0 if the axis
// is unbound or no pad is open.
float InputMapper::pad_axis_value(const std::string& axis) const {
    float best = 0.0f;
    auto it = bindings_.pad_axes.find(axis);
    for (auto& [id, pad] : pads_) {
        float v = 0.0f;
        if (it != bindings_.pad_axes.end()) {
            v = static_cast<float>(SDL_GameControllerGetAxis(pad, it->second.axis)) / 32767.0f;
            if (it->second.inverted) v = -v;
        }
        // Rescale past the dead zone so a full push still reads 1.
        const float dz = bindings_.dead_zone;
        // With a dead zone of 0.2, a push of 0.6 reads (0.6 - 0.2) / 0.8 = 0.5. The cap at 1 also
        // covers SDL's lowest value, -32768, which lies just past -1.
        const float mag = std::abs(v);
        v = mag <= dz ? 0.0f : std::copysign(std::min((mag - dz) / (1.0f - dz), 1.0f), v);
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

// Feeds one frame's axes and touches to the input. An axis takes the keys first, then the d-pad,
// then the stick; a difference made by a tap alone goes round the ramp through set_axis.
void InputMapper::update(engine::Input& input) {
    for (const auto& [axis, keys] : bindings_.axes) {
        // Taps count only when `taps` is asked for: what the hands still hold
        // ramps, a tap shorter than a frame shows whole for that one frame.
        bool taps = false;
        // Captures `taps` by reference, so the same lambdas give a different answer once it is set
        // to true below.
        auto held = [&](const std::vector<SDL_Keycode>& ks) {
            return std::any_of(ks.begin(), ks.end(), [&](SDL_Keycode k) {
                return held_keys_.count(k) > 0 || (taps && tapped_keys_.count(k) > 0);
            });
        };
        auto button = [&](SDL_GameControllerButton b) {
            return held_buttons_.count(b) > 0 || (taps && tapped_buttons_.count(b) > 0);
        };
        const auto digital = [&] {
            // Opposite keys cancel out to 0.
            return (held(keys.positive) ? 1.0f : 0.0f) - (held(keys.negative) ? 1.0f : 0.0f);
        };
        const float held_only = digital();
        taps = true;
        float v = digital();
        // D pressed and released since the last update gives 0 held but 1 with taps, so it lands
        // here. D still down gives 1 both ways and takes the ramped path.
        if (v != held_only) {
            // A tap between two frames: at once, and gone at the next.
            input.set_axis(axis, v);
            tap_shown_.insert(axis);
            // Forgets the value last driven, so a key still held is driven again next time: with D
            // held, a tap of A shows 0 for one frame, then 1 differs from 0 and the ramp resumes.
            fed_[axis] = 0.0f;
            continue;
        }
        // Ends a tap shown last time. If something is held by now, the axis is left to drive_axis
        // instead.
        if (tap_shown_.erase(axis) > 0 && v == 0.0f) input.set_axis(axis, 0.0f);
        bool from_pad = false;
        // Reached when no axis key is down and also when opposite keys cancel, so the pad can move
        // the axis then.
        if (v == 0.0f) {
            // The d-pad, then the stick.
            const bool horizontal = axis == "Horizontal";
            const bool vertical = axis == "Vertical";
            if (horizontal || vertical) {
                const auto pos =
                    horizontal ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_UP;
                const auto neg =
                    horizontal ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
                v = (button(pos) ? 1.0f : 0.0f) - (button(neg) ? 1.0f : 0.0f);
            }
            if (v == 0.0f) v = pad_axis_value(axis);
            from_pad = v != 0.0f;
        }
        // The hands move the axis (ramped by engine::Input); fed only when what they
        // hold changes, so a script's `axis` line holds until a person takes over.
        float& fed = fed_[axis];
        if (v != fed) input.drive_axis(axis, v);
        fed = v;
        // A pad's axis moving says the pad drives (drive_axis alone counts a key).
        float& last = pad_axis_fed_[axis];
        // Must follow drive_axis, which counts as keyboard input and would otherwise have the last
        // word. A stick held still is not reported again.
        if (from_pad && v != last) input.note_source(engine::InputSource::Gamepad);
        last = from_pad ? v : 0.0f;
    }
    // Taps last for one update; clearing them only after the loop lets several axes share a key.
    tapped_keys_.clear();
    tapped_buttons_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        engine::Touch t;
        t.finger = f.index;
        t.position = f.position;
        t.delta = f.moved;
        // An end takes precedence over whatever else the finger did since the last update.
        t.phase = f.ended ? engine::TouchPhase::Ended : f.phase;
        input.feed_touch(t);
        if (f.ended) {
            it = fingers_.erase(it);
            continue;
        }
        // A finger that stays down counts as still until its next event, and its delta starts
        // again from zero.
        f.phase = engine::TouchPhase::Stationary;
        f.moved = Vec2(0.0f);
        ++it;
    }
}

// Lets go of everything held, for when releases may not arrive. Actions are released at once. Axes
// follow in the next update, which finds the sets empty and drives them to 0 unless a stick is
// pushed.
void InputMapper::release_all(engine::Input& input) {
    held_keys_.clear();
    held_buttons_.clear();
    tapped_keys_.clear();
    tapped_buttons_.clear();
    for (const auto& [action, keys] : bindings_.keys)
        input.hold_key(action, false);
    for (const auto& [action, buttons] : bindings_.pad_buttons)
        input.hold_key(action, false);
    // Marked instead of erased, so that the next update still reports each touch as ended.
    for (auto& [id, f] : fingers_)
        f.ended = true;
}

}  // namespace window
