// The tween wrapper: typewriter reveals and counts, delayed toggles, fades.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/uianim/TweenWrapper.hpp"
#include "tests/game/uianim/uianim_scene.hpp"

namespace {

using game::TweenWrapper;
using uianim_test::GameObject;

// Exercises the tween wrapper on a small UI scene and reads back what it leaves on labels, images
// and objects. A test builds its targets with label(), element() or object(), starts one or more
// tweens, then moves time on with step() or run_real() before checking the result. The starting
// calls return before the tween has run, so the frames in between do the work. Some tests also
// read the scene's tween count, to see that a finished or orphaned tween is gone.
struct WrapperTest : ::testing::Test, uianim_test::Scene {
    engine::Text& label(const std::string& text) {
        auto& t = element("Label").add_component<engine::Text>();
        t.text = text;
        return t;
    }
};

// ---------------------------------------------------------------------------
// Text units

struct UnitsCase {
    const char* text;
    int units;
    int take;
    const char* first;
};

TEST(TextUnits, CountSixteenBitUnitsAndNeverSplitACharacter) {
    // The literals are UTF-8 and some are split in two, because a hex escape would swallow a
    // following digit or a letter such as b. In the car rows a and b count one unit each and the
    // car two, four in all. Taking 2 would cut the car in half, so only "a" comes back, while
    // taking 3 fits it whole.
    const UnitsCase cases[] = {
        {"", 0, 3, ""},
        {"Roadwing", 8, 4, "Road"},
        {"caf\xC3\xA9!", 5, 4, "caf\xC3\xA9"},  // e-acute: one unit, two bytes
        {"\xE2\x82\xAC"
         "5",
         2, 1, "\xE2\x82\xAC"},  // euro sign: one unit, three bytes
        {"a\xF0\x9F\x9A\x97"
         "b",
         4, 2, "a"},  // a car outside the basic plane: two
        {"a\xF0\x9F\x9A\x97"
         "b",
         4, 3, "a\xF0\x9F\x9A\x97"},
        {"x\xFFy", 3, 2, "x\xFF"},  // a stray byte counts one, kept
        {"ab", 2, -1, ""},
        {"ab", 2, 9, "ab"},
    };
    for (const UnitsCase& c : cases) {
        EXPECT_EQ(game::text_units(c.text), c.units) << c.text;
        EXPECT_EQ(game::first_text_units(c.text, c.take), c.first) << c.text << " " << c.take;
    }
}

// ---------------------------------------------------------------------------
// TypeWriter

TEST_F(WrapperTest, RevealsSevenCharactersInHalfASecondAtSpeedTwo) {
    auto& t = label("old");
    // The speed is a rate here: 2 finishes in half a second and 4 in a quarter. Fade reads its
    // speed as seconds instead.
    TweenWrapper::TypeWriter(&t, "Welcome", 2);
    EXPECT_EQ(t.text, "old");  // until the tween's first update
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        step();
        // Only changes are recorded, so the strict growth check below holds even when several
        // frames show the same text.
        if (seen.empty() || seen.back() != t.text) seen.push_back(t.text);
    }
    EXPECT_EQ(t.text, "Welcome");
    // A reveal that jumped straight to the end would pass the prefix checks, so several distinct
    // stages are required.
    EXPECT_GE(seen.size(), 4u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // rfind with position 0 matches only at the start. If "old" were still there after the
        // first frame, it would fail here.
        EXPECT_EQ(std::string("Welcome").rfind(seen[i], 0), 0u) << "a prefix: " << seen[i];
        if (i > 0) {
            EXPECT_GT(seen[i].size(), seen[i - 1].size());
        }
    }
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(WrapperTest, RevealRunsOnScaledTimeAndSideBySide) {
    auto& a = label("");
    auto& b = element("Other").add_component<engine::Text>();
    TweenWrapper::TypeWriter(&a, "first", 1);
    TweenWrapper::TypeWriter(&b, "second", 4);
    run_real(0.3);
    EXPECT_EQ(b.text, "second");
    EXPECT_NE(a.text, "first");
    eng.set_time_scale(0.0f);
    const std::string held = a.text;
    run_real(2.0);
    EXPECT_EQ(a.text, held);
    eng.set_time_scale(1.0f);
    // The 0.3 s before the stop and these 0.8 s make 1.1 s of scaled time, enough for speed 1. The
    // 2 s at scale 0 add nothing.
    run_real(0.8);
    EXPECT_EQ(a.text, "first");
}

TEST_F(WrapperTest, CountsToFiveHundredInWholeNumbersInOneSecond) {
    auto& t = label("?");
    // The end value comes before the starting value, then the speed: this counts from 0 to 500.
    TweenWrapper::TypeWriter(&t, 500, 0, 1);
    std::vector<int> values;
    for (int i = 0; i < 60; ++i) {
        step();
        values.push_back(std::stoi(t.text));
        // stoi stops at the first non-digit, so "12.5" would read as 12; turning it back into text
        // exposes the difference.
        EXPECT_EQ(std::to_string(values.back()), t.text) << "whole numbers only";
    }
    EXPECT_EQ(values.back(), 500);
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    EXPECT_GT(values.front(), 0);
    EXPECT_LT(values[29], 500);
}

TEST_F(WrapperTest, CountsDownFromTheStartingValue) {
    auto& t = label("");
    TweenWrapper::TypeWriter(&t, 10, 90, 2);
    step();
    EXPECT_LT(std::stoi(t.text), 90);
    run_real(0.5);
    EXPECT_EQ(t.text, "10");
}

TEST_F(WrapperTest, BadArgumentsAreReportedAndLeaveTheLabelAlone) {
    engine::LogCapture log;
    auto& t = label("keep");
    TweenWrapper::TypeWriter(&t, "never", 0);
    TweenWrapper::TypeWriter(&t, 5, 0, -3);
    TweenWrapper::TypeWriter(nullptr, "x", 1);
    TweenWrapper::Toggle(nullptr, true, 1.0f);
    // Fade accepts images and labels, so the cast picks the image version; a bare nullptr would
    // not say which.
    TweenWrapper::Fade(static_cast<engine::Image*>(nullptr), 1.0f, 0.0f, 1);
    // Time passes before the label is read, so a tween started in spite of the bad arguments would
    // show.
    run_real(1.0);
    EXPECT_EQ(t.text, "keep");
    EXPECT_TRUE(log.contains("TweenWrapper.TypeWriter on 'Canvas/Label': speed is 0"));
    EXPECT_TRUE(log.contains("speed is -3"));
    EXPECT_TRUE(log.contains("TweenWrapper.TypeWriter: no label given"));
    EXPECT_TRUE(log.contains("TweenWrapper.Toggle: no object given"));
    EXPECT_TRUE(log.contains("TweenWrapper.Fade: no image given"));
}

TEST_F(WrapperTest, ALabelDestroyedMidRevealEndsItsTween) {
    auto& t = label("");
    TweenWrapper::TypeWriter(&t, "gone soon", 1);
    step(5);
    // From here on t refers to a destroyed object's component, so only the tween count is read.
    eng.destroy(t.game_object());
    step(60);
    EXPECT_EQ(tweens.count(), 0u);
}

// ---------------------------------------------------------------------------
// Toggle

struct ToggleCase {
    const char* name;
    float time_scale;
    bool switched;  // after 2.1 s of real time
};

// TEST_P needs a fixture based on TestWithParam, so the scene is mixed in again instead of reusing
// WrapperTest.
class WrapperToggle : public ::testing::TestWithParam<ToggleCase>, public uianim_test::Scene {};

TEST_P(WrapperToggle, DeactivatesAfterTwoSecondsOfScaledTime) {
    eng.set_time_scale(GetParam().time_scale);
    GameObject& o = object("Hint");
    TweenWrapper::Toggle(&o, false, 2.0f);
    run_real(1.9);
    EXPECT_TRUE(o.active_self());
    run_real(0.2);
    // The object starts active and is told to switch off, so its state is the opposite of
    // switched. The two runs total 2.1 s, just past the delay.
    EXPECT_EQ(o.active_self(), !GetParam().switched);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(TimeScales, WrapperToggle,
                         ::testing::Values(ToggleCase{"Running", 1.0f, true},
                                           ToggleCase{"Stopped", 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WrapperTest, ToggleActivatesAnInactiveObject) {
    GameObject& o = object("Panel");
    o.set_active(false);
    TweenWrapper::Toggle(&o, true, 0.5f);
    run_real(0.45);
    EXPECT_FALSE(o.active_self());
    run_real(0.1);
    EXPECT_TRUE(o.active_self());
}

// ---------------------------------------------------------------------------
// Fade

TEST_F(WrapperTest, FadesImagesAndLabelsOverSpeedSecondsKeepingTheColour) {
    auto& image = element("Icon").add_component<engine::Image>();
    image.color = {0.1f, 0.2f, 0.3f, 0.6f};
    auto& text = label("hello");
    text.color = {0.7f, 0.8f, 0.9f, 0.6f};
    TweenWrapper::Fade(&image, 1.0f, 0.0f, 2);
    TweenWrapper::Fade(&text, 1.0f, 0.0f, 2);
    // Fade sets the starting alpha at once, before any frame, replacing the 0.6 given above.
    // TypeWriter leaves its label alone until the first update.
    EXPECT_FLOAT_EQ(image.alpha(), 0.0f);
    EXPECT_FLOAT_EQ(text.alpha(), 0.0f);
    run_real(1.0);
    for (float a : {image.alpha(), text.alpha()}) {
        EXPECT_GT(a, 0.1f);
        EXPECT_LT(a, 0.95f);
    }
    run_real(1.0);
    EXPECT_FLOAT_EQ(image.alpha(), 1.0f);
    EXPECT_FLOAT_EQ(text.alpha(), 1.0f);
    // Vec3 drops the alpha, and the comparison is exact, so red, green and blue must come through
    // unchanged.
    EXPECT_EQ(engine::Vec3(image.color), engine::Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(engine::Vec3(text.color), engine::Vec3(0.7f, 0.8f, 0.9f));
}

}  // namespace
