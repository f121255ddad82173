// Sequences: placement of items on the timeline, callbacks, loops, liveness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Vec3;
using tween_test::TweenFixture;

// An item's delay takes up room on the timeline. Pose i needs 2 * (1 + i) seconds, so the poses
// take 2, 4 and 6 s and begin at 0, 2 and 6. Adding each move's own delay gives starts of 0, 2 + 1
// = 3 and 6 + 2 = 8, and a total of 12.
TEST(Sequence, AppendedMovesWithGrowingDelaysStartAtZeroThreeAndEight) {
    // Each pose: a one-second move delayed by i seconds, then a one-second turn
    // with the same delay. Pose i waits for everything before it.
    TweenFixture f;
    auto& mover = f.eng.create_object("mover");
    auto& tr = mover.transform();
    const Vec3 poses[] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    const float yaws[] = {90, 180, 270};
    double move_began[3] = {-1, -1, -1};
    bool completed = false;
    engine::Tween seq = f.tweens.sequence();
    for (int i = 0; i < 3; ++i) {
        seq.append(
            f.tweens.move(tr, poses[i], 1.0f).set_delay(static_cast<float>(i)).on_update([&, i] {
                // Updates do not run during the delay, so the first one marks the start of the
                // move; -1 means not begun yet.
                if (move_began[i] < 0) move_began[i] = f.eng.time().time;
            }));
        seq.append(f.tweens.rotate(tr, Vec3(0, yaws[i], 0), 1.0f).set_delay(static_cast<float>(i)));
    }
    seq.on_complete([&] { completed = true; });
    EXPECT_DOUBLE_EQ(seq.full_duration(), 12.0);
    EXPECT_EQ(f.tweens.count(), 1u);  // the items live inside the sequence

    // Each stop is just before the next move begins, at 3 s and at 8 s, so the object must still
    // rest on the pose before.
    f.run_for(2.95);
    EXPECT_EQ(tr.position(), poses[0]);
    f.run_for(4.95);  // 7.9 s
    EXPECT_EQ(tr.position(), poses[1]);
    f.run_for(4.2);  // 12.1 s
    // A start is seen on the first frame at or after it, so it may be up to one frame late.
    const double frame = f.dt + 1e-6;
    EXPECT_NEAR(move_began[0], 0.0, frame);
    EXPECT_NEAR(move_began[1], 3.0, frame);
    EXPECT_NEAR(move_began[2], 8.0, frame);
    EXPECT_EQ(tr.position(), poses[2]);
    EXPECT_LT(engine::angle_between(tr.rotation(), engine::euler(0, 270, 0)), 0.01f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(seq.active());
}

// The joined turn shares the start of the move. Half-way through the 3 s both are half done, at 15
// units and 45 degrees; had the turn been appended, it would still be at 0.
TEST(Sequence, JoinRunsWithThePreviousItem) {
    TweenFixture f;
    auto& cam = f.eng.create_object("camera").transform();
    bool completed = false;
    f.tweens.sequence()
        .append(f.tweens.move(cam, Vec3(0, 0, 30), 3.0f).set_ease(Ease::Linear))
        .join(f.tweens.rotate(cam, Vec3(0, 90, 0), 3.0f).set_ease(Ease::Linear))
        .on_complete([&] { completed = true; });
    f.run_for(1.5);
    EXPECT_NEAR(cam.position().z, 15.0f, 0.01f);
    EXPECT_NEAR(engine::angle_between(cam.rotation(), engine::identity_rotation()), 45.0f, 0.1f);
    EXPECT_FALSE(completed);
    f.run_for(1.55);
    EXPECT_TRUE(completed);
    EXPECT_EQ(cam.position(), Vec3(0, 0, 30));
}

// The timeline is: "start" at 0, a from 0 to 1, a gap from 1 to 2, "end" at 2. The inserted b runs
// from 0.5 to 1 and "quarter" sits at 0.25, both inside the 2 s, so they do not lengthen it.
TEST(Sequence, InsertIntervalsAndCallbacksLandWhereTheyArePlaced) {
    TweenFixture f;
    auto& a = f.holder("a");
    auto& b = f.holder("b");
    std::vector<std::pair<std::string, double>> calls;
    auto note = [&](std::string what) {
        // The label is copied into the closure, which runs long after note has returned; calls and
        // f outlive the sequence's run and are held by reference.
        return [&calls, &f, what] { calls.emplace_back(what, f.eng.time().time); };
    };
    double b_began = -1.0;
    engine::Tween seq = f.tweens.sequence();
    seq.append_callback(note("start"))
        .append(f.tween_value(a, 1.0f, 1.0f))
        .append_interval(1.0f)
        .append_callback(note("end"))
        .insert(0.5f, f.tween_value(b, 1.0f, 0.5f).on_update([&] {
            if (b_began < 0) b_began = f.eng.time().time;
        }))
        .insert_callback(0.25f, note("quarter"));
    EXPECT_DOUBLE_EQ(seq.full_duration(), 2.0);
    f.run_for(2.1);
    // Callbacks fire in order of time, not of adding: "quarter" was added last but comes second.
    ASSERT_EQ(calls.size(), 3u);
    const double frame = f.dt + 1e-6;
    EXPECT_EQ(calls[0].first, "start");
    EXPECT_NEAR(calls[0].second, 0.0, frame);
    EXPECT_EQ(calls[1].first, "quarter");
    EXPECT_NEAR(calls[1].second, 0.25, frame);
    EXPECT_EQ(calls[2].first, "end");
    EXPECT_NEAR(calls[2].second, 2.0, frame);
    EXPECT_NEAR(b_began, 0.5, frame);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
}

TEST(Sequence, LoopsRestartOrYoyoTheWholeTimeline) {
    struct Case {
        LoopType type;
        float at_1_5, at_end;
        int end_callbacks;
    };
    // At 1.5 s both types read 5, one going up and the other coming down. The end callback fires
    // on all three Restart passes, but only on passes one and three of Yoyo.
    for (const Case c :
         {Case{LoopType::Restart, 5.0f, 10.0f, 3}, Case{LoopType::Yoyo, 5.0f, 10.0f, 2}}) {
        TweenFixture f;
        auto& h = f.holder();
        int at_end = 0;
        int completes = 0;
        f.tweens.sequence()
            .append(f.tween_value(h, 10.0f, 1.0f).set_ease(Ease::Linear))
            .append_callback([&] { ++at_end; })
            .set_loops(3, c.type)
            .on_complete([&] { ++completes; });
        const int type = static_cast<int>(c.type);
        f.run_for(1.5);
        EXPECT_NEAR(h.value, c.at_1_5, 0.01f) << "loop type " << type;
        // At 1.75 s a yoyo is at 2.5 on its way down, where a restart would be at 7.5. This tells
        // the two apart.
        if (c.type == LoopType::Yoyo) {
            f.run_for(0.25);
            EXPECT_NEAR(h.value, 2.5f, 0.01f) << "back down on the odd pass";
            // Both branches stop at 3.1 s in total, just past the three passes.
            f.run_for(1.35);
        } else {
            f.run_for(1.6);
        }
        EXPECT_FLOAT_EQ(h.value, c.at_end) << "loop type " << type;
        // Callbacks fire only going forwards: yoyo's backward pass skips them.
        EXPECT_EQ(at_end, c.end_callbacks) << "loop type " << type;
        EXPECT_EQ(completes, 1) << "loop type " << type;
    }
}

// At 2.5 s the second pass is 0.5 s old and has not reached b's slot. That b reads 0, not the 1
// left by the first pass, shows that a restart rewinds items that are still to come.
TEST(Sequence, RestartPutsLaterItemsBackToTheirStartValues) {
    TweenFixture f;
    auto& a = f.holder("a");
    auto& b = f.holder("b");
    f.tweens.sequence()
        .append(f.tween_value(a, 1.0f, 1.0f).set_ease(Ease::Linear))
        .append(f.tween_value(b, 1.0f, 1.0f).set_ease(Ease::Linear))
        .set_loops(2, LoopType::Restart);
    f.run_for(2.5);  // second pass, half-way through the first item
    EXPECT_NEAR(a.value, 0.5f, 0.01f);
    EXPECT_EQ(b.value, 0.0f);
    f.run_for(1.6);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 1.0f);
}

// The inner sequence fills the outer slot from 1 s to 2 s, so at 1.5 s b is half-way to 4. Once
// the outer one ends, neither is left in the system.
TEST(Sequence, NestedSequenceRunsInItsSlot) {
    TweenFixture f;
    auto& a = f.holder("a");
    auto& b = f.holder("b");
    engine::Tween inner =
        f.tweens.sequence().append(f.tween_value(b, 4.0f, 1.0f).set_ease(Ease::Linear));
    f.tweens.sequence().append(f.tween_value(a, 1.0f, 1.0f)).append(inner);
    f.run_for(1.5);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_NEAR(b.value, 2.0f, 0.02f);
    f.run_for(0.6);
    EXPECT_EQ(b.value, 4.0f);
    EXPECT_EQ(f.tweens.count(), 0u);
}

TEST(Sequence, DiesWithTheTargetOfAnyItemAndIsKilledThroughIt) {
    TweenFixture f;
    auto& doomed = f.holder("doomed");
    auto& kept = f.holder("kept");
    bool completed = false;
    engine::Tween seq = f.tweens.sequence()
                            .append(f.tween_value(kept, 1.0f, 1.0f))
                            .append(f.tween_value(doomed, 1.0f, 1.0f))
                            .on_complete([&] { completed = true; });
    // Ten frames leave the sequence inside its first item, so the target destroyed here belongs to
    // an item that has not begun. The whole sequence still stops, and kept stays part-way.
    f.step(10);
    f.eng.destroy(doomed.game_object());
    f.run_for(3.0);
    EXPECT_FALSE(seq.active());
    EXPECT_FALSE(completed);
    EXPECT_GT(kept.value, 0.0f);
    EXPECT_LT(kept.value, 1.0f);  // stopped where it was

    auto& other = f.holder("other");
    engine::Tween seq2 = f.tweens.sequence().append(f.tween_value(other, 1.0f, 1.0f));
    // Killing by an item's target ends the sequence that holds it, which counts as one tween.
    EXPECT_EQ(f.tweens.kill(other), 1);
    EXPECT_FALSE(seq2.active());
}

TEST(Sequence, MisuseIsReportedAndChangesNothing) {
    TweenFixture f;
    engine::LogCapture log;
    engine::set_log_quiet(true);
    auto& h = f.holder();
    engine::Tween running = f.tween_value(h, 1.0f, 1.0f);
    // One frame is enough to make the tween count as running, which bars it from a sequence.
    f.step(1);
    engine::Tween seq = f.tweens.sequence();
    seq.append(running);
    EXPECT_TRUE(log.contains("already running"));
    EXPECT_DOUBLE_EQ(seq.full_duration(), 0.0);
    // The log is cleared between cases so that a message from an earlier one cannot satisfy a
    // later check.
    log.clear();
    engine::Tween fresh = f.tween_value(h, 2.0f, 1.0f);
    fresh.append(f.tweens.sequence());
    EXPECT_TRUE(log.contains("not a sequence"));
    log.clear();
    // This append is valid: fresh has not been stepped, and the refused append above left it
    // usable. Its 1 s is the whole length expected of seq below.
    seq.append(fresh);
    engine::Tween seq2 = f.tweens.sequence();
    seq2.append(fresh);
    EXPECT_TRUE(log.contains("in a sequence"));
    seq.append(seq);
    EXPECT_TRUE(log.contains("itself"));
    EXPECT_DOUBLE_EQ(seq.full_duration(), 1.0);
    EXPECT_DOUBLE_EQ(seq2.full_duration(), 0.0);
    // Once inside another sequence, a sequence's length is fixed.
    engine::Tween outer = f.tweens.sequence().append(seq2);
    log.clear();
    // Both calls are refused, so the lengths of the inner and the outer sequence stay at 0.
    seq2.append(f.tween_value(h, 3.0f, 1.0f)).append_interval(1.0f);
    EXPECT_TRUE(log.contains("inside another"));
    EXPECT_DOUBLE_EQ(outer.full_duration(), 0.0);
    EXPECT_DOUBLE_EQ(seq2.full_duration(), 0.0);
    engine::set_log_quiet(false);
}

}  // namespace

namespace {

// Only the sequence is set unscaled, and its item follows that clock. After the 0.5 s delay the
// item runs from 0.5 s to 1.5 s, so it is half done at 1 s and finished by 1.55 s.
TEST(Sequence, UnscaledSequenceWithItsOwnDelayRunsThroughANearStop) {
    TweenFixture f;
    auto& h = f.holder();
    f.eng.set_time_scale(0.00001f);
    bool done = false;
    f.tweens.sequence()
        .append(f.tween_value(h, 1.0f, 1.0f).set_ease(engine::Ease::Linear))
        .set_delay(0.5f)
        .set_unscaled()
        .on_complete([&] { done = true; });
    f.run_for(0.45);
    // Counting writes shows that the item was not touched at all during the delay, not even with
    // its start value.
    EXPECT_EQ(h.writes, 0);
    f.run_for(0.55);
    EXPECT_NEAR(h.value, 0.5f, 0.02f);
    f.run_for(0.55);
    EXPECT_TRUE(done);
}

// The kill comes at 0.5 s, before b's slot begins, yet it finds the sequence through b. The rest
// is played in full: a ends, the callback between the items fires, b ends and completion is
// reported, all before kill returns.
TEST(Sequence, KillWithCompletePlaysOutTheRestAtOnce) {
    TweenFixture f;
    auto& a = f.holder("a");
    auto& b = f.holder("b");
    int callbacks = 0;
    bool completed = false;
    engine::Tween seq = f.tweens.sequence()
                            .append(f.tween_value(a, 1.0f, 1.0f))
                            .append_callback([&] { ++callbacks; })
                            .append(f.tween_value(b, 2.0f, 1.0f))
                            .on_complete([&] { completed = true; });
    f.run_for(0.5);
    EXPECT_EQ(f.tweens.kill(b, true), 1);
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 2.0f);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(seq.active());
}

}  // namespace

namespace {

TEST(Sequence, CallbackOnAFrameBoundaryFiresOnce) {
    TweenFixture f;
    auto& h = f.holder();
    int at_half = 0;
    f.tweens.sequence().append(f.tween_value(h, 1.0f, 1.0f)).insert_callback(0.5f, [&] {
        ++at_half;
    });
    // Steps that land exactly on the callback's time, then leave it.
    f.tweens.advance(0.25, 0.25);
    EXPECT_EQ(at_half, 0);
    // Quarters and halves are exact in binary, so the elapsed time is exactly 0.5 here. The
    // callback must fire on this step, and not again on the next one, which starts from the same
    // instant.
    f.tweens.advance(0.25, 0.25);
    EXPECT_EQ(at_half, 1);
    f.tweens.advance(0.25, 0.25);
    f.tweens.advance(0.5, 0.5);
    EXPECT_EQ(at_half, 1);
    EXPECT_EQ(h.value, 1.0f);
}

}  // namespace
