// Shakes: they wander within their strength, fade, and end where they began.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/tween/tween.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using tween_test::TweenFixture;

// The two vectors run in parallel: entry i of times is the engine time at which values[i] was
// written.
struct Track {
    std::vector<Vec2> values;
    std::vector<double> times;
};

// Shakes pos to the end and returns what was written. The setter holds the local track by
// reference, so the shake must be over before this returns; the extra 0.1 s sees to that.
Track run_shake(TweenFixture& f, Vec2& pos, const engine::TweenSystem::ShakeSettings& s,
                bool* completed = nullptr) {
    Track track;
    f.tweens
        .shake(
            nullptr, [&] { return pos; },
            [&](Vec2 v) {
                pos = v;
                track.values.push_back(v);
                track.times.push_back(f.eng.time().time);
            },
            s)
        .on_complete([completed] {
            if (completed) *completed = true;
        });
    f.run_for(s.duration + 0.1);
    return track;
}

TEST(Shake, ReturnsToTheStartAtTheEnd) {
    TweenFixture f;
    Vec2 pos(5.0f, 5.0f);
    bool completed = false;
    const Track t = run_shake(f, pos, {1.0f, Vec3(20.0f), 10, 90.0f, false, true}, &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(pos, Vec2(5.0f, 5.0f));
    // The lower bound rules out a shake that hardly moves. The upper one is the strength, with a
    // little room for rounding.
    float furthest = 0.0f;
    for (Vec2 v : t.values)
        furthest = std::max(furthest, glm::length(v - Vec2(5.0f)));
    EXPECT_GT(furthest, 5.0f);
    EXPECT_LE(furthest, 20.0f + 1e-3f);
}

TEST(Shake, FadeOutShrinksTheSwingTowardsTheEnd) {
    struct Case {
        bool fade;
        bool late_swing_large;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        TweenFixture f;
        Vec2 pos(0.0f);
        const Track t = run_shake(f, pos, {1.0f, Vec3(20.0f), 10, 90.0f, false, c.fade});
        float late = 0.0f;
        for (std::size_t i = 0; i < t.values.size(); ++i) {
            // From 0.8 s on, a faded swing may reach at most 20% of the strength of 20, which is
            // 4; an unfaded one must go beyond that.
            if (t.times[i] >= 0.8) late = std::max(late, glm::length(t.values[i]));
        }
        // With fade-out the last two direction changes are at 20% and 10% strength.
        EXPECT_EQ(late > 4.0f + 1e-3f, c.late_swing_large) << "fade " << c.fade << " late " << late;
    }
}

// Each run has its own engine and seeds it before the shake is made, so the seed is the only thing
// that differs between paths.
TEST(Shake, SnappingGivesWholeNumbersAndTheSeedFixesThePath) {
    auto path = [](std::uint64_t seed) {
        TweenFixture f;
        f.eng.random().seed(seed);
        Vec2 pos(0.0f);
        return run_shake(f, pos, {0.5f, Vec3(30.0f), 20, 45.0f, true, false}).values;
    };
    const auto a = path(1);
    const auto b = path(1);
    const auto c = path(2);
    // Two empty paths would also be equal, and the loop below would check nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (Vec2 v : a) {
        EXPECT_EQ(v.x, std::round(v.x));
        EXPECT_EQ(v.y, std::round(v.y));
    }
}

TEST(Shake, ThreeDimensionalShakeLeavesThePlaneAndComesBack) {
    TweenFixture f;
    auto& go = f.eng.create_object("prop");
    auto& tr = go.transform();
    tr.set_local_position(Vec3(1, 2, 3));
    // Depth is measured from the starting z of 3, so a shake confined to x and y would leave this
    // at 0.
    float furthest_z = 0.0f;
    f.tweens.shake(
        &go, [&] { return tr.local_position(); },
        [&](Vec3 v) {
            tr.set_local_position(v);
            furthest_z = std::max(furthest_z, std::abs(v.z - 3.0f));
        },
        {0.5f, Vec3(2.0f), 10, 90.0f, false, true});
    f.run_for(0.6);
    EXPECT_GT(furthest_z, 0.05f);
    EXPECT_EQ(tr.local_position(), Vec3(1, 2, 3));
}

}  // namespace
