// Static colliders are only looked at in the steps after a watched transform
// moved. Each way of moving one (itself, an ancestor, a new parent, after quiet
// steps, or a collider built under an already moved parent) must still bring
// its shape along by the next step.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Vec3;
using physics_test::PhysicsFixture;

struct Move {
    const char* how;
    // Moves the box (below `top` / `middle`, holding `box`) to x = 20.
    std::function<void(GameObject& top, GameObject& middle, GameObject& box, GameObject& other)>
        act;
};

class StaticMoves : public ::testing::TestWithParam<Move> {};

bool hit_at(PhysicsFixture& fx, float x, const GameObject& box) {
    auto hit = fx.physics.raycast(Vec3(x, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 20.0f);
    return hit && &hit->collider->game_object() == &box;
}

TEST_P(StaticMoves, TheShapeFollowsByTheNextStep) {
    PhysicsFixture fx;
    GameObject& top = fx.object("Top", Vec3(0.0f));
    GameObject& middle = fx.object("Middle", Vec3(0.0f));
    middle.transform().set_parent(&top.transform(), false);
    GameObject& box = fx.object("Box", Vec3(0.0f));
    box.transform().set_parent(&middle.transform(), false);
    box.add_component<BoxCollider>().size = Vec3(2.0f);
    GameObject& other = fx.object("Elsewhere", Vec3(20.0f, 0.0f, 0.0f));
    fx.step(3);  // quiet steps: nothing watched has moved since the box was built
    ASSERT_TRUE(hit_at(fx, 0.0f, box));

    GetParam().act(top, middle, box, other);
    fx.step();
    EXPECT_TRUE(hit_at(fx, 20.0f, box)) << GetParam().how;
    EXPECT_FALSE(hit_at(fx, 0.0f, box)) << GetParam().how;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StaticMoves,
    ::testing::Values(Move{"its own transform",
                           [](GameObject&, GameObject&, GameObject& b, GameObject&) {
                               b.transform().set_position(Vec3(20.0f, 0.0f, 0.0f));
                           }},
                      Move{"the top of its hierarchy",
                           [](GameObject& t, GameObject&, GameObject&, GameObject&) {
                               t.transform().set_position(Vec3(20.0f, 0.0f, 0.0f));
                           }},
                      Move{
                          "re-parented, keeping its local pose, under an object standing elsewhere",
                          [](GameObject&, GameObject&, GameObject& b, GameObject& o) {
                              b.transform().set_parent(&o.transform(), false);
                          }},
                      Move{"its middle moved after the box's subtree changed parents",
                           [](GameObject& t, GameObject& m, GameObject&, GameObject& o) {
                               m.transform().set_parent(&o.transform(), false);
                               t.transform().set_position(
                                   Vec3(-50.0f, 0.0f, 0.0f));  // no longer above it
                           }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// After a move out from under an object, that object no longer counts as
// watched: moving it says nothing, and the box stays where it is.
TEST(StaticMoves, AFormerParentMovingLeavesTheBoxWhereItIs) {
    PhysicsFixture fx;
    GameObject& old_parent = fx.object("Old", Vec3(0.0f));
    GameObject& box = fx.object("Box", Vec3(0.0f));
    box.transform().set_parent(&old_parent.transform(), false);
    box.add_component<BoxCollider>().size = Vec3(2.0f);
    fx.step(2);
    box.transform().set_parent(nullptr, true);
    fx.step();
    const std::uint64_t before = engine::Transform::watched_moves();
    old_parent.transform().set_position(Vec3(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(engine::Transform::watched_moves(), before);
    fx.step();
    EXPECT_TRUE(hit_at(fx, 0.0f, box));
}

// Re-parented, the box is watched through its new parents: moving one of them
// in a later step still brings it along.
TEST(StaticMoves, ANewParentMovingLaterCarriesTheBox) {
    PhysicsFixture fx;
    GameObject& box = fx.object("Box", Vec3(0.0f));
    box.add_component<BoxCollider>().size = Vec3(2.0f);
    GameObject& holder = fx.object("Holder", Vec3(0.0f));
    fx.step(2);
    box.transform().set_parent(&holder.transform(), true);
    fx.step(2);
    holder.transform().set_position(Vec3(20.0f, 0.0f, 0.0f));
    fx.step();
    EXPECT_TRUE(hit_at(fx, 20.0f, box));
}

// A body asleep on the ground is passed by while nothing it hangs from moves;
// moved from outside (itself or its parent), it is where it was put and falls.
class SleepingBodyMoves : public ::testing::TestWithParam<bool> {};

TEST_P(SleepingBodyMoves, FollowsItsTransformAndWakes) {
    const bool by_parent = GetParam();
    PhysicsFixture fx;
    GameObject& ground = fx.object("Ground", Vec3(0.0f, -0.5f, 0.0f));
    ground.add_component<BoxCollider>().size = Vec3(40.0f, 1.0f, 40.0f);
    GameObject& holder = fx.object("Holder", Vec3(0.0f));
    GameObject& crate = fx.object("Crate", Vec3(0.0f, 0.5f, 0.0f));
    crate.transform().set_parent(&holder.transform(), true);
    auto& body = crate.add_component<engine::Rigidbody>();
    crate.add_component<BoxCollider>();
    fx.step(250);  // 5 s: settled and asleep
    ASSERT_TRUE(body.is_sleeping());
    if (by_parent)
        holder.transform().set_position(Vec3(5.0f, 10.0f, 0.0f));
    else
        crate.transform().set_position(Vec3(5.0f, 10.5f, 0.0f));
    fx.step();
    const Vec3 at = crate.transform().position();
    EXPECT_NEAR(at.x, 5.0f, 1e-3f);
    EXPECT_GT(at.y, 9.0f);
    fx.step(10);
    EXPECT_LT(crate.transform().position().y, at.y) << "awake again, it falls";
    EXPECT_FALSE(body.is_sleeping());
}

INSTANTIATE_TEST_SUITE_P(Ways, SleepingBodyMoves, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByItsParent" : "Itself"; });

}  // namespace
