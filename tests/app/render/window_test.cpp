// The window through SDL's offscreen driver: events pushed onto SDL's queue
// come out of pump() as input, size changes and lifecycle calls. Controllers
// are SDL virtual joysticks, plugged in and out while the mapper runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/window/window.hpp"
#include "tests/app/render/test_context.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

// Opens a hidden 320 by 200 window for one test. When opening fails, win stays null and error
// holds the reason, so a test has to check win before it calls frame(), which dereferences it.
struct WindowRig : testing_support::EngineFixture {
    engine::Input input{eng};
    std::unique_ptr<window::Window> win;
    std::string error;
    WindowRig() {
        // SDL reads this variable when its video subsystem starts, so it has to be set before the
        // window opens.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        window::WindowOptions o;
        o.width = 320;
        o.height = 200;
        o.hidden = true;
        o.vsync = 0;
        o.gles = testing_support::gles_run();
        win = window::Window::open(o, error);
    }
    // SDL copies the event into its queue, so a local one will do. A failed ASSERT here leaves
    // push() only; the calling test runs on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Pumps before stepping, so the engine step already sees the input of the events just queued.
    // The result is pump()'s: false once a close was asked for.
    bool frame() {
        const bool open = win->pump(input);
        step();
        return open;
    }
    // Frames for `seconds`, long enough for the axes' ramps to arrive.
    void frames_for(double seconds) {
        // Adding 0.5 rounds to the nearest frame count: with a dt of 1/60, 0.3 s gives 18 frames
        // even if the division lands at 17.999.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i)
            frame();
    }
};

SDL_Event window_event(SDL_WindowEventID id, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

TEST(Window, OpensTheAskedContextAndPumpsKeysIntoInput) {
    WindowRig r;
    if (!r.win) GTEST_SKIP() << "no offscreen window: " << r.error;
    EXPECT_EQ(r.win->drawable_width(), 320);
    EXPECT_EQ(r.win->drawable_height(), 200);
    // The kind of context the run asked for: desktop GL first, or ES only.
    EXPECT_EQ(r.win->gles(), testing_support::gles_run()) << r.win->gl_description();
    EXPECT_NE(r.win->gl_description().find(r.win->gles() ? "OpenGL ES 3." : "Core Profile"),
              std::string::npos)
        << r.win->gl_description();
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_h;
    r.push(k);
    EXPECT_TRUE(r.frame());
    EXPECT_TRUE(r.input.key_down("horn"));
    EXPECT_TRUE(r.win->set_vsync(0));
}

TEST(Window, ReportsFocusAndMinimiseAndReleasesKeysOnFocusLoss) {
    WindowRig r;
    if (!r.win) GTEST_SKIP() << "no offscreen window: " << r.error;
    std::vector<window::Lifecycle> seen;
    r.win->set_lifecycle_handler([&](window::Lifecycle l) { seen.push_back(l); });
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_UP;
    r.push(k);
    // No key-up is ever pushed for this key, so the zero checked at the end can only come from the
    // focus loss.
    r.frames_for(0.3);
    ASSERT_FLOAT_EQ(r.input.axis("Vertical"), 1.0f);
    // All four events are queued before the next pump, so the list also shows that they are
    // reported in queue order.
    r.push(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    r.push(window_event(SDL_WINDOWEVENT_MINIMIZED));
    r.push(window_event(SDL_WINDOWEVENT_RESTORED));
    r.push(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
    r.frames_for(0.15);
    EXPECT_EQ(seen, (std::vector<window::Lifecycle>{
                        window::Lifecycle::FocusLost, window::Lifecycle::Minimized,
                        window::Lifecycle::Restored, window::Lifecycle::FocusGained}));
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.0f) << "no key stays stuck after focus loss";
}

TEST(Window, CloseRequestEndsThePump) {
    WindowRig r;
    if (!r.win) GTEST_SKIP() << "no offscreen window: " << r.error;
    // An open window first, so that the false below is the quit event's doing.
    EXPECT_TRUE(r.frame());
    SDL_Event q{};
    q.type = SDL_QUIT;
    r.push(q);
    EXPECT_FALSE(r.frame());
    EXPECT_TRUE(r.win->close_requested());
}

TEST(Window, WithoutAUsableVideoDriverOpeningFailsAndPointsToHeadless) {
    setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
    std::string error;
    auto win = window::Window::open({}, error);
    // The environment outlives this test, so the working driver is put back before anything is
    // checked.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(win, nullptr);
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST(Controllers, HotPluggedPadDrivesAxesAndButtonsUntilUnplugged) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // There is no window here: the controller subsystem brings up SDL's joysticks and events by
    // itself, which is all the mapper needs.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "no controller subsystem: " << SDL_GetError();
    testing_support::EngineFixture f;
    engine::Input input{f.eng};
    window::InputMapper mapper;
    // One frame as the mapper needs it: drain the whole queue, update once, then step the engine.
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            mapper.handle(e, input);
        mapper.update(input);
        f.step();
    };
    // The stick's value arrives through the axes' ramps: a third of a second.
    auto pump_for_ramp = [&] {
        for (int i = 0; i < 20; ++i)
            pump();
    };
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    // Returns a device index, or a negative number on failure. Opening and detaching both take
    // this index.
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joy = SDL_JoystickOpen(device);  // to set its values
    ASSERT_NE(joy, nullptr);
    // Delivers the plug-in event; before it the mapper knows of no controller.
    pump();
    ASSERT_EQ(mapper.controller_count(), 1u);

    // Full right, half up (SDL's Y axis grows downwards).
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Half travel reads below 0.5 because the dead zone is cut off and the rest stretched: a zone
    // of 0.2, say, would give (0.5 - 0.2) / (1 - 0.2) = 0.375.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -16384);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_Y, 1);
    // SDL applies virtual values at its next joystick update, which polling for events runs. A
    // single frame catches the ramp under way.
    pump();
    EXPECT_GT(input.axis("Horizontal"), 0.0f);
    EXPECT_LT(input.axis("Horizontal"), 0.5f);  // on its way
    pump_for_ramp();
    EXPECT_NEAR(input.axis("Horizontal"), 1.0f, 0.01f);
    EXPECT_GT(input.axis("Vertical"), 0.2f);
    EXPECT_LT(input.axis("Vertical"), 0.5f);  // rescaled past the dead zone
    EXPECT_TRUE(input.key_held("camera"));
    EXPECT_EQ(input.last_source(), engine::InputSource::Gamepad);
    // Inside the dead zone reads zero.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    pump_for_ramp();
    // 3000 of 32767 is about 0.09 of full travel.
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);

    SDL_JoystickClose(joy);
    // The stick is still half up and Y still pressed at this point, so the zeros below show that
    // unplugging itself releases them.
    SDL_JoystickDetachVirtual(device);
    pump_for_ramp();
    EXPECT_EQ(mapper.controller_count(), 0u);
    EXPECT_FALSE(input.key_held("camera"));
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.0f);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
