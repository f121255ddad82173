// A full-screen advert takes every input until it is closed, and "back" closes
// it only once its close button works; the game under it sees none of it.
#include "app/ad_overlay.hpp"

#include <gtest/gtest.h>

#include "engine/services/local_ad_service.hpp"
#include "engine/ui/key_shortcuts.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::InputSource;
using engine::TouchPhase;
using engine::Vec2;

// One size serves both the routing and close_at(), so a press placed at the button's centre is
// tested against the same layout.
constexpr float kW = 1280.0f;
constexpr float kH = 720.0f;

// Counts how often the game's pause operation runs, which shows whether "back" got through to the
// game.
struct Pause : engine::Component {
    int pauses = 0;
    void pause_game_play() { ++pauses; }
};

// The game below: a pause button that "back" presses, as the level's HUD has.
struct AdInput : testing_support::EngineFixture {
    // Members are built in this order: the UI system takes the input's address and the view takes
    // the advert service, so each must come after what it uses.
    engine::Input input{eng};
    engine::UiSystem ui{eng, &input};
    engine::LocalAdService ads{eng, config()};
    app::AdOverlayView view{ads};
    Pause* pause = nullptr;

    // Static, because it is called while the members are still being constructed.
    static engine::AdConfig config() {
        engine::AdConfig c;
        c.init_seconds = 0.1;
        c.interstitial = {1.0, 0.2, true};
        // The first test relies on this delay: its loop of single frames has to finish within it,
        // and run_for(2.1) has to pass it.
        c.close_after_seconds = 2.0;
        c.rewarded = {1.0, 0.2, true};
        c.watch_seconds = 5.0;
        c.banner = {1.0, 0.1, false};
        c.banner_refresh_seconds = 0.0;
        return c;
    }
    AdInput() {
        engine::register_ui_components(eng.registry());
        eng.registry().add<Pause>("Pause").op("pause_game_play", &Pause::pause_game_play);
        eng.provide<engine::Input>(&input);
        auto& canvas_object = eng.create_object("Canvas");
        canvas_object.add_component<engine::Canvas>();
        pause = &canvas_object.add_component<Pause>();
        auto& b = eng.create_object("PauseButton");
        b.transform().set_parent(&canvas_object.transform(), false);
        b.add_component<engine::RectTransform>().size_delta = {100, 100};
        b.add_component<engine::Image>();
        // The action names its operation with the component type in front, while the shortcut
        // below uses the bare operation name.
        engine::UiAction a;
        a.target = &canvas_object;
        a.operation = "Pause.pause_game_play";
        b.add_component<engine::Button>().on_click.push_back(a);
        canvas_object.add_component<engine::KeyShortcuts>().shortcuts = {
            {"back", "pause_game_play"}};
        ads.initialize(true);
        // Gives the service time to start and load, since the tests expect an advert to be up
        // directly after asking for one.
        run_for(1.0);
    }
    // One frame as the window runs it: fed, then the adverts, then the game.
    void frame() {
        // Routing has to come before the step, or the game would read the input before the advert
        // could take it.
        view.route_input(input, kW, kH);
        step();
    }
    // The close button's centre.
    static Vec2 close_at() {
        const render::PixelRect r = app::AdOverlayView::close_button(kW, kH);
        return (r.min + r.max) * 0.5f;
    }
};

TEST(AdOverlayInput, AFullScreenAdvertTakesEveryInputAndBackClosesItOnlyWhenItMay) {
    AdInput f;
    // Never released in this test: it must read 0 under the advert and 1 again at the end.
    f.input.set_axis("Vertical", 1.0f);  // W held from before
    f.frame();
    f.ads.show_interstitial(8);
    ASSERT_TRUE(f.ads.overlay());
    f.frame();
    struct Fed {
        const char* what;
        void (*feed)(engine::Input&);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Fed.
    const Fed everything[] = {
        {"back", [](engine::Input& i) { i.press_key("back"); }},
        {"a held key", [](engine::Input& i) { i.hold_key("space", true); }},
        {"an axis", [](engine::Input& i) { i.set_axis("Horizontal", -1.0f); }},
        {"a touch",
         [](engine::Input& i) {
             i.feed_touch({0, TouchPhase::Began, {640, 360}, {}});
         }},
        {"a click",
         [](engine::Input& i) {
             i.set_pointer({640, 360});
             i.press_pointer();
         }},
    };
    // One advert stays up for all rows, and what a row feeds is not undone: the held key and the
    // axis are still on while later rows run, so every check is repeated against them.
    for (const Fed& fed : everything) {
        SCOPED_TRACE(fed.what);
        fed.feed(f.input);
        f.frame();
        EXPECT_TRUE(f.ads.overlay()) << "closes only after its delay";
        EXPECT_FALSE(f.input.key_down("back"));
        EXPECT_FALSE(f.input.key_held("space"));
        EXPECT_FLOAT_EQ(f.input.axis("Vertical"), 0.0f);
        EXPECT_FLOAT_EQ(f.input.axis("Horizontal"), 0.0f);
        EXPECT_EQ(f.input.touch_count(), 0u);
        EXPECT_FALSE(f.input.pointer_pressed());
        EXPECT_EQ(f.pause->pauses, 0) << "the game below saw it";
        // The touch and the click must not change the last source either, although they come from
        // other devices.
        EXPECT_EQ(f.input.last_source(), InputSource::Keyboard) << "from before the advert";
    }
    // Let go while the advert is still up, so the game does not find the key held once it closes.
    f.input.hold_key("space", false);

    f.run_for(2.1);  // the close button works now
    EXPECT_TRUE(f.ads.interstitial_close_available());
    f.input.press_key("back");
    f.frame();
    EXPECT_FALSE(f.ads.overlay()) << "back closes it as its close button would";
    EXPECT_FALSE(f.input.key_down("back")) << "the key that closed it is the advert's";
    // A second frame with no new input shows that the closing key is not handed to the game late.
    f.frame();
    EXPECT_EQ(f.pause->pauses, 0);

    f.input.press_key("back");  // with the advert gone the game hears keys again
    f.frame();
    EXPECT_EQ(f.pause->pauses, 1);
    EXPECT_FLOAT_EQ(f.input.axis("Vertical"), 1.0f) << "the last fed value comes back";
}

// Covers the two other ways out: "back" on a rewarded video with no delay to wait for, and a press
// on the close button of an interstitial. In both, the input that closes the advert must not reach
// the game.
TEST(AdOverlayInput, ThePressOnTheCloseButtonAndARewardedVideosBackStayWithTheAdvert) {
    AdInput f;
    f.ads.show_rewarded(4);
    ASSERT_TRUE(f.ads.overlay());
    f.frame();
    f.input.press_key("back");  // a rewarded video may be left at any time, for nothing
    f.frame();
    EXPECT_FALSE(f.ads.overlay());
    f.frame();
    EXPECT_EQ(f.pause->pauses, 0);

    f.run_for(0.5);  // loaded again
    f.ads.show_interstitial(8);
    ASSERT_TRUE(f.ads.overlay());
    // Passes the 2 s delay, so that the press that follows can close the advert.
    f.run_for(2.1);
    f.input.set_pointer(AdInput::close_at());
    f.input.press_pointer();
    // The same press is fed as a pointer and as a touch; both must be swallowed in the very frame
    // in which the overlay goes away.
    f.input.feed_touch({0, TouchPhase::Began, AdInput::close_at(), {}});
    f.frame();
    EXPECT_FALSE(f.ads.overlay());
    EXPECT_EQ(f.input.touch_count(), 0u);
    EXPECT_FALSE(f.input.pointer_pressed());
}

}  // namespace
