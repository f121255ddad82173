// HUD notes: a timed note shows at full strength, fades over its last part and
// is gone on time, in real time whatever the time scale; switching the camera
// mode names the new mode on the camera-mode note.
#include <gtest/gtest.h>

#include "game/level/HudNote.hpp"
#include "game/level/camera_mode_names.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using testing_support::GameFixture;

// One object with a text and a note on it. The authored alpha is 0.8 rather than 1, so a test can
// tell that a note comes back to the authored strength and not to plain full alpha.
struct Note {
    GameFixture f;
    engine::Text* text = nullptr;
    game::HudNote* note = nullptr;
    explicit Note(const char* name = "Note") {
        engine::GameObject& o = f.eng.create_object(name);
        text = &o.add_component<engine::Text>();
        text->text = "authored";
        text->color = {1.0f, 1.0f, 1.0f, 0.8f};
        note = &o.add_component<game::HudNote>();
        note->fade_seconds = 0.5f;
        // The note needs one frame to start; from then on the tests expect "authored" to be gone
        // and the alpha to be 0.
        f.step();
    }
};

TEST(HudNote, ReadsEmptyUntilItSaysSomething) {
    Note n;
    EXPECT_TRUE(n.text->text.empty());
    EXPECT_FLOAT_EQ(n.text->alpha(), 0.0f);
    n.note->say("held");
    n.f.run_real(5.0);
    EXPECT_EQ(n.text->text, "held");
    EXPECT_FLOAT_EQ(n.text->alpha(), 0.8f);  // the authored strength
    n.note->hide();
    EXPECT_TRUE(n.text->text.empty());
    EXPECT_FALSE(n.note->showing());
}

TEST(HudNote, ATimedNoteFadesOverItsLastPartInRealTime) {
    for (float scale : {1.0f, 0.5f, 0.00001f}) {  // normal, slow motion, paused
        SCOPED_TRACE(scale);
        Note n;
        n.f.eng.set_time_scale(scale);
        n.note->say_for("Top camera", 1.5f);
        // A 1.5 s note with a 0.5 s fade starts fading at 1.0 s, so 0.9 s is still full strength.
        n.f.run_real(0.9);
        EXPECT_EQ(n.text->text, "Top camera");
        EXPECT_FLOAT_EQ(n.text->alpha(), 0.8f);
        n.f.run_real(0.35);  // 0.25 s left of 0.5 s of fade
        // 0.9 + 0.35 = 1.25 s, so the alpha is 0.8 * 0.25 / 0.5 = 0.4; the tolerance absorbs the
        // frame step.
        EXPECT_NEAR(n.text->alpha(), 0.4f, 0.05f);
        n.f.run_real(0.3);
        EXPECT_TRUE(n.text->text.empty());
        EXPECT_FALSE(n.note->showing());
    }
}

TEST(HudNote, ANewNoteReplacesTheOneShowing) {
    Note n;
    n.note->say_for("Bumper camera", 1.5f);
    // 1.2 s is inside the first note's fade, so the second must restore the alpha as well as
    // restart the clock.
    n.f.run_real(1.2);
    n.note->say_for("Top camera", 1.5f);
    n.f.run_real(1.0);
    EXPECT_EQ(n.text->text, "Top camera");
    EXPECT_FLOAT_EQ(n.text->alpha(), 0.8f);
}

TEST(CameraModeNote, EverySwitchNamesTheModeSwitchedTo) {
    Note n(game::kCameraModeNote);
    level_test::LevelScene s(n.f);
    s.start(1, 0);
    auto* cam = s.carCamera->get_component<engine::CarCamera>();
    const struct {
        engine::CarCameraMode mode;
        const char* name;
    } cycle[] = {{engine::CarCameraMode::Bumper, "Bumper camera"},
                 {engine::CarCameraMode::Top, "Top camera"},
                 {engine::CarCameraMode::Cinematic, "Orbit camera"},
                 {engine::CarCameraMode::ThirdPerson, "Chase camera"}};
    for (const auto& c : cycle) {
        s.ctl->ChangeCamera();
        EXPECT_EQ(cam->mode, c.mode);
        EXPECT_EQ(n.text->text, c.name);
        n.f.run_real(0.5);
    }
    // The last switch is now 1.6 s old, long enough for its note to run out.
    n.f.run_real(1.1);
    EXPECT_TRUE(n.text->text.empty());
}

}  // namespace
