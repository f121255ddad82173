/*
 * Made-up SDL events go through an InputMapper into an engine::Input, and the checks read back
 * what a game would see: axes, actions, pointer, touches and the last source used. A Rig holds one
 * mapper and one Input, so keys pressed in one frame stay held in later ones until the test sends
 * their release or calls release_all. In each frame the events are handled first, the mapper
 * updates next, and the engine steps last. The Bindings tests lay JSON text over the defaults and
 * check what was replaced, what stayed, and what a refused file reports.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/window/input_mapper.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using window::Bindings;
using window::InputMapper;

// Fields not set here stay zero, the scancode and modifiers among them, so the mapper has to
// recognise a key by its keycode alone.
SDL_Event key_event(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The fixture base supplies eng, dt and step(). Base classes are constructed before members, so
// eng exists by the time input is built from it.
struct Rig : testing_support::EngineFixture {
    engine::Input input{eng};
    InputMapper mapper;
    // Events, then the mapper's per-frame update, then one engine frame.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        // The whole list is handled before the single update below, so a press and its release in
        // one call make a tap shorter than a frame.
        for (const SDL_Event& e : events)
            mapper.handle(e, input);
        mapper.update(input);
        step();
    }
    // Frames with no new events for `seconds`: long enough for the axes' ramps.
    void hold_for(double seconds) {
        // The added half rounds to the nearest frame count. With a step of 1/60 s, 0.3 s is 18
        // frames, but a quotient of 17.999 would truncate to 17 and could stop short of the ramp's
        // end.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i)
            frame();
    }
};

TEST(InputMapper, DefaultKeysDriveAxesAndActions) {
    Rig r;
    r.frame({key_event(SDLK_w, true), key_event(SDLK_LEFT, true)});
    // Keys ramp the axes (engine::AxisRamp): under way after one frame, full soon after.
    EXPECT_GT(r.input.axis("Vertical"), 0.05f);
    // The upper bound catches an axis that jumps straight to full; the lower one above catches an
    // axis that has not started.
    EXPECT_LT(r.input.axis("Vertical"), 0.5f);
    EXPECT_LT(r.input.axis("Horizontal"), -0.02f);
    EXPECT_GT(r.input.axis("Horizontal"), -0.5f);
    r.hold_for(0.3);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), -1.0f);
    // Opposite keys cancel; release returns to zero.
    r.frame({key_event(SDLK_d, true)});
    // Left is still down from the first frame, so the axis adds up to -1 + 1 = 0. Letting Left go
    // below leaves D alone, and the axis climbs to 1.
    r.hold_for(0.3);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), 0.0f);
    r.frame({key_event(SDLK_LEFT, false)});
    r.hold_for(0.3);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), 1.0f);
    r.frame({key_event(SDLK_w, false), key_event(SDLK_d, false)});
    EXPECT_GT(r.input.axis("Horizontal"), 0.0f);  // on its way back
    // The fall gets half the time the rise was given, so an axis that returns to zero more slowly
    // than this fails here.
    r.hold_for(0.15);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), 0.0f);
    // A tap shorter than a frame (down and up between two updates) still moves
    // its axis for that one frame.
    r.frame({key_event(SDLK_DOWN, true), key_event(SDLK_DOWN, false)});
    // The tap gives the full -1 at once, where a key held for its first frame is still below half.
    // It also drops back to zero in the next frame without a ramp.
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), -1.0f);
    r.frame();
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.0f);

    struct Case {
        SDL_Keycode key;
        const char* action;
    };
    // All cases share one Rig, so each pass ends with the key released. Escape and Backspace both
    // mean "back": were Escape still held, Backspace would not be a fresh press of that action.
    for (const Case c :
         {Case{SDLK_ESCAPE, "back"}, Case{SDLK_BACKSPACE, "back"}, Case{SDLK_SPACE, "space"},
          Case{SDLK_c, "camera"}, Case{SDLK_h, "horn"}, Case{SDLK_p, "pause"},
          Case{SDLK_r, "reset"}, Case{SDLK_BACKQUOTE, "console"}, Case{SDLK_RETURN, "submit"},
          Case{SDLK_KP_ENTER, "submit"}}) {
        r.frame({key_event(c.key, true)});
        EXPECT_TRUE(r.input.key_down(c.action)) << c.action;
        // Auto-repeat does not press again; the key stays held until released.
        r.frame({key_event(c.key, true, true)});
        EXPECT_FALSE(r.input.key_down(c.action)) << c.action;
        EXPECT_TRUE(r.input.key_held(c.action)) << c.action;
        r.frame({key_event(c.key, false)});
        EXPECT_FALSE(r.input.key_held(c.action)) << c.action;
    }
}

TEST(InputMapper, FocusLossReleasesHeldKeysAndAxes) {
    Rig r;
    r.frame({key_event(SDLK_UP, true), key_event(SDLK_SPACE, true)});
    r.hold_for(0.3);
    ASSERT_FLOAT_EQ(r.input.axis("Vertical"), 1.0f);
    // No key-up event is sent in this test, so this call alone has to let go of Up and Space. The
    // axis then falls within the same 0.15 s as after an ordinary release.
    r.mapper.release_all(r.input);
    r.hold_for(0.15);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.0f);
    EXPECT_FALSE(r.input.key_held("space"));
}

// A script's `axis` line (set at once) holds while nobody touches the keys; a
// key taken and let go hands the axis back to the keyboard.
TEST(InputMapper, KeysTakeOverAScriptedAxisOnlyWhenTheyChange) {
    Rig r;
    r.frame();
    // This bypasses the mapper. Its updates over the next half second see no key change and must
    // leave the 0.6 alone rather than write a zero for keys at rest.
    r.input.set_axis("Vertical", 0.6f);
    r.hold_for(0.5);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.6f);
    r.frame({key_event(SDLK_s, true)});
    r.hold_for(0.3);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), -1.0f);
    r.frame({key_event(SDLK_s, false)});
    r.hold_for(0.2);
    // The axis ends at rest, not back at the script's 0.6: once a key has taken it, the old value
    // is gone.
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.0f);
}

// The on-screen controls show or hide by the last source: a held key must not
// keep claiming the keyboard every frame, or a tap could never bring them back.
TEST(InputMapper, TheLastSourceFollowsWhatThePlayerJustUsed) {
    using engine::InputSource;
    Rig r;
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 100;
    click.button.y = 100;
    SDL_Event release = click;
    release.type = SDL_MOUSEBUTTONUP;
    r.frame();
    EXPECT_EQ(r.input.last_source(), InputSource::None);
    r.frame({key_event(SDLK_w, true)});
    EXPECT_EQ(r.input.last_source(), InputSource::Keyboard);
    r.frame({click});  // W still held
    EXPECT_EQ(r.input.last_source(), InputSource::Touch);
    r.frame({release});
    // A frame without events while W is still down: this is where a mapper that reported held keys
    // again would switch the source back to the keyboard.
    r.frame();
    EXPECT_EQ(r.input.last_source(), InputSource::Touch) << "a held key is no new input";
    r.frame({key_event(SDLK_w, false)});
    EXPECT_EQ(r.input.last_source(), InputSource::Touch) << "nor is letting it go";
    r.frame({key_event(SDLK_h, true)});  // the horn: an action, not an axis
    EXPECT_EQ(r.input.last_source(), InputSource::Keyboard);
    r.frame({click, release});  // down and up between two frames: never fed as a finger
    EXPECT_EQ(r.input.last_source(), InputSource::Touch);
}

TEST(InputMapper, MouseActsAsPointerAndAFingerWithBottomLeftOrigin) {
    Rig r;
    r.mapper.set_sizes({1280.0f, 720.0f}, {640.0f, 360.0f});  // a 2x density display
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 60;
    r.frame({down});
    EXPECT_TRUE(r.input.pointer_pressed());
    // The scale is 1280 / 640 = 2, so x is 100 * 2 = 200. SDL counts y from the top: 60 * 2 = 120
    // pixels down is 720 - 120 = 600 up from the bottom.
    EXPECT_FLOAT_EQ(r.input.pointer().x, 200.0f);
    EXPECT_FLOAT_EQ(r.input.pointer().y, 720.0f - 120.0f);
    ASSERT_EQ(r.input.touch_count(), 1u);
    EXPECT_EQ(r.input.touches()[0].phase, engine::TouchPhase::Began);

    r.frame();
    ASSERT_EQ(r.input.touch_count(), 1u);
    EXPECT_EQ(r.input.touches()[0].phase, engine::TouchPhase::Stationary);
    EXPECT_FALSE(r.input.pointer_pressed());

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 110;
    move.motion.y = 50;
    move.motion.state = SDL_BUTTON_LMASK;
    r.frame({move});
    ASSERT_EQ(r.input.touch_count(), 1u);
    EXPECT_EQ(r.input.touches()[0].phase, engine::TouchPhase::Moved);
    // From 100 to 110 is 10 window units, or 20 pixels at this density. SDL's y went from 60 to
    // 50, which is also 20 pixels, and positive once y is flipped.
    EXPECT_FLOAT_EQ(r.input.touches()[0].delta.x, 20.0f);
    EXPECT_FLOAT_EQ(r.input.touches()[0].delta.y, 20.0f);  // up the screen is +y

    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    r.frame({up});
    // A lifted finger stays listed for one frame as Ended, so that a reader can see it go, and is
    // removed in the next.
    ASSERT_EQ(r.input.touch_count(), 1u);
    EXPECT_EQ(r.input.touches()[0].phase, engine::TouchPhase::Ended);
    r.frame();
    EXPECT_EQ(r.input.touch_count(), 0u);
}

TEST(InputMapper, TouchFingersGetTheLowestFreeNumbers) {
    Rig r;
    r.mapper.set_sizes({1000.0f, 500.0f}, {1000.0f, 500.0f});
    // SDL gives finger positions as fractions of the window from its top left, unlike the mouse's
    // window units. In a 1000 x 500 image (0.1, 0.2) becomes x = 100 and y = 500 - 100 = 400.
    auto finger = [](SDL_EventType type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    r.frame({finger(SDL_FINGERDOWN, 70, 0.1f, 0.2f), finger(SDL_FINGERDOWN, 71, 0.9f, 0.9f)});
    ASSERT_EQ(r.input.touch_count(), 2u);
    EXPECT_FLOAT_EQ(r.input.touches()[0].position.x, 100.0f);
    EXPECT_FLOAT_EQ(r.input.touches()[0].position.y, 400.0f);
    r.frame({finger(SDL_FINGERUP, 70, 0.1f, 0.2f)});
    // SDL's id 99 takes the small number that 70 gave up, not a third one, while 71 keeps its own
    // throughout.
    r.frame({finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f)});
    ASSERT_EQ(r.input.touch_count(), 2u);
    std::vector<int> numbers;
    for (const auto& t : r.input.touches())
        numbers.push_back(t.finger);
    // Sorted because only the set of numbers matters here, not the order in which touches are
    // listed.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1}));
}

TEST(Bindings, FileEntriesReplaceOnlyTheActionsTheyName) {
    Bindings b = Bindings::defaults();
    std::string error;
    ASSERT_TRUE(b.apply_text(R"({
        "keys": {"horn": ["Left Shift", "J"], "screenshot": ["F12"]},
        "axes": {"Vertical": {"positive": ["I"]}},
        "gamepad": {"buttons": {"horn": ["leftshoulder"]}, "axes": {"Vertical": "righty"},
                    "dead_zone": 0.3}
    })",
                             "input.json", error))
        << error;
    EXPECT_EQ(b.keys["horn"], (std::vector<SDL_Keycode>{SDLK_LSHIFT, SDLK_j}));
    EXPECT_EQ(b.keys["screenshot"], (std::vector<SDL_Keycode>{SDLK_F12}));
    EXPECT_EQ(b.keys["back"], Bindings::defaults().keys["back"]);
    EXPECT_EQ(b.axes["Vertical"].positive, (std::vector<SDL_Keycode>{SDLK_i}));
    // The file names only the positive side, so the merge works side by side within an axis and
    // the negative keys stay.
    EXPECT_EQ(b.axes["Vertical"].negative, Bindings::defaults().axes["Vertical"].negative);
    EXPECT_EQ(b.pad_axes["Vertical"].axis, SDL_CONTROLLER_AXIS_RIGHTY);
    EXPECT_FALSE(b.pad_axes["Vertical"].inverted);
    EXPECT_FLOAT_EQ(b.dead_zone, 0.3f);

    Rig r;
    r.mapper.set_bindings(b);
    r.frame({key_event(SDLK_j, true), key_event(SDLK_i, true), key_event(SDLK_h, true)});
    EXPECT_TRUE(r.input.key_down("horn"));
    r.hold_for(0.3);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 1.0f);
    // Both keys go up first, so that the H pressed next is a new press and would show as key_down
    // if it were still bound to the horn.
    r.frame({key_event(SDLK_j, false), key_event(SDLK_h, false)});
    r.frame({key_event(SDLK_h, true)});
    EXPECT_FALSE(r.input.key_down("horn")) << "H is no longer the horn";

    // What scripts may press: the defaults' actions and axes and the file's own.
    EXPECT_EQ(b.action_names(),
              (std::set<std::string>{"back", "camera", "console", "frame_times", "horn", "pause",
                                     "reset", "screenshot", "space", "submit"}));
    EXPECT_EQ(b.axis_names(),
              (std::set<std::string>{"Horizontal", "Throttle", "ThrottleDown", "Vertical"}));
}

TEST(Bindings, BadFilesSayWhereAndLeaveTheBindingsAlone) {
    struct Case {
        std::string text;
        const char* fragment;
    };
    // Each fragment is the path to the faulty entry, with array positions in brackets. 1e999 is
    // too large for a double, so it fails as JSON. The 50,000 brackets must hit the depth limit;
    // the 90 sit inside three objects and an array, 94 levels in all, so they pass that limit and
    // are refused as a button name instead.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"kees": {}})", "\"kees\" is not a section"},
        {R"({"keys": {"horn": "H"}})", "keys.horn: must be an array"},
        {R"({"keys": {"horn": ["Hyperdrive"]}})", "keys.horn[0]: \"Hyperdrive\" is not a key name"},
        {R"({"keys": {"horn": [""]}})", "keys.horn[0]"},
        {R"({"keys": {"Horizontal": ["K"]}})", "keys.Horizontal: is an axis"},
        {R"({"axes": {"Vertical": {"up": ["W"]}}})", "axes.Vertical.up"},
        {R"({"axes": {"Vertical": {"positive": [3]}}})", "axes.Vertical.positive[0]"},
        {R"({"gamepad": {"buttons": {"horn": ["z"]}}})", "gamepad.buttons.horn[0]"},
        {R"({"gamepad": {"axes": {"Vertical": "-sideways"}}})", "gamepad.axes.Vertical"},
        {R"({"gamepad": {"dead_zone": 2}})", "gamepad.dead_zone"},
        {R"({"gamepad": {"rumble": true}})", "gamepad.rumble"},
        {R"({"gamepad": {"dead_zone": 1e999}})", "not valid JSON"},
        {R"({"keys": {"horn": )" + std::string(50000, '['), "nested deeper than 100"},
        {R"({"gamepad": {"buttons": {"horn": [)" + std::string(90, '[') + std::string(90, ']') +
             "]}}}",
         "gamepad.buttons.horn[0]"},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case, so that a change leaking from one bad file cannot carry
        // over into the next check.
        Bindings b = Bindings::defaults();
        std::string error;
        EXPECT_FALSE(b.apply_text(c.text, "data/input.json", error)) << c.text.substr(0, 80);
        // The longest input is over 50,000 characters, so the message must not quote the file's
        // text whole.
        EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
        EXPECT_NE(error.find("data/input.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos)
            << "wanted '" << c.fragment << "' in: " << error;
        EXPECT_EQ(b.keys, Bindings::defaults().keys) << c.text;
        EXPECT_FLOAT_EQ(b.dead_zone, Bindings::defaults().dead_zone);
    }
    // A missing file keeps the defaults without complaint.
    Bindings b = Bindings::defaults();
    std::string error;
    EXPECT_TRUE(b.apply_file("/nonexistent/input.json", error));
    EXPECT_EQ(b.keys, Bindings::defaults().keys);
}

}  // namespace
