// Single tweens: values, loops, time, kills, liveness, handles, transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "tests/engine/tween/tween_fixture.hpp"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::RotateMode;
using engine::Vec3;
using engine::Vec4;
using tween_test::TweenFixture;

// Thirty frames make half a second, so the linear value is 2 + (10 - 2) * 0.5 = 6, with one update
// per frame.
TEST(Tween, RunsFromTheCurrentValueToTheEndThenCompletesOnce) {
    TweenFixture f;
    auto& h = f.holder();
    h.value = 2.0f;
    int updates = 0;
    int completes = 0;
    engine::Tween t = f.tween_value(h, 10.0f, 1.0f)
                          .set_ease(Ease::Linear)
                          .on_update([&] { ++updates; })
                          .on_complete([&] { ++completes; });
    EXPECT_EQ(f.tweens.count(), 1u);
    f.step(30);
    EXPECT_NEAR(h.value, 6.0f, 1e-3f);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(completes, 0);
    // This makes 61 frames, one more than the second needs, so rounding in the summed frame times
    // cannot leave the tween unfinished.
    f.step(31);
    EXPECT_EQ(h.value, 10.0f);  // exactly the end value
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(f.tweens.count(), 0u);
    // An ended tween must not write again, even though its target is still alive.
    const int writes = h.writes;
    f.step(10);
    EXPECT_EQ(h.writes, writes);
}

// Half-way, OutQuad gives 1 - 0.5 * 0.5 = 0.75, where a linear tween would give 0.5.
TEST(Tween, DefaultEaseIsOutQuad) {
    TweenFixture f;
    auto& h = f.holder();
    f.tween_value(h, 1.0f, 1.0f);
    f.step(30);
    EXPECT_NEAR(h.value, 0.75f, 1e-3f);
}

TEST(Tween, LoopTypesRestartYoyoAndIncrement) {
    struct Case {
        LoopType type;
        float at_1_25, at_2_25, at_end;
    };
    // 0 -> 10 linearly over 1 s, three passes.
    for (const Case c :
         {Case{LoopType::Restart, 2.5f, 2.5f, 10.0f}, Case{LoopType::Yoyo, 7.5f, 2.5f, 10.0f},
          Case{LoopType::Incremental, 12.5f, 22.5f, 30.0f}}) {
        TweenFixture f;
        auto& h = f.holder();
        int completes = 0;
        f.tween_value(h, 10.0f, 1.0f).set_ease(Ease::Linear).set_loops(3, c.type).on_complete([&] {
            ++completes;
        });
        const int type = static_cast<int>(c.type);
        // The steps add up to 75, 135 and 195 frames: 1.25 s, 2.25 s, and 3.25 s, which is past
        // the end.
        f.step(75);
        EXPECT_NEAR(h.value, c.at_1_25, 1e-3f) << "loop type " << type;
        f.step(60);
        EXPECT_NEAR(h.value, c.at_2_25, 1e-3f) << "loop type " << type;
        f.step(60);
        EXPECT_FLOAT_EQ(h.value, c.at_end) << "loop type " << type;
        EXPECT_EQ(completes, 1) << "loop type " << type;
    }
}

TEST(Tween, YoyoWithAnEvenCountEndsBackAtTheStart) {
    TweenFixture f;
    auto& h = f.holder();
    h.value = 1.0f;
    f.tween_value(h, 2.0f, 1.0f).set_ease(Ease::Linear).set_loops(2, LoopType::Yoyo);
    // Out to 2 in the first second, back to 1 in the next: a tween that
    // never moved would pass the end check alone.
    f.step(30);
    EXPECT_NEAR(h.value, 1.5f, 1e-3f);
    f.step(30);
    EXPECT_NEAR(h.value, 2.0f, 1e-3f);
    // At 75 frames the way back is a quarter done: 2 - 0.25 = 1.75.
    f.step(15);
    EXPECT_NEAR(h.value, 1.75f, 1e-3f);
    f.run_for(3.0);
    EXPECT_FLOAT_EQ(h.value, 1.0f);
}

// Twenty seconds hold forty passes of 0.5 s, so a tween still active after that has not merely
// been slow to finish. Zero loops still play one pass and complete.
TEST(Tween, LoopCountsZeroAndOneAreOnePassAndMinusOneNeverEnds) {
    for (int loops : {0, 1, -1}) {
        TweenFixture f;
        auto& h = f.holder();
        bool completed = false;
        engine::Tween t =
            f.tween_value(h, 1.0f, 0.5f).set_loops(loops, LoopType::Restart).on_complete([&] {
                completed = true;
            });
        f.run_for(20.0);
        EXPECT_EQ(t.active(), loops < 0) << loops;
        EXPECT_EQ(completed, loops >= 0) << loops;
    }
}

TEST(Tween, UnscaledRunsThroughANearStopWhileScaledStandsStill) {
    TweenFixture f;
    auto& scaled = f.holder("scaled");
    auto& unscaled = f.holder("unscaled");
    // The scale is tiny but not zero, so the scaled tween must creep forward: about 0.0015 of its
    // 100 after 1.5 s.
    f.eng.set_time_scale(0.00001f);
    f.tween_value(scaled, 100.0f, 1.0f).set_ease(Ease::Linear);
    bool unscaled_done = false;
    f.tween_value(unscaled, 100.0f, 1.0f).set_ease(Ease::Linear).set_unscaled().on_complete([&] {
        unscaled_done = true;
    });
    f.step(30);
    EXPECT_NEAR(unscaled.value, 50.0f, 0.1f);
    f.run_for(1.0);
    EXPECT_TRUE(unscaled_done);
    EXPECT_EQ(unscaled.value, 100.0f);
    EXPECT_LT(scaled.value, 0.01f);  // 1.5 s * 1e-5 of a 1 s pass
    EXPECT_GT(scaled.value, 0.0f);
}

// At double speed the 1 s tween takes 0.5 s, which is 30 frames: unfinished after 29, done on the
// next.
TEST(Tween, OwnTimeScaleSpeedsTheTweenUp) {
    TweenFixture f;
    int n = 0;
    std::vector<int> seen;
    bool done = false;
    f.tweens
        .to(nullptr, std::function<int()>([&] { return n; }),
            std::function<void(int)>([&](int v) { n = v; }), 7, 1.0f)
        .set_time_scale(2.0f)
        .on_update([&] { seen.push_back(n); })
        .on_complete([&] { done = true; });
    f.step(29);
    EXPECT_FALSE(done);
    f.step(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(n, 7);
    ASSERT_FALSE(seen.empty());
    // Whole-number values may repeat from frame to frame but must not step back. The last update
    // sees 7, so the final value is written before that callback runs.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1], seen[i]);
    EXPECT_EQ(seen.back(), 7);
}

// The delay ends after 60 frames, so at 90 the pass is half done. Starting from the 6 set during
// the delay, that is 6 + (10 - 6) / 2 = 8; a start read when the tween was made would give 5.
TEST(Tween, DelayWaitsAndTheStartIsReadWhenThePassBegins) {
    TweenFixture f;
    auto& h = f.holder();
    int updates = 0;
    f.tween_value(h, 10.0f, 1.0f).set_ease(Ease::Linear).set_delay(1.0f).on_update([&] {
        ++updates;
    });
    f.step(30);
    EXPECT_EQ(h.writes, 0);
    EXPECT_EQ(updates, 0);
    h.value = 6.0f;  // changed during the delay: the tween starts from here
    f.step(60);
    EXPECT_NEAR(h.value, 8.0f, 0.02f);
    f.step(31);
    EXPECT_EQ(h.value, 10.0f);
}

TEST(Tween, RelativeAndFromValues) {
    TweenFixture f;
    auto& rel = f.holder("rel");
    rel.value = 3.0f;
    // With a relative end the 4 is added to the starting 3, so the tween finishes at 7.
    f.tween_value(rel, 4.0f, 1.0f).set_relative();
    auto& from = f.holder("from");
    from.value = 100.0f;
    // The given start replaces the current 100: from -1 to 1, the half-way value is 0.
    f.tween_value(from, 1.0f, 1.0f).set_ease(Ease::Linear).from(-1.0f);
    f.step(30);
    EXPECT_NEAR(from.value, 0.0f, 1e-3f);
    f.run_for(1.0);
    EXPECT_EQ(rel.value, 7.0f);
    EXPECT_EQ(from.value, 1.0f);
}

// The two components run in opposite directions, so rounding is checked on either side of zero.
// The end is already whole and must be hit exactly.
TEST(Tween, SnappingWritesWholeNumbers) {
    TweenFixture f;
    engine::Vec2 p(0.0f);
    std::vector<engine::Vec2> seen;
    f.tweens
        .to(nullptr, std::function<engine::Vec2()>([&] { return p; }),
            std::function<void(engine::Vec2)>([&](engine::Vec2 v) {
                p = v;
                seen.push_back(v);
            }),
            engine::Vec2(13.0f, -7.0f), 1.0f)
        .set_snapping();
    f.run_for(1.1);
    // Without enough samples the loop below could pass while proving little.
    ASSERT_GT(seen.size(), 10u);
    for (auto v : seen) {
        EXPECT_EQ(v.x, std::round(v.x));
        EXPECT_EQ(v.y, std::round(v.y));
    }
    EXPECT_EQ(p, engine::Vec2(13.0f, -7.0f));
}

TEST(Tween, KillLeavesTheValueWhereItIs) {
    TweenFixture f;
    auto& h = f.holder();
    bool completed = false;
    engine::Tween t = f.tween_value(h, 10.0f, 1.0f).on_complete([&] { completed = true; });
    auto& other = f.holder("other");
    engine::Tween untouched = f.tween_value(other, 1.0f, 1.0f);
    f.step(30);
    const float mid = h.value;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 10.0f);
    // The return value is the number of tweens ended; the one on the other target must not be
    // counted or stopped.
    EXPECT_EQ(f.tweens.kill(h), 1);
    EXPECT_FALSE(t.active());
    f.run_for(2.0);
    EXPECT_EQ(h.value, mid);
    EXPECT_FALSE(completed);
    EXPECT_EQ(other.value, 1.0f);
    EXPECT_FALSE(untouched.active());  // ran to its end on its own
}

// No frame is stepped after the kill, so the end value and the completion callback must both come
// from within the call itself.
TEST(Tween, KillWithCompleteJumpsToTheEnd) {
    TweenFixture f;
    auto& h = f.holder();
    int completes = 0;
    f.tween_value(h, 10.0f, 1.0f).on_complete([&] { ++completes; });
    f.step(10);
    EXPECT_EQ(f.tweens.kill(h, true), 1);
    EXPECT_EQ(h.value, 10.0f);
    EXPECT_EQ(completes, 1);
}

// The three tweens have two different targets, the component and the transform, on one object. The
// name picks out the scale alone. Killing by transform then ends two, because it also reaches the
// tween on the sibling component.
TEST(Tween, KillByGameObjectReachesTweensOfItsTransformAndComponents) {
    TweenFixture f;
    auto& go = f.eng.create_object("panel");
    auto& h = go.add_component<TweenFixture::Holder>();
    f.tween_value(h, 1.0f, 1.0f);
    f.tweens.local_move(go.transform(), Vec3(5.0f), 1.0f);
    f.tweens.scale(go.transform(), 2.0f, 1.0f).set_name("pop");
    EXPECT_TRUE(f.tweens.is_tweening(go));
    EXPECT_EQ(f.tweens.kill("pop"), 1);
    EXPECT_EQ(f.tweens.kill(go.transform()), 2);
    EXPECT_FALSE(f.tweens.is_tweening(go));
    EXPECT_EQ(f.tweens.count(), 0u);
}

TEST(Tween, DiesWithItsTargetWithoutTouchingItAgain) {
    TweenFixture f;
    auto& go = f.eng.create_object("prop");
    // The tweened value lives outside the object, so writes can still be counted after the object
    // is gone.
    float value = 0.0f;
    int writes = 0;
    bool completed = false;
    engine::Tween t = f.tweens
                          .to(&go, std::function<float()>([&] { return value; }),
                              std::function<void(float)>([&](float v) {
                                  value = v;
                                  ++writes;
                              }),
                              1.0f, 1.0f)
                          .on_complete([&] { completed = true; });
    f.step(10);
    f.eng.destroy(go);
    f.step(1);  // the destroy happens at the end of this frame
    // The count is taken only now because the tween may still write during the frame in which the
    // destroy is pending.
    const int writes_at_destroy = writes;
    f.step(60);
    EXPECT_EQ(writes, writes_at_destroy);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(f.tweens.count(), 0u);
}

// A handle is a slot index plus a generation. Reusing the slot keeps the index but changes the
// generation, which is how a stale handle is told from a fresh one.
TEST(Tween, HandlesOfEndedTweensAreHarmless) {
    TweenFixture f;
    auto& a = f.holder("a");
    engine::Tween old = f.tween_value(a, 1.0f, 1.0f);
    old.kill();
    // The freed slot is reused by the next tween; the old handle must not reach it.
    auto& b = f.holder("b");
    engine::Tween fresh = f.tween_value(b, 1.0f, 1.0f);
    EXPECT_EQ(fresh.id().index, old.id().index);
    EXPECT_NE(fresh.id().generation, old.id().generation);
    old.kill();
    // If these calls reached the new tween, it would be paused or held back for 5 s, and b could
    // not arrive at 1 within 1.1 s.
    old.set_delay(5.0f).pause();
    EXPECT_FALSE(old.active());
    EXPECT_TRUE(fresh.playing());
    f.run_for(1.1);
    EXPECT_EQ(b.value, 1.0f);
    engine::Tween empty;
    empty.kill();
    EXPECT_FALSE(empty.active());
}

TEST(Tween, PauseHoldsAndPlayResumes) {
    TweenFixture f;
    auto& h = f.holder();
    engine::Tween t = f.tween_value(h, 1.0f, 1.0f).set_ease(Ease::Linear);
    f.step(30);
    t.pause();
    const float held = h.value;
    // The hold is as long as the whole tween, so one that ignored the pause would have finished.
    // The 30 frames after play supply just the missing half.
    f.step(60);
    EXPECT_EQ(h.value, held);
    t.play();
    f.step(30);
    EXPECT_EQ(h.value, 1.0f);
}

// Callbacks run while the system is going through its tweens, and here they end another tween, add
// many and end their own. None of this may upset the pass in progress.
TEST(Tween, CallbacksMayMakeAndEndTweens) {
    TweenFixture f;
    auto& a = f.holder("a");
    auto& b = f.holder("b");
    auto& c = f.holder("c");
    engine::Tween tc = f.tween_value(c, 1.0f, 5.0f);
    f.tween_value(a, 1.0f, 0.5f).on_complete([&] {
        f.tweens.kill(c);
        // Many new tweens at once, so the store has to grow while this runs.
        for (int i = 0; i < 200; ++i)
            f.tween_value(b, 2.0f, 0.5f);
    });
    // The callback captures this variable by reference before it is assigned. That works because
    // updates first run on a later frame, when it already holds the handle.
    engine::Tween self;
    int self_updates = 0;
    self = f.tween_value(b, 0.0f, 10.0f).on_update([&] {
        if (++self_updates == 3) self.kill();
    });
    f.run_for(1.5);
    EXPECT_EQ(self_updates, 3);
    EXPECT_FALSE(tc.active());
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(b.value, 2.0f);
    // Nothing may be left over: the long tween and the self-ending one were killed, and the 200
    // added at 0.5 s finished at about 1 s.
    EXPECT_EQ(f.tweens.count(), 0u);
}

// The setter takes a whole colour, so the tween has to read the current one on every write and
// replace only its alpha. With a colour remembered from the start, red would fall back to 0.2.
TEST(Tween, AlphaChangesOnlyTheAlpha) {
    TweenFixture f;
    Vec4 colour(0.2f, 0.4f, 0.6f, 1.0f);
    f.tweens.alpha_to(
        nullptr, [&] { return colour; }, [&](Vec4 c) { colour = c; }, 0.0f, 1.0f);
    f.step(30);
    colour.r = 0.9f;  // someone else recolours it mid-fade
    f.run_for(1.0);
    EXPECT_EQ(colour, Vec4(0.9f, 0.4f, 0.6f, 0.0f));
}

// Gives the heading in degrees between -180 and 180, so readings on either side of 0 stay close
// together and can be compared with a tolerance.
float yaw_of(const engine::Quat& q) {
    const Vec3 fwd = q * engine::kForward;
    return glm::degrees(std::atan2(fwd.x, fwd.z));
}

TEST(Tween, RotateModes) {
    TweenFixture f;
    auto& go = f.eng.create_object("wheel");
    auto& tr = go.transform();
    // Fast: 720 degrees about z is no turn at all.
    f.tweens.local_rotate(tr, Vec3(0, 0, 720), 1.0f, RotateMode::Fast).set_ease(Ease::Linear);
    // The check falls a quarter of the way through, while the tween is still running. A real
    // double turn would show 720 / 4 = 180 degrees here.
    f.step(15);
    EXPECT_LT(engine::angle_between(tr.local_rotation(), engine::identity_rotation()), 0.01f);
    // Each tween is run to its end before the next is made, so two never write the same rotation.
    f.run_for(1.0);
    // Fast beyond 360: two full turns, a quarter of the way is half a turn.
    f.tweens.local_rotate(tr, Vec3(0, 0, 720), 1.0f, RotateMode::FastBeyond360)
        .set_ease(Ease::Linear);
    f.step(15);
    EXPECT_NEAR(engine::angle_between(tr.local_rotation(), engine::euler(0, 0, 180)), 0.0f, 0.5f);
    f.run_for(1.0);
    EXPECT_LT(engine::angle_between(tr.local_rotation(), engine::identity_rotation()), 0.01f);

    // Fast takes the short way from 350 to 10 degrees of yaw, through 0.
    tr.set_local_euler_angles(Vec3(0, 350, 0));
    f.tweens.local_rotate(tr, Vec3(0, 10, 0), 1.0f).set_ease(Ease::Linear);
    // The short way is 20 degrees and passes 0 at its middle; the long way round would be near 180
    // at this point.
    f.step(30);
    EXPECT_NEAR(yaw_of(tr.local_rotation()), 0.0f, 0.5f);
    f.run_for(1.0);
    EXPECT_NEAR(yaw_of(tr.local_rotation()), 10.0f, 0.01f);
}

TEST(Tween, AxisAddModesTurnAboutWorldOrLocalAxes) {
    TweenFixture f;
    auto& world = f.eng.create_object("world").transform();
    auto& local = f.eng.create_object("local").transform();
    // The starting yaw of 90 degrees keeps the world and local x axes apart. From an unrotated
    // start both modes would end the same.
    const engine::Quat start = engine::euler(0, 90, 0);
    world.set_rotation(start);
    local.set_rotation(start);
    f.tweens.rotate(world, Vec3(30, 0, 0), 1.0f, RotateMode::WorldAxisAdd);
    f.tweens.rotate(local, Vec3(30, 0, 0), 1.0f, RotateMode::LocalAxisAdd);
    f.run_for(1.1);
    // A turn about a world axis is multiplied on the left of the start, one about a local axis on
    // the right. The last check makes sure that the two results really differ.
    EXPECT_LT(engine::angle_between(world.rotation(), engine::euler(30, 0, 0) * start), 0.05f);
    EXPECT_LT(engine::angle_between(local.rotation(), start * engine::euler(30, 0, 0)), 0.05f);
    EXPECT_GT(engine::angle_between(world.rotation(), local.rotation()), 10.0f);
}

TEST(Tween, TransformShortcutsMoveInWorldOrLocalSpaceAndScale) {
    TweenFixture f;
    auto& parent = f.eng.create_object("parent");
    // The offset parent makes the two spaces disagree, so a move made in the wrong one would miss
    // by 100 along x.
    parent.transform().set_position(Vec3(100, 0, 0));
    auto& a = f.eng.create_object("a");
    a.transform().set_parent(&parent.transform(), false);
    auto& b = f.eng.create_object("b");
    b.transform().set_parent(&parent.transform(), false);
    f.tweens.move(a.transform(), Vec3(1, 2, 3), 1.0f);
    f.tweens.local_move(b.transform(), Vec3(1, 2, 3), 1.0f);
    f.tweens.scale(b.transform(), 3.0f, 1.0f);
    f.run_for(1.1);
    EXPECT_EQ(a.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(b.transform().local_position(), Vec3(1, 2, 3));
    EXPECT_EQ(b.transform().local_scale(), Vec3(3.0f));
}

// A length of zero does not skip the delay: nothing has completed at 1.95 s, and by 2.05 s the end
// value is written and completion reported.
TEST(Tween, ZeroLengthTweenCompletesAfterItsDelay) {
    TweenFixture f;
    bool toggled = false;
    int n = 0;
    f.tweens
        .to(nullptr, std::function<int()>([&] { return n; }),
            std::function<void(int)>([&](int v) { n = v; }), 1, 0.0f)
        .set_delay(2.0f)
        .on_complete([&] { toggled = true; });
    f.run_for(1.95);
    EXPECT_FALSE(toggled);
    f.run_for(0.1);
    EXPECT_TRUE(toggled);
    EXPECT_EQ(n, 1);
}

TEST(Tween, BadTimesAreReportedAndReplaced) {
    TweenFixture f;
    engine::LogCapture log;
    engine::set_log_quiet(true);
    auto& h = f.holder("broken");
    bool completed = false;
    // The negative duration is reported under the target object's name, and the tween then acts as
    // one of no length, ending on the first frame.
    f.tween_value(h, 5.0f, -1.0f).on_complete([&] { completed = true; });
    EXPECT_TRUE(log.contains("broken"));
    EXPECT_TRUE(log.contains("duration"));
    auto& g = f.holder("nan");
    // The two bad settings are dropped one by one, leaving the earlier values in place, so the
    // tween moves on its first frame.
    engine::Tween t = f.tween_value(g, 5.0f, 1.0f).set_delay(std::nanf("")).set_time_scale(-3.0f);
    EXPECT_TRUE(log.contains("delay"));
    EXPECT_TRUE(log.contains("time scale"));
    f.step(1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(h.value, 5.0f);
    EXPECT_GT(g.value, 0.0f);  // delay 0 and time scale 1 were kept
    EXPECT_FALSE(engine::loop_type_from_int(3).has_value());
    EXPECT_FALSE(engine::rotate_mode_from_int(-1).has_value());
    EXPECT_EQ(engine::rotate_mode_from_int(3), RotateMode::LocalAxisAdd);
    engine::set_log_quiet(false);
}

// Looks the system up through its engine: a second engine without one gives null, and so does an
// engine whose system has been destroyed.
TEST(TweenSystem, IsFoundPerEngineAndItsHandlesOutliveIt) {
    testing_support::EngineFixture other;
    engine::Tween handle;
    {
        TweenFixture f;
        EXPECT_EQ(engine::TweenSystem::of(f.eng), &f.tweens);
        EXPECT_EQ(engine::TweenSystem::of(other.eng), nullptr);
        auto& h = f.holder();
        handle = f.tween_value(h, 1.0f, 1.0f);
        EXPECT_TRUE(handle.active());
    }
    // The system behind this handle went with the inner scope. The handle must notice that and
    // report inactive, and kill must do nothing.
    EXPECT_FALSE(handle.active());
    handle.kill();
    {
        engine::TweenSystem tweens(other.eng);
        EXPECT_EQ(engine::TweenSystem::of(other.eng), &tweens);
    }
    EXPECT_EQ(engine::TweenSystem::of(other.eng), nullptr);
}

}  // namespace

namespace {

// An endless tween has no last pass, so completing it uses the one in progress. At 2.5 s two
// passes have added 20 and the third is half done, giving 25; finishing that pass gives 30.
TEST(Tween, CompletingAnEndlessTweenStopsAtTheEndOfItsCurrentPass) {
    TweenFixture f;
    auto& h = f.holder();
    int completes = 0;
    engine::Tween t = f.tween_value(h, 10.0f, 1.0f)
                          .set_ease(engine::Ease::Linear)
                          .set_loops(-1, engine::LoopType::Incremental)
                          .on_complete([&] { ++completes; });
    f.run_for(2.5);
    EXPECT_EQ(t.completed_loops(), 2);
    EXPECT_NEAR(h.value, 25.0f, 0.02f);
    t.kill(true);
    EXPECT_FLOAT_EQ(h.value, 30.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.active());
}

TEST(Tween, Vec4AndGenericRotationTweens) {
    TweenFixture f;
    engine::Vec4 v(0.0f);
    engine::Quat q = engine::identity_rotation();
    f.tweens.to(
        nullptr, [&] { return v; }, [&](engine::Vec4 x) { v = x; }, engine::Vec4(1, 2, 3, 4), 1.0f);
    // The end is given as Euler angles in degrees, while the getter and setter deal in
    // quaternions. No transform is involved, only local variables.
    f.tweens.rotate_to(
        nullptr, [&] { return q; }, [&](engine::Quat x) { q = x; }, engine::Vec3(0, 0, 90), 1.0f);
    f.run_for(1.1);
    EXPECT_EQ(v, engine::Vec4(1, 2, 3, 4));
    EXPECT_LT(engine::angle_between(q, engine::euler(0, 0, 90)), 0.01f);
}

}  // namespace
