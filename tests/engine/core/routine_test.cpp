// Routines: waits in scaled and real time, ownership and stopping.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

// Runs coroutines and delayed calls on components and checks when they go on and what stops them.
// Waiter's routines leave marks in its fields, which the tests read after stepping frames. Scaled
// waits follow the time scale, real ones do not. Deactivating an object ends its routines but
// leaves its delayed calls waiting; destroying it ends both, and disabling the component does not
// end a routine. live_count() of 0 shows that no finished or stopped routine is left behind.
struct Waiter : engine::Component {
    int stage = 0;
    // Below zero means not finished; the tests check the sign before they trust the time.
    double scaled_done_at = -1;
    double real_done_at = -1;
    // The seconds come by value, so they live in the coroutine's own frame after the caller has
    // returned. The component is held just through its this pointer and must outlive the routine.
    engine::Routine scaled(float s) {
        co_await engine::wait_seconds(s);
        scaled_done_at = engine().time().unscaled_time;
    }
    engine::Routine real(float s) {
        co_await engine::wait_realtime(s);
        real_done_at = engine().time().unscaled_time;
    }
    engine::Routine steps() {
        stage = 1;
        co_await engine::next_frame();
        stage = 2;
        // Captures this and reads go each time it is asked, so a test can let the routine go on by
        // setting the field between frames.
        co_await engine::wait_until([this] { return go; });
        stage = 3;
        co_await child();
        stage = 5;
    }
    engine::Routine child() {
        stage = 4;
        co_await engine::wait_seconds(1.0f);
    }
    bool go = false;
};

TEST(Routines, NearStopTimeScalesHoldScaledWaitsButNotRealOnes) {
    struct Case {
        float scale;
        bool scaled_done_after_3s;
    };
    // In 3 s of real time a scale of 0.5 gives 1.5 s of scaled time, past the 1 s wait; 0.011
    // gives 0.033 s, far short of it.
    for (const Case c : {Case{1.0f, true}, Case{0.5f, true}, Case{0.011f, false},
                         Case{0.0001f, false}, Case{0.00001f, false}, Case{0.000001f, false}}) {
        EngineFixture f;
        auto& w = f.eng.create_object("w").add_component<Waiter>();
        f.eng.set_time_scale(c.scale);
        w.start_routine(w.scaled(1.0f));
        w.start_routine(w.real(2.0f));
        f.run_for(3.0);
        EXPECT_EQ(w.scaled_done_at >= 0, c.scaled_done_after_3s) << "scale " << c.scale;
        // Real waits end on the first frame at or past 2 s whatever the scale.
        EXPECT_NEAR(w.real_done_at, 2.0, f.dt + 1e-9) << "scale " << c.scale;
    }
}

TEST(Routines, ScaledWaitEndsOnTheFirstFrameAtOrPastItsTime) {
    EngineFixture f;
    auto& w = f.eng.create_object("w").add_component<Waiter>();
    w.start_routine(w.scaled(0.5f));
    // Stops just short of the 0.5 s wait; the two frames after it carry the clock over.
    f.run_for(0.49);
    EXPECT_LT(w.scaled_done_at, 0);
    f.step(2);
    EXPECT_NEAR(w.scaled_done_at, 0.5, f.dt + 1e-9);
}

TEST(Routines, FramesConditionsAndChildren) {
    EngineFixture f;
    auto& w = f.eng.create_object("w").add_component<Waiter>();
    w.start_routine(w.steps());
    EXPECT_EQ(w.stage, 1);  // ran at once up to its first wait
    f.step(1);
    EXPECT_EQ(w.stage, 2);
    // However many frames pass, the condition holds the routine at stage 2 while go is false.
    f.step(5);
    EXPECT_EQ(w.stage, 2);
    w.go = true;
    f.step(1);
    // One frame takes it through stage 3 and into the child, which starts at once and stops at its
    // own wait.
    EXPECT_EQ(w.stage, 4);
    f.run_for(0.9);
    EXPECT_EQ(w.stage, 4);
    f.run_for(0.2);
    // Gives the parent a frame to go on in after its child has ended.
    f.step(1);
    EXPECT_EQ(w.stage, 5);
    EXPECT_EQ(f.eng.routines().live_count(), 0u);
}

TEST(Routines, StopOnDeactivationAndDestroyButNotOnDisable) {
    struct Case {
        const char* what;
        bool keeps_running;
    };
    for (const Case c : {Case{"disable", true}, Case{"deactivate", false},
                         Case{"deactivate-parent", false}, Case{"destroy", false}}) {
        EngineFixture f;
        auto& parent = f.eng.create_object("p");
        auto& o = f.eng.create_object("w");
        o.transform().set_parent(&parent.transform());
        auto& w = o.add_component<Waiter>();
        w.start_routine(w.scaled(1.0f));
        // Lets the routine get into its wait before it is interrupted.
        f.step(1);
        const std::string what = c.what;
        if (what == "disable")
            w.set_enabled(false);
        if (what == "deactivate")
            o.set_active(false);
        if (what == "deactivate-parent")
            parent.set_active(false);
        if (what == "destroy")
            f.eng.destroy(o);
        f.run_for(1.5);
        if (what == "deactivate" || what == "deactivate-parent") {
            // Reactivating does not bring the routine back.
            o.set_active(true);
            parent.set_active(true);
            // Longer than the whole 1 s wait, so a routine that was paused rather than ended would
            // finish here and be seen.
            f.run_for(1.5);
        }
        if (c.keeps_running) {
            EXPECT_GE(w.scaled_done_at, 0) << what;
        } else if (what != "destroy") {
            // Not checked after "destroy": the component went with its object, and w refers to
            // nothing by then.
            EXPECT_LT(w.scaled_done_at, 0) << what;
        }
        EXPECT_EQ(f.eng.routines().live_count(), 0u) << what;
    }
}

TEST(Routines, StartingOnAnInactiveObjectLogsAndRunsNothing) {
    EngineFixture f;
    engine::LogCapture log;
    auto& o = f.eng.create_object("sleeping");
    auto& w = o.add_component<Waiter>();
    o.set_active(false);
    auto id = w.start_routine(w.steps());
    EXPECT_FALSE(id);
    // Not even the part before the first wait has run, which would have set stage to 1.
    EXPECT_EQ(w.stage, 0);
    EXPECT_TRUE(log.contains("'sleeping' is inactive"));
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectStopsCleanly) {
    EngineFixture f;
    struct Self : engine::Component {
        int after = 0;
        engine::Routine run() {
            co_await engine::next_frame();
            // Stops the routine from within its own body. The body still runs on to the next wait,
            // so its frame must not be freed while this call is under way; the line after that
            // wait is not reached.
            game_object().set_active(false);
            co_await engine::next_frame();
            ++after;
        }
    };
    auto& s = f.eng.create_object("s").add_component<Self>();
    s.start_routine(s.run());
    f.step(5);
    EXPECT_EQ(s.after, 0);
    EXPECT_EQ(f.eng.routines().live_count(), 0u);
}

TEST(DelayedCalls, RunOnceAfterScaledDelayUnlessCancelled) {
    EngineFixture f;
    auto& o = f.eng.create_object("o");
    auto& w = o.add_component<Waiter>();
    int calls = 0;
    w.invoke("display_objective_dailoug", 30.0f, [&] { ++calls; });
    EXPECT_TRUE(w.is_invoking("display_objective_dailoug"));
    f.run_for(29.9);
    EXPECT_EQ(calls, 0);
    f.run_for(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(w.is_invoking("display_objective_dailoug"));

    w.invoke("a", 1.0f, [&] { calls += 10; });
    w.invoke("b", 1.0f, [&] { calls += 100; });
    w.cancel_invoke("a");
    f.run_for(1.1);
    // "b" ran and "a" did not: 1 + 100. Cancelling by name leaves calls under other names alone.
    EXPECT_EQ(calls, 101);

    // Destroying the owner cancels; deactivating does not.
    w.invoke("c", 1.0f, [&] { calls += 1000; });
    o.set_active(false);
    f.run_for(1.1);
    // 101 + 1000: "c" ran although its object was inactive.
    EXPECT_EQ(calls, 1101);
    w.invoke("d", 1.0f, [&] { calls += 10000; });
    f.eng.destroy(o);
    f.run_for(1.1);
    // The 10000 of "d" is missing, since destroying the object cancelled it.
    EXPECT_EQ(calls, 1101);
}

}  // namespace
