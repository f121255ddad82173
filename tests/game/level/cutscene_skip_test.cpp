// Skipping the opening cutscene: from its first second a tap, a touch, Space or
// the back key ends it, and the opening then reaches the very state it reaches
// when the cutscene runs out (vehicle, camera, HUD, controls after the same
// delay). The back key that skips never opens the pause dialog.
#include <gtest/gtest.h>

#include "engine/ui/key_shortcuts.hpp"
#include "game/level/HudNote.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using engine::GameObject;
using level_test::LevelScene;
using testing_support::GameFixture;

// A level of chapter 1 with all three cutscene parts (10 s of real time), the
// pause button in the top bar with Esc bound to it, and the skip hint's note.
struct Opening {
    GameFixture f;
    LevelScene s{f};
    game::LevelHandler* lh = nullptr;
    GameObject* cut = nullptr;
    GameObject* parts[3] = {};
    engine::Text* hint = nullptr;

    Opening() {
        lh = s.handler(1, 0);
        cut = &f.eng.create_object("Cutscene");
        cut->set_active(false);
        const char* names[] = {"Limo", "Girl", "Sitting"};
        for (int i = 0; i < 3; ++i) {
            parts[i] = &level_test::child(f.eng, *cut, names[i]);
            parts[i]->set_active(false);
        }
        lh->hasCutScene = true;
        lh->cutscene = cut;
        lh->limoPart = parts[0];
        lh->girlPart = parts[1];
        lh->sittingPart = parts[2];

        GameObject& pause_button = level_test::child(f.eng, *s.gp1, "PauseButton");
        auto& button = pause_button.add_component<engine::Button>();
        engine::UiAction pause;
        pause.target = s.root;
        pause.operation = "Gameplay_Script_Handler.pause_game_play";
        button.on_click.push_back(pause);
        auto& keys = f.eng.create_object("Shortcuts").add_component<engine::KeyShortcuts>();
        keys.shortcuts.push_back({"back", "pause_game_play"});

        GameObject& note = f.eng.create_object(game::LevelHandler::kSkipHintNote);
        hint = &note.add_component<engine::Text>();
        note.add_component<game::HudNote>();

        s.start(1, 0);
        f.run_real(1.1);
        s.ctl->Ok_dailoug_pressed();  // the cutscene starts
    }

    // Frames until the vehicle is there (at most `limit` seconds); the seconds taken.
    double until_spawned(double limit) {
        double t = 0.0;
        while (!s.player() && t < limit) {
            f.step();
            t += f.dt;
        }
        return t;
    }
};

// What a player could tell apart at a moment of the opening's end.
struct EndState {
    bool car = false;
    engine::Vec3 position{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool can_control = false;
    bool camera_on = false, camera_follows = false, minimap_follows = false;
    bool top_bar = false, pedals = false, steering = false, map = false;
    bool cutscene = false, any_part = false, fade = false, paused = false;
    float time_scale = 0.0f;
    bool hint = false;

    bool operator==(const EndState&) const = default;
};

EndState end_state(Opening& o) {
    EndState e;
    GameObject* car = o.s.player();
    e.car = car != nullptr;
    if (car) {
        e.position = car->transform().position();
        e.rotation = car->transform().rotation();
        e.can_control = car->get_component<engine::CarController>()->can_control;
    }
    e.camera_on = o.s.carCamera->active_self();
    e.camera_follows = o.s.carCamera->get_component<engine::CarCamera>()->target.get() == car;
    e.minimap_follows = o.s.minimap->target.get() == car;
    e.top_bar = o.s.gp1->active_self();
    e.pedals = o.s.gp2->active_self();
    e.steering = o.s.gp3->active_self();
    e.map = o.s.mapObject->active_self();
    e.cutscene = o.cut->active_self();
    for (GameObject* p : o.parts)
        e.any_part = e.any_part || p->active_in_hierarchy();
    e.fade = o.s.fade->active_self();
    e.paused = o.s.pause->active_self();
    e.time_scale = o.s.time_scale();
    e.hint = !o.hint->text.empty();
    return e;
}

TEST(CutsceneSkip, ASkippedOpeningEndsInTheStateOfOneThatRanOut) {
    Opening watched;
    const double full = watched.until_spawned(12.0);
    EXPECT_NEAR(full, 10.0, 0.1);

    Opening skipped;
    skipped.f.run_real(1.2);
    skipped.f.input.press_key("space");
    const double early = skipped.until_spawned(12.0);
    EXPECT_LT(early, 0.1);  // the very next frames, not the cutscene's 8.8 s left

    // Just after the end, and once the controls are handed over 2 s later.
    for (double after : {0.1, 2.1}) {
        SCOPED_TRACE(after);
        watched.f.run_real(after == 0.1 ? 0.1 : 2.0);
        skipped.f.run_real(after == 0.1 ? 0.1 : 2.0);
        const EndState a = end_state(watched);
        const EndState b = end_state(skipped);
        EXPECT_TRUE(a == b);
        EXPECT_TRUE(b.car);
        EXPECT_TRUE(b.camera_follows);
        EXPECT_TRUE(b.top_bar);
        EXPECT_FALSE(b.cutscene);
        EXPECT_FALSE(b.any_part);
        EXPECT_FALSE(b.fade);
        EXPECT_FALSE(b.hint);
        EXPECT_EQ(b.can_control, after > 2.0);
    }
}

TEST(CutsceneSkip, ATapATouchSpaceOrBackSkipsOnlyAfterTheFirstSecond) {
    const struct {
        const char* what;
        void (*press)(engine::Input&);
    } presses[] = {
        {"space", [](engine::Input& in) { in.press_key("space"); }},
        {"back", [](engine::Input& in) { in.press_key("back"); }},
        {"tap", [](engine::Input& in) { in.press_pointer(); }},
        {"touch",
         [](engine::Input& in) {
             in.feed_touch({0, engine::TouchPhase::Began, {}, {}});
         }},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        Opening o;
        o.f.run_real(0.5);
        p.press(o.f.input);
        o.f.run_real(0.6);  // 1.1 s in: too early a press is not kept for later
        EXPECT_TRUE(o.cut->active_self());
        EXPECT_EQ(o.s.player(), nullptr);
        p.press(o.f.input);
        EXPECT_LT(o.until_spawned(1.0), 0.1);
        EXPECT_FALSE(o.cut->active_self());
    }
}

TEST(CutsceneSkip, TheBackKeyThatSkipsDoesNotOpenThePause) {
    Opening o;
    o.f.run_real(1.5);
    o.f.input.press_key("back");
    o.until_spawned(1.0);
    ASSERT_NE(o.s.player(), nullptr);
    o.f.run_real(0.5);
    EXPECT_FALSE(o.s.pause->active_self());
    EXPECT_FLOAT_EQ(o.s.time_scale(), 1.0f);
    // The same key pauses once the level plays (the shortcut is really wired).
    o.f.input.press_key("back");
    o.f.step(2);
    EXPECT_TRUE(o.s.pause->active_self());
}

TEST(CutsceneSkip, TheHintShowsFromTheFirstSecondUntilTheEnd) {
    Opening o;
    o.f.run_real(0.9);
    EXPECT_TRUE(o.hint->text.empty());
    o.f.run_real(0.2);
    EXPECT_EQ(o.hint->text, game::LevelHandler::kSkipHintText);
    EXPECT_GT(o.hint->alpha(), 0.0f);
    EXPECT_TRUE(o.lh->cutscene_playing());
    o.until_spawned(10.0);
    EXPECT_TRUE(o.hint->text.empty());
    EXPECT_FALSE(o.lh->cutscene_playing());
}

}  // namespace
