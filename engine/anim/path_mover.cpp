/*
 * Moves an object along a list of waypoints by spending a distance budget, speed times the frame's
 * delta, on each update. play() checks the authored values, records the start pose and chooses the
 * first target; on_update() then walks from target to target, and arrive_at_end() closes a trip
 * that does not loop. The flags moving_, paused_, played_ and stopped_ carry the state of the trip
 * between calls. Within an update keep_parent() has to run first, because world_position(),
 * place(), turn() and face() work from the parent pose it stored.
 */
#include "engine/anim/path_mover.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/report_once.hpp"

namespace engine {

std::vector<Vec3> PathMover::world_points() const {
    const bool local = space == "local";
    std::vector<Vec3> out;
    const std::size_t n = point_count();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(point(i, local));
    return out;
}

// The first source that is set decides alone: a path object without children gives 0 and does not
// fall back to `waypoints` or `points`. Dead references are left out of the count so that it
// agrees with the indices point() accepts.
std::size_t PathMover::point_count() const {
    if (GameObject* p = path.get()) return p->children().size();
    if (!waypoints.empty()) {
        std::size_t n = 0;
        for (const Ref<GameObject>& w : waypoints)
            n += w ? 1 : 0;
        return n;
    }
    return points.size();
}

// `i` counts the waypoints world_points() keeps (a destroyed one in
// `waypoints` is skipped there too).
Vec3 PathMover::point(std::size_t i, bool local) const {
    // There is no range check here, so callers keep `i` below point_count().
    if (GameObject* p = path.get()) return p->children()[i]->transform().position();
    if (!waypoints.empty()) {
        for (const Ref<GameObject>& w : waypoints) {
            GameObject* o = w.get();
            if (!o) continue;
            if (i == 0) return o->transform().position();
            --i;
        }
    }
    // The origin is the pose play() recorded, not the current one. A local point (0, 0, 5) of a
    // mover that started unturned at (10, 0, 0) stays at (10, 0, 5) however far the mover has
    // travelled.
    return local ? origin_position_ + origin_rotation_ * points[i] : points[i];
}

std::string PathMover::check() const {
    if (!std::isfinite(speed) || speed < 0.0f)
        return "speed: must be a number of metres per second >= 0";
    if (space != "world" && space != "local")
        return "space: unknown space '" + space + "' (world or local)";
    if (path.dangling()) return "path: the path object was destroyed";
    if (path && path->children().empty())
        return "path: '" + path->path() + "' has no children to use as waypoints";
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        if (!waypoints[i]) return "waypoints[" + std::to_string(i) + "]: empty or destroyed";
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "points[" + std::to_string(i) + "]: not a finite position";
    }
    if (!path && waypoints.empty() && points.empty())
        return "no waypoints: set path, waypoints or points";
    return {};
}

bool PathMover::report_problems() {
    return report_once(*this, "PathMover", check(), reported_, "; the object stays where it is");
}

void PathMover::on_start() {
    // A play(), pause() or stop() asked before the first frame wins over
    // play_on_start: a car paused at spawn starts its trip paused.
    if (!play_on_start || played_ || stopped_) return;
    // play() clears paused_, so an earlier pause is remembered here and put back. The test on
    // moving_ drops it when play() refused the values or a one-point trip has already ended.
    const bool hold = paused_;
    play();
    paused_ = hold && moving_;
}

void PathMover::play() {
    played_ = true;
    stopped_ = false;
    if (!report_problems()) {
        moving_ = false;
        paused_ = false;
        return;
    }
    Transform& tr = transform();
    // Taken before the jump to the first waypoint below: local points are relative to this pose,
    // and reading it after the jump would shift the whole route by the first point.
    origin_position_ = tr.position();
    origin_rotation_ = tr.rotation();
    moving_ = true;
    paused_ = false;
    finished_ = false;
    next_ = 0;
    const std::vector<Vec3> pts = world_points();
    if (pts.empty()) return;
    if (start_at_first) {
        tr.set_position(pts[0]);
        if (face_direction && pts.size() > 1) {
            Vec3 d = pts[1] - pts[0];
            if (keep_level) d.y = 0.0f;
            if (glm::length(d) > 1e-6f) tr.set_rotation(look_rotation(d));
        }
        // The mover already stands on waypoint 0, so it heads for 1. With a single waypoint and no
        // loop the trip ends right here, and reached_end is raised before play() returns.
        next_ = pts.size() > 1 ? 1 : 0;
        if (pts.size() == 1 && !loop) arrive_at_end(pts[0]);
    }
}

void PathMover::pause() {
    // Before the first play() a pause counts only if on_start() is going to start the trip;
    // otherwise there is nothing to hold and the call does nothing.
    const bool before_start = !played_ && !stopped_ && play_on_start;
    if (moving_ || before_start) paused_ = true;
}

void PathMover::resume() {
    paused_ = false;
}

void PathMover::stop() {
    stopped_ = true;
    moving_ = false;
    paused_ = false;
}

// The flags are settled before the event goes out, and both callers do nothing more to the trip
// afterwards, so a handler may call play() to begin a new one without having it overwritten.
void PathMover::arrive_at_end(const Vec3& last) {
    transform().set_position(last);
    moving_ = false;
    paused_ = false;
    finished_ = true;
    engine().events().emit("anim", {{"op", "path_end"}, {"object", game_object().path()}});
    reached_end.raise(*this);
}

void PathMover::keep_parent(const Transform& tr) {
    const Transform* p = tr.parent();
    if (!p) {
        kept_parent_ = nullptr;
        return;
    }
    const std::uint64_t revision = p->revision();
    // Both tests are needed: a different parent could happen to carry the same revision number.
    if (p == kept_parent_ && revision == kept_parent_revision_) return;
    kept_parent_ = p;
    kept_parent_revision_ = revision;
    kept_parent_world_ = p->local_to_world();
    kept_parent_inverse_ = glm::inverse(kept_parent_world_);
    kept_parent_unturn_ = glm::inverse(p->rotation());
}

Vec3 PathMover::world_position(const Transform& tr) const {
    if (!kept_parent_) return tr.local_position();
    return Vec3(kept_parent_world_ * Vec4(tr.local_position(), 1.0f));
}

void PathMover::place(Transform& tr, Vec3 world) {
    if (!kept_parent_) {
        tr.set_local_position(world);
        return;
    }
    // For an unturned, unscaled parent at (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0).
    tr.set_local_position(Vec3(kept_parent_inverse_ * Vec4(world, 1.0f)));
}

void PathMover::turn(Transform& tr, Quat world) {
    tr.set_local_rotation(kept_parent_ ? kept_parent_unturn_ * world : world);
}

void PathMover::face(Transform& tr, Vec3 heading) {
    if (!face_direction) return;
    if (keep_level) heading.y = 0.0f;
    // A zero vector has no direction to look along. With keep_level a purely vertical segment
    // shrinks to zero as well, and the object then keeps its rotation.
    if (glm::length(heading) > 1e-6f) turn(tr, look_rotation(heading));
}

void PathMover::on_update() {
    if (!moving_ || paused_) return;
    const std::size_t count = point_count();
    // Checked again although play() ran check(): the fields are public and the waypoints can be
    // destroyed during the trip.
    if (count == 0 || !std::isfinite(speed) || speed <= 0.0f) return;
    if (next_ >= count) next_ = count - 1;  // the path lost waypoints under it
    const bool local = space == "local";

    Transform& tr = transform();
    keep_parent(tr);
    Vec3 pos = world_position(tr);
    Vec3 heading{0.0f};
    float budget = speed * engine().time().delta;
    // Walk as many waypoints as this frame's distance covers. Each pass either
    // spends the budget or reaches a waypoint; a looping path whose waypoints
    // all coincide would never spend it, so passes are bounded.
    std::size_t passes = 0;
    // Enough for two full laps and two passes more; distance still unspent after that is dropped
    // for this frame.
    const std::size_t max_passes = count * 2 + 2;
    while (budget > 0.0f && passes++ < max_passes) {
        const Vec3 to = point(next_, local);
        const Vec3 d = to - pos;
        const float len = glm::length(d);
        // The waypoint is out of reach this frame. With d = (2, 0, 0) and a budget of 0.5, pos
        // advances by a quarter of d. len is above a positive budget here, so the division cannot
        // be by zero.
        if (len > budget) {
            heading = d;
            pos += d * (budget / len);
            budget = 0.0f;
            break;
        }
        if (len > 1e-6f) heading = d;
        pos = to;
        // What is left goes into the next segment: with a budget of 3 and a waypoint 1 away, 2
        // remain, so corners cost no time.
        budget -= len;
        if (next_ + 1 < count) {
            ++next_;
        } else if (loop) {
            next_ = 0;
        } else {
            // The final pose is written before arrive_at_end(), so handlers of reached_end see the
            // object in place and already turned.
            place(tr, pos);
            face(tr, heading);
            arrive_at_end(pos);
            return;
        }
    }
    place(tr, pos);
    face(tr, heading);
}

void PathMover::fields(Fields& f) {
    f("path", path);
    f("waypoints", waypoints);
    f("points", points);
    f("space", space);
    f("speed", speed);
    f("loop", loop);
    f("face_direction", face_direction);
    f("keep_level", keep_level);
    f("start_at_first", start_at_first);
    f("play_on_start", play_on_start);
}

}  // namespace engine
