// PathMover: positions at known times, loop and stop at the end, facing,
// pause / resume / stop, waypoint sources and broken paths.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/path_mover.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/expect_vec.hpp"

namespace {

using engine::PathMover;
using engine::Vec3;
using testing_support::EngineFixture;
using testing_support::expect_near;

// Metres: movers integrate frame by frame, so positions drift a little.
constexpr float kPathTol = 2e-3f;

// An L-shaped path: 10 m along +X, then 10 m along +Z.
const std::vector<Vec3> kL = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};

PathMover& make_mover(EngineFixture& f, std::vector<Vec3> points, float speed, bool loop) {
    auto& o = f.eng.create_object("Car");
    o.set_active(false);
    auto& m = o.add_component<PathMover>();
    m.points = std::move(points);
    m.speed = speed;
    m.loop = loop;
    o.set_active(true);
    return m;
}

struct TimeCase {
    const char* name;
    bool loop;
    double seconds;
    Vec3 expected;
    bool finished;
};

class PathMoverAtTime : public ::testing::TestWithParam<TimeCase> {};

// dt 0.02 s at 5 m/s: 0.1 m a frame; start() runs in the first frame.
TEST_P(PathMoverAtTime, IsWhereTheSpeedPutsIt) {
    const TimeCase& c = GetParam();
    EngineFixture f;
    f.dt = 0.02;
    PathMover& m = make_mover(f, kL, 5.0f, c.loop);
    f.step(1);  // starts on the first waypoint and makes its first move
    f.run_for(c.seconds - 0.02);
    expect_near(m.transform().position(), c.expected, kPathTol);
    EXPECT_EQ(m.is_finished(), c.finished);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathMoverAtTime,
    ::testing::Values(TimeCase{"OneSecond", false, 1.0, {5, 0, 0}, false},
                      TimeCase{"AtTheCorner", false, 2.0, {10, 0, 0}, false},
                      TimeCase{"RoundTheCorner", false, 3.0, {10, 0, 5}, false},
                      TimeCase{"StopsAtTheEnd", false, 6.0, {10, 0, 10}, true},
                      // Looping heads back to the first point along the diagonal.
                      TimeCase{"LoopHeadsHome", true, 5.0, {10 - 3.5355f, 0, 10 - 3.5355f}, false},
                      TimeCase{"LoopSecondLap", true, 8.0, {5.8579f, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathMover, RaisesReachedEndOnceAndStaysThere) {
    EngineFixture f;
    f.dt = 0.02;
    PathMover& m = make_mover(f, kL, 5.0f, false);
    int ends = 0;
    m.reached_end.subscribe([&](PathMover& who) {
        EXPECT_EQ(&who, &m);
        ++ends;
    });
    f.run_for(3.9);
    EXPECT_EQ(ends, 0);
    f.run_for(2.0);
    EXPECT_EQ(ends, 1);
    f.run_for(2.0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(m.is_moving());
}

TEST(PathMover, CoversSeveralWaypointsInOneLongFrame) {
    EngineFixture f;
    f.dt = 0.3;  // 1.5 m a frame over 1 m segments
    PathMover& m =
        make_mover(f, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 5.0f, false);
    f.step(2);
    expect_near(m.transform().position(), {3, 0, 0}, kPathTol);
    EXPECT_EQ(m.target_index(), 4u);
}

TEST(PathMover, FacesAlongThePath) {
    EngineFixture f;
    f.dt = 0.02;
    PathMover& m = make_mover(f, kL, 5.0f, false);
    f.run_for(1.0);
    expect_near(m.transform().forward(), {1, 0, 0}, kPathTol);
    f.run_for(2.0);
    expect_near(m.transform().forward(), {0, 0, 1}, kPathTol);
}

TEST(PathMover, KeepLevelTurnsOnlyAboutTheVertical) {
    EngineFixture f;
    f.dt = 0.02;
    PathMover& m = make_mover(f, {{0, 10, 0}, {0, 0, 10}}, 5.0f, false);
    m.keep_level = true;
    f.run_for(0.5);
    expect_near(m.transform().forward(), {0, 0, 1}, kPathTol);
    m.keep_level = false;
    f.run_for(0.5);
    expect_near(m.transform().forward(), {0, -0.70711f, 0.70711f}, kPathTol);
}

TEST(PathMover, MovesWithTheTimeScale) {
    EngineFixture f;
    f.dt = 0.02;
    PathMover& m = make_mover(f, kL, 5.0f, false);
    f.eng.set_time_scale(0.5f);
    f.step(1);
    f.run_for(0.98);
    expect_near(m.transform().position(), {2.5f, 0, 0}, kPathTol);
}

TEST(PathMover, PauseHoldsUntilResumedAndStopEndsTheTrip) {
    EngineFixture f;
    f.dt = 0.02;
    PathMover& m = make_mover(f, kL, 5.0f, false);
    f.step(1);
    f.run_for(0.98);
    m.pause();
    EXPECT_TRUE(m.is_paused());
    EXPECT_FALSE(m.is_moving());
    const Vec3 held = m.transform().position();
    f.step(600);  // long enough for any automatic resume to show
    EXPECT_TRUE(m.is_paused());
    expect_near(m.transform().position(), held, 1e-6f);

    m.resume();
    m.resume();  // twice is harmless
    EXPECT_TRUE(m.is_moving());
    f.run_for(1.0);
    expect_near(m.transform().position(), {10, 0, 0}, kPathTol);

    m.stop();
    EXPECT_FALSE(m.is_moving());
    EXPECT_FALSE(m.is_paused());
    m.resume();  // does not restart a stopped trip
    f.run_for(1.0);
    expect_near(m.transform().position(), {10, 0, 0}, kPathTol);
    EXPECT_FALSE(m.is_finished());

    m.play();  // starts over from the first waypoint
    expect_near(m.transform().position(), {0, 0, 0}, kPathTol);
    f.run_for(1.0);
    expect_near(m.transform().position(), {5, 0, 0}, kPathTol);
}

TEST(PathMover, PauseOnAStoppedMoverKeepsItStopped) {
    EngineFixture f;
    PathMover& m = make_mover(f, kL, 5.0f, false);
    f.step(2);
    m.stop();
    m.pause();
    EXPECT_FALSE(m.is_paused());
    m.resume();
    EXPECT_FALSE(m.is_moving());
}

TEST(PathMover, PauseOrStopBeforeTheFirstFrameHolds) {
    EngineFixture f;
    PathMover& paused = make_mover(f, kL, 5.0f, false);
    PathMover& stopped = make_mover(f, kL, 5.0f, false);
    stopped.transform().set_position({3, 3, 3});
    paused.pause();
    stopped.stop();
    f.step(30);
    EXPECT_TRUE(paused.is_paused());
    expect_near(paused.transform().position(), {0, 0, 0}, 0.0f);  // placed, not moving
    EXPECT_FALSE(stopped.is_moving());
    expect_near(stopped.transform().position(), {3, 3, 3}, 0.0f);
    paused.resume();
    f.step(30);
    EXPECT_GT(paused.transform().position().x, 1.0f);
}

TEST(PathMover, LocalPointsFollowTheStartPose) {
    EngineFixture f;
    f.dt = 0.02;
    auto& o = f.eng.create_object("Truck");
    o.transform().set_position({100, 0, 0});
    o.transform().set_euler_angles({0, 90, 0});  // forward is +X
    auto& m = o.add_component<PathMover>();
    m.space = "local";
    m.points = {{0, 0, 0}, {0, 0, 10}};
    m.speed = 10.0f;
    f.step(1);
    f.run_for(0.48);
    expect_near(o.transform().position(), {105, 0, 0}, kPathTol);
}

TEST(PathMover, ChildrenOfAPathObjectAreTheWaypoints) {
    EngineFixture f;
    f.dt = 0.02;
    auto& path = f.eng.create_object("Route");
    for (Vec3 p : kL) {
        auto& w = f.eng.create_object("W");
        w.transform().set_parent(&path.transform(), false);
        w.transform().set_local_position(p);
    }
    path.transform().set_position({0, 0, 50});
    auto& o = f.eng.create_object("Bus");
    o.set_active(false);
    auto& m = o.add_component<PathMover>();
    m.path = &path;
    m.points = {{9, 9, 9}};  // ignored while a path object is set
    m.speed = 5.0f;
    o.set_active(true);
    f.step(1);
    f.run_for(2.98);
    expect_near(o.transform().position(), {10, 0, 55}, kPathTol);
}

// A listed waypoint destroyed on the way drops out of the list: the mover
// heads for the next one still there, read where it stands now.
TEST(PathMover, AListedWaypointDestroyedOnTheWayIsSkipped) {
    EngineFixture f;
    f.dt = 0.02;
    std::vector<engine::GameObject*> marks;
    for (Vec3 p : kL) {
        marks.push_back(&f.eng.create_object("W"));
        marks.back()->transform().set_position(p);
    }
    auto& o = f.eng.create_object("Cart");
    o.set_active(false);
    auto& m = o.add_component<PathMover>();
    for (engine::GameObject* w : marks)
        m.waypoints.emplace_back(w);
    m.speed = 5.0f;
    o.set_active(true);
    f.step(1);
    f.run_for(0.98);  // 50 frames of 0.1 m: half way to the corner
    expect_near(o.transform().position(), {5, 0, 0}, kPathTol);
    f.eng.destroy(*marks[1]);
    marks[2]->transform().set_position({5.1f, 0, 20});
    f.step(1);  // still towards the corner: the destroy takes effect at the frame's end
    expect_near(o.transform().position(), {5.1f, 0, 0}, kPathTol);
    f.run_for(1.0);  // then straight on to the last one
    expect_near(o.transform().position(), {5.1f, 0, 5}, kPathTol);
    EXPECT_EQ(m.world_points().size(), 2u);
}

// A mover under a turned and moved parent (the traffic's group) goes along the
// path in world space; when the parent moves under it, it carries on from
// where that put it, straight for the next waypoint.
TEST(PathMover, UnderAParentThatMovesItKeepsToThePathInTheWorld) {
    EngineFixture f;
    f.dt = 0.02;
    auto& group = f.eng.create_object("Traffic");
    group.transform().set_position({5, 0, 5});
    group.transform().set_rotation(engine::euler({0, 90, 0}));
    PathMover& m = make_mover(f, {{0, 0, 0}, {100, 0, 0}}, 10.0f, false);
    m.face_direction = false;
    m.transform().set_parent(&group.transform(), true);
    f.step(50);  // 0.2 m a frame, the first frame's included
    expect_near(m.transform().position(), {10, 0, 0}, kPathTol);

    group.transform().set_position({5, 0, 35});
    const Vec3 from(10, 0, 30);
    expect_near(m.transform().position(), from, kPathTol);
    f.step(50);
    expect_near(m.transform().position(), from + glm::normalize(Vec3(100, 0, 0) - from) * 10.0f,
                kPathTol);
}

// The mover keeps its parent's pose between frames: a parent turned and moved
// between two frames carries the mover with it, and the next frame must set
// off from there, facing straight for the next waypoint in the world (a kept
// pose gone stale would place and face it by the parent's old pose).
TEST(PathMover, UnderAParentThatTurnsItStillFacesAndFollowsThePathInTheWorld) {
    EngineFixture f;
    f.dt = 0.02;
    auto& group = f.eng.create_object("Traffic");
    group.transform().set_rotation(engine::euler({0, 90, 0}));
    PathMover& m = make_mover(f, kL, 5.0f, false);
    m.transform().set_parent(&group.transform(), true);
    f.run_for(1.0);
    expect_near(m.transform().forward(), {1, 0, 0}, kPathTol);

    group.transform().set_rotation(engine::euler({0, 200, 0}));
    group.transform().set_position({0, 3, 0});
    const Vec3 from = m.transform().position();
    const Vec3 way = glm::normalize(Vec3(10, 0, 0) - from);
    f.step(1);  // 0.1 m
    expect_near(m.transform().position(), from + way * 0.1f, kPathTol);
    expect_near(m.transform().forward(), way, kPathTol);
}

TEST(PathMover, WithoutStartAtFirstTravelsToTheFirstWaypoint) {
    EngineFixture f;
    f.dt = 0.02;
    auto& o = f.eng.create_object("Rock");
    o.transform().set_position({0, 20, 0});
    o.set_active(false);
    auto& m = o.add_component<PathMover>();
    m.points = {{0, 0, 0}};
    m.speed = 10.0f;
    m.start_at_first = false;
    m.face_direction = false;
    o.set_active(true);
    f.step(1);
    f.run_for(0.98);
    expect_near(o.transform().position(), {0, 10, 0}, kPathTol);
    EXPECT_FALSE(m.is_finished());
    f.run_for(1.5);
    EXPECT_TRUE(m.is_finished());
    expect_near(o.transform().position(), {0, 0, 0}, kPathTol);
    expect_near(o.transform().forward(), {0, 0, 1}, kPathTol);  // never turned
}

struct BadCase {
    const char* name;
    void (*spoil)(PathMover&);
    const char* expected;
};

class PathMoverCheck : public ::testing::TestWithParam<BadCase> {};

// Each spoiled set-up (no waypoints, a negative speed...) is logged and leaves
// the object where it stands, neither moving nor running backwards.
TEST_P(PathMoverCheck, LogsTheProblemAndDoesNotMove) {
    EngineFixture f;
    engine::LogCapture log;
    auto& o = f.eng.create_object("Taxi");
    o.transform().set_position({1, 2, 3});
    o.set_active(false);
    auto& m = o.add_component<PathMover>();
    m.points = kL;
    GetParam().spoil(m);
    o.set_active(true);
    f.step(30);
    EXPECT_EQ(m.check(), GetParam().expected);
    EXPECT_TRUE(log.contains(std::string("PathMover on 'Taxi': ") + GetParam().expected));
    EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
    EXPECT_FALSE(m.is_moving());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathMoverCheck,
    ::testing::Values(BadCase{"NoWaypoints", [](PathMover& m) { m.points.clear(); },
                              "no waypoints: set path, waypoints or points"},
                      BadCase{"BadSpace", [](PathMover& m) { m.space = "screen"; },
                              "space: unknown space 'screen' (world or local)"},
                      BadCase{"NegativeSpeed", [](PathMover& m) { m.speed = -1; },
                              "speed: must be a number of metres per second >= 0"},
                      BadCase{"EmptyWaypoint", [](PathMover& m) { m.waypoints.resize(1); },
                              "waypoints[0]: empty or destroyed"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
