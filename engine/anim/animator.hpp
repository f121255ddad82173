#pragma once
// Animator: a small state machine of authored states, each a list of tracks
// that move or turn child transforms, switched by trigger and boolean
// parameters. LegacyAnimation: named clips of the same tracks, played by name.
// Both run in on_update on scaled time: they are world animation and slow down
// with the game.
//
// Animator in a scene file (a car door):
//   { "type": "Animator", "fields": {
//       "default_state": "Closed",
//       "states": [
//         { "name": "Closed", "tracks": [ { "target": "Door", "turn": true,
//             "to_rotation": [0, 0, 0], "from_current": true, "duration": 0.5 } ] },
//         { "name": "Open", "tracks": [ { "target": "Door", "turn": true,
//             "to_rotation": [0, 70, 0], "from_current": true, "duration": 0.5 } ] } ],
//       "transitions": [
//         { "from": "Closed", "bool": "Open", "value": true, "to": "Open" },
//         { "from": "Open", "bool": "Open", "value": false, "to": "Closed" } ] } }
//
// Rules:
// - Enabling the component (or its object) enters the default state (the first
//   state when default_state is empty); parameters keep their values.
// - Once a frame, before advancing, the first transition in authored order whose
//   `from` is the current state (or empty: any state), whose target is not the
//   current state, and whose condition holds is taken. A trigger stays set until
//   a transition consumes it (or reset_trigger), so each set_trigger moves the
//   machine at most once. A bool condition holds while the bool has `value`.
// - A state that ends holds its last pose (written once, so other movers may
//   take the targets over), restarts when `loop` is set, or goes on to `next`
//   when that names a state.
// - Each state entered and each clip played is an "anim" record in the event
//   log (op "state" / "clip", the object's path and the name).
// - stop() freezes the pose and ignores parameters until play() or re-enable.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/anim/tracks.hpp"
#include "engine/core/component.hpp"

namespace engine {

struct AnimState {
    std::string name;
    std::vector<AnimTrack> tracks;
    bool loop = false;
    std::string next;  // state entered when this one ends (not looping); empty: hold

    void fields(Fields& f) {
        f("name", name);
        f("tracks", tracks);
        f("loop", loop);
        f("next", next);
    }
};

struct AnimTransition {
    std::string from;     // state name; empty: from any state
    std::string trigger;  // fires on this trigger...
    std::string boolean;  // ...or while this bool equals `value` (scene key "bool")
    bool value = true;
    std::string to;

    void fields(Fields& f) {
        f("from", from);
        f("trigger", trigger);
        f("bool", boolean);
        f("value", value);
        f("to", to);
    }
};

class Animator : public Component {
public:
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string default_state;  // empty: the first state
    float speed = 1.0f;         // playback rate

    void set_trigger(const std::string& name);
    void reset_trigger(const std::string& name);
    bool trigger_set(const std::string& name) const;
    void set_bool(const std::string& name, bool value);
    bool get_bool(const std::string& name) const;  // false when never set

    // Enters `state` from its start; an empty name enters the default state.
    // An unknown name is logged and changes nothing.
    void play(const std::string& state);
    void stop();
    bool is_playing() const { return playing_; }
    const std::string& current_state() const { return current_; }
    float state_time() const { return state_time_; }
    // True when the current state has run to its end and holds its pose.
    bool state_finished() const;

    // The first problem with the authored data ("states[0].tracks[1].ease: ..."),
    // or "" when there is none.
    std::string check() const;

    void on_enable() override;
    void on_update() override;
    void fields(Fields& f) override;

private:
    const AnimState* find_state(const std::string& name) const;
    void enter(const AnimState& state, float start_time);
    bool take_transition();
    void report_problems();

    std::unordered_map<std::string, bool> bools_;
    std::unordered_set<std::string> triggers_;
    std::string current_;
    float state_time_ = 0.0f;
    bool playing_ = false;
    bool stopped_ = false;     // stop() was called; no automatic start
    bool holding_ = false;     // the finished state's end pose has been written
    bool auto_tried_ = false;  // the default state was tried since enabling
    std::string reported_;
    TrackPlayer player_;
};

struct AnimClip {
    std::string name;
    std::vector<AnimTrack> tracks;
    bool loop = false;

    void fields(Fields& f) {
        f("name", name);
        f("tracks", tracks);
        f("loop", loop);
    }
};

class LegacyAnimation : public Component {
public:
    std::vector<AnimClip> clips;
    std::string clip;                 // the clip play() and play_automatically use
    bool play_automatically = false;  // play `clip` when enabled
    float speed = 1.0f;

    // Plays the named clip from its start; an unknown name is logged and
    // changes nothing.
    void play(const std::string& name);
    void play() { play(clip); }
    void stop();
    bool is_playing() const { return !playing_.empty(); }
    bool is_playing(const std::string& name) const { return playing_ == name; }
    bool has_clip(const std::string& name) const { return find_clip(name) != nullptr; }

    std::string check() const;

    void on_enable() override;
    void on_update() override;
    void fields(Fields& f) override;

private:
    const AnimClip* find_clip(const std::string& name) const;
    void report_problems();

    std::string playing_;
    float time_ = 0.0f;
    std::string reported_;
    TrackPlayer player_;
};

}  // namespace engine
