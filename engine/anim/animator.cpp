/*
 * Plays named sets of tracks on the objects under a game object, either as a state machine with
 * transitions or as single clips started by name. In both, play() logs faulty settings, finds the
 * entry, binds the track player to its targets and writes the first pose; on_update() then
 * advances the time and applies the tracks. The current entry is kept by name and looked up again
 * each frame, so the lists may change while something plays. Each start is also emitted as an
 * "anim" event.
 */
#include "engine/anim/animator.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/report_once.hpp"

namespace engine {

namespace {

std::string where(const Component& c, const char* type) {
    return std::string(type) + " on '" + c.game_object().path() + "'";
}

// Takes the paths that the track player could not bind. They are only logged; the rest of the
// state or clip still plays.
void log_missing(const Component& c, const char* type, const std::string& what,
                 const std::vector<std::string>& missing) {
    for (const std::string& path : missing)
        log_line(where(c, type) + ": " + what + ": no child '" + path + "'");
}

// Rejects NaN, infinity and negative speeds; 0 is allowed and freezes playback. The update methods
// treat a rejected speed as 0, so the time never becomes NaN or runs backwards.
bool speed_ok(float s) {
    return std::isfinite(s) && s >= 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Animator

void Animator::set_trigger(const std::string& name) {
    // A trigger stays set until a transition uses it or it is reset. Setting it twice before then
    // counts once.
    triggers_.insert(name);
}

void Animator::reset_trigger(const std::string& name) {
    triggers_.erase(name);
}

bool Animator::trigger_set(const std::string& name) const {
    return triggers_.count(name) != 0;
}

void Animator::set_bool(const std::string& name, bool value) {
    bools_[name] = value;
}

// A name that was never set reads as false, so a transition waiting for false can fire without any
// set_bool().
bool Animator::get_bool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// The pointer is into the states list and is good only until that list changes.
const AnimState* Animator::find_state(const std::string& name) const {
    for (const AnimState& s : states) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

// An empty name means default_state, or the first state when no default is given. An unknown name
// is logged and leaves whatever is playing untouched.
void Animator::play(const std::string& state) {
    report_problems();
    const std::string& name =
        state.empty()
            ? (default_state.empty() && !states.empty() ? states.front().name : default_state)
            : state;
    const AnimState* s = find_state(name);
    if (!s) {
        log_line(where(*this, "Animator") + ": no state '" + name + "' to play");
        return;
    }
    playing_ = true;
    enter(*s, 0.0f);
}

// The targets keep their last pose. The stopped flag keeps on_update() from starting the default
// state by itself; enabling the component again clears it.
void Animator::stop() {
    playing_ = false;
    stopped_ = true;
}

// Works because on_update() pins the time to the length at the end of a state that does not loop.
bool Animator::state_finished() const {
    const AnimState* s = find_state(current_);
    return s && !s->loop && state_time_ >= tracks_length(s->tracks);
}

// Binding comes before the first apply, which uses those targets. The pose is written at once, so
// the new state shows in the same frame, and start_time lets a following state begin with the time
// left over from the last one.
void Animator::enter(const AnimState& state, float start_time) {
    current_ = state.name;
    state_time_ = start_time;
    holding_ = false;
    log_missing(*this, "Animator", "state '" + state.name + "'",
                player_.begin(transform(), state.tracks));
    player_.apply(state.tracks, state_time_);
    engine().events().emit(
        "anim", {{"op", "state"}, {"object", game_object().path()}, {"state", state.name}});
}

// The first usable transition in list order wins, and at most one is taken per call. An empty from
// matches any state.
bool Animator::take_transition() {
    for (const AnimTransition& t : transitions) {
        if (!t.from.empty() && t.from != current_) continue;
        // Without this, a transition from any state on a boolean would restart its own target
        // every frame while the boolean holds.
        if (t.to == current_) continue;
        if (t.trigger.empty() == t.boolean.empty())
            continue;  // neither or both: reported by check()
        const AnimState* dest = find_state(t.to);
        if (!dest) continue;
        if (!t.trigger.empty()) {
            // The trigger is used up only here, after the state tests. One set during "run" for a
            // transition from "idle" therefore waits until "idle" is current.
            if (!triggers_.erase(t.trigger)) continue;
        } else if (get_bool(t.boolean) != t.value) {
            continue;
        }
        enter(*dest, 0.0f);
        return true;
    }
    return false;
}

// Every enable starts again from the default state, while triggers and booleans keep their values.
void Animator::on_enable() {
    stopped_ = false;
    auto_tried_ = !states.empty();
    if (!states.empty()) play("");
}

void Animator::on_update() {
    if (!playing_) {
        // States authored after the component was enabled: start them now
        // (tried once, so a broken default is logged once, not every frame).
        if (stopped_ || states.empty() || !current_.empty() || auto_tried_) return;
        auto_tried_ = true;
        play("");
        if (!playing_) return;
    }
    // Runs before the time moves, so a state entered here also gets this frame's delta. The lookup
    // below must follow it, since the current name may have changed.
    take_transition();
    const AnimState* s = find_state(current_);
    if (!s) return;
    state_time_ += engine().time().delta * (speed_ok(speed) ? speed : 0.0f);
    const float length = tracks_length(s->tracks);
    if (state_time_ < length) {
        player_.apply(s->tracks, state_time_);
        return;
    }
    // Keeps the overshoot: with a length of 2, a time of 2.3 becomes 0.3. The length test matters
    // because fmod by zero gives NaN.
    if (s->loop && length > 0.0f) {
        state_time_ = std::fmod(state_time_, length);
        player_.apply(s->tracks, state_time_);
        return;
    }
    if (!s->next.empty() && s->next != s->name) {
        if (const AnimState* n = find_state(s->next)) {
            // The end pose is written first because the next state may not drive all the same
            // targets, which would be left just short of their end. The overshoot carries over: a
            // length of 1.0 reached at 1.1 starts the next state at 0.1.
            player_.apply(s->tracks, length);
            enter(*n, state_time_ - length);
            return;
        }
    }
    // The end pose is written once; holding it leaves the targets free for
    // anything else that moves them.
    if (!holding_) {
        player_.apply(s->tracks, length);
        holding_ = true;
    }
    // Stops the time from growing while the pose is held.
    state_time_ = length;
}

// Returns the first problem found, led by the path of the field, or an empty string. Names are
// compared with earlier entries only, so of two equal names the later one is reported.
std::string Animator::check() const {
    if (!speed_ok(speed)) return "speed: must be a number >= 0";
    for (std::size_t i = 0; i < states.size(); ++i) {
        const AnimState& s = states[i];
        const std::string at = "states[" + std::to_string(i) + "]";
        if (s.name.empty()) return at + ".name: a state needs a name";
        for (std::size_t j = 0; j < i; ++j) {
            if (states[j].name == s.name) return at + ".name: '" + s.name + "' is used twice";
        }
        const std::string tracks = check_tracks(s.tracks);
        if (!tracks.empty()) return at + "." + tracks;
        if (!s.next.empty() && !find_state(s.next)) return at + ".next: no state '" + s.next + "'";
    }
    if (!default_state.empty() && !find_state(default_state))
        return "default_state: no state '" + default_state + "'";
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        const AnimTransition& t = transitions[i];
        const std::string at = "transitions[" + std::to_string(i) + "]";
        if (t.trigger.empty() == t.boolean.empty())
            return at + ": set exactly one of trigger and bool";
        if (!t.from.empty() && !find_state(t.from)) return at + ".from: no state '" + t.from + "'";
        if (!find_state(t.to)) return at + ".to: no state '" + t.to + "'";
    }
    return {};
}

void Animator::report_problems() {
    // Checked on every play: values may be set after the component was added.
    report_once(*this, "Animator", check(), reported_);
}

// Only authored settings are listed; the current state, its time, the triggers and the booleans
// are not.
void Animator::fields(Fields& f) {
    f("states", states);
    f("transitions", transitions);
    f("default_state", default_state);
    f("speed", speed);
}

// ---------------------------------------------------------------------------
// LegacyAnimation

const AnimClip* LegacyAnimation::find_clip(const std::string& name) const {
    for (const AnimClip& c : clips) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Playing the clip that is already running starts it again from 0. An unknown name is logged and
// leaves the running clip alone.
void LegacyAnimation::play(const std::string& name) {
    report_problems();
    const AnimClip* c = find_clip(name);
    if (!c) {
        log_line(where(*this, "LegacyAnimation") + ": no clip '" + name + "' to play");
        return;
    }
    playing_ = c->name;
    time_ = 0.0f;
    engine().events().emit("anim",
                           {{"op", "clip"}, {"object", game_object().path()}, {"clip", c->name}});
    log_missing(*this, "LegacyAnimation", "clip '" + c->name + "'",
                player_.begin(transform(), c->tracks));
    player_.apply(c->tracks, 0.0f);
}

// An empty name is what marks this component as idle; the pose stays as it was.
void LegacyAnimation::stop() {
    playing_.clear();
}

void LegacyAnimation::on_enable() {
    if (play_automatically && !clip.empty()) play(clip);
}

void LegacyAnimation::on_update() {
    if (playing_.empty()) return;
    const AnimClip* c = find_clip(playing_);
    if (!c) {  // the clip list changed under it
        playing_.clear();
        return;
    }
    time_ += engine().time().delta * (speed_ok(speed) ? speed : 0.0f);
    const float length = tracks_length(c->tracks);
    if (time_ < length) {
        player_.apply(c->tracks, time_);
    } else if (c->loop && length > 0.0f) {
        time_ = std::fmod(time_, length);
        player_.apply(c->tracks, time_);
    } else {
        // The exact end pose is written once, even if the frame overshot it, and the component
        // goes idle. A looping clip of zero length ends here too.
        player_.apply(c->tracks, length);
        playing_.clear();
    }
}

std::string LegacyAnimation::check() const {
    if (!speed_ok(speed)) return "speed: must be a number >= 0";
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const AnimClip& c = clips[i];
        const std::string at = "clips[" + std::to_string(i) + "]";
        if (c.name.empty()) return at + ".name: a clip needs a name";
        for (std::size_t j = 0; j < i; ++j) {
            if (clips[j].name == c.name) return at + ".name: '" + c.name + "' is used twice";
        }
        const std::string tracks = check_tracks(c.tracks);
        if (!tracks.empty()) return at + "." + tracks;
    }
    // An empty clip name is valid and means that nothing starts on enable.
    if (!clip.empty() && !find_clip(clip)) return "clip: no clip '" + clip + "'";
    return {};
}

void LegacyAnimation::report_problems() {
    // Checked on every play: values may be set after the component was added.
    report_once(*this, "LegacyAnimation", check(), reported_);
}

void LegacyAnimation::fields(Fields& f) {
    f("clips", clips);
    f("clip", clip);
    f("play_automatically", play_automatically);
    f("speed", speed);
}

}  // namespace engine
