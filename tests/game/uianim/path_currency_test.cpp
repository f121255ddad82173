// Poses played as one sequence, and coins flying to the coin counter.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/uianim/CurrencyTweener.hpp"
#include "game/uianim/PathTweener.hpp"
#include "tests/game/uianim/uianim_scene.hpp"

namespace {

using game::CurrencyTweener;
using game::PathTweener;
using uianim_test::GameObject;
using uianim_test::Vec2;
using uianim_test::Vec3;

// ---------------------------------------------------------------------------
// PathTweener

struct PathTest : ::testing::Test, uianim_test::Scene {
    GameObject& pose(const std::string& name, Vec3 at, float yaw) {
        GameObject& p = object(name);
        p.transform().set_position(at);
        p.transform().set_euler_angles({0.0f, yaw, 0.0f});
        return p;
    }
    // Three poses, tweenDuration 1 (the authored default).
    PathTweener& three_poses(GameObject& mover) {
        // Neighbouring poses lie 10 apart along one axis and their yaws differ by 90 degrees, so
        // both a wrong position and a wrong turn are easy to tell.
        std::vector<engine::Ref<GameObject>> poses = {&pose("P0", {10, 0, 0}, 90.0f),
                                                      &pose("P1", {10, 0, 10}, 180.0f),
                                                      &pose("P2", {0, 0, 10}, 270.0f)};
        return preset<PathTweener>(mover, [&](PathTweener& p) { p.pathTransforms = poses; });
    }
};

struct PathSample {
    double at;  // seconds since the sequence started
    Vec3 from;  // the pose the mover is at, or is leaving
    Vec3 to;    // the pose it heads for (== from: resting)
};

// With tweenDuration 1 the expected times fit this pattern: pose i waits i seconds, its move takes
// 1 s and its turn is over i + 1 seconds later. That gives a start, arrival and end of turn at 0,
// 1 and 2 s for P0, at 3, 4 and 6 s for P1, and at 8, 9 and 12 s for P2.
TEST_F(PathTest, MovesStartAtZeroThreeAndEightSeconds) {
    GameObject& mover = object("Mover");
    three_poses(mover);
    const Vec3 o{0, 0, 0}, p0{10, 0, 0}, p1{10, 0, 10}, p2{0, 0, 10};
    const PathSample samples[] = {
        {0.5, o, p0},  {1.5, p0, p0}, {2.9, p0, p0}, {3.1, p0, p1}, {3.9, p0, p1},
        {4.5, p1, p1}, {7.9, p1, p1}, {8.1, p1, p2}, {9.1, p2, p2}, {12.5, p2, p2},
    };
    for (const PathSample& s : samples) {
        // Runs only the time still missing to the sample, so the table must stay in rising order.
        run_real(s.at - eng.time().time);
        const Vec3 at = mover.transform().position();
        if (s.from == s.to) {
            EXPECT_LT(glm::length(at - s.to), 1e-3f) << "at " << s.at << " s";
        } else {
            EXPECT_GT(glm::length(at - s.from), 0.01f) << "at " << s.at << " s: not left yet";
            EXPECT_GT(glm::length(at - s.to), 0.01f) << "at " << s.at << " s: already there";
            // On the straight line between the two poses.
            const Vec3 along = glm::normalize(s.to - s.from);
            // The cross product with a unit vector has the length of the distance from the line.
            // From p0 to p1, a mover at (10, 0, 4) gives 0, and one at (10.5, 0, 4) would give
            // 0.5. Resting samples cannot take this path, because their direction has no length to
            // normalise.
            EXPECT_LT(glm::length(glm::cross(at - s.from, along)), 1e-3f);
        }
    }
    // Each pose's turn follows its move: the last turn ends at 12 s.
    EXPECT_LT(engine::angle_between(mover.transform().rotation(), engine::euler(0, 270, 0)), 0.1f);
    // The last sample is at 12.5 s, after the final turn, so nothing of the sequence may be left
    // running.
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(PathTest, TurnsFollowEachMoveOverTweenDuration) {
    GameObject& mover = object("Mover");
    three_poses(mover);
    // At 1 s the move to P0 has just ended and the mover still faces as it did at the start; the
    // turn to 90 degrees takes the second after that.
    run_real(1.0);
    EXPECT_LT(engine::angle_between(mover.transform().rotation(), engine::identity_rotation()),
              0.1f);
    run_real(1.0);
    EXPECT_LT(engine::angle_between(mover.transform().rotation(), engine::euler(0, 90, 0)), 0.1f);
}

TEST_F(PathTest, StandsStillWhileTheTimeScaleIsZero) {
    eng.set_time_scale(0.0f);
    GameObject& mover = object("Mover");
    three_poses(mover);
    run_real(3.0);
    EXPECT_EQ(mover.transform().position(), Vec3(0.0f));
}

// The empty entry takes up no time, but the pose after it keeps its index and with it the wait of
// 1 s. The move then runs from 1 s to 2 s, which the checks at 0.9 s and 2.1 s enclose. Had the
// missing pose kept its 2 s, pose 1 would not start before 3 s.
TEST_F(PathTest, AMissingPoseIsReportedAndSkipped) {
    engine::LogCapture log;
    GameObject& mover = object("Mover");
    GameObject& p1 = pose("P1", {0, 5, 0}, 0.0f);
    preset<PathTweener>(mover, [&](PathTweener& p) {
        p.pathTransforms = {engine::Ref<GameObject>(), &p1};
    });
    EXPECT_TRUE(log.contains("PathTweener on 'Mover': pathTransforms[0] names no object"));
    run_real(0.9);
    EXPECT_EQ(mover.transform().position(), Vec3(0.0f));  // pose 1 still waits 1 s
    run_real(1.2);
    EXPECT_LT(glm::length(mover.transform().position() - Vec3(0, 5, 0)), 1e-3f);
}

// ---------------------------------------------------------------------------
// CurrencyTweener

struct CurrencyTest : ::testing::Test, uianim_test::Scene {
    // What the coins are made from. It is a plain object, so the constructor gives it the
    // RectTransform and the Image that a coin needs.
    GameObject& coin_template = object("CoinTemplate");
    GameObject& counter = element("CoinCounter");
    GameObject& reward = element("Reward");

    CurrencyTest() {
        coin_template.add_component<engine::RectTransform>();
        coin_template.add_component<engine::Image>();
        // Fractions chosen so that rounding shows: 50.6 becomes 51, where cutting off the decimals
        // would give 50.
        counter.get_component<engine::RectTransform>()->anchored_position = {100.3f, 50.6f};
    }
    // Sets up the tweener on the reward element without asking for coins; each later AddCurrency()
    // call adds `amount` of them.
    CurrencyTweener& tweener(int amount) {
        return preset<CurrencyTweener>(reward, [&](CurrencyTweener& c) {
            c.currencyTemplate.reset(&coin_template);
            c.targetTransform.reset(counter.get_component<engine::RectTransform>());
            c.currencyAmount = amount;
        });
    }
    // The landing point: the counter's anchored position in whole pixels.
    static bool landed(const engine::RectTransform* coin) {
        // The coin's world position is compared with the counter's anchored numbers. The tolerance
        // of 0.01 is far below the 0.3 and 0.4 that rounding moves the target, so an unrounded
        // landing point fails.
        return glm::length(coin->transform().position() - Vec3(100.0f, 51.0f, 0.0f)) < 0.01f;
    }
};

TEST_F(CurrencyTest, SpawnsCoinsUnderItselfAndSendsOnePerFrameAfterOneSecond) {
    engine::LogCapture log;
    CurrencyTweener& c = tweener(3);
    c.AddCurrency();
    // The pool is filled within the call itself, before a frame is stepped; only the flights wait.
    ASSERT_EQ(c.pool().size(), 3u);
    EXPECT_EQ(reward.children().size(), 3u);
    for (const auto& coin : c.pool())
        EXPECT_EQ(&coin->game_object().transform().parent()->game_object(), &reward);
    EXPECT_TRUE(log.contains("coins fly to (100.3"));

    // At this scale 0.95 s of real time is almost no scaled time. That the coins set off within a
    // few frames once the scale is back at 1 shows that the wait was counted on the real clock.
    eng.set_time_scale(0.00001f);  // the wait is real time
    run_real(0.95);
    EXPECT_EQ(tweens.count(), 0u);
    eng.set_time_scale(1.0f);
    std::vector<std::size_t> counts;
    // Eight frames have to cover the last 0.05 s of the wait and three starts, yet end before the
    // shortest flight of 0.25 s does, or the count would fall again.
    for (int i = 0; i < 8; ++i) {
        step();
        counts.push_back(tweens.count());
    }
    // Silent frames, then one more coin a frame.
    std::vector<std::size_t> rising;
    // Drops the zeros and the repeats: counts of 0, 0, 1, 2, 3, 3 become 1, 2, 3. The number of
    // silent frames may therefore vary, but two coins starting in one frame would leave a gap.
    for (std::size_t n : counts)
        if (n > 0 && (rising.empty() || n != rising.back())) rising.push_back(n);
    EXPECT_EQ(rising, (std::vector<std::size_t>{1, 2, 3}));
    // Longer than the longest flight of 0.5 s, so the last coin is down too.
    run_real(0.6);
    for (const auto& coin : c.pool())
        EXPECT_TRUE(landed(coin.get())) << coin->transform().position().x;
}

TEST_F(CurrencyTest, EachFlightTakesAQuarterToHalfASecond) {
    CurrencyTweener& c = tweener(20);
    c.AddCurrency();
    // Stops just short of the 1 s wait, so the resting positions are recorded before a coin has
    // moved.
    run_real(0.99);
    // -1 marks a coin not yet seen to start or arrive; the assertions further down turn one that
    // never does into a failure.
    std::vector<int> started(20, -1), arrived(20, -1);
    std::vector<Vec3> rest;
    for (const auto& coin : c.pool())
        rest.push_back(coin->transform().position());
    for (int frame = 0; frame < 120; ++frame) {
        step();
        for (int i = 0; i < 20; ++i) {
            const engine::RectTransform* coin = c.pool()[static_cast<std::size_t>(i)].get();
            if (started[i] < 0 && coin->transform().position() != rest[static_cast<std::size_t>(i)])
                started[i] = frame;
            if (arrived[i] < 0 && landed(coin)) arrived[i] = frame;
        }
    }
    std::set<int> lengths;
    for (int i = 0; i < 20; ++i) {
        ASSERT_GE(started[i], 0) << "coin " << i;
        ASSERT_GE(arrived[i], 0) << "coin " << i;
        if (i > 0) {
            EXPECT_EQ(started[i], started[i - 1] + 1) << "one coin a frame";
        }
        // The frame a coin starts already moves it one frame's worth.
        const double seconds = (arrived[i] - started[i] + 1) * dt;
        EXPECT_GE(seconds, 0.25 - 1e-6) << "coin " << i;
        // A landing is noticed only at the end of a frame, so a flight of the full 0.5 s may
        // appear up to one frame longer.
        EXPECT_LE(seconds, 0.5 + dt) << "coin " << i;
        lengths.insert(arrived[i] - started[i]);
    }
    // The set keeps distinct lengths, so more than one entry among the 20 coins means that they
    // did not share a single duration.
    EXPECT_GT(lengths.size(), 1u) << "the durations are drawn, not fixed";
}

TEST_F(CurrencyTest, ASecondRequestSendsTheEarlierCoinsAgain) {
    CurrencyTweener& c = tweener(2);
    c.AddCurrency();
    run_real(1.6);
    ASSERT_TRUE(landed(c.pool()[0].get()));
    // Moved away by hand after landing, so this coin can be back at the counter only if the second
    // request sends it off again along with the two new ones.
    c.pool()[0]->transform().set_position({-300.0f, -300.0f, 0.0f});
    c.AddCurrency();
    EXPECT_EQ(c.pool().size(), 4u);
    EXPECT_EQ(reward.children().size(), 4u);
    // Covers the 1 s wait, the four starts one frame apart and the longest flight of 0.5 s.
    run_real(1.7);
    for (const auto& coin : c.pool())
        EXPECT_TRUE(landed(coin.get()));
}

TEST_F(CurrencyTest, EnablingAgainStartsAnEmptyPool) {
    CurrencyTweener& c = tweener(2);
    c.AddCurrency();
    c.set_enabled(false);
    c.set_enabled(true);
    // Enabling forgets the coins but does not destroy them, so the pool and the children of the
    // reward can differ in number from here on.
    EXPECT_TRUE(c.pool().empty());
    EXPECT_EQ(reward.children().size(), 2u);  // the coins themselves stay
}

TEST_F(CurrencyTest, MissingTemplateOrTargetIsReported) {
    engine::LogCapture log;
    auto& c = tweener(3);
    // The references are cleared after set-up, so it is the request itself that has to find them
    // missing.
    c.currencyTemplate.reset();
    c.AddCurrency();
    EXPECT_TRUE(
        log.contains("CurrencyTweener on 'Canvas/Reward': currencyTemplate names no object"));
    EXPECT_TRUE(reward.children().empty());

    c.currencyTemplate.reset(&coin_template);
    // Unlike a missing template, a missing target does not keep the coins from being made: three
    // are in the pool, with nowhere to fly.
    c.targetTransform.reset();
    c.AddCurrency();
    EXPECT_TRUE(log.contains("targetTransform names no element"));
    EXPECT_EQ(c.pool().size(), 3u);
    run_real(2.0);
    EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
