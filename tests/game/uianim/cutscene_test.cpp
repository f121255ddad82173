// The cutscene camera: glides, the fader hiding each cut, the shot order, and
// which parts stop with the time scale.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/uianim/CutsceneTweener.hpp"
#include "game/uianim/TweenManager.hpp"
#include "tests/game/uianim/uianim_scene.hpp"

namespace {

using game::CutsceneTweener;
using game::TransitionTween;
using game::TweenManager;
using uianim_test::GameObject;
using uianim_test::Vec3;

// Members are built in the order they are declared, so fader_object has to stand before fader,
// which is a component added to it.
struct CutsceneTest : ::testing::Test, uianim_test::Scene {
    GameObject& camera = object("Camera");
    GameObject& fader_object = element("Fader");
    engine::Image& fader = fader_object.add_component<engine::Image>();
    TweenManager* fader_preset = nullptr;

    CutsceneTest() {
        // The fader's preset fades it in from clear over 1 s when switched on.
        fader.set_alpha(0.0f);
        // Switched off before the preset is added, so the preset's fields are filled in before the
        // fader is first switched on and the fade they describe begins.
        fader_object.set_active(false);
        fader_preset = &fader_object.add_component<TweenManager>();
        fader_preset->isPosition = false;
        fader_preset->isFade = true;
        fader_preset->isChild = false;
        fader_preset->startFadeVal = 0.0f;
        fader_preset->endFadeVal = 1.0f;
    }
    GameObject& pose(const std::string& name, Vec3 at, float yaw = 0.0f) {
        GameObject& p = object(name);
        p.transform().set_position(at);
        p.transform().set_euler_angles({0.0f, yaw, 0.0f});
        return p;
    }
    // The end pose is turned 30 degrees further than the start, so a shot with yaw 10 ends at 40.
    // The running number keeps pose names apart: Start0 and End0, then Start1 and End1.
    TransitionTween shot(Vec3 from, Vec3 to, float seconds, float yaw = 0.0f) {
        const std::string n = std::to_string(shots_++);
        return {&pose("Start" + n, from, yaw), &pose("End" + n, to, yaw + 30.0f), seconds};
    }
    CutsceneTweener& cutscene(std::vector<TransitionTween> shots) {
        return preset<CutsceneTweener>(object("Cutscene"), [&](CutsceneTweener& c) {
            c.cameraObject.reset(&camera);
            c.CameraTransform = std::move(shots);
            c.fader.reset(&fader);
            c.faderTweenManager.reset(fader_preset);
        });
    }
    Vec3 cam() const { return camera.transform().position(); }
    static bool near(Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-3f; }
    // Runs to a point on the real-time clock rather than for a length of time, so frame rounding
    // does not add up over many samples and a time scale of 0 does not matter. The targets in a
    // test have to rise: run_to(2.5) after run_to(1.2) runs about 1.3 s.
    void run_to(double seconds) { run_real(seconds - eng.time().unscaled_time); }

    int shots_ = 0;
};

// One cycle lasts 3 s: glide from 0 to 1, wait behind the fader from 1 to 2, cut, then clearing
// from 2 to 3. The samples at 3.5, 4.5 and 5.5 are the first three one cycle later. With a single
// shot the next shot is the same one, so the cut goes back to a.
TEST_F(CutsceneTest, ASingleShotGlidesFadesCutsBackAndGlidesAgain) {
    const Vec3 a{0, 2, 0}, b{10, 2, 0};
    cutscene({shot(a, b, 1.0f)});
    EXPECT_TRUE(near(cam(), a));
    struct Sample {
        double at;
        const char* phase;
        bool moving;  // between a and b
        Vec3 where;   // when not moving
        bool fader_on;
    };
    const Sample samples[] = {
        {0.5, "gliding", true, {}, false},
        {1.5, "behind the fader", false, b, true},
        {2.5, "clearing", false, a, true},
        {3.5, "gliding again", true, {}, false},
        {4.5, "behind the fader again", false, b, true},
        {5.5, "clearing again", false, a, true},
    };
    for (const Sample& s : samples) {
        run_to(s.at);
        // Gliding samples check only that the camera has left one end and not reached the other,
        // so they do not depend on how the glide is eased.
        if (s.moving) {
            EXPECT_GT(cam().x, 0.1f) << s.phase;
            EXPECT_LT(cam().x, 9.9f) << s.phase;
        } else {
            EXPECT_TRUE(near(cam(), s.where)) << s.phase << ": x " << cam().x;
        }
        EXPECT_EQ(fader_object.active_self(), s.fader_on) << s.phase;
    }
    // Half way through the clearing fade, under way from opaque to clear.
    EXPECT_GT(fader.alpha(), 0.05f);
    EXPECT_LT(fader.alpha(), 0.95f);
}

TEST_F(CutsceneTest, GlidesTurnToTheEndRotation) {
    cutscene({shot({0, 0, 0}, {0, 0, 5}, 1.0f, 10.0f)});
    EXPECT_LT(engine::angle_between(camera.transform().rotation(), engine::euler(0, 10, 0)), 0.1f);
    // 0.3 s after the glide has ended and well before the cut at 2 s, which would turn the camera
    // back to 10 degrees.
    run_to(1.3);
    EXPECT_LT(engine::angle_between(camera.transform().rotation(), engine::euler(0, 40, 0)), 0.1f);
}

TEST_F(CutsceneTest, ThreeShotsPlayInOrderForEver) {
    const Vec3 starts[] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
    auto& c = cutscene({shot(starts[0], {0, 0, 50}, 0.5f), shot(starts[1], {100, 0, 50}, 0.5f),
                        shot(starts[2], {200, 0, 50}, 0.5f)});
    // Each shot: 0.5 s glide, 1 s behind the fader, 1 s clearing. Sample the
    // middle of each clearing: the camera waits at the next shot's start.
    for (int k = 0; k < 7; ++k) {
        // With a 2.5 s cycle the samples fall at 2.0, 4.5, 7.0 and so on. The index has already
        // moved on by then: k = 0 expects 1, k = 1 expects 2 and k = 2 wraps round to 0. The
        // starts lie 100 apart in x, so a wrong shot cannot pass for the right one.
        run_to(k * 2.5 + 2.0);
        const int next = (k + 1) % 3;
        EXPECT_EQ(c.index, next) << "cycle " << k;
        EXPECT_TRUE(near(cam(), starts[next])) << "cycle " << k << ": x " << cam().x;
    }
}

// A shot whose start and end are the same object must still last its full 2 s. The 110 frames have
// to fit inside that time; with a longer frame the count would have to shrink.
TEST_F(CutsceneTest, AShotWithEqualPosesHoldsTheCameraStill) {
    const Vec3 a{3, 4, 5};
    GameObject& p = pose("Still", a, 45.0f);
    cutscene({TransitionTween{&p, &p, 2.0f}});
    for (int i = 0; i < 110; ++i) {
        step();
        ASSERT_TRUE(near(cam(), a)) << "frame " << i;
        ASSERT_FALSE(fader_object.active_self()) << "frame " << i;
    }
    run_to(2.1);
    EXPECT_TRUE(fader_object.active_self());
}

TEST_F(CutsceneTest, TheGlideStopsWithTheTimeScale) {
    // Set before the cutscene exists, so the glide gets no scaled time at all. The fader staying
    // off after 3 s shows that the end of the glide is not timed by the real clock either.
    eng.set_time_scale(0.0f);
    cutscene({shot({0, 0, 0}, {10, 0, 0}, 1.0f)});
    run_to(3.0);
    EXPECT_TRUE(near(cam(), {0, 0, 0}));
    EXPECT_FALSE(fader_object.active_self());
}

TEST_F(CutsceneTest, TheWaitBehindTheFaderDoesNotStopButTheClearingDoes) {
    const Vec3 a{0, 0, 0}, b{10, 0, 0};
    cutscene({shot(a, b, 1.0f)});
    run_to(1.2);
    ASSERT_TRUE(fader_object.active_self());
    // The scale drops to 0 at 1.2 s, during the wait, yet the cut still comes at 2 s. The clearing
    // then begins with time standing still, so the alpha is compared with its own earlier value
    // and not with a fixed one.
    eng.set_time_scale(0.0f);
    run_to(2.5);
    EXPECT_TRUE(near(cam(), a)) << "the cut came after a second of real time";
    const float alpha = fader.alpha();
    run_to(5.0);
    EXPECT_FLOAT_EQ(fader.alpha(), alpha);
    EXPECT_TRUE(fader_object.active_self());
    EXPECT_TRUE(near(cam(), a));
    eng.set_time_scale(1.0f);
    // The clearing still has its whole second to run when time resumes at 5.0, so it ends at about
    // 6.0 and the next glide is 0.2 s old here.
    run_to(6.2);
    EXPECT_FALSE(fader_object.active_self());
    EXPECT_GT(cam().x, 0.1f);
}

TEST_F(CutsceneTest, EnablingAgainStartsOverAtShotZeroWithOneCycle) {
    const Vec3 s0{0, 0, 0}, s1{100, 0, 0};
    auto& c = cutscene({shot(s0, {0, 0, 50}, 0.5f), shot(s1, {100, 0, 50}, 0.5f)});
    run_to(2.0);
    ASSERT_EQ(c.index, 1);
    // Stopped at 2.0 s, in the middle of the clearing after the first cut, so both a running fade
    // and a pending glide have to end with it.
    c.set_enabled(false);
    const Vec3 held = cam();
    run_to(6.0);
    EXPECT_TRUE(near(cam(), held)) << "disabled: the cycle has stopped";
    c.set_enabled(true);
    // Enabling puts the index and the camera back at once, before a frame is stepped. One cut 2 s
    // later shows a single cycle running; one left over from before would make cuts of its own.
    EXPECT_EQ(c.index, 0);
    EXPECT_TRUE(near(cam(), s0));
    run_to(6.0 + 2.0);
    EXPECT_EQ(c.index, 1);
    EXPECT_TRUE(near(cam(), s1));
}

TEST_F(CutsceneTest, BrokenSetUpsAreReported) {
    // Created before the tweeners, because some of the messages are logged while they are being
    // set up.
    engine::LogCapture log;
    auto& c = preset<CutsceneTweener>(object("Empty"),
                                      [&](CutsceneTweener& t) { t.cameraObject.reset(&camera); });
    EXPECT_TRUE(log.contains("CutsceneTweener on 'Empty': CameraTransform has no shots"));
    // Called by hand with an empty shot list: index 0 is already out of range, and that must be
    // reported instead of read.
    c.ChangeCamera();
    EXPECT_TRUE(log.contains("index 0 is outside the 0 shots"));

    // No fader: the cut shows, the cycle goes on.
    const Vec3 a{0, 0, 0};
    GameObject& p = pose("A", a);
    auto& d = preset<CutsceneTweener>(object("NoFader"), [&](CutsceneTweener& t) {
        t.cameraObject.reset(&camera);
        t.CameraTransform = {TransitionTween{&p, engine::Ref<GameObject>(), 0.5f}};
    });
    EXPECT_TRUE(log.contains("CameraTransform[0].endingTransform names no object"));
    // The 0.5 s glide and the 1 s wait end at 1.5 s, so the cut has been made by now even with no
    // fader to hide it.
    run_to(1.7);
    EXPECT_TRUE(log.contains("no fader image; the cut shows"));
    EXPECT_TRUE(near(cam(), a));
    EXPECT_EQ(d.index, 0);
}

}  // namespace
