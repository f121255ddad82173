// Keys press the on-screen button bound to their operation, and only while
// that button can be pressed.
#include <gtest/gtest.h>

#include "engine/ui/axis_button.hpp"
#include "engine/ui/key_shortcuts.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

// Counts the calls that arrive through the button's action, so a test can tell one press from none
// or from several.
struct Horn : engine::Component {
    int honks = 0;
    void HonkHorn() { ++honks; }
};

// The button member hides the fixture's function of the same name, which is why the constructor
// calls that function by its qualified name.
struct KeyShortcutsTest : ::testing::Test, ui_test::UiFixture {
    Horn* horn = nullptr;
    engine::Button* button = nullptr;
    KeyShortcutsTest() {
        eng.provide<engine::Input>(&input);
        // The names given here are the two halves of the "Horn.HonkHorn" string in the action
        // below, so they have to change together.
        eng.registry().add<Horn>("Horn").op("HonkHorn", &Horn::HonkHorn);
        auto& c = canvas("Canvas");
        horn = &c.game_object().add_component<Horn>();
        button = &ui_test::UiFixture::button(c.game_object(), "HornButton", {80, 80});
        engine::UiAction a;
        a.target = &c.game_object();
        a.operation = "Horn.HonkHorn";
        button->on_click.push_back(a);
        auto& keys = c.game_object().add_component<engine::KeyShortcuts>();
        // The horn key is listed twice for the same operation on purpose: one press must still
        // honk once. The camera key names an operation that no button here carries.
        keys.shortcuts = {{"horn", "HonkHorn"}, {"horn", "HonkHorn"}, {"camera", "ChangeCamera"}};
    }
};

TEST_F(KeyShortcutsTest, AKeyPressesItsButtonOnlyWhileThatButtonCanBePressed) {
    step(1);
    input.press_key("horn");
    // Two frames, so that a key wrongly acting on every frame would show up as a second honk.
    step(2);
    EXPECT_EQ(horn->honks, 1);  // once per press (one button per press), not per frame held
    input.press_key("camera");  // no button bound: nothing happens
    step(2);
    EXPECT_EQ(horn->honks, 1);
    button->set_interactable(false);
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 1);
    // Made interactable again first, so that being inactive is the only thing stopping the next
    // press.
    button->set_interactable(true);
    button->game_object().set_active(false);
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 1);
    button->game_object().set_active(true);
    // The count goes from 1 to 2, so the two presses made while the button was blocked were
    // dropped rather than saved for later.
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 2);
}

}  // namespace

namespace {

// Steering arrows and pedals held by a finger.
struct AxisButtonTest : ::testing::Test, ui_test::UiFixture {
    // Both controls feed the same axis with opposite values, -1 and 1, so their sum shows which of
    // them are held.
    engine::AxisButton* left = nullptr;
    engine::AxisButton* right = nullptr;
    AxisButtonTest() {
        eng.provide<engine::Input>(&input);
        auto& c = canvas("Canvas");
        auto& l = element(c.game_object(), "Left", {100, 100}, {-300, 0});
        l.game_object().add_component<engine::Image>();
        left = &l.game_object().add_component<engine::AxisButton>();
        left->axis = "Horizontal";
        left->value = -1;
        auto& r = element(c.game_object(), "Right", {100, 100}, {300, 0});
        r.game_object().add_component<engine::Image>();
        right = &r.game_object().add_component<engine::AxisButton>();
        right->axis = "Horizontal";
        right->value = 1;
        step(1);
    }
    // Presses with one finger: Began on the first frame, Stationary on the rest, one step per
    // frame. It never sends Ended, and each call starts a new press. Because it steps after
    // feeding a single finger, it cannot hold two at once.
    void hold(int finger, engine::Vec2 at, int frames) {
        for (int i = 0; i < frames; ++i) {
            input.feed_touch({finger,
                              i == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Stationary,
                              at,
                              {0, 0}});
            step(1);
        }
    }
};

TEST_F(AxisButtonTest, HeldFingersAddUpAndLiftingTakesTheirShareBack) {
    // The first two are the centres of the controls, (340, 360) and (940, 360). The third is at y
    // 100, well below their 310..410 span.
    const engine::Vec2 on_left{640 - 300, 360}, on_right{640 + 300, 360}, elsewhere{640, 100};
    hold(0, on_right, 3);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1.0f);
    // Both held: they cancel out.
    for (int i = 0; i < 2; ++i) {
        // Both touches are fed before the step so that they belong to the same frame, which hold()
        // cannot do. Finger 0 was already down and stays Stationary, while finger 1 begins on the
        // first pass. The shares are 1 and -1, giving 0.
        input.feed_touch({0, engine::TouchPhase::Stationary, on_right, {0, 0}});
        input.feed_touch({1,
                          i == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Stationary,
                          on_left,
                          {0, 0}});
        step(1);
    }
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
    // Finger 0 is no longer fed, so only the left control's -1 remains.
    hold(1, on_left, 2);  // the right finger lifted
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -1.0f);
    hold(1, elsewhere, 2);  // slid off the control
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
    hold(0, on_right, 2);
    right->game_object().set_active(false);  // hidden while held
    step(1);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
    // Keys still add on top.
    input.set_axis("Horizontal", 0.5f);
    step(1);
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.5f);
}

}  // namespace
