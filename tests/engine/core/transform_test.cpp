// The world convention and the transform tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;
using testing_support::EngineFixture;

void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(WorldConvention, EulerAnglesTurnAxesAsAuthoredDataExpects) {
    struct Case {
        Vec3 euler;
        Vec3 forward;
        Vec3 up;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // yaw right
        {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},  // yaw left
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // pitch down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // roll: up leans left
        {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const engine::Quat q = engine::euler(c.euler);
        expect_near(q * engine::kForward, c.forward);
        expect_near(q * engine::kUp, c.up);
    }
    // Roll applies first, then pitch, then yaw.
    const engine::Quat q = engine::euler(30, 60, 45);
    const engine::Quat manual = engine::angle_axis(60, engine::kUp) *
                                engine::angle_axis(30, engine::kRight) *
                                engine::angle_axis(45, engine::kForward);
    EXPECT_LT(engine::angle_between(q, manual), 1e-3f);
}

// euler() writes the three turns' product out term by term and leaves out a
// turn of 0: it must give the very numbers the product gives (poses and
// pictures stay as they were), angles of 0 and of both signs included.
TEST(WorldConvention, EulerIsExactlyTheProductOfItsThreeTurns) {
    for (Vec3 e :
         {Vec3(30, 60, 45), Vec3(0, 0, 0), Vec3(25, 0, 0), Vec3(0, -90, 0), Vec3(0, 0, 170),
          Vec3(-40, 200, 0), Vec3(0, 33, -71), Vec3(12, 0, 359), Vec3(-0.0f, 0, 0)}) {
        const engine::Quat product = engine::angle_axis(e.y, engine::kUp) *
                                     engine::angle_axis(e.x, engine::kRight) *
                                     engine::angle_axis(e.z, engine::kForward);
        const engine::Quat q = engine::euler(e);
        EXPECT_TRUE(q.w == product.w && q.x == product.x && q.y == product.y && q.z == product.z)
            << e.x << "," << e.y << "," << e.z;
    }
}

TEST(WorldConvention, EulerRoundTrips) {
    for (Vec3 e :
         {Vec3(10, 20, 30), Vec3(350, 45, 0), Vec3(0, 270, 15), Vec3(80, 0, 0), Vec3(0, 0, 0)}) {
        const engine::Quat q = engine::euler(e);
        EXPECT_LT(engine::angle_between(engine::euler(engine::to_euler(q)), q), 1e-2f)
            << e.x << "," << e.y;
    }
}

TEST(WorldConvention, LookRotationPointsForwardAndKeepsUp) {
    const engine::Quat q = engine::look_rotation({1, 0, 1}, engine::kUp);
    expect_near(q * engine::kForward, glm::normalize(Vec3(1, 0, 1)));
    expect_near(q * engine::kUp, {0, 1, 0});
    // Level headings all round (each branch of the level case: ahead,
    // sideways, behind, nearly straight behind, tiny ones).
    for (Vec3 h : {Vec3(0, 0, 1), Vec3(3, 0, 0.5f), Vec3(-1, 0, 0), Vec3(-1, 0, -1), Vec3(0, 0, -2),
                   Vec3(0.01f, 0, -1), Vec3(-0.01f, 0, -1), Vec3(2e-6f, 0, -1e-6f)}) {
        const engine::Quat level = engine::look_rotation(h);
        expect_near(level * engine::kForward, glm::normalize(h));
        expect_near(level * engine::kUp, {0, 1, 0});
        EXPECT_NEAR(glm::length(level), 1.0f, 1e-6f);
    }
    // Looking straight up must not produce NaNs.
    const engine::Quat up = engine::look_rotation({0, 1, 0}, engine::kUp);
    expect_near(up * engine::kForward, {0, 1, 0});
}

TEST(Transform, ReparentKeepingOrNotKeepingTheWorldPose) {
    EngineFixture f;
    auto& parent = f.eng.create_object("parent");
    parent.transform().set_position({10, 0, 0});
    parent.transform().set_euler_angles({0, 90, 0});
    parent.transform().set_local_scale({2, 2, 2});
    auto& a = f.eng.create_object("a");
    a.transform().set_position({10, 0, 5});
    a.transform().set_parent(&parent.transform(), true);
    expect_near(a.transform().position(), {10, 0, 5});
    expect_near(a.transform().lossy_scale(), {1, 1, 1});
    expect_near(a.transform().forward(), {0, 0, 1});

    auto& b = f.eng.create_object("b");
    b.transform().set_local_position({0, 0, 1});
    b.transform().set_parent(&parent.transform(), false);
    expect_near(b.transform().local_position(), {0, 0, 1});
    // Local +Z of a parent turned right by 90 and scaled 2 is world +X * 2.
    expect_near(b.transform().position(), {12, 0, 0});
    expect_near(b.transform().right(), {0, 0, -1});

    EXPECT_EQ(parent.transform().child_count(), 2u);
    EXPECT_EQ(&parent.transform().child(1).game_object(), &b);
    EXPECT_EQ(parent.transform().find("b"), &b.transform());
    b.transform().set_parent(nullptr, true);
    expect_near(b.transform().position(), {12, 0, 0});
    EXPECT_EQ(parent.transform().child_count(), 1u);
}

TEST(Transform, CannotParentUnderItsOwnDescendant) {
    EngineFixture f;
    auto& a = f.eng.create_object("a");
    auto& b = f.eng.create_object("b");
    b.transform().set_parent(&a.transform());
    a.transform().set_parent(&b.transform());
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
}

TEST(Transform, ReparentUnderInactiveParentDeactivatesInHierarchy) {
    EngineFixture f;
    auto& off = f.eng.create_object("off");
    off.set_active(false);
    auto& a = f.eng.create_object("a");
    a.transform().set_parent(&off.transform());
    EXPECT_TRUE(a.active_self());
    EXPECT_FALSE(a.active_in_hierarchy());
}

}  // namespace

namespace {

// The world matrix made afresh from the chain of local values.
engine::Mat4 chain_matrix(const engine::Transform& t) {
    const engine::Mat4 local = engine::trs(t.local_position(), t.local_rotation(), t.local_scale());
    return t.parent() ? chain_matrix(*t.parent()) * local : local;
}

// The world rotation made afresh from the chain of local rotations.
engine::Quat chain_rotation(const engine::Transform& t) {
    return t.parent() ? glm::normalize(chain_rotation(*t.parent()) * t.local_rotation())
                      : t.local_rotation();
}

}  // namespace

// The kept world matrix, rotation and revision follow every change at or
// above the transform, once they have been asked for (so a stale one would
// show).
TEST(Transform, KeptWorldMatrixFollowsChangesAboveIt) {
    struct Case {
        const char* name;
        void (*change)(engine::GameObject& top, engine::GameObject& mid, engine::GameObject& other,
                       engine::GameObject& leaf);
    };
    const Case cases[] = {
        {"top moved",
         [](auto& top, auto&, auto&, auto&) {
             top.transform().set_position({5, 0, 0});
         }},
        {"middle turned",
         [](auto&, auto& mid, auto&, auto&) {
             mid.transform().set_local_euler_angles({0, 90, 0});
         }},
        {"middle scaled",
         [](auto&, auto& mid, auto&, auto&) {
             mid.transform().set_local_scale({2, 2, 2});
         }},
        {"leaf moved",
         [](auto&, auto&, auto&, auto& leaf) {
             leaf.transform().set_local_position({0, 0, 3});
         }},
        {"leaf moved under another parent",
         [](auto&, auto&, auto& other, auto& leaf) {
             leaf.transform().set_parent(&other.transform(), false);
         }},
        {"leaf made a root",
         [](auto&, auto&, auto&, auto& leaf) { leaf.transform().set_parent(nullptr, false); }},
        {"middle moved under the other",
         [](auto&, auto& mid, auto& other, auto&) {
             mid.transform().set_parent(&other.transform(), true);
             other.transform().set_position({0, -4, 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        auto& top = f.eng.create_object("top");
        auto& mid = f.eng.create_object("mid");
        auto& other = f.eng.create_object("other");
        auto& leaf = f.eng.create_object("leaf");
        mid.transform().set_parent(&top.transform(), false);
        leaf.transform().set_parent(&mid.transform(), false);
        top.transform().set_position({1, 2, 3});
        mid.transform().set_local_position({0, 1, 0});
        other.transform().set_local_euler_angles({0, 0, 45});
        leaf.transform().set_local_position({1, 0, 0});
        ASSERT_EQ(leaf.transform().local_to_world(), chain_matrix(leaf.transform()));
        ASSERT_EQ(leaf.transform().rotation(), chain_rotation(leaf.transform()));
        const std::uint64_t revision = leaf.transform().revision();
        c.change(top, mid, other, leaf);
        EXPECT_EQ(leaf.transform().local_to_world(), chain_matrix(leaf.transform()));
        EXPECT_EQ(mid.transform().local_to_world(), chain_matrix(mid.transform()));
        EXPECT_EQ(leaf.transform().rotation(), chain_rotation(leaf.transform()));
        EXPECT_EQ(mid.transform().rotation(), chain_rotation(mid.transform()));
        EXPECT_NE(leaf.transform().revision(), revision);
    }
}

// A transform's revision tells holders (bodies, colliders) to follow: each
// change must give a value never seen before, also when the change is a move
// under a parent with fewer changes of its own (a sum of counts came back to an
// earlier value there, and a collider re-parented within a body stood still).
TEST(Transform, RevisionNeverComesBackToAnEarlierValue) {
    EngineFixture f;
    auto& busy = f.eng.create_object("busy");
    auto& quiet = f.eng.create_object("quiet");
    auto& leaf = f.eng.create_object("leaf");
    leaf.transform().set_parent(&busy.transform(), false);
    std::vector<std::uint64_t> seen{leaf.transform().revision()};
    const auto changed = [&](const char* what) {
        const std::uint64_t r = leaf.transform().revision();
        for (std::uint64_t s : seen)
            EXPECT_NE(r, s) << what;
        seen.push_back(r);
    };
    busy.transform().set_position({1, 0, 0});
    changed("the parent moved");
    busy.transform().set_position({2, 0, 0});
    changed("the parent moved again");
    leaf.transform().set_parent(&quiet.transform(), false);
    changed("moved under a parent that never changed");
    leaf.transform().set_parent(&busy.transform(), false);
    changed("moved back");
    leaf.transform().set_local_position({0, 1, 0});
    changed("moved itself");
    const std::uint64_t still = leaf.transform().revision();
    quiet.transform().set_position({5, 0, 0});
    EXPECT_EQ(leaf.transform().revision(), still) << "a transform not above it moved";
}
