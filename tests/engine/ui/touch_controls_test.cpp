// The on-screen stick and the drag turntable, driven by touches fed frame by
// frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/touch_turntable.hpp"
#include "engine/ui/ui.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::TouchPhase;
using engine::Vec2;

// Counts matching lines, not matches: a line holding the fragment twice still adds one. The tests
// use it to check that a fault repeated over many frames is logged once.
int lines_with(const engine::LogCapture& log, std::string_view fragment) {
    int n = 0;
    for (const std::string& l : log.lines())
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

TEST(JoystickValue, DeadZoneReachAndDirection) {
    engine::Joystick stick;
    stick.dead_zone = 0.1f;
    struct Case {
        Vec2 offset;  // pixels from the centre, reach 100
        Vec2 expected;
    };
    // What lies between the dead zone and the edge is stretched to 0..1, so the value starts from
    // 0 at the dead zone's rim instead of jumping. Half the reach gives (0.5 - 0.1) / 0.9 = 0.444.
    const float half = (0.5f - 0.1f) / 0.9f;
    // The offset (200, 200) is about 283 pixels long, beyond the reach of 100. It is shortened to
    // length 1 with its direction kept, so each axis reads 0.707; limiting the axes one by one
    // would give (1, 1).
    const float diag = std::sqrt(0.5f);
    // The dead zone is measured on the length of the offset: (5, -5) is about 7.1 pixels, or 0.07
    // of the reach, which is under 0.1.
    for (const Case c :
         {Case{{0, 0}, {0, 0}}, Case{{5, -5}, {0, 0}},  // inside the dead zone
          Case{{50, 0}, {half, 0}}, Case{{0, -50}, {0, -half}}, Case{{100, 0}, {1, 0}},  // the edge
          Case{{0, 300}, {0, 1}},  // beyond it: held at the edge
          Case{{200, 200}, {diag, diag}}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.y);
        const Vec2 v = stick.value_at(c.offset, 100.0f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    }
    // With a reach of 0 there is nothing to measure the offset against, and dividing by it would
    // not give a finite number.
    EXPECT_EQ(stick.value_at({50, 0}, 0.0f), Vec2(0.0f)) << "a control with no size reads 0";
}

// A 200 x 200 stick left of the screen's centre (reach 100 pixels) with a knob.
struct JoystickTest : ::testing::Test, ui_test::UiFixture {
    engine::Joystick* stick = nullptr;
    engine::RectTransform* knob = nullptr;
    // The stick covers 140..340 x 260..460 around this point.
    const Vec2 centre{640 - 400, 360};
    JoystickTest() {
        eng.provide<engine::Input>(&input);
        auto& c = canvas("Canvas");
        auto& pad = element(c.game_object(), "Stick", {200, 200}, {-400, 0});
        pad.game_object().add_component<engine::Image>();
        knob = &element(pad.game_object(), "Knob", {60, 60});
        stick = &pad.game_object().add_component<engine::Joystick>();
        stick->horizontal_axis = "Roll";
        stick->vertical_axis = "Pitch";
        stick->handle = &knob->game_object();
        step(1);
    }
    // Feeds one finger and runs a frame. For two fingers in the same frame, feed the first one
    // directly and use this for the last, since it steps at once.
    void touch(int finger, TouchPhase phase, Vec2 at) {
        input.feed_touch({finger, phase, at, {0, 0}});
        step(1);
    }
    Vec2 axes() { return {input.axis("Roll"), input.axis("Pitch")}; }
};

TEST_F(JoystickTest, TheFingerThatTookItSteersUntilItLifts) {
    touch(0, TouchPhase::Began, centre);
    EXPECT_TRUE(stick->held());
    EXPECT_EQ(axes(), Vec2(0.0f));
    // 100 pixels is exactly the reach, so the axis is at its full 1 and the knob still sits under
    // the finger.
    touch(0, TouchPhase::Moved, centre + Vec2(100, 0));
    EXPECT_NEAR(axes().x, 1.0f, 1e-5f);
    EXPECT_NEAR(knob->anchored_position.x, 100.0f, 1e-3f) << "the knob under the finger";
    // Off the control and far up: still this stick's, held at its edge.
    touch(0, TouchPhase::Moved, centre + Vec2(0, 400));
    EXPECT_NEAR(axes().x, 0.0f, 1e-5f);
    EXPECT_NEAR(axes().y, 1.0f, 1e-5f);
    EXPECT_NEAR(knob->anchored_position.y, 100.0f, 1e-3f);
    // A second finger landing on the stick does not take it over.
    input.feed_touch({0, TouchPhase::Stationary, centre + Vec2(0, 400), {0, 0}});
    touch(1, TouchPhase::Began, centre + Vec2(-100, 0));
    EXPECT_NEAR(axes().y, 1.0f, 1e-5f);
    EXPECT_NEAR(axes().x, 0.0f, 1e-5f);
    touch(0, TouchPhase::Ended, centre + Vec2(0, 400));
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(axes(), Vec2(0.0f));
    EXPECT_EQ(knob->anchored_position, Vec2(0.0f)) << "springs back";
}

TEST_F(JoystickTest, ATouchSlidingOntoItOrAHiddenStickSteersNothing) {
    // Begins at x 540, outside the stick's 140..340, and then moves to x 290 inside it. Only the
    // place where a touch begins decides whether the stick takes it.
    touch(0, TouchPhase::Began, centre + Vec2(300, 0));
    touch(0, TouchPhase::Moved, centre + Vec2(50, 0));
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(axes(), Vec2(0.0f));
    touch(0, TouchPhase::Ended, centre);

    // Takes the stick properly first, so there is a full -1 on Pitch to be dropped when it is
    // disabled.
    touch(1, TouchPhase::Began, centre);
    touch(1, TouchPhase::Moved, centre + Vec2(0, -100));
    EXPECT_NEAR(axes().y, -1.0f, 1e-5f);
    stick->set_enabled(false);  // disabled while held
    step(1);
    EXPECT_EQ(axes(), Vec2(0.0f));
    // Keys still reach the axes on their own.
    input.set_axis("Pitch", 0.5f);
    step(1);
    EXPECT_FLOAT_EQ(input.axis("Pitch"), 0.5f);
}

TEST_F(JoystickTest, ABrokenDeadZoneIsLoggedOnceAndReadsNothing) {
    // Made before the bad value is set, so that the first report of it is captured too.
    engine::LogCapture log;
    stick->dead_zone = 2.0f;
    // Two frames run with the bad value, yet a single line is expected. The offset of 100 pixels
    // would otherwise read as full deflection.
    touch(0, TouchPhase::Began, centre);
    touch(0, TouchPhase::Moved, centre + Vec2(100, 0));
    EXPECT_EQ(axes(), Vec2(0.0f));
    EXPECT_EQ(lines_with(log, "Joystick on 'Canvas/Stick': dead_zone"), 1);
}

// A full-screen backdrop turning a car; a button drawn over part of it.
struct TurntableTest : ::testing::Test, ui_test::UiFixture {
    engine::TouchTurntable* table = nullptr;
    engine::GameObject* car = nullptr;
    TurntableTest() {
        eng.provide<engine::Input>(&input);
        auto& c = canvas("Canvas");
        auto& backdrop = element(c.game_object(), "Backdrop", {1280, 720});
        backdrop.game_object().add_component<engine::Image>();
        // Added after the backdrop, so it is drawn over it. It covers 540..740 x 60..160.
        button(c.game_object(), "Play", {200, 100}, {0, -250});
        car = &eng.create_object("Car");
        table = &backdrop.game_object().add_component<engine::TouchTurntable>();
        table->target = car;
        // Chosen for easy sums: 60 pixels of dragging is 30 degrees.
        table->degrees_per_pixel = 0.5f;
        table->idle_speed = 12.0f;
        table->idle_after = 1.0f;
        step(1);
    }
    // A whole gesture of frames + 2 steps: one to land, one for each move and one to lift. Each
    // move carries its own delta of dx and a position that agrees with the sum of them, so the
    // total is dx * frames.
    void drag(int finger, Vec2 from, float dx, int frames) {
        input.feed_touch({finger, TouchPhase::Began, from, {0, 0}});
        step(1);
        for (int i = 1; i <= frames; ++i) {
            input.feed_touch({finger, TouchPhase::Moved, from + Vec2(dx * i, 0), {dx, 0}});
            step(1);
        }
        input.feed_touch({finger, TouchPhase::Ended, from + Vec2(dx * frames, 0), {0, 0}});
        step(1);
    }
    // The heading in degrees from the car's forward vector, 0 when it faces along +z and positive
    // towards +x. It wraps at 180, so comparisons of before and after only hold for small turns.
    float yaw() {
        const engine::Vec3 f = car->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(TurntableTest, DraggingTurnsItCoastingSlowsAndIdleTurningTakesOver) {
    // The moves alone make 60 * 0.5 = 30 degrees. The bounds of 30 and 40 leave room for a little
    // coasting in the frame that lifts the finger, but not for a second helping of the drag.
    drag(0, {400, 400}, 10.0f, 6);  // 60 pixels to the right
    const float after_drag = yaw();
    EXPECT_GT(after_drag, 30.0f) << "right turns it clockwise seen from above";
    EXPECT_LT(after_drag, 40.0f);
    const float coasting = table->speed();
    step(10);
    EXPECT_GT(yaw(), after_drag) << "it carries on";
    EXPECT_LT(table->speed(), coasting) << "and slows down";
    // Two seconds is longer than the idle_after of 1, so by then the coasting must have given way
    // to exactly the idle speed.
    run_for(2.0);
    EXPECT_FLOAT_EQ(table->speed(), 12.0f) << "untouched, it turns on its own";
}

TEST_F(TurntableTest, APressOnAButtonOverItTurnsNothing) {
    // Idle turning is switched off so that any change of heading could only come from the drag.
    table->idle_speed = 0.0f;
    // Starts at the centre of Play, (640, 110), and ends at x 700, so the finger stays on the
    // button throughout.
    drag(0, {640, 360 - 250}, 10.0f, 6);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
    EXPECT_FALSE(table->dragging());
}

TEST_F(TurntableTest, ABrokenFrictionIsLoggedOnceAndTurnsNothing) {
    engine::LogCapture log;
    table->friction = -1.0f;
    drag(0, {400, 400}, 10.0f, 3);
    // Runs past idle_after with idle_speed still at 12, so a heading of 0 shows that the bad
    // friction stops idle turning as well as the drag. It also gives the message many frames in
    // which it must not repeat.
    run_for(2.0);
    EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
    EXPECT_EQ(lines_with(log, "TouchTurntable on 'Canvas/Backdrop': friction"), 1);
}

}  // namespace
