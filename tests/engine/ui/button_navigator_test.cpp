// Keys and a pad move the focus between the buttons a tap could reach and
// press the focused one.
#include <gtest/gtest.h>

#include "engine/ui/button_navigator.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

struct Pressed : engine::Component {
    std::vector<int> presses;
    void Press(int which) { presses.push_back(which); }
};

// A 2 x 2 grid of buttons (0 top left, 1 top right, 2 bottom left, 3 bottom
// right) and a dialog over the screen's right half with one button (4).
struct NavigatorTest : ::testing::Test, ui_test::UiFixture {
    Pressed* pressed = nullptr;
    engine::ButtonNavigator* nav = nullptr;
    std::vector<engine::Button*> buttons;
    engine::GameObject* dialog = nullptr;

    NavigatorTest() {
        eng.provide<engine::Input>(&input);
        eng.registry().add<Pressed>("Pressed").op("Press", &Pressed::Press);
        auto& c = canvas("Canvas");
        pressed = &c.game_object().add_component<Pressed>();
        nav = &c.game_object().add_component<engine::ButtonNavigator>();
        const engine::Vec2 at[] = {{-200, 100}, {200, 100}, {-200, -100}, {200, -100}};
        for (int i = 0; i < 4; ++i)
            buttons.push_back(&make(c.game_object(), i, at[i]));
        auto& d = element(c.game_object(), "Dialog", {640, 720}, {320, 0});
        d.game_object().add_component<engine::Image>();  // takes every press on its half
        dialog = &d.game_object();
        buttons.push_back(&make(*dialog, 4, {0, 0}));
        dialog->set_active(false);
    }
    engine::Button& make(engine::GameObject& parent, int i, engine::Vec2 pos) {
        auto& b = button(parent, "B" + std::to_string(i), {160, 80}, pos);
        engine::UiAction a;
        a.target = &parent.transform().root().game_object();
        a.operation = "Pressed.Press";
        a.int_arg = i;
        b.on_click.push_back(a);
        return b;
    }
    // One push of an axis: held for a frame, then let go.
    void push(const char* axis, float value) {
        input.set_axis(axis, value);
        step(1);
        input.set_axis(axis, 0.0f);
        step(1);
    }
    int focus() {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (nav->focused() == buttons[i]) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(NavigatorTest, PushesMoveTheFocusAndSubmitPressesIt) {
    step(1);
    EXPECT_EQ(focus(), -1);
    push("Horizontal", 1.0f);
    EXPECT_EQ(focus(), 0) << "the first push focuses the top-left button";
    EXPECT_FLOAT_EQ(buttons[0]->transform().local_scale().x, nav->focus_scale);
    struct Move {
        const char* axis;
        float value;
        int to;
    };
    for (const Move m :
         {Move{"Horizontal", 1.0f, 1}, Move{"Vertical", -1.0f, 3}, Move{"Horizontal", -1.0f, 2},
          Move{"Horizontal", -1.0f, 2}, Move{"Vertical", 1.0f, 0}, Move{"Vertical", 1.0f, 0}}) {
        push(m.axis, m.value);
        EXPECT_EQ(focus(), m.to) << m.axis << " " << m.value;
    }
    EXPECT_FLOAT_EQ(buttons[2]->transform().local_scale().x, 1.0f) << "the old focus shrinks back";
    // Holding an axis moves once, not every frame.
    input.set_axis("Horizontal", 1.0f);
    step(5);
    input.set_axis("Horizontal", 0.0f);
    step(1);
    EXPECT_EQ(focus(), 1);
    input.press_key("submit");
    step(1);
    input.press_key("space");
    step(1);
    EXPECT_EQ(pressed->presses, (std::vector<int>{1, 1}));
}

TEST_F(NavigatorTest, AnOpenDialogKeepsTheFocusAmongItsOwnButtons) {
    step(1);
    push("Horizontal", 1.0f);
    push("Horizontal", 1.0f);
    ASSERT_EQ(focus(), 1);
    dialog->set_active(true);  // covers buttons 1 and 3
    step(1);
    push("Vertical", -1.0f);
    EXPECT_NE(focus(), 3) << "a covered button takes no focus";
    // The focus goes to what can be reached: the dialog's button is to the right.
    for (int i = 0; i < 3 && focus() != 4; ++i)
        push("Horizontal", 1.0f);
    EXPECT_EQ(focus(), 4);
    input.press_key("submit");
    step(1);
    EXPECT_EQ(pressed->presses, (std::vector<int>{4}));
    dialog->set_active(false);  // its button goes; the focus is let go
    step(1);
    EXPECT_EQ(focus(), -1);
}

}  // namespace
