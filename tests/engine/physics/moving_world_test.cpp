// What the step leaves out for speed must not show: static colliders are not
// re-bounded unless moved, sleeping bodies are not integrated, a body's
// colliders keep their offset while only the body moves, and pairs that go on
// touching are carried over rather than found anew.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vec3;
using physics_test::PhysicsFixture;

// A ball dropped where a static box was moved to lands on it; one dropped where
// it stood falls through to the ground.
TEST(StaticMovedFromOutside, ABallLandsOnItAtItsNewPlace) {
    PhysicsFixture fx;
    GameObject& ground = fx.object("Ground", Vec3(0.0f, -0.5f, 0.0f));
    ground.add_component<BoxCollider>().size = Vec3(80.0f, 1.0f, 80.0f);
    GameObject& table = fx.object("Table", Vec3(0.0f, 1.0f, 0.0f));
    table.add_component<BoxCollider>().size = Vec3(2.0f, 2.0f, 2.0f);
    fx.step(5);  // quiet steps: the table's bounds are built and left alone
    table.transform().set_position(Vec3(20.0f, 1.0f, 0.0f));
    fx.step();
    GameObject& on_new = fx.object("OnNew", Vec3(20.0f, 4.0f, 0.0f));
    on_new.add_component<Rigidbody>();
    on_new.add_component<SphereCollider>().radius = 0.5f;
    GameObject& on_old = fx.object("OnOld", Vec3(0.0f, 4.0f, 0.0f));
    on_old.add_component<Rigidbody>();
    on_old.add_component<SphereCollider>().radius = 0.5f;
    fx.step(150);  // 3 s: both have come to rest
    EXPECT_NEAR(on_new.transform().position().y, 2.5f, 0.05f) << "on the table's top";
    EXPECT_NEAR(on_old.transform().position().y, 0.5f, 0.05f) << "on the ground";
}

// A kinematic body driven into a sleeping box wakes it and pushes it along.
TEST(SleepingBody, AMovedKinematicBodyWakesAndPushesIt) {
    PhysicsFixture fx;
    GameObject& ground = fx.object("Ground", Vec3(0.0f, -0.5f, 0.0f));
    ground.add_component<BoxCollider>().size = Vec3(80.0f, 1.0f, 80.0f);
    GameObject& crate = fx.object("Crate", Vec3(0.0f, 0.5f, 0.0f));
    auto& body = crate.add_component<Rigidbody>();
    body.start_asleep = true;
    crate.add_component<BoxCollider>();
    GameObject& pusher = fx.object("Pusher", Vec3(-3.0f, 0.5f, 0.0f));
    pusher.add_component<Rigidbody>().is_kinematic = true;
    pusher.add_component<BoxCollider>();
    fx.step(5);
    ASSERT_TRUE(body.is_sleeping());
    ASSERT_NEAR(crate.transform().position().x, 0.0f, 1e-4f);
    for (int k = 1; k <= 60; ++k) {  // 0.05 m a step: reaches the crate at about k = 40
        pusher.transform().set_position(Vec3(-3.0f + 0.05f * static_cast<float>(k), 0.5f, 0.0f));
        fx.step();
    }
    EXPECT_FALSE(body.is_sleeping());
    EXPECT_GT(crate.transform().position().x, 0.5f) << "pushed ahead of the pusher";
}

// A collider on a child of a kinematic body that is moved every step: however
// the child is moved relative to the body, its shape follows by the next step.
struct ChildMove {
    const char* how;
    bool trigger;     // a trigger rides on the body; a solid is part of its shape
    bool body_first;  // the body is set before the child is moved, or after
    // Moves the shape held by `shape` (below `middle`, below the body) 3 m up
    // relative to the body.
    std::function<void(GameObject& body, GameObject& middle, GameObject& shape)> act;
};

void PrintTo(const ChildMove& m, std::ostream* os) {
    *os << m.how << (m.trigger ? " (trigger)" : " (solid)")
        << (m.body_first ? ", the body set first" : ", the body set after");
}

class ChildOfAMovingBody : public ::testing::TestWithParam<ChildMove> {};

TEST_P(ChildOfAMovingBody, ItsShapeFollowsWhileTheBodyMoves) {
    const ChildMove& m = GetParam();
    PhysicsFixture fx;
    GameObject& car = fx.object("Car", Vec3(0.0f, 1.0f, 0.0f));
    car.add_component<Rigidbody>().is_kinematic = true;
    GameObject& middle = fx.object("Middle", Vec3(0.0f, 1.0f, 0.0f));
    middle.transform().set_parent(&car.transform(), true);
    GameObject& shape = fx.object("Shape", Vec3(0.0f, 1.0f, 2.0f));
    shape.transform().set_parent(&middle.transform(), true);
    auto& box = shape.add_component<BoxCollider>();
    box.size = Vec3(1.0f);
    box.is_trigger = m.trigger;
    engine::RaycastOptions rays;
    rays.hit_triggers = true;
    // Straight down onto the top of where the shape should be (a ray meets a
    // box from outside).
    auto shape_at = [&](float x, float y) {
        auto hit = fx.physics.raycast(Vec3(x, y + 0.9f, 2.0f), Vec3(0.0f, -1.0f, 0.0f), 0.8f, rays);
        return hit && &hit->collider->game_object() == &shape;
    };
    float x = 0.0f;
    for (int k = 0; k < 5; ++k) {  // the body alone moves: the shape rides along
        x += 0.1f;
        car.transform().set_position(Vec3(x, 1.0f, 0.0f));
        fx.step();
        ASSERT_TRUE(shape_at(x, 1.0f)) << "step " << k;
    }
    x += 0.1f;
    if (m.body_first) car.transform().set_position(Vec3(x, 1.0f, 0.0f));
    m.act(car, middle, shape);
    if (!m.body_first) car.transform().set_position(Vec3(x, 1.0f, 0.0f));
    fx.step();
    EXPECT_TRUE(shape_at(x, 4.0f)) << m.how;
    EXPECT_FALSE(shape_at(x, 1.0f)) << m.how;
    x += 0.1f;
    car.transform().set_position(Vec3(x, 1.0f, 0.0f));
    fx.step();
    EXPECT_TRUE(shape_at(x, 4.0f)) << m.how << ", a step later";
}

std::vector<ChildMove> child_moves() {
    std::vector<ChildMove> moves;
    for (bool trigger : {false, true})
        for (bool body_first : {true, false}) {
            moves.push_back({"its own transform", trigger, body_first,
                             [](GameObject&, GameObject&, GameObject& s) {
                                 s.transform().set_local_position(Vec3(0.0f, 3.0f, 2.0f));
                             }});
            moves.push_back({"the object between it and the body", trigger, body_first,
                             [](GameObject&, GameObject& mid, GameObject&) {
                                 mid.transform().set_local_position(Vec3(0.0f, 3.0f, 0.0f));
                             }});
            moves.push_back(
                {"re-parented, keeping its local pose, onto a raised object on the body", trigger,
                 body_first, [](GameObject& car, GameObject&, GameObject& s) {
                     GameObject& raised = car.engine().create_object("Raised");
                     raised.transform().set_parent(&car.transform(), false);
                     raised.transform().set_local_position(Vec3(0.0f, 3.0f, 0.0f));
                     s.transform().set_parent(&raised.transform(), false);
                     s.transform().set_local_position(Vec3(0.0f, 0.0f, 2.0f));
                 }});
        }
    return moves;
}

INSTANTIATE_TEST_SUITE_P(Ways, ChildOfAMovingBody, ::testing::ValuesIn(child_moves()),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A kinematic box parked in a volume for the whole test while another one runs
// back and forth through three other volumes, so pairs (and Bullet's
// manifolds, and their order) come and go around the parked pair: the parked
// pair is entered once, stays every step and is left once when it drives off.
TEST(PairBookkeeping, APairKeptWhileOthersComeAndGoIsToldOnce) {
    PhysicsFixture fx;
    auto volume = [&](const char* name, Vec3 at) -> GameObject& {
        GameObject& v = fx.object(name, at);
        auto& b = v.add_component<BoxCollider>();
        b.size = Vec3(1.0f);
        b.is_trigger = true;
        fx.record(v);
        return v;
    };
    volume("Home", Vec3(0.0f, 0.0f, 10.0f));
    volume("A", Vec3(-2.0f, 0.0f, 0.0f));
    volume("B", Vec3(0.0f, 0.0f, 0.0f));
    volume("C", Vec3(2.0f, 0.0f, 0.0f));
    auto box = [&](const char* name, Vec3 at) -> GameObject& {
        GameObject& o = fx.object(name, at);
        o.add_component<Rigidbody>().is_kinematic = true;
        o.add_component<BoxCollider>().size = Vec3(0.4f);
        return o;
    };
    GameObject& parked = box("Parked", Vec3(0.0f, 0.0f, 10.0f));
    GameObject& runner = box("Runner", Vec3(-4.0f, 0.0f, 0.0f));
    // Two runs out to x = 4 and back, 0.2 m a step: each run crosses A, B, C.
    int steps = 0;
    for (int run = 0; run < 4; ++run) {
        for (int k = 1; k <= 40; ++k) {
            const float along = -4.0f + 0.2f * static_cast<float>(k);
            const float x = run % 2 == 0 ? along : -along;
            runner.transform().set_position(Vec3(x, 0.0f, 0.0f));
            fx.step();
            ++steps;
        }
    }
    EXPECT_EQ(fx.count("enter:Home/Parked"), 1u);
    EXPECT_EQ(fx.count("stay:Home/Parked"), static_cast<std::size_t>(steps));
    EXPECT_EQ(fx.count("exit:Home/Parked"), 0u);
    for (const char* v : {"A", "B", "C"}) {
        EXPECT_EQ(fx.count(std::string("enter:") + v + "/Runner"), 4u) << v;
        EXPECT_EQ(fx.count(std::string("exit:") + v + "/Runner"), 4u) << v;
    }
    parked.transform().set_position(Vec3(0.0f, 0.0f, 10.5f));
    fx.step();
    parked.transform().set_position(Vec3(0.0f, 0.0f, 11.0f));
    fx.step();
    EXPECT_EQ(fx.count("exit:Home/Parked"), 1u);
    EXPECT_EQ(fx.count("enter:Home/Parked"), 1u);
}

// Two crates stacked on the floor are one island: they fall asleep together,
// and a kinematic body nudging the top one wakes the one below as well, while
// a crate standing apart sleeps on.
TEST(SleepingBody, AStackWakesTogetherAndALoneCrateSleepsOn) {
    PhysicsFixture fx;
    GameObject& floor = fx.object("Floor", Vec3(0.0f, -0.5f, 0.0f));
    floor.add_component<BoxCollider>().size = Vec3(40.0f, 1.0f, 40.0f);
    auto crate = [&](const char* name, Vec3 at) -> Rigidbody& {
        GameObject& o = fx.object(name, at);
        auto& rb = o.add_component<Rigidbody>();
        o.add_component<BoxCollider>();
        return rb;
    };
    Rigidbody& bottom = crate("Bottom", Vec3(0.0f, 0.5f, 0.0f));
    Rigidbody& top = crate("Top", Vec3(0.0f, 1.5f, 0.0f));
    Rigidbody& apart = crate("Apart", Vec3(8.0f, 0.5f, 0.0f));
    GameObject& pusher = fx.object("Pusher", Vec3(-3.0f, 1.5f, 0.0f));
    pusher.add_component<Rigidbody>().is_kinematic = true;
    pusher.add_component<BoxCollider>().size = Vec3(1.0f, 0.5f, 1.0f);
    fx.step(200);  // 4 s
    ASSERT_TRUE(bottom.is_sleeping());
    ASSERT_TRUE(top.is_sleeping());
    ASSERT_TRUE(apart.is_sleeping());
    bool bottom_woke = false;
    for (int k = 1; k <= 50; ++k) {  // 0.05 m a step: meets the top crate at about k = 40
        pusher.transform().set_position(Vec3(-3.0f + 0.05f * static_cast<float>(k), 1.5f, 0.0f));
        fx.step();
        bottom_woke = bottom_woke || !bottom.is_sleeping();
    }
    EXPECT_FALSE(top.is_sleeping());
    EXPECT_TRUE(bottom_woke);
    EXPECT_TRUE(apart.is_sleeping());
    EXPECT_GT(top.transform().position().x, 0.05f) << "pushed along";
}

// A crate at rest on the floor keeps its contact (told started once, never
// ended) through steps in which neither moves, while a ball bounces nearby
// (Bullet's manifolds come and go and change places around it); whatever
// breaks the contact, or rebuilds what touches, is heard at once and right.
struct RestingCase {
    const char* name;
    std::function<void(PhysicsFixture&, GameObject& floor, GameObject& crate, GameObject& ball)>
        act;
    int steps;          // after the act
    std::size_t ended;  // "end:Crate/Floor" heard by then
};
void PrintTo(const RestingCase& c, std::ostream* os) {
    *os << c.name;
}
class RestingContact : public ::testing::TestWithParam<RestingCase> {};

TEST_P(RestingContact, IsToldOnceAndEndsOnlyWhenBroken) {
    const RestingCase tc = GetParam();
    PhysicsFixture fx;
    GameObject& floor = fx.object("Floor", Vec3(0.0f, -0.5f, 0.0f));
    floor.add_component<BoxCollider>().size = Vec3(40.0f, 1.0f, 40.0f);
    GameObject& crate = fx.object("Crate", Vec3(0.0f, 0.5f, 0.0f));
    crate.add_component<Rigidbody>();
    crate.add_component<BoxCollider>();
    fx.record(crate);
    GameObject& ball = fx.object("Ball", Vec3(10.0f, 3.0f, 0.0f));
    ball.add_component<Rigidbody>();
    auto& sphere = ball.add_component<SphereCollider>();
    sphere.radius = 0.5f;
    sphere.bounciness = 0.9f;
    fx.step(150);  // 3 s: the crate is asleep; the ball bounces on
    ASSERT_TRUE(crate.get_component<Rigidbody>()->is_sleeping());
    ASSERT_EQ(fx.count("start:Crate/Floor"), 1u);
    ASSERT_EQ(fx.count("end:Crate/Floor"), 0u);
    tc.act(fx, floor, crate, ball);
    fx.step(tc.steps);
    EXPECT_EQ(fx.count("start:Crate/Floor"), 1u);
    EXPECT_EQ(fx.count("end:Crate/Floor"), tc.ended);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RestingContact,
    ::testing::Values(RestingCase{"NothingHappens",
                                  [](PhysicsFixture&, GameObject&, GameObject&, GameObject&) {},
                                  100, 0},
                      RestingCase{"FloorDisabled",
                                  [](PhysicsFixture&, GameObject& floor, GameObject&, GameObject&) {
                                      floor.get_component<BoxCollider>()->set_enabled(false);
                                  },
                                  1, 1},
                      RestingCase{"CrateLifted",
                                  [](PhysicsFixture&, GameObject&, GameObject& crate, GameObject&) {
                                      crate.get_component<Rigidbody>()->set_velocity(
                                          Vec3(0.0f, 5.0f, 0.0f));
                                  },
                                  10, 1},
                      RestingCase{"CrateRebuilt",
                                  [](PhysicsFixture&, GameObject&, GameObject& crate, GameObject&) {
                                      crate.get_component<BoxCollider>()->friction = 0.8f;
                                  },
                                  20, 0},
                      RestingCase{"BallDestroyed",
                                  [](PhysicsFixture& fx, GameObject&, GameObject&,
                                     GameObject& ball) { fx.eng.destroy(ball); },
                                  20, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
