// Keys press the on-screen button bound to their operation, and only while
// that button can be pressed.
#include <gtest/gtest.h>

#include "engine/ui/key_shortcuts.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

struct Horn : engine::Component {
    int honks = 0;
    void HonkHorn() { ++honks; }
};

struct KeyShortcutsTest : ::testing::Test, ui_test::UiFixture {
    Horn* horn = nullptr;
    engine::Button* button = nullptr;
    KeyShortcutsTest() {
        eng.provide<engine::Input>(&input);
        eng.registry().add<Horn>("Horn").op("HonkHorn", &Horn::HonkHorn);
        auto& c = canvas("Canvas");
        horn = &c.game_object().add_component<Horn>();
        button = &ui_test::UiFixture::button(c.game_object(), "HornButton", {80, 80});
        engine::UiAction a;
        a.target = &c.game_object();
        a.operation = "Horn.HonkHorn";
        button->on_click.push_back(a);
        auto& keys = c.game_object().add_component<engine::KeyShortcuts>();
        keys.shortcuts = {{"horn", "HonkHorn"}, {"camera", "ChangeCamera"}};
    }
};

TEST_F(KeyShortcutsTest, AKeyPressesItsButtonOnlyWhileThatButtonCanBePressed) {
    step(1);
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 1);  // once per press, not per frame held
    input.press_key("camera");  // no button bound: nothing happens
    step(2);
    EXPECT_EQ(horn->honks, 1);
    button->set_interactable(false);
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 1);
    button->set_interactable(true);
    button->game_object().set_active(false);
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 1);
    button->game_object().set_active(true);
    input.press_key("horn");
    step(2);
    EXPECT_EQ(horn->honks, 2);
}

}  // namespace
