#pragma once
// Authored motion of child transforms over time, shared by the Animator's states
// and LegacyAnimation's clips. A track moves and/or turns one transform (the
// animated object itself or a descendant named by path) from a start pose to an
// end pose over `duration` seconds, after `delay` seconds.
//
// Authored values are checked with check_tracks when a state or clip plays and
// each problem is logged with the object's path; what can still play does (an
// unknown ease plays linear, a path naming no child leaves that track idle).
//
// Scene-file form of one track:
//   { "target": "Body/Door", "turn": true, "to_rotation": [0, 75, 0],
//     "from_current": true, "duration": 0.6, "ease": "smooth" }
#include <string>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class GameObject;
class Transform;

enum class TrackEase { Linear, Smooth };

// "linear" or "smooth" (smoothstep: eases in and out); false for anything else.
bool parse_ease(const std::string& name, TrackEase& out);
// Maps 0..1 time to 0..1 progress; t is clamped first.
float apply_ease(TrackEase ease, float t);

struct AnimTrack {
    std::string target;  // path below the animated object; empty: the object itself
    bool move = false;   // animate the local position
    Vec3 from_position{0.0f};
    Vec3 to_position{0.0f};
    bool turn = false;  // animate the local rotation (Euler degrees)
    Vec3 from_rotation{0.0f};
    Vec3 to_rotation{0.0f};
    // Start from the pose the target has when the state or clip begins instead
    // of from_position / from_rotation (a door closing from wherever it is).
    // Rotations then take the short way round; explicit ones follow the Euler
    // angles as written, so 0 -> 360 is one full turn.
    bool from_current = false;
    float delay = 0.0f;     // seconds before the track starts moving
    float duration = 1.0f;  // seconds; 0 jumps to the end pose
    std::string ease = "smooth";

    void fields(Fields& f) {
        f("target", target);
        f("move", move);
        f("from_position", from_position);
        f("to_position", to_position);
        f("turn", turn);
        f("from_rotation", from_rotation);
        f("to_rotation", to_rotation);
        f("from_current", from_current);
        f("delay", delay);
        f("duration", duration);
        f("ease", ease);
    }
    float end_time() const { return delay + (duration > 0.0f ? duration : 0.0f); }
};

// Describes the first thing wrong with `tracks` ("tracks[1].ease: ..."), or "".
std::string check_tracks(const std::vector<AnimTrack>& tracks);
// Seconds until the last track of `tracks` ends.
float tracks_length(const std::vector<AnimTrack>& tracks);

// Plays one list of tracks on the transforms below a root.
class TrackPlayer {
public:
    // Resolves each track's target below `root` and records the start poses.
    // Returns the paths that name no object (those tracks do nothing).
    std::vector<std::string> begin(Transform& root, const std::vector<AnimTrack>& tracks);
    // Poses every target at `time` seconds after begin. `tracks` must be the
    // list given to begin (a different length is ignored).
    void apply(const std::vector<AnimTrack>& tracks, float time);
    void clear() { targets_.clear(); }

private:
    struct Target {
        Ref<GameObject> object;
        Vec3 start_position{0.0f};
        Vec3 start_euler{0.0f};
        TrackEase ease = TrackEase::Smooth;
    };
    std::vector<Target> targets_;
};

}  // namespace engine
