// Text effects: the coin count-up, the hint rotation (with the short lists
// that used to redraw without end) and the delayed action.
#include <gtest/gtest.h>

#include "game/level/Hint_Populate_Data.hpp"
#include "game/level/InvokeExtention.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using testing_support::GameFixture;

struct Count {
    int amount;
    const char* final_text;
    int sounds;
};

class CountUp : public ::testing::TestWithParam<Count> {};

// The count runs 0, 10, 20 and so on, with one sound per value, so an amount gives amount / 10 + 1
// sounds: 450 gives 46. An amount of 5 stops at 0 after one sound, and a negative one shows
// nothing and keeps the old text.
TEST_P(CountUp, StepsOfTenOnePerFrameEndingAtNormalScale) {
    const Count c = GetParam();
    GameFixture f;
    level_test::make_sound_manager(f);
    auto& label = f.eng.create_object("Label");
    auto& text = label.add_component<engine::Text>();
    text.text = "keep";
    auto& typing = label.add_component<game::LetterTyping>();
    typing.MyText = &text;
    typing.startPrinting(c.amount);
    f.step();  // the first value after 0.005 s of real time, enlarged
    if (c.amount >= 0) {
        EXPECT_EQ(text.text, "0");
        EXPECT_FLOAT_EQ(label.transform().local_scale().x, 1.2f);
    }
    if (c.sounds > 1) {
        f.step();
        EXPECT_EQ(text.text, "10");  // one value per frame
    }
    // One value appears per frame, so running as many frames as there are values, plus two, is
    // more than enough to finish and let the scale return to normal.
    f.step(c.sounds + 2);
    EXPECT_EQ(text.text, c.final_text);
    EXPECT_EQ(f.sounds_of("coins"), c.sounds);
    EXPECT_FLOAT_EQ(label.transform().local_scale().x, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CountUp,
                         ::testing::Values(Count{450, "450", 46}, Count{500, "500", 51},
                                           Count{5, "0", 1}, Count{-20, "keep", 0},
                                           Count{1000, "1000", 101}));

// The members are initialised in order, so the engine has to come before the object and the object
// before its text. The enable switch is static and outlives a scene, which is why the constructor
// sets it every time.
struct HintScene {
    GameFixture f;
    engine::GameObject& obj = f.eng.create_object("Hint");
    engine::Text& text = obj.add_component<engine::Text>();
    game::Hint_Populate_Data* hints = nullptr;

    HintScene(std::vector<std::string> data, bool enabled) {
        text.text = "authored";
        game::Hint_Populate_Data::enableHints = enabled;
        // The object is inactive while the component is added and filled, so the hints are in
        // place before activation starts the rotation. Otherwise it could start on an empty list.
        obj.set_active(false);
        hints = &obj.add_component<game::Hint_Populate_Data>();
        hints->hint_data = std::move(data);
        obj.set_active(true);
        f.step();
    }
};

// The last entry is left out of the draw, so three hints alternate between two. In 12 s at 60
// frames a second the changes come near 2, 4, 6, 8 and 10 s, which with the first hint makes six
// texts. The tolerance of 0.02 s is a little more than one frame.
TEST(Hints, ThreeHintsAlternateTheFirstTwoEveryTwoSeconds) {
    HintScene h({"Brake early", "Watch the map", "Never shown"}, true);
    std::vector<std::string> shown{h.text.text};
    std::vector<double> changed_at{h.f.eng.time().time};
    for (int frame = 0; frame < 12 * 60; ++frame) {
        h.f.step();
        if (h.text.text != shown.back()) {
            shown.push_back(h.text.text);
            changed_at.push_back(h.f.eng.time().time);
        }
    }
    ASSERT_EQ(shown.size(), 6u);  // the first hint and a change every 2 s
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(shown[i] == "Hint: Brake early" || shown[i] == "Hint: Watch the map")
            << shown[i];
        if (i > 0) {
            EXPECT_NE(shown[i], shown[i - 1]);
            EXPECT_NEAR(changed_at[i] - changed_at[i - 1], 2.0, 0.02);
        }
    }
}

TEST(Hints, DisabledHintsKeepTheAuthoredText) {
    HintScene h({"a", "b", "c"}, false);
    h.f.run_real(5.0);
    EXPECT_EQ(h.text.text, "authored");
}

// With the last entry left out, two hints leave one to show, and a single hint is shown as it is.
// No different hint can then be drawn, so the routine must end, which the live count of zero
// confirms; an empty list keeps the authored text.
TEST(Hints, ShortListsShowTheirOneHintAndStopDrawing) {
    struct Case {
        std::vector<std::string> data;
        const char* shown;
    };
    for (const Case& c : {Case{{}, "authored"}, Case{{"Only"}, "Hint: Only"},
                          Case{{"First", "Last"}, "Hint: First"}}) {
        HintScene h(c.data, true);
        EXPECT_EQ(h.text.text, c.shown);
        h.f.run_real(4.5);  // the redraws that used to spin forever must return
        EXPECT_EQ(h.text.text, c.shown);
        EXPECT_EQ(h.f.eng.routines().live_count(), 0u);
    }
}

// The first action is due at 1 s, checked at 0.9 s and 1.1 s, and a further 2 s show that it does
// not repeat. The second is dropped because its host is deactivated while it waits, so the counter
// stays at 1.
TEST(DelayedAction, RunsOnceAfterScaledTimeAndDiesWithItsObject) {
    GameFixture f;
    auto& obj = f.eng.create_object("Host");
    auto& host = obj.add_component<engine::AudioSource>();
    int calls = 0;
    game::InvokeExtention::Invoke(
        host, [&] { ++calls; }, 1.0f);
    f.run_real(0.9);
    EXPECT_EQ(calls, 0);
    f.run_real(0.2);
    EXPECT_EQ(calls, 1);
    f.run_real(2.0);
    EXPECT_EQ(calls, 1);

    game::InvokeExtention::Invoke(
        host, [&] { ++calls; }, 1.0f);
    obj.set_active(false);
    f.run_real(2.0);
    EXPECT_EQ(calls, 1);
}

// The delay is 0.5 s: the first star is checked at 0.45 s and 0.55 s and the second at 1.05 s. A
// third would be due near 1.5 s, so its absence at 2.05 s, together with the end flag, shows that
// the reveal stopped after two.
TEST(StarReveal, StarsAppearDelayApartAndTheRevealEnds) {
    GameFixture f;
    level_test::LevelScene s(f);
    s.stars->set_active(true);
    s.starFx->ea = 2;
    EXPECT_EQ(game::starFxController::myStarFxController.get(), s.starFx);
    f.run_real(0.45);
    EXPECT_FALSE(s.starFx->starFX[0]->active_self());
    f.run_real(0.1);
    EXPECT_TRUE(s.starFx->starFX[0]->active_self());
    f.run_real(0.5);
    EXPECT_TRUE(s.starFx->starFX[1]->active_self());
    f.run_real(1.0);
    EXPECT_FALSE(s.starFx->starFX[2]->active_self());
    EXPECT_TRUE(s.starFx->isEnd);
}

}  // namespace
