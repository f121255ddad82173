// On-screen controls only a finger uses: shown while touch drives, faded out
// (and deaf to touches) while keys do, yet their keys still press them.
#include <gtest/gtest.h>

#include "engine/ui/axis_button.hpp"
#include "engine/ui/key_shortcuts.hpp"
#include "engine/ui/touch_only.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::TouchPhase;
using engine::Vec2;

// Checks that a group of on-screen controls follows the input source: visible for touch, faded for
// keys. The fixture builds a canvas holding a pedal and a horn button inside one group, and keeps
// pointers to the parts the tests read. The tests feed touches, keys or axes into the shared
// `input`, step the engine so the UI takes them in, then read the group's alpha, the hit test, the
// horn count or the axis. Input has to be fed before the step that should see it.
struct TouchHorn : engine::Component {
    int honks = 0;
    void HonkHorn() { ++honks; }
};

// A pedal and a horn button in a touch-only group, lower right of 1280 x 720.
struct TouchOnlyTest : ::testing::Test, ui_test::UiFixture {
    TouchHorn* horn = nullptr;
    engine::GameObject* group = nullptr;
    engine::TouchOnly* touch_only = nullptr;
    engine::AxisButton* pedal = nullptr;
    // The canvas centre (640, 360) plus the pedal's offset (400, -200) gives (1040, 160). Move the
    // "Go" button and this point has to move with it.
    const Vec2 pedal_at{640 + 400, 360 - 200};  // screen pixels
    const Vec2 elsewhere{200, 600};

    TouchOnlyTest() {
        eng.provide<engine::Input>(&input);
        eng.registry().add<TouchHorn>("TouchHorn").op("HonkHorn", &TouchHorn::HonkHorn);
        auto& c = canvas("Canvas");
        horn = &c.game_object().add_component<TouchHorn>();
        auto& g = element(c.game_object(), "Controls", {1280, 720});
        group = &g.game_object();
        touch_only = &group->add_component<engine::TouchOnly>();
        // With no fade time alpha reaches its end value within a step, so the first test can
        // compare it with exactly 0 or 1.
        touch_only->fade_seconds = 0.0f;
        auto& go = button(*group, "Go", {120, 160}, {400, -200});
        pedal = &go.game_object().add_component<engine::AxisButton>();
        auto& honk = button(*group, "HornButton", {100, 80}, {250, -200});
        engine::UiAction a;
        a.target = &c.game_object();
        a.operation = "TouchHorn.HonkHorn";
        honk.on_click.push_back(a);
        // The shortcut gives the operation without its type, while the button's action says
        // "TouchHorn.HonkHorn". The two must keep the same operation name for the key to reach the
        // button.
        c.game_object().add_component<engine::KeyShortcuts>().shortcuts = {{"horn", "HonkHorn"}};
    }
    float alpha() const { return group->get_component<engine::CanvasGroup>()->alpha; }
    void touch(int finger, TouchPhase phase, Vec2 at) { input.feed_touch({finger, phase, at, {}}); }
};

TEST_F(TouchOnlyTest, ControlsFollowTheLastSourceAndKeepTheirKeys) {
    step();
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "shown before any input: a phone has nothing else";

    input.set_axis("Vertical", 1.0f);  // the keyboard drives
    step();
    EXPECT_EQ(input.last_source(), engine::InputSource::Keyboard);
    EXPECT_FALSE(touch_only->shown());
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
    EXPECT_EQ(ui.hit_test(pedal_at).object, nullptr) << "a faded control takes no press";

    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 1) << "the key still presses the faded horn button";

    // Back to zero, so that the 1.0 read from this axis further down can only come from the pedal.
    input.set_axis("Vertical", 0.0f);
    touch(0, TouchPhase::Began, elsewhere);  // a finger anywhere brings them back
    step();
    EXPECT_EQ(input.last_source(), engine::InputSource::Touch);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    touch(0, TouchPhase::Ended, elsewhere);
    step();

    touch(1, TouchPhase::Began, pedal_at);
    step(2);
    touch(1, TouchPhase::Stationary, pedal_at);
    step();
    EXPECT_TRUE(pedal->held());
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0f);

    // No shortcut is bound to "camera", so it only changes the source. The finger is not lifted,
    // which leaves the fade as the pedal's reason to let go.
    input.press_key("camera");  // any key: the pedal lets go as it fades
    touch(1, TouchPhase::Stationary, pedal_at);
    step();
    touch(1, TouchPhase::Stationary, pedal_at);
    step();
    EXPECT_FALSE(pedal->held()) << "a hidden pedal must not keep driving";
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.0f);
}

TEST_F(TouchOnlyTest, TheFadeRunsOnRealTimeEvenWhileTheGameIsPaused) {
    touch_only->fade_seconds = 0.2f;
    step();
    // At this scale 0.1 s of real time is a millionth of a second of game time, so a fade on game
    // time would leave alpha near 1 instead of 0.5.
    eng.set_time_scale(0.00001f);
    input.press_key("camera");
    run_for(0.1);
    EXPECT_NEAR(alpha(), 0.5f, 0.1f);
    run_for(0.2);
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
}

}  // namespace
