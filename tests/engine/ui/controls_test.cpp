// Sliders, toggles, scroll views and images: values, their actions and drags.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::TouchPhase;
using engine::Vec2;
using ui_test::UiFixture;

// Records what the controls pass on. Its three operations take a float, a bool and nothing, which
// covers a slider value, a toggle state and an action that ignores the new value.
struct Mixer : engine::Component {
    std::vector<float> volumes;
    std::vector<bool> mutes;
    int clicks = 0;
    void changeVolume(float v) { volumes.push_back(v); }
    void SetMuted(bool b) { mutes.push_back(b); }
    void buttonClickSound() { ++clicks; }
};

// The members are initialized in the order they are declared, and add_mixer() uses `sound`, so
// `sound` has to stay above `mixer`. The engine comes from the base class and is ready before all
// of them.
struct ControlsFixture : UiFixture {
    engine::Canvas& root = canvas("Canvas");
    engine::GameObject& sound = eng.create_object("Sound");
    Mixer& mixer = add_mixer();

    // Registered first, so that the component carries its type name.
    Mixer& add_mixer() {
        eng.registry()
            .add<Mixer>("Mixer")
            .op("changeVolume", &Mixer::changeVolume)
            .op("SetMuted", &Mixer::SetMuted)
            .op("buttonClickSound", &Mixer::buttonClickSound);
        return sound.add_component<Mixer>();
    }
    // Builds an action on the Sound object without attaching it to a control. `fixed` is the
    // argument stored in the binding, which a slider replaces with its own value.
    engine::UiAction bind(const char* op, float fixed = 0.0f) {
        engine::UiAction a;
        a.target.reset(&sound);
        a.operation = op;
        a.float_arg = fixed;
        return a;
    }
    // A 400 x 40 slider centred on the screen: x 440 .. 840.
    engine::Slider& slider() {
        auto& r = element(root.game_object(), "Volume", {400, 40});
        r.game_object().add_component<engine::Image>();
        auto& s = r.game_object().add_component<engine::Slider>();
        // The 99 is a decoy outside the slider's range: if it ever reaches `volumes`, the stored
        // argument was passed instead of the slider value.
        s.on_value_changed.push_back(bind("Mixer.changeVolume", 99.0f));
        s.on_value_changed.push_back(bind("Mixer.buttonClickSound"));
        return s;
    }
    // Feeds one phase and runs a frame, always with finger id 1 so that the phases join into one
    // drag. `delta` isn't worked out from the positions, so the caller must keep them in step:
    // from x 500 to 300 is -200.
    void touch(TouchPhase phase, Vec2 at, Vec2 delta = {0, 0}) {
        input.feed_touch({1, phase, at, delta});
        step();
    }
};

TEST(SliderControl, ValueChangesCallTheFloatOperationWithTheValue) {
    ControlsFixture f;
    auto& s = f.slider();
    // Starts outside the slider's 0 to 1 range, so a value of 0.4 can only come from the event.
    float raised = -1.0f;
    s.value_changed.subscribe([&](float v) { raised = v; });

    s.set_value(0.4f);
    EXPECT_EQ(f.mixer.volumes, std::vector<float>{0.4f}) << "the value, not the fixed 99";
    EXPECT_EQ(f.mixer.clicks, 1) << "operations without an argument still run";
    EXPECT_EQ(raised, 0.4f);

    s.set_value(0.4f);  // no change, no call
    s.set_value(7.0f);  // clamped to the maximum
    s.set_value_without_notify(0.1f);
    // Of the four changes, only two reach the mixer: the repeated 0.4 and the silent 0.1 add
    // nothing, and 7 arrives as 1. The silent change still stores its value.
    EXPECT_EQ(f.mixer.volumes, (std::vector<float>{0.4f, 1.0f}));
    EXPECT_EQ(s.value, 0.1f);

    // The range and rounding apply before the value is stored: 3.6 in whole numbers becomes 4, -2
    // is raised to the minimum 0, and 0 in the range 2 to 3 becomes 2.
    struct Case {
        float min, max;
        bool whole;
        float asked, stored;
    } cases[] = {
        {0, 10, true, 3.6f, 4.0f},
        {0, 10, true, -2.0f, 0.0f},
        {-1, 1, false, -0.5f, -0.5f},
        {2, 3, false, 0.0f, 2.0f},
    };
    for (auto c : cases) {
        s.min_value = c.min;
        s.max_value = c.max;
        s.whole_numbers = c.whole;
        // Moves the value to the maximum silently, so that the next call is a real change. If the
        // value already equalled the expected one, set_value would notify nobody and
        // `volumes.back()` would show an older entry.
        s.set_value_without_notify(c.max);
        s.set_value(c.asked);
        EXPECT_EQ(s.value, c.stored) << c.asked << " in " << c.min << ".." << c.max;
        EXPECT_EQ(f.mixer.volumes.back(), c.stored);
    }
}

TEST(SliderControl, FollowsAFingerAndMovesItsFillAndHandle) {
    ControlsFixture f;
    auto& s = f.slider();
    auto& fill = f.element(s.game_object(), "Fill", {0, 0});
    auto& handle = f.element(s.game_object(), "Handle", {20, 20});
    // Both parts are optional references that the slider moves through their anchors. They have to
    // be set before the value changes that should move them.
    s.fill_rect.reset(&fill);
    s.handle_rect.reset(&handle);

    // The slider starts at x 440 and is 400 wide, so the value is (540 - 440) / 400 = 0.25. At x
    // 740 it is 300 / 400 = 0.75, and the small vertical drift has no effect.
    f.touch(TouchPhase::Began, {540, 360});  // a quarter along
    EXPECT_NEAR(s.value, 0.25f, 1e-5f);
    f.touch(TouchPhase::Moved, {740, 365}, {200, 5});
    EXPECT_NEAR(s.value, 0.75f, 1e-5f);
    // The finger is far outside the slider but still owns the drag. The raw result, (2000 - 440) /
    // 400 = 3.9, is limited to 1.
    f.touch(TouchPhase::Moved, {2000, 365}, {1260, 0});  // past the end
    EXPECT_EQ(s.value, 1.0f);
    f.touch(TouchPhase::Ended, {2000, 365});
    // One call for each of the three new values. The lift happens at the same place, so it changes
    // nothing and adds no call.
    ASSERT_EQ(f.mixer.volumes.size(), 3u);
    EXPECT_NEAR(f.mixer.volumes[0], 0.25f, 1e-5f);
    EXPECT_EQ(f.eng.events().of_kind("ui").back()["op"], "slide");

    s.set_value(0.5f);
    // The fill stretches from the start to the value, so only its far anchor moves. The handle has
    // both anchors at the value, which keeps its own size and slides it along.
    EXPECT_EQ(fill.anchor_min.x, 0.0f);
    EXPECT_EQ(fill.anchor_max.x, 0.5f);
    EXPECT_EQ(handle.anchor_min.x, 0.5f);
    EXPECT_EQ(handle.anchor_max.x, 0.5f);

    // A vertical direction uses the y anchors instead, so the same value shows up in anchor_max.y.
    s.direction = engine::SliderDirection::BottomToTop;
    s.set_value(0.2f);
    EXPECT_EQ(fill.anchor_max.y, 0.2f);

    // A non-interactable slider ignores fingers.
    s.direction = engine::SliderDirection::LeftToRight;
    s.interactable = false;
    // With the direction back to left to right, a touch at x 440 would set the value to 0 if it
    // were accepted. Keeping 0.2 shows that it was ignored.
    f.touch(TouchPhase::Began, {440, 360});
    EXPECT_EQ(s.value, 0.2f);
}

TEST(ToggleControl, FlipsOnPressAndPassesTheState) {
    ControlsFixture f;
    auto& r = f.element(f.root.game_object(), "Mute", {100, 100});
    r.game_object().add_component<engine::Image>();
    auto& check = f.element(r.game_object(), "Check", {50, 50}).game_object();
    auto& t = r.game_object().add_component<engine::Toggle>();
    t.graphic.reset(&check);
    engine::UiAction a = f.bind("Mixer.SetMuted");
    a.bool_arg = true;  // replaced by the toggle's state
    t.on_value_changed.push_back(a);

    f.input.set_pointer({640, 360});
    f.input.press_pointer();
    f.step();
    // The toggle starts on, so the first press turns it off and hides the check mark.
    EXPECT_FALSE(t.is_on);
    EXPECT_FALSE(check.active_self());
    EXPECT_TRUE(f.ui.press(t));
    EXPECT_TRUE(t.is_on);
    EXPECT_TRUE(check.active_self());
    // The first entry is false although the binding stores true, which shows that the state after
    // the flip is what gets passed. Both ways of pressing, by pointer and by press(), notify.
    EXPECT_EQ(f.mixer.mutes, (std::vector<bool>{false, true}));
}

// A 400 px wide view onto a 1400 px wide row of level buttons.
struct ScrollFixture : ControlsFixture {
    // The view covers x 440 to 840 and the content is 1000 px wider, so 1000 px of dragging takes
    // the position from 0 to 1. The declaration order matters: `content` is created under
    // `view_rect`, and `level` under `content`.
    engine::RectTransform& view_rect = element(root.game_object(), "Levels", {400, 100});
    engine::ScrollView& view = view_rect.game_object().add_component<engine::ScrollView>();
    engine::RectTransform& content = element(view_rect.game_object(), "Content", {1400, 100});
    engine::Button& level = button(content.game_object(), "Level0", {100, 100});

    ScrollFixture() {
        view_rect.game_object().add_component<engine::Image>();
        // Places the pivot at the left end of the row, so that its position is measured from where
        // scrolling starts.
        content.pivot = {0, 0.5f};
        view.content.reset(&content);
        view.vertical = false;
        auto& lr = *level.get_component<engine::RectTransform>();
        lr.anchor_min = lr.anchor_max = lr.pivot = {0, 0.5f};  // the left end: 440..540
        level.on_click.push_back(bind("Mixer.buttonClickSound"));
    }
};

TEST(ScrollViewControl, DragScrollsAndDoesNotPressTheButtonUnderneath) {
    ScrollFixture f;
    f.touch(TouchPhase::Began, {500, 360});
    // Dragging left by 200 of the 1000 px that can scroll gives 0.2. The next 1200 px would lead
    // to 1.4, and the position stops at 1.
    f.touch(TouchPhase::Moved, {300, 360}, {-200, 0});
    EXPECT_NEAR(f.view.horizontal_normalized_position, 0.2f, 1e-5f);
    f.touch(TouchPhase::Moved, {-900, 360}, {-1200, 0});
    EXPECT_EQ(f.view.horizontal_normalized_position, 1.0f) << "no elasticity: stops at the end";
    f.touch(TouchPhase::Ended, {-900, 360});
    // The touch began on the level button, at x 500 within 440 to 540, but it became a drag, and
    // that cancels the click.
    EXPECT_EQ(f.mixer.clicks, 0);

    // Returns the row to its start so that the level button is under the finger again for the
    // second half.
    f.view.set_horizontal_normalized_position(0.0f);
    f.touch(TouchPhase::Began, {500, 360});
    f.touch(TouchPhase::Moved, {504, 360}, {4, 0});  // a wobble, under the threshold
    f.touch(TouchPhase::Ended, {504, 360});
    EXPECT_EQ(f.mixer.clicks, 1);
    EXPECT_EQ(f.view.horizontal_normalized_position, 0.0f);
}

TEST(ScrollViewControl, ElasticViewSpringsBackAfterRelease) {
    ScrollFixture f;
    f.view.elasticity = 0.1f;
    f.touch(TouchPhase::Began, {500, 360});
    f.touch(TouchPhase::Moved, {700, 360}, {200, 0});
    // At the left end, dragging right pulls the row past its start, which gives a negative
    // position while the finger is down.
    EXPECT_LT(f.view.horizontal_normalized_position, 0.0f);
    // The overshoot is limited to the elasticity as a share of the view: 0.1 * 400 = 40 px, or 40
    // / 1000 = 0.04 of the scroll range. Unlimited, the 200 px drag would give -0.2. The last term
    // allows for float rounding.
    EXPECT_GE(f.view.horizontal_normalized_position, -0.1f * 400 / 1000 - 1e-6f);
    f.touch(TouchPhase::Ended, {700, 360});
    f.run_for(1.0);
    EXPECT_EQ(f.view.horizontal_normalized_position, 0.0f);
}

TEST(ImageGraphic, FillAmountAlphaAndNativeSize) {
    ControlsFixture f;
    auto& r = f.element(f.root.game_object(), "Bar", {10, 10});
    // Stretches the bar across the canvas on purpose. Its width is then the anchor span plus
    // size_delta, so setting size_delta to 64 alone would give 1280 + 64 = 1344, not the sprite's
    // width.
    r.anchor_min = {0, 0};
    r.anchor_max = {1, 0};
    auto& img = r.game_object().add_component<engine::Image>();
    img.set_fill_amount(1.3f);
    EXPECT_EQ(img.fill_amount, 1.0f);
    img.set_fill_amount(-0.25f);
    EXPECT_EQ(img.fill_amount, 0.0f);
    img.color = {0.5f, 0.25f, 1.0f, 1.0f};
    img.set_alpha(0.3f);
    EXPECT_EQ(img.color, engine::Vec4(0.5f, 0.25f, 1.0f, 0.3f));

    engine::LogCapture log;
    // The call fails in two ways that the log keeps apart: no sprite is set, or a sprite is named
    // but no lookup knows its size yet.
    EXPECT_FALSE(img.set_native_size());
    EXPECT_TRUE(log.contains("Image 'Canvas/Bar': set_native_size with no sprite"));
    img.sprite.name = "coin";
    EXPECT_FALSE(img.set_native_size());
    EXPECT_TRUE(log.contains("the size of sprite 'coin' is not known"));

    // Supplies sprite sizes to the UI by name; an empty result means that the size isn't known.
    // After this, the call that failed above succeeds.
    f.ui.set_sprite_size_lookup([](std::string_view name) -> std::optional<Vec2> {
        if (name == "coin") return Vec2(64, 32);
        return std::nullopt;
    });
    EXPECT_TRUE(img.set_native_size());
    auto rect = f.ui.screen_rect(r.game_object());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size(), Vec2(64, 32));
}

TEST(TextLabel, BestFitPicksTheLargestSizeThatFits) {
    // A monospaced font: each letter is 0.6 of the size wide, a line 1.2 high.
    auto measure = [](std::string_view text, int size) {
        // The measuring function is passed in, so the fitting needs no real font and its results
        // follow from simple arithmetic. The text is treated as a single line.
        return Vec2(0.6f * size * static_cast<float>(text.size()), 1.2f * size);
    };
    engine::Text label;
    label.text = "Level 10";  // 8 letters: 4.8 x size wide
    label.font_size = 30;
    label.min_size = 10;
    label.max_size = 40;
    struct Case {
        bool best_fit;
        Vec2 box;
        int expected;
    } cases[] = {
        {false, {10, 10}, 30},      // no best fit: the authored size
        {true, {1000, 1000}, 40},   // room for the maximum
        {true, {100, 1000}, 20},    // 4.8 * 20 = 96 <= 100 < 4.8 * 21
        {true, {1000, 30.5f}, 25},  // 1.2 * 25 = 30 < 30.5 < 1.2 * 26
        {true, {5, 5}, 10},         // nothing fits: the minimum
    };
    for (auto c : cases) {
        label.best_fit = c.best_fit;
        EXPECT_EQ(engine::fitted_font_size(label, c.box, measure), c.expected)
            << c.box.x << " x " << c.box.y;
    }
}

TEST(UiRegistry, TypesLoadFromASceneFile) {
    UiFixture f;
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [{
        "name": "Canvas",
        "components": [{"type": "Canvas", "fields": {"sort_order": 3, "render_mode": 1,
                                                     "plane_distance": 2.5}}],
        "children": [{
            "name": "Music",
            "components": [
                {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [1, 0],
                                                     "size_delta": [0, 40],
                                                     "anchored_position": [0, 30]}},
                {"type": "Image", "fields": {"sprite": "bar", "type": 2, "fill_amount": 0.5,
                                             "color": [1, 1, 1, 0.5]}},
                {"type": "Text", "fields": {"text": "Music", "font_size": 24, "alignment": 4}},
                {"type": "Slider", "fields": {"min_value": 0, "max_value": 1, "value": 0.75}},
                {"type": "Toggle", "fields": {"is_on": false}},
                {"type": "ScrollView", "fields": {"horizontal_normalized_position": 0.3}}
            ]}]}]})");
    std::string error;
    ASSERT_TRUE(f.load(scene, error)) << error;
    auto* canvas = f.eng.find("Canvas")->get_component<engine::Canvas>();
    auto* music = f.eng.find("Canvas/Music");
    ASSERT_TRUE(canvas && music);
    // Enum fields are stored in scene files as plain numbers: render_mode 1 is ScreenCamera, image
    // type 2 is Filled and alignment 4 is MiddleCenter. Reordering those enumerators would change
    // what existing scenes mean.
    EXPECT_EQ(canvas->sort_order, 3);
    EXPECT_EQ(canvas->render_mode, engine::RenderMode::ScreenCamera);
    EXPECT_EQ(canvas->plane_distance, 2.5f);
    EXPECT_EQ(music->get_component<engine::Image>()->type, engine::ImageType::Filled);
    EXPECT_EQ(music->get_component<engine::Image>()->sprite.name, "bar");
    EXPECT_EQ(music->get_component<engine::Text>()->alignment, engine::TextAlignment::MiddleCenter);
    EXPECT_EQ(music->get_component<engine::Slider>()->value, 0.75f);
    EXPECT_FALSE(music->get_component<engine::Toggle>()->is_on);
    EXPECT_EQ(music->get_component<engine::ScrollView>()->horizontal_normalized_position, 0.3f);
    auto rect = f.ui.screen_rect(*music);
    ASSERT_TRUE(rect);
    // The anchors span the full width at the bottom edge, so x runs from 0 to 1280. The 40 px
    // height is centred on y 30, which gives 10 to 50, with y growing upwards.
    EXPECT_EQ(rect->min, Vec2(0, 10));
    EXPECT_EQ(rect->max, Vec2(1280, 50));
    EXPECT_EQ(music->get_component<engine::Text>()->type_name(), "Text");
}

}  // namespace
