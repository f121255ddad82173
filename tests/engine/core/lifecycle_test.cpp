// The order in which the engine calls a component's lifecycle hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

// Where Recorder writes its calls, or null when no test is listening. The hooks take no arguments,
// so the list has to be reached through a global; each test points it at a local vector and must
// set it back to null before that vector goes away.
std::vector<std::string>* g_calls = nullptr;

// Logs each lifecycle hook as "label.hook", for example "r.start". The label is listed in
// fields(), so a clone logs under the label of its original.
struct Recorder : engine::Component {
    std::string label = "r";
    void note(const char* what) {
        if (g_calls)
            g_calls->push_back(label + "." + what);
    }
    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_start() override { note("start"); }
    void on_update() override { note("update"); }
    void on_late_update() override { note("late"); }
    void on_fixed_update() override { note("fixed"); }
    void on_destroy() override { note("destroy"); }
    void fields(engine::Fields& f) override { f("label", label); }
};

// One scenario. act also receives the call list, so it can clear the setup calls or push markers
// such as "--" between phases; expected is the whole list left at the end, markers included.
struct LifecycleCase {
    const char* name;
    std::function<void(EngineFixture&, std::vector<std::string>&)> act;
    std::vector<std::string> expected;
};

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, CallsHooksInOrder) {
    EngineFixture f;
    f.eng.registry().add<Recorder>("Recorder");
    std::vector<std::string> calls;
    g_calls = &calls;
    GetParam().act(f, calls);
    // Must come before the end of the test: calls is declared after f and is destroyed first, so a
    // hook run while the engine is torn down would otherwise write into a dead vector.
    g_calls = nullptr;
    EXPECT_EQ(calls, GetParam().expected);
}

// dt = 1/60 s: no physics step in the first frame (0.0167 < 0.02), one in the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lifecycle,
    ::testing::Values(
        LifecycleCase{"AddToActiveObject",
                      [](EngineFixture& f, auto&) {
                          auto& o = f.eng.create_object("a");
                          // Create and enable run inside add_component, before any frame; start
                          // waits for the first step.
                          o.add_component<Recorder>();
                          f.step(2);
                      },
                      {"r.create", "r.enable", "r.start", "r.update", "r.late", "r.fixed",
                       "r.update", "r.late"}},
        LifecycleCase{"AddToInactiveThenActivate",
                      [](EngineFixture& f, auto& calls) {
                          auto& o = f.eng.create_object("a");
                          o.set_active(false);
                          o.add_component<Recorder>();
                          f.step(1);
                          // Nothing may stand before this marker: on an inactive object even
                          // create is held back until activation.
                          calls.push_back("--");
                          o.set_active(true);
                          f.step(1);
                      },
                      // Physics steps reach a component only once it has started.
                      {"--", "r.create", "r.enable", "r.start", "r.update", "r.late"}},
        LifecycleCase{"DeactivateAndReactivate",
                      [](EngineFixture& f, auto& calls) {
                          auto& o = f.eng.create_object("a");
                          o.add_component<Recorder>();
                          f.step(1);
                          calls.clear();
                          o.set_active(false);
                          f.step(1);
                          // No frame follows, so the list ends at enable. Create is not repeated,
                          // as it runs once in a component's life.
                          o.set_active(true);
                      },
                      {"r.disable", "r.enable"}},
        LifecycleCase{"ParentDeactivationReachesChildren",
                      [](EngineFixture& f, auto& calls) {
                          auto& p = f.eng.create_object("p");
                          auto& c = f.eng.create_object("c");
                          c.transform().set_parent(&p.transform());
                          p.add_component<Recorder>().label = "p";
                          c.add_component<Recorder>().label = "c";
                          calls.clear();
                          // The parent's hook runs before the child's, though only the parent was
                          // switched off.
                          p.set_active(false);
                      },
                      {"p.disable", "c.disable"}},
        LifecycleCase{"DisabledComponentGetsCreateButNoStart",
                      [](EngineFixture& f, auto& calls) {
                          auto& o = f.eng.create_object("a");
                          // Switched off first so that adding the component does not run create
                          // and enable at once; the component can then be disabled before its
                          // object ever becomes active.
                          o.set_active(false);
                          auto& r = o.add_component<Recorder>();
                          r.set_enabled(false);
                          // Create follows the object becoming active, whether or not the
                          // component is enabled; enable and start need both.
                          o.set_active(true);
                          f.step(1);
                          calls.push_back("--");
                          r.set_enabled(true);
                          f.step(1);
                      },
                      {"r.create", "--", "r.enable", "r.start", "r.update", "r.late"}},
        LifecycleCase{"DestroyMidFrameIsDeferredToEndOfFrame",
                      [](EngineFixture& f, auto& calls) {
                          auto& o = f.eng.create_object("a");
                          auto& r = o.add_component<Recorder>();
                          f.step(1);
                          calls.clear();
                          f.eng.destroy(o);
                          // Checked between the request and the next step, to show that destroy
                          // only marks the object.
                          calls.push_back(r.alive() ? "still-alive" : "gone");
                          f.step(1);
                      },
                      // The object lives (and updates) until the end of the frame.
                      {"still-alive", "r.fixed", "r.update", "r.late", "r.disable", "r.destroy"}},
        LifecycleCase{"CloneRunsCreateOnTheCopy",
                      [](EngineFixture& f, auto& calls) {
                          auto& o = f.eng.create_object("a");
                          // Create and enable were already logged as "r" by the time the label
                          // changes; the clear below drops them.
                          o.add_component<Recorder>().label = "orig";
                          calls.clear();
                          // The expected "orig.create" also shows an order: fields are copied
                          // before create runs, or the copy would still log its default label "r".
                          f.eng.instantiate(o);
                      },
                      {"orig.create", "orig.enable"}},
        LifecycleCase{"SceneLoadKeepsSurvivors",
                      [](EngineFixture& f, auto& calls) {
                          auto& keep = f.eng.create_object("keep");
                          keep.add_component<Recorder>().label = "keep";
                          f.eng.keep_across_loads(keep);
                          auto& gone = f.eng.create_object("gone");
                          gone.add_component<Recorder>().label = "gone";
                          f.step(1);
                          calls.clear();
                          // Only a request: both objects still get the whole next frame, and the
                          // switch comes at its end. The kept object then logs neither disable nor
                          // destroy.
                          f.eng.load_scene(0);
                          f.step(1);
                          calls.push_back(f.eng.find("keep") ? "keep-found" : "keep-missing");
                          calls.push_back(f.eng.find("gone") ? "gone-found" : "gone-missing");
                      },
                      {"keep.fixed", "gone.fixed", "keep.update", "gone.update", "keep.late",
                       "gone.late", "gone.disable", "gone.destroy", "keep-found", "gone-missing"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a component switched on in the middle of the update pass. It must not join that pass or
// the late updates after it, but wait for the next frame, where start comes first.
TEST(Lifecycle, StartRunsBeforeFirstUpdateEvenWhenEnabledDuringUpdate) {
    EngineFixture f;
    std::vector<std::string> calls;
    g_calls = &calls;
    struct Enabler : engine::Component {
        Recorder* other = nullptr;
        void on_update() override {
            if (other && !other->enabled())
                other->set_enabled(true);
        }
    };
    auto& o = f.eng.create_object("a");
    auto& r = o.add_component<Recorder>();
    // The object is active, so create, enable and now disable have all been logged; the clear
    // below leaves only what the frames cause.
    r.set_enabled(false);
    o.add_component<Enabler>().other = &r;
    calls.clear();
    f.step(1);  // enabled during update: starts next frame
    // A physics step falls due in this frame too, but it comes before start, so no "r.fixed" is
    // expected.
    f.step(1);
    g_calls = nullptr;
    // Enabled during the first frame's updates: no update that frame, start and
    // update in the next.
    EXPECT_EQ(calls, (std::vector<std::string>{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST(Scenes, LoadByNameTakesEffectAtEndOfFrameAndLogsTheScene) {
    EngineFixture f;
    // The fixture's list already holds "Empty" at index 0, so this entry gets index 1, which is
    // checked below.
    f.eng.build_list().push_back({"Level1", [](engine::Scene& s, std::string&) {
                                      s.create_object("from-level");
                                      return true;
                                  }});
    f.eng.load_scene("Level1");
    // The request alone changes nothing; the old scene stays active until the step ends.
    EXPECT_EQ(f.eng.active_scene()->name(), "Empty");
    f.step(1);
    EXPECT_EQ(f.eng.active_scene()->name(), "Level1");
    EXPECT_EQ(f.eng.active_scene()->build_index(), 1);
    EXPECT_NE(f.eng.find("from-level"), nullptr);
    auto scenes = f.eng.events().of_kind("scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["name"], "Level1");
}

TEST(Scenes, FailedBuildKeepsTheOldSceneWhole) {
    EngineFixture f;
    f.eng.create_object("old");
    // Fails after it has already created an object, so the test can tell a discarded scene from a
    // partly applied one.
    f.eng.build_list().push_back({"Broken", [](engine::Scene& s, std::string& error) {
                                      s.create_object("half");
                                      error = "Broken.json: bad";
                                      return false;
                                  }});
    // Loads at once instead of at the end of a frame, so the result and the error can be read
    // without a step.
    EXPECT_FALSE(f.eng.load_scene_now(1));
    EXPECT_EQ(f.eng.load_error(), std::optional<std::string>("Broken.json: bad"));
    EXPECT_NE(f.eng.find("old"), nullptr);
    EXPECT_EQ(f.eng.find("half"), nullptr);
}

TEST(Time, ScaledTimeIsCappedAndRealTimeIsNot) {
    EngineFixture f;
    f.dt = 1.0;
    f.step(1);
    // A one second frame is cut to a third of a second of game time, while the unscaled delta
    // keeps the full second.
    EXPECT_NEAR(f.eng.time().delta, 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(f.eng.time().unscaled_delta, 1.0f, 1e-6);
    f.dt = 0.1;
    f.eng.set_time_scale(0.5f);
    f.step(1);
    // 0.1 s at half speed is 0.05 s, well under the cap, so only the scale acts here.
    EXPECT_NEAR(f.eng.time().delta, 0.05f, 1e-6);
    EXPECT_EQ(f.eng.time().frame, 2);
}

TEST(Time, FixedStepsFollowScaledTime) {
    EngineFixture f;
    int steps = 0;
    struct Counter : engine::Component {
        int* n = nullptr;
        void on_fixed_update() override { ++*n; }
    };
    f.eng.create_object("a").add_component<Counter>().n = &steps;
    f.step(60);  // one second
    // 60 frames of 1/60 s make 1 s, and 1 / 0.02 gives 50 steps.
    EXPECT_EQ(steps, 50);
    steps = 0;
    // 0.11 s holds five steps of 0.02 s with 0.01 s left over. A scale of 0.01 would land exactly
    // on the fifth step, where rounding could tip the count to 4.
    f.eng.set_time_scale(0.011f);
    f.step(600);  // ten real seconds = 0.11 s scaled
    EXPECT_EQ(steps, 5);
}

}  // namespace
