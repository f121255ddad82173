/*
 * Checks lists of authored tracks and poses their targets for a given time. TrackPlayer::begin()
 * resolves the targets and stores their start poses in targets_, one slot per track at the same
 * index; apply() then blends from those poses. It has to follow begin() with the same list. Each
 * pose is computed from the start values and not from the previous frame, so frame steps add no
 * drift.
 */
#include "engine/anim/tracks.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"

namespace engine {

bool parse_ease(const std::string& name, TrackEase& out) {
    if (name == "linear") {
        out = TrackEase::Linear;
        return true;
    }
    if (name == "smooth") {
        out = TrackEase::Smooth;
        return true;
    }
    // `out` is left as it was, so a caller that goes on after false has to choose an ease itself,
    // as begin() does.
    return false;
}

float apply_ease(TrackEase ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case TrackEase::Linear:
            return t;
        case TrackEase::Smooth:
            // Slow at both ends: 0.25 gives 0.0625 * 2.5 = 0.156, 0.5 gives 0.5, and 0 and 1 map
            // to themselves.
            return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

namespace {
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

std::string check_tracks(const std::vector<AnimTrack>& tracks) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimTrack& t = tracks[i];
        const std::string at = "tracks[" + std::to_string(i) + "]";
        TrackEase e;
        if (!parse_ease(t.ease, e))
            return at + ".ease: unknown ease '" + t.ease + "' (linear or smooth)";
        if (!std::isfinite(t.duration) || t.duration < 0.0f)
            return at + ".duration: must be a number of seconds >= 0";
        if (!std::isfinite(t.delay) || t.delay < 0.0f)
            return at + ".delay: must be a number of seconds >= 0";
        if (!finite(t.from_position) || !finite(t.to_position) || !finite(t.from_rotation) ||
            !finite(t.to_rotation))
            return at + ": position or rotation is not a finite number";
        if (!t.move && !t.turn)
            return at + ": neither move nor turn is set, so the track does nothing";
    }
    return {};
}

// Tracks run side by side, so the latest end counts and not the sum: delay 1 with duration 2
// beside delay 0 with duration 2.5 gives 3. An empty list gives 0.
float tracks_length(const std::vector<AnimTrack>& tracks) {
    float end = 0.0f;
    for (const AnimTrack& t : tracks)
        end = std::max(end, t.end_time());
    return end;
}

std::vector<std::string> TrackPlayer::begin(Transform& root, const std::vector<AnimTrack>& tracks) {
    std::vector<std::string> missing;
    // A slot is made for each track, found or not. A missing target leaves its reference empty and
    // apply() passes over it, while the indices still match.
    targets_.assign(tracks.size(), Target{});
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AnimTrack& t = tracks[i];
        Transform* tr = t.target.empty() ? &root : root.find(t.target);
        if (!tr) {
            missing.push_back(t.target);
            continue;
        }
        Target& g = targets_[i];
        g.object = &tr->game_object();
        g.start_position = tr->local_position();
        g.start_euler = tr->local_euler_angles();
        if (!parse_ease(t.ease, g.ease)) g.ease = TrackEase::Linear;
    }
    return missing;
}

void TrackPlayer::apply(const std::vector<AnimTrack>& tracks, float time) {
    // targets_ is indexed by track number below, so a list of another length, or a call after
    // clear(), must not get through.
    if (tracks.size() != targets_.size()) return;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        GameObject* o = targets_[i].object.get();
        if (!o) continue;
        const AnimTrack& t = tracks[i];
        const Target& g = targets_[i];
        // With delay 1 and duration 2, time 2 gives local 1 and raw 0.5. A zero duration jumps
        // from 0 to 1 when local reaches 0. Beyond the end apply_ease() clamps to 1, which holds
        // the end pose.
        const float local = time - t.delay;
        // Before a delayed track starts (raw < 0) its target holds the start pose.
        const float raw = t.duration > 0.0f ? local / t.duration : (local >= 0.0f ? 1.0f : 0.0f);
        const float k = apply_ease(g.ease, raw);
        Transform& tr = o->transform();
        if (t.move) {
            const Vec3 from = t.from_current ? g.start_position : t.from_position;
            tr.set_local_position(from + (t.to_position - from) * k);
        }
        if (t.turn) {
            Vec3 e;
            if (t.from_current) {
                const Vec3 s = g.start_euler;
                // Going from 350 to 10 adds up to +20 degrees instead of -340, so halfway the
                // angle is 360.
                e = Vec3(s.x + delta_angle(s.x, t.to_rotation.x) * k,
                         s.y + delta_angle(s.y, t.to_rotation.y) * k,
                         s.z + delta_angle(s.z, t.to_rotation.z) * k);
            } else {
                e = t.from_rotation + (t.to_rotation - t.from_rotation) * k;
            }
            tr.set_local_euler_angles(e);
        }
    }
}

}  // namespace engine
