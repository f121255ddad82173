#pragma once
// PathMover: moves its object along an authored waypoint path at a set speed,
// in on_update on scaled time (traffic, falling obstacles, cutscene actors).
//
// The waypoints come from, in this order of preference:
//   `path`       an object whose children, in order, are the waypoints;
//   `waypoints`  a list of objects;
//   `points`     a list of positions, in world space (space "world") or relative
//                to the mover's pose when it starts (space "local": a template
//                placed anywhere keeps its route shape).
// Object waypoints are read every frame, so a moving path carries its mover.
//
// The mover starts on its first waypoint (start_at_first, the default) or
// travels there from where it is. At the last waypoint it stops and raises
// `reached_end`, or with `loop` heads back to the first and goes round again.
// With face_direction it turns to look along the segment it travels.
//
// Bodies: the mover writes the transform's world pose. A kinematic rigid body
// on the object follows, because the physics module moves bodies whose
// transform was set from outside; a dynamic body would fight it, so movers go
// on kinematic (or body-less) objects.
//
// pause() holds the object until resume(); nothing resumes it by itself.
// stop() ends the trip where it is: resume() does not restart it, play() does
// (from the start of the path). Reaching the end is also an "anim" record in
// the event log (op "path_end"). A mover whose authored values are broken (see
// check()) logs the problem when played and does not move.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class PathMover : public Component {
public:
    Ref<GameObject> path;
    std::vector<Ref<GameObject>> waypoints;
    std::vector<Vec3> points;
    std::string space = "world";  // for `points`: "world" or "local"
    float speed = 5.0f;           // metres per second
    bool loop = false;
    bool face_direction = true;
    bool keep_level = false;  // turn about the vertical axis only
    bool start_at_first = true;
    bool play_on_start = true;

    // Raised once when a non-looping trip reaches its last waypoint.
    Event<PathMover&> reached_end;

    void play();  // (re)starts the trip from the start of the path
    void pause();
    void resume();  // continues a paused trip; does nothing to a stopped one
    void stop();
    bool is_moving() const { return moving_ && !paused_; }
    // True from pause() to resume(), also for a pause asked before the trip
    // began (it then starts paused).
    bool is_paused() const { return paused_; }
    bool is_finished() const { return finished_; }
    // Index of the waypoint being travelled to.
    std::size_t target_index() const { return next_; }
    // The waypoints as they stand now, in world space.
    std::vector<Vec3> world_points() const;

    std::string check() const;

    void on_start() override;
    void on_update() override;
    void fields(Fields& f) override;

private:
    // The waypoints one at a time (world_points() lists them), without making
    // the list: a mover reads its next waypoint or two a frame, and traffic
    // routes hold dozens. `local`: the points are in the mover's start frame.
    std::size_t point_count() const;
    Vec3 point(std::size_t i, bool local) const;
    bool report_problems();  // false (and logged) when check() finds a problem
    void arrive_at_end(const Vec3& last);
    // The parent's pose as the frame's step needs it, made anew only when the
    // parent or one above it changed (its revision) or the mover moved under
    // another: a mover's parent (the traffic's group, a rig) seldom moves, and
    // its inverse matrix and rotation a frame were most of a mover's cost.
    void keep_parent(const Transform& tr);
    // tr.position(), tr.set_position(world) and tr.set_rotation(world), the
    // same numbers, through the kept parent pose.
    Vec3 world_position(const Transform& tr) const;
    void place(Transform& tr, Vec3 world);
    void turn(Transform& tr, Quat world);
    // Turns to look along `heading` (level with keep_level), if it has a length.
    void face(Transform& tr, Vec3 heading);

    Vec3 origin_position_{0.0f};
    Quat origin_rotation_ = identity_rotation();
    const Transform* kept_parent_ = nullptr;
    std::uint64_t kept_parent_revision_ = 0;
    Mat4 kept_parent_world_{1.0f};
    Mat4 kept_parent_inverse_{1.0f};
    Quat kept_parent_unturn_ = identity_rotation();  // the parent's world rotation, inverted
    std::size_t next_ = 0;
    bool moving_ = false;
    bool paused_ = false;
    bool finished_ = false;
    bool played_ = false;   // play() ran (by hand or on start)
    bool stopped_ = false;  // stop() ran since the last play()
    std::string reported_;
};

}  // namespace engine
