// The tween presets on interface elements and scene objects: what moves, on
// which time, how loops end (or never do), and what enabling again does.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/uianim/RectTweener.hpp"
#include "game/uianim/ScaleTween.hpp"
#include "game/uianim/TweenManager.hpp"
#include "game/uianim/TweenManager3D.hpp"
#include "tests/game/uianim/uianim_scene.hpp"
#include "tests/support/field_names.hpp"

namespace {

using game::RectTweener;
using game::TweenManager;
using game::TweenManager3D;
using uianim_test::default_eased;
using uianim_test::GameObject;
using uianim_test::Vec2;
using uianim_test::Vec3;

// Drives the tween presets frame by frame through a simulated engine and compares the resulting
// positions, scales, angles and alphas with values worked out by hand. A test builds an object,
// hands it to preset(), which sets the fields while the object is inactive and then switches it
// on, and advances the clock with run_real() or step(). Fields have to be set in that callback,
// because enabling is what places the start value and creates the tweens. Real-time presets are
// run with a time scale near zero, so progress there cannot come from scaled time. The live tween
// count tells restarting from stacking.
struct PresetTest : ::testing::Test, uianim_test::Scene {};

// ---------------------------------------------------------------------------
// TweenManager: the slide, on real time

struct SlideCase {
    const char* name;
    float time_scale;
};

// Runs the same slide under two time scales; the expected positions do not depend on the
// parameter, which is how independence from scaled time is shown.
class TweenManagerSlide : public ::testing::TestWithParam<SlideCase>, public uianim_test::Scene {};

TEST_P(TweenManagerSlide, SlidesUpFromBelowLinearlyInOneSecondKeepingX) {
    eng.set_time_scale(GetParam().time_scale);
    GameObject& panel = element("Panel");
    // The authored y of 5 must be overwritten by startY while the x of 37 survives, since the X
    // axis is not flagged here. A non-zero x makes an accidental reset visible.
    panel.get_component<engine::RectTransform>()->anchored_position = {37.0f, 5.0f};
    preset<TweenManager>(panel, [](TweenManager& t) { t.startY = -800.0f; });
    EXPECT_EQ(anchored(panel), Vec2(37.0f, -800.0f));  // placed at the start at once
    // Linear from -800 to 0 over one second: a quarter gives -600 and a half gives -400. An
    // out-quad ease would already be at -350 after the first quarter.
    run_real(0.25);
    EXPECT_NEAR(anchored(panel).y, -600.0f, 0.5f);
    run_real(0.25);
    EXPECT_NEAR(anchored(panel).y, -400.0f, 0.5f);
    EXPECT_FLOAT_EQ(anchored(panel).x, 37.0f);
    run_real(0.5);
    // Exact equality holds because a finished tween lands on its end value, whereas the mid-way
    // samples need a tolerance for frame steps.
    EXPECT_EQ(anchored(panel), Vec2(37.0f, 0.0f));
}

// At 0.00001 a second of real time adds only 10 microseconds of scaled time, so a slide on the
// scaled clock would still sit at -800 in the second row.
INSTANTIATE_TEST_SUITE_P(TimeScales, TweenManagerSlide,
                         ::testing::Values(SlideCase{"Running", 1.0f},
                                           SlideCase{"Paused", 0.00001f}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no field set the position tween is still on, and it runs on Y from 0 to 0. An element
// authored at y 90 therefore jumps to 0 as soon as it is enabled and stays there, with x
// untouched.
TEST_F(PresetTest, DefaultTweenManagerMovesYFromZeroToZero) {
    GameObject& panel = element("Panel");
    panel.get_component<engine::RectTransform>()->anchored_position = {10.0f, 90.0f};
    preset<TweenManager>(panel, [](TweenManager&) {});
    // Samples at 0, 0.3, 0.6 and 0.9 seconds, so the value is checked while the one-second tween
    // is still running and not just at its ends.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(anchored(panel), Vec2(10.0f, 0.0f));
        run_real(0.3);
    }
    GameObject& other = element("Other");
    // A rect left unset is filled with the object's own RectTransform, so authors need to assign
    // it only when another element should move.
    EXPECT_EQ(preset<TweenManager>(other, [](TweenManager&) {}).rect.get(),
              other.get_component<engine::RectTransform>());
}

TEST_F(PresetTest, PositionDelayHoldsTheStartThenSlides) {
    GameObject& panel = element("Panel");
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.isX = true;
        t.startX = 100.0f;
        t.endX = 200.0f;
        t.isY = false;
        // The delay comes before the one-second slide and does not shorten it, so the whole run
        // takes 1.5 seconds.
        t.positionDelay = 0.5f;
    });
    run_real(0.45);
    // At 0.45 s the delay has not run out, yet x already reads 100: the start value is placed on
    // enabling and not when the delay ends.
    EXPECT_FLOAT_EQ(anchored(panel).x, 100.0f);
    run_real(0.55);
    // At 1.0 s the slide has run for 0.5 s, half of the way from 100 to 200. Without the delay it
    // would have arrived at 200.
    EXPECT_NEAR(anchored(panel).x, 150.0f, 0.5f);
}

// Disabling and enabling in the middle of a slide must leave one tween that starts over. Two
// tweens writing the same position would fight, and the older one would finish early.
TEST_F(PresetTest, EnablingTwiceRestartsInsteadOfStacking) {
    GameObject& panel = element("Panel");
    auto& tm = preset<TweenManager>(panel, [](TweenManager& t) { t.startY = -800.0f; });
    run_real(0.5);
    ASSERT_NEAR(anchored(panel).y, -400.0f, 0.5f);
    tm.set_enabled(false);
    tm.set_enabled(true);
    EXPECT_FLOAT_EQ(anchored(panel).y, -800.0f);
    // The position alone cannot prove this, because a leftover tween would not show until the next
    // frame; the live count does.
    EXPECT_EQ(tweens.count(), 1u);
    // When the first tween would have ended, the restarted one is half way.
    run_real(0.5);
    EXPECT_NEAR(anchored(panel).y, -400.0f, 0.5f);
    run_real(0.25);
    // 0.75 s after the restart: -800 plus three quarters of 800 gives -200.
    EXPECT_NEAR(anchored(panel).y, -200.0f, 0.5f);
}

// ---------------------------------------------------------------------------
// TweenManager: completion actions and endless loops

struct CompletionCase {
    const char* name;
    // Sets the loop flag of the tween under test. An endless tween never completes, so whatever
    // hangs on its completion must not happen.
    bool endless;
    int whooshes;  // after 3 seconds
};

class TweenManagerWhoosh : public ::testing::TestWithParam<CompletionCase>,
                           public uianim_test::Scene {};

TEST_P(TweenManagerWhoosh, PlaysOnlyWhenTheSlideCompletes) {
    // The manager has to exist before the panel is enabled and played, as it supplies the whoosh
    // clip and the sources that sounds_of() counts on.
    sound_manager();
    GameObject& panel = element("Panel");
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.isSound = true;
        t.startY = -100.0f;
        t.isLoopable = GetParam().endless;
    });
    // Still 0.1 s short of the end of the first pass, so a sound heard here would have been tied
    // to the start of the slide.
    run_real(0.9);
    EXPECT_EQ(sounds_of("whoosh"), 0);
    // Brings the total to 3 seconds, which is three passes of the endless case. A whoosh per pass
    // would count 3 there, so the expected 0 separates completing the tween from completing a
    // pass.
    run_real(2.1);
    EXPECT_EQ(sounds_of("whoosh"), GetParam().whooshes);
}

INSTANTIATE_TEST_SUITE_P(Loops, TweenManagerWhoosh,
                         ::testing::Values(CompletionCase{"SinglePass", false, 1},
                                           CompletionCase{"Endless", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class TweenManagerShake : public ::testing::TestWithParam<CompletionCase>,
                          public uianim_test::Scene {};

// The shake is chained to the end of the scale tween from 2 to 1. Position is switched off, so any
// change of the anchored position can come from the shake alone.
TEST_P(TweenManagerShake, ShakesOnlyAfterTheScaleCompletes) {
    GameObject& panel = element("Panel");
    auto& tm = preset<TweenManager>(panel, [](TweenManager& t) {
        t.isPosition = false;
        t.isScale = true;
        t.isScaleLoop = GetParam().endless;
        t.isShake = true;
        t.strength = 40.0f;
        t.shakeDuration = 1.0f;
    });
    EXPECT_EQ(panel.transform().local_scale(), Vec3(2.0f));
    float moved_before = 0.0f;
    float moved_after = 0.0f;
    for (int i = 0; i < 55; ++i) {  // the first 0.92 s: scaling only
        step();
        // The element rests at the origin, so the length of its anchored position is the distance
        // the shake has pushed it. The maximum is kept because a shake swings back through the
        // centre and a single sample could miss it.
        moved_before = std::max(moved_before, glm::length(anchored(panel)));
    }
    // Sixty more frames reach about 1.92 s. The scale ends at 1.0 s and the shake lasts until 2.0
    // s, so this window catches nearly all of it.
    for (int i = 0; i < 60; ++i) {
        step();
        moved_after = std::max(moved_after, glm::length(anchored(panel)));
    }
    EXPECT_EQ(moved_before, 0.0f);
    if (GetParam().endless) {
        EXPECT_EQ(moved_after, 0.0f);
    } else {
        // A loose bound: with a strength of 40 the offset varies, so the test asks for a clear
        // movement and not for a particular distance.
        EXPECT_GT(moved_after, 5.0f);
        EXPECT_EQ(panel.transform().local_scale(), Vec3(1.0f));
    }
    // Called from elsewhere with isShake clear, Shake does nothing.
    run_real(2.0);
    tm.isShake = false;
    const Vec2 rest = anchored(panel);
    // The flag is tested inside Shake itself and not just where the scale tween completes, so a
    // button bound to this operation is covered too.
    tm.Shake();
    run_real(0.3);
    EXPECT_EQ(anchored(panel), rest);
}

INSTANTIATE_TEST_SUITE_P(Loops, TweenManagerShake,
                         ::testing::Values(CompletionCase{"SinglePass", false, 0},
                                           CompletionCase{"Endless", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetTest, ScaleLoopsYoyoByDefault) {
    GameObject& panel = element("Panel");
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.isPosition = false;
        t.isScale = true;
        t.isScaleLoop = true;
    });
    // A quarter into the second pass: the first pass played backwards (a
    // restart would be a quarter of the way from 2 down to 1 instead).
    run_real(1.25);
    // 0.25 into the backward pass equals 0.75 of the forward one: eased 0.9375, so the scale is 2
    // - 0.9375 = 1.0625. A restarting loop would give 2 - 0.4375 = 1.5625, far outside the
    // tolerance.
    const float expected = 2.0f - default_eased(0.75f);
    EXPECT_NEAR(panel.transform().local_scale().x, expected, 0.01f);
}

// ---------------------------------------------------------------------------
// TweenManager: fades

TEST_F(PresetTest, FadesTheObjectAndEveryImageAndLabelBelow) {
    GameObject& panel = element("Panel");
    auto& own = panel.add_component<engine::Image>();
    GameObject& icon = element("Icon", &panel);
    auto& icon_image = icon.add_component<engine::Image>();
    // The label hangs below the icon and not directly below the panel, so the fade has to walk the
    // whole subtree to reach it.
    GameObject& label = element("Label", &icon);
    auto& text = label.add_component<engine::Text>();
    // The authored alpha of 0.3 differs from the fade's start of 1, so the check below proves that
    // enabling writes the start value. The distinct colour channels serve the last check.
    own.color = {0.2f, 0.4f, 0.6f, 0.3f};
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.isPosition = false;
        t.isFade = true;
    });
    for (float a : {own.alpha(), icon_image.alpha(), text.alpha()})
        EXPECT_FLOAT_EQ(a, 1.0f);
    // Slowing the clock after the fades have begun shows that they follow real time while running,
    // and not just when they are created.
    eng.set_time_scale(0.00001f);
    run_real(0.5);
    // The bounds are wide because the eases differ: half way, the object's own out-quad fade is at
    // 0.25 while a linear child fade is at 0.5. What matters is that all three are under way.
    for (float a : {own.alpha(), icon_image.alpha(), text.alpha()}) {
        EXPECT_GT(a, 0.05f);
        EXPECT_LT(a, 0.95f);
    }
    run_real(0.5);
    for (float a : {own.alpha(), icon_image.alpha(), text.alpha()})
        EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_EQ(Vec3(own.color), Vec3(0.2f, 0.4f, 0.6f));  // only the alpha changes
}

TEST_F(PresetTest, WithoutIsChildOnlyTheOwnImageFades) {
    GameObject& panel = element("Panel");
    auto& own = panel.add_component<engine::Image>();
    auto& child_image = element("Icon", &panel).add_component<engine::Image>();
    // A value that is neither end of the fade, so that both placing the start value and running
    // the tween on the child would show.
    child_image.set_alpha(0.7f);
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.isPosition = false;
        t.isFade = true;
        t.isChild = false;
        t.startFadeVal = 0.0f;
        t.endFadeVal = 1.0f;
    });
    EXPECT_FLOAT_EQ(own.alpha(), 0.0f);
    run_real(0.5);
    EXPECT_NEAR(own.alpha(), default_eased(0.5f), 0.01f);  // its own fade: the default ease
    run_real(0.6);
    EXPECT_FLOAT_EQ(own.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(child_image.alpha(), 0.7f);
}

// isLoop applies to images below the object but not to labels, which fade once and stay out. Both
// start at 1 and head for 0.
TEST_F(PresetTest, EndlessChildFadesYoyoWhileLabelsFadeOnce) {
    GameObject& panel = element("Panel");
    auto& image = element("Icon", &panel).add_component<engine::Image>();
    auto& text = element("Label", &panel).add_component<engine::Text>();
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.isPosition = false;
        t.isFade = true;
        t.isLoop = true;
    });
    // One and a half passes: the image went from 1 to 0 in the first second and is half way back
    // at 0.5, while the label finished at 1.0 s.
    run_real(1.5);
    EXPECT_NEAR(image.alpha(), 0.5f, 0.01f);  // linear, on its way back up
    EXPECT_FLOAT_EQ(text.alpha(), 0.0f);
    run_real(0.5);
    EXPECT_NEAR(image.alpha(), 1.0f, 0.01f);
}

// ---------------------------------------------------------------------------
// RectTweener

struct TurnCase {
    const char* name;
    // Decides what an end angle of 720 means: FastBeyond360 turns through all of it, while Fast
    // takes the shortest way to the same orientation, which is no turn at all.
    engine::RotateMode mode;
    float turns;  // full turns over the tween
};

class RectTweenerTurn : public ::testing::TestWithParam<TurnCase>, public uianim_test::Scene {};

TEST_P(RectTweenerTurn, TurnsToSevenHundredTwentyDegreesByRotateMode) {
    // At 720 degrees a second a frame of 1/64 s turns 11.25 degrees. The step is also exact in
    // binary, so 16 frames add up to 0.25 s without rounding.
    dt = 1.0 / 64.0;  // 11.25 degrees a frame at most: the turn is read without ambiguity
    eng.set_time_scale(0.00001f);
    GameObject& wheel = element("Wheel");
    preset<RectTweener>(wheel, [](RectTweener& r) {
        r.tweenType = game::TweenType::Rotation;
        r.endVector = {0.0f, 0.0f, 720.0f};
        r.rotateMode = GetParam().mode;
    });
    // Euler angles wrap at 360, so the final angle is the same for two turns and for none. Adding
    // up the signed difference between frames recovers the real amount, as long as a frame turns
    // less than half a circle.
    float turned = 0.0f;
    float last = wheel.transform().local_euler_angles().z;
    // 80 frames are 1.25 s, enough to finish the one-second tween and to show that nothing is
    // added afterwards.
    for (int i = 0; i < 80; ++i) {
        step();
        const float now = wheel.transform().local_euler_angles().z;
        turned += engine::delta_angle(last, now);
        last = now;
        if (i == 15) {  // a quarter of the way
            // After 16 frames, a quarter of the tween: 0.25 × 720 = 180 degrees for two turns,
            // which is turns × 90.
            EXPECT_NEAR(engine::delta_angle(0.0f, now), GetParam().turns * 90.0f, 0.5f);
        }
    }
    EXPECT_NEAR(turned, GetParam().turns * 360.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, RectTweenerTurn,
                         ::testing::Values(TurnCase{"FastBeyond360",
                                                    engine::RotateMode::FastBeyond360, 2.0f},
                                           TurnCase{"Fast", engine::RotateMode::Fast, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RectCase {
    const char* name;
    game::TweenType type;
    Vec3 from;
    Vec3 to;
};

class RectTweenerKinds : public ::testing::TestWithParam<RectCase>, public uianim_test::Scene {
public:
    // The value the tween drives, for each kind.
    Vec3 value(GameObject& o) {
        switch (GetParam().type) {
            case game::TweenType::Scale:
                return o.transform().local_scale();
            case game::TweenType::Position:
                return o.get_component<engine::RectTransform>()->anchored_position_3d();
            case game::TweenType::Rotation:
                return o.transform().local_euler_angles();
        }
        // Reached only with a tween type outside the enumeration. No case starts or ends at -1, so
        // such a value would fail the comparisons and not pass by luck.
        return Vec3(-1.0f);
    }
};

// One timeline serves all three kinds: delay until 0.25 s, movement until 0.75 s. The samples at
// 0.2, 0.5 and 0.8 s fall before, in the middle of and after the movement.
TEST_P(RectTweenerKinds, RunsFromStartToEndOnRealTimeAndWhooshesAtTheEnd) {
    sound_manager();
    eng.set_time_scale(0.00001f);
    GameObject& o = element("Thing");
    const Vec3 from = GetParam().from;
    const Vec3 to = GetParam().to;
    preset<RectTweener>(o, [&](RectTweener& r) {
        r.tweenType = GetParam().type;
        r.startVector = from;
        r.endVector = to;
        r.delay = 0.25f;
        r.duration = 0.5f;
        r.isSound = true;
    });
    auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 0.05f; };
    EXPECT_TRUE(near(value(o), from));
    run_real(0.2);
    EXPECT_TRUE(near(value(o), from));  // still waiting out its delay
    run_real(0.3);
    // At 0.5 s the tween has run 0.25 of its 0.5 s. For the scale case that is (2.5, 3.5, 4.5),
    // for the rotation case 60 degrees about Z.
    EXPECT_TRUE(near(value(o), (from + to) * 0.5f)) << "half way, linearly";
    EXPECT_EQ(sounds_of("whoosh"), 0);
    run_real(0.3);
    EXPECT_TRUE(near(value(o), to));
    EXPECT_EQ(sounds_of("whoosh"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RectTweenerKinds,
    ::testing::Values(
        RectCase{"Scale", game::TweenType::Scale, {1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}},
        RectCase{
            "Position", game::TweenType::Position, {10.0f, 20.0f, 30.0f}, {40.0f, 50.0f, 60.0f}},
        // One axis, so half the turn is half the angles.
        RectCase{"Rotation", game::TweenType::Rotation, {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, 90.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetTest, RectTweenerYoyoLoopsForEverAndEnablingAgainRestarts) {
    GameObject& o = element("Badge");
    auto& r = preset<RectTweener>(o, [](RectTweener& t) {
        t.startVector = Vec3(1.0f);
        t.endVector = Vec3(2.0f);
        t.isLoop = true;
        t.loopType = engine::LoopType::Yoyo;
    });
    // Odd passes run from 1 to 2 and even ones from 2 to 1, so half of the sixth pass reads 1.5
    // and its end, half a second later, reads 1.
    run_real(5.5);  // the sixth pass, running back
    EXPECT_NEAR(o.transform().local_scale().x, 1.5f, 0.01f);
    run_real(0.5);
    EXPECT_NEAR(o.transform().local_scale().x, 1.0f, 0.01f);
    r.set_enabled(false);
    // Changed while disabled: the fields are read again on enabling, so the new tween begins at 3
    // and not where the old one stopped.
    r.startVector = Vec3(3.0f);
    r.set_enabled(true);
    EXPECT_EQ(o.transform().local_scale(), Vec3(3.0f));
    step();
    EXPECT_LT(o.transform().local_scale().x, 3.0f);  // one tween, from the new start
}

TEST_F(PresetTest, UnknownAuthoredNumbersAreReportedWithTheObjectAndField) {
    // Has to be in place before the presets are enabled, since that is when the bad numbers are
    // reported.
    engine::LogCapture log;
    GameObject& o = element("Broken");
    o.get_component<engine::RectTransform>()->anchored_position = {5.0f, 5.0f};
    preset<RectTweener>(o, [](RectTweener& r) {
        // A number without a matching kind must drive nothing. With 9 as the end vector, falling
        // back to scale or position would be obvious in the checks after the run.
        r.tweenType = static_cast<game::TweenType>(7);
        r.endVector = Vec3(9.0f);
    });
    run_real(1.2);
    EXPECT_TRUE(log.contains("RectTweener on 'Canvas/Broken': tweenType is 7"));
    EXPECT_EQ(o.transform().local_scale(), Vec3(1.0f));
    EXPECT_EQ(anchored(o), Vec2(5.0f, 5.0f));

    GameObject& panel = element("Panel");
    preset<TweenManager>(panel, [](TweenManager& t) {
        t.startY = -100.0f;
        t.ease = static_cast<engine::Ease>(40);
    });
    EXPECT_TRUE(log.contains("TweenManager on 'Canvas/Panel': ease is 40"));
    run_real(0.5);
    // An unknown ease does not cancel the tween. Half of the way from -100 to 0 is -50 in a
    // straight line; the default out-quad would have reached -25.
    EXPECT_NEAR(anchored(panel).y, -50.0f, 0.5f);  // played linear
}

TEST_F(PresetTest, ElementWithoutRectTransformStillScales) {
    engine::LogCapture log;
    // Made with object() and not element(), so there is no RectTransform for the slide and the
    // shake to act on. The position tween stays at its default, which is on.
    GameObject& o = object("Plain");
    preset<TweenManager>(o, [](TweenManager& t) {
        t.isScale = true;
        t.isShake = true;
        t.strength = 10.0f;
        t.shakeDuration = 0.2f;
    });
    EXPECT_TRUE(log.contains("TweenManager on 'Plain': no RectTransform"));
    // Covers the one-second scale and the 0.2 s shake that its completion asks for, so the shake
    // also meets the missing RectTransform without stopping the scale from ending at 1.
    run_real(1.5);
    EXPECT_EQ(o.transform().local_scale(), Vec3(1.0f));
}

// ---------------------------------------------------------------------------
// TweenManager3D

struct PropCase {
    const char* name;
    float time_scale;
    bool moves;
};

class TweenManager3DTime : public ::testing::TestWithParam<PropCase>, public uianim_test::Scene {};

// The counterpart to the interface slide: scene objects must stop with the game. The start values
// are still placed on enabling, even at a time scale of 0.
TEST_P(TweenManager3DTime, MovesOnScaledTimeOnly) {
    eng.set_time_scale(GetParam().time_scale);
    GameObject& prop = object("Prop");
    prop.transform().set_local_position({7.0f, 1.0f, 2.0f});
    preset<TweenManager3D>(prop, [](TweenManager3D& t) {
        t.startY = 10.0f;
        t.endY = 0.0f;
        t.startZ = -4.0f;
        t.endZ = 4.0f;
        t.isScale = true;
    });
    EXPECT_EQ(prop.transform().local_position(), Vec3(7.0f, 10.0f, -4.0f));
    EXPECT_EQ(prop.transform().local_scale(), Vec3(2.0f));
    run_real(0.5);
    if (GetParam().moves) {
        // Half way in a straight line: y from 10 to 0 gives 5, z from -4 to 4 gives 0. The x of 7
        // stays, as that axis is not flagged.
        EXPECT_NEAR(prop.transform().local_position().y, 5.0f, 0.05f);
        EXPECT_NEAR(prop.transform().local_position().z, 0.0f, 0.05f);
        run_real(0.6);
        EXPECT_EQ(prop.transform().local_position(), Vec3(7.0f, 0.0f, 4.0f));
        EXPECT_EQ(prop.transform().local_scale(), Vec3(1.0f));
    } else {
        // 2.5 seconds of real time in total, well past the one-second duration, with no movement
        // at all.
        run_real(2.0);
        EXPECT_EQ(prop.transform().local_position(), Vec3(7.0f, 10.0f, -4.0f));
        EXPECT_EQ(prop.transform().local_scale(), Vec3(2.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(TimeScales, TweenManager3DTime,
                         ::testing::Values(PropCase{"Running", 1.0f, true},
                                           PropCase{"Stopped", 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike TweenManager, this preset does not stop its earlier tween when disabled or enabled again,
// so both write the same y for a while. Code that toggles such an object has to expect this.
TEST_F(PresetTest, TweenManager3DEnabledAgainStacksASecondTween) {
    GameObject& prop = object("Prop");
    auto& t = preset<TweenManager3D>(prop, [](TweenManager3D& m) {
        // With Z and scale off, an enable creates a single tween, so the live count equals the
        // number of enables still playing.
        m.isZ = false;
        m.startY = 0.0f;
        m.endY = 10.0f;
    });
    run_real(0.5);
    t.set_enabled(false);
    t.endY = 20.0f;
    EXPECT_EQ(tweens.count(), 1u);
    t.set_enabled(true);  // the first tween still runs beside the second
    EXPECT_EQ(tweens.count(), 2u);
    EXPECT_FLOAT_EQ(prop.transform().local_position().y, 0.0f);
    // The first tween runs from 0 to 1.0 s and the second from 0.5 to 1.5 s. At 1.1 s just the
    // second is left, and at 1.6 s none is.
    run_real(0.6);
    EXPECT_EQ(tweens.count(), 1u);  // the first one has completed
    run_real(0.5);
    // The later tween outlives the earlier one, so its end of 20 is the value that remains.
    EXPECT_FLOAT_EQ(prop.transform().local_position().y, 20.0f);
    EXPECT_EQ(tweens.count(), 0u);
}

// ---------------------------------------------------------------------------
// ScaleTween and btnShine

TEST_F(PresetTest, ButtonShineSweepsJumpsBackAndRepeatsWhilePaused) {
    eng.set_time_scale(0.00001f);
    GameObject& shine = element("Shine");
    shine.get_component<engine::RectTransform>()->anchored_position = {0.0f, 12.0f};
    preset<game::btnShine>(shine, [](game::btnShine& b) {
        b.isX = true;
        b.startX = -200.0f;
        b.endX = 200.0f;
    });
    EXPECT_EQ(anchored(shine), Vec2(-200.0f, 12.0f));
    // Out-quad is at 0.75 half way through, so the shine is at -200 + 300 = 100 and not at the
    // centre.
    const float half = -200.0f + 400.0f * default_eased(0.5f);
    for (double at : {1.0, 3.0, 11.0}) {  // the middle of the 1st, 2nd and 6th sweeps
        // The listed times are absolute, so the time already passed is subtracted. A sweep lasts 2
        // s; the sixth runs from 10 to 12 s with its middle at 11.
        run_real(at - eng.time().unscaled_time);
        EXPECT_NEAR(anchored(shine).x, half, 0.5f) << "at " << at << " s";
        EXPECT_FLOAT_EQ(anchored(shine).y, 12.0f);
    }
    run_real(0.95);  // just before the end of a sweep
    EXPECT_GT(anchored(shine).x, 190.0f);
    run_real(0.1);  // just after: back near the start
    // 0.05 s into the next sweep the shine is near -180. A yoyo loop would still be close to 200
    // here.
    EXPECT_LT(anchored(shine).x, -150.0f);
}

TEST_F(PresetTest, ScaleTweenPulsesAndSnapsBackEachLoop) {
    eng.set_time_scale(0.00001f);
    GameObject& coin = element("Coin");
    preset<game::ScaleTween>(coin, [](game::ScaleTween& s) {
        s.isX = s.isY = true;
        s.startX = s.startY = 1.0f;
        s.endX = s.endY = 1.2f;
    });
    // The preset writes the whole scale with a z of 0, although the object started with 1. Flat
    // interface graphics do not show it, but a mesh would be squashed.
    EXPECT_EQ(coin.transform().local_scale(), Vec3(1.0f, 1.0f, 0.0f));
    const float half = 1.0f + 0.2f * default_eased(0.5f);
    run_real(1.0);
    EXPECT_NEAR(coin.transform().local_scale().x, half, 0.001f);
    EXPECT_NEAR(coin.transform().local_scale().y, half, 0.001f);
    run_real(0.95);
    // At 1.95 s the eased scale is about 1.1999, and at 2.05 s about 1.01. The drop within 0.1 s
    // is the snap back that a yoyo loop would not have.
    EXPECT_GT(coin.transform().local_scale().x, 1.19f);
    run_real(0.1);
    EXPECT_LT(coin.transform().local_scale().x, 1.05f);
    EXPECT_EQ(coin.transform().local_scale().z, 0.0f);
}

TEST_F(PresetTest, LoopPresetsWithoutIsLoopRunOnceAndKeepUnflaggedAxes) {
    GameObject& coin = element("Coin");
    coin.transform().set_local_scale({0.5f, 0.7f, 1.0f});
    preset<game::ScaleTween>(coin, [](game::ScaleTween& s) {
        s.isLoop = false;
        s.isY = true;
        s.startY = 2.0f;
        s.endY = 3.0f;
    });
    // More than two of the usual 2 s passes, so a preset that still looped would be in mid-pass
    // and keep a live tween.
    run_real(4.5);
    // X is not flagged and keeps its 0.5, Y stays at its end of 3, and Z is 0 whatever the flags
    // say.
    EXPECT_EQ(coin.transform().local_scale(), Vec3(0.5f, 3.0f, 0.0f));
    EXPECT_EQ(tweens.count(), 0u);
}

// ---------------------------------------------------------------------------
// Authored fields

using testing_support::field_names;

// Scene files address the fields by these names, so renaming one breaks authored data. The
// comparison covers order as well; moving a field in its list fails here.
TEST(PresetFields, AreAuthoredUnderTheirNamesInOrder) {
    using V = std::vector<std::string>;
    EXPECT_EQ(field_names<TweenManager>(),
              (V{"isScale",       "isScaleLoop", "startScale", "endScale",      "delayDuration",
                 "scaleLoopType", "isPosition",  "isLoopable", "isSound",       "isX",
                 "positionDelay", "startX",      "endX",       "isY",           "startY",
                 "endY",          "isShake",     "strength",   "shakeDuration", "isFade",
                 "isChild",       "isLoop",      "fadeDelay",  "fadeLoopType",  "startFadeVal",
                 "endFadeVal",    "duration",    "ease",       "rect"}));
    EXPECT_EQ(field_names<RectTweener>(),
              (V{"tweenType", "isLoop", "isSound", "delay", "duration", "startVector", "endVector",
                 "loopType", "rotateMode", "ease", "rect"}));
    EXPECT_EQ(field_names<TweenManager3D>(),
              (V{"isScale", "startScale", "isPosition", "isX", "startX", "endX", "isY", "startY",
                 "endY", "isZ", "startZ", "endZ", "duration", "ease", "rect"}));
    const V loop{"isX", "isY", "isLoop", "startX", "endX", "startY", "endY", "duration"};
    EXPECT_EQ(field_names<game::ScaleTween>(), loop);
    EXPECT_EQ(field_names<game::btnShine>(), loop);
}

TEST(PresetFields, RegisteredWithTheirBindableOperations) {
    // A fresh registry, so the lookups depend on this one registration call and not on what a
    // fixture has registered before.
    engine::ComponentRegistry reg;
    game::register_uianim_components(reg);
    for (const char* name : {"TweenManager", "RectTweener", "TweenManager3D", "ScaleTween",
                             "btnShine", "PathTweener", "CurrencyTweener", "CutsceneTweener"})
        EXPECT_NE(reg.find(name), nullptr) << name;
    // Buttons in a scene name these operations as text, so a missing one would not be caught by
    // the compiler.
    EXPECT_NE(reg.find("TweenManager")->find_operation("Shake"), nullptr);
    EXPECT_NE(reg.find("CurrencyTweener")->find_operation("AddCurrency"), nullptr);
}

}  // namespace
