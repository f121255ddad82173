// Canvas scaling and the screen rectangles of anchored elements.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::UiFixture;

TEST(CanvasScale, FollowsTheScreenByModeAndMatch) {
    struct Case {
        const char* what;
        engine::ScaleMode mode;
        float match;
        Vec2 screen;
        float expected;
    };
    // The wide screen gives a width ratio of 2560 / 1280 = 2 and a height ratio of 720 / 720 = 1.
    // Match 0 takes the first and match 1 the second. Halfway is the geometric mean, sqrt(2 * 1) =
    // 1.414, not the average 1.5, so doubling one side and halving the other would cancel out.
    const Case cases[] = {
        {"reference size", engine::ScaleMode::ScaleWithScreenSize, 0.5f, {1280, 720}, 1.0f},
        {"double both", engine::ScaleMode::ScaleWithScreenSize, 0.5f, {2560, 1440}, 2.0f},
        {"wide, match width", engine::ScaleMode::ScaleWithScreenSize, 0.0f, {2560, 720}, 2.0f},
        {"wide, match height", engine::ScaleMode::ScaleWithScreenSize, 1.0f, {2560, 720}, 1.0f},
        {"wide, halfway",
         engine::ScaleMode::ScaleWithScreenSize,
         0.5f,
         {2560, 720},
         std::sqrt(2.0f)},
        {"half height, match height",
         engine::ScaleMode::ScaleWithScreenSize,
         1.0f,
         {1280, 360},
         0.5f},
        {"constant pixel size", engine::ScaleMode::ConstantPixelSize, 0.5f, {2560, 1440}, 1.5f},
    };
    for (const Case& c : cases) {
        engine::Canvas canvas;
        canvas.scale_mode = c.mode;
        canvas.match_width_or_height = c.match;
        // Set for every case, though only the constant pixel size row expects it. In the other
        // rows a scale factor that leaked into the result would make it 1.5 times too large.
        canvas.scale_factor = 1.5f;
        EXPECT_NEAR(engine::canvas_scale(canvas, c.screen), c.expected, 1e-4f) << c.what;
    }
}

// Expand keeps the whole 1280 x 720 reference on screen whatever its shape (a
// 20:9 phone gains width, a 4:3 tablet height); Shrink fills the screen with it.
TEST(CanvasScale, ExpandFitsTheReferenceAndShrinkCoversTheScreen) {
    struct Case {
        const char* what;
        engine::ScreenMatchMode mode;
        Vec2 screen;
        float expected;
    };
    // Expand takes the smaller of the two ratios and Shrink the larger. The phone gives 2400 /
    // 1280 = 1.875 and 1080 / 720 = 1.5; the tablet gives 1024 / 1280 = 0.8 and 768 / 720 = 1.067.
    // In the last row both ratios are 1.5, so the choice makes no difference.
    const Case cases[] = {
        {"20:9 phone, expand", engine::ScreenMatchMode::Expand, {2400, 1080}, 1.5f},
        {"4:3 tablet, expand", engine::ScreenMatchMode::Expand, {1024, 768}, 0.8f},
        {"20:9 phone, shrink", engine::ScreenMatchMode::Shrink, {2400, 1080}, 1.875f},
        {"4:3 tablet, shrink", engine::ScreenMatchMode::Shrink, {1024, 768}, 768.0f / 720.0f},
        {"reference shape, either", engine::ScreenMatchMode::Expand, {1920, 1080}, 1.5f},
    };
    for (const Case& c : cases) {
        engine::Canvas canvas;
        canvas.screen_match_mode = c.mode;
        // If it were used, 0 would mean matching the width, which would give 1.875 for the
        // expanded phone and 0.8 for the shrunk tablet, both wrong here.
        canvas.match_width_or_height = 0.0f;  // ignored by both modes
        canvas.scale_factor = 1.5f;
        EXPECT_NEAR(engine::canvas_scale(canvas, c.screen), c.expected, 1e-4f) << c.what;
    }
}

TEST(Layout, AnchoredRectsAtTwoWindowSizes) {
    // One anchored element with the pixel rectangle it must get at each window size. Anchors and
    // pivot are fractions, while size_delta and position are in canvas units and so double along
    // with the canvas scale.
    struct Case {
        const char* what;
        Vec2 anchor_min, anchor_max, pivot, size_delta, position;
        engine::UiRect at_720p;   // 1280 x 720
        engine::UiRect at_1440p;  // 2560 x 1440 (canvas scale 2)
    };
    // The size is the anchor span plus size_delta, and the pivot is the point of the box that sits
    // at the anchor plus the position. Stretched: 1280 - 40 = 1240 wide about the centre, so
    // 20..1260. Top right: the corner (1280, 720) moved by -10 is the box's own top right, so x
    // runs 1170..1270. Top bar: no height from the anchors plus 80, hanging from 720, so y runs
    // 640..720. Values of y grow upwards.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {0, 0},
         {{590, 335}, {690, 385}},
         {{1180, 670}, {1380, 770}}},
        {"bottom left, offset",
         {0, 0},
         {0, 0},
         {0, 0},
         {200, 100},
         {10, 20},
         {{10, 20}, {210, 120}},
         {{20, 40}, {420, 240}}},
        {"top right, inset",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 100},
         {-10, -10},
         {{1170, 610}, {1270, 710}},
         {{2340, 1220}, {2540, 1420}}},
        {"stretched with padding",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -40},
         {0, 0},
         {{20, 20}, {1260, 700}},
         {{40, 40}, {2520, 1400}}},
        {"top bar",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 80},
         {0, 0},
         {{0, 640}, {1280, 720}},
         {{0, 1280}, {2560, 1440}}},
        {"pivot off centre moves the box",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {100, 100},
         {0, 0},
         {{640, 260}, {740, 360}},
         {{1280, 520}, {1480, 720}}},
    };
    UiFixture f;
    auto& canvas = f.canvas("Canvas");
    for (const Case& c : cases) {
        // The case's description doubles as the object's name, and the loop below finds the
        // element again by it, so descriptions must be unique within the table.
        auto& r = f.element(canvas.game_object(), c.what, c.size_delta, c.position);
        r.anchor_min = c.anchor_min;
        r.anchor_max = c.anchor_max;
        r.pivot = c.pivot;
    }
    const struct {
        int w, h;
        bool big;
    } sizes[] = {{1280, 720, false}, {2560, 1440, true}};
    // The elements are made once and only the window changes, so the second pass also shows that
    // an earlier layout is not reused after a resize.
    for (auto size : sizes) {
        f.ui.set_screen_size(size.w, size.h);
        for (const Case& c : cases) {
            auto* o = f.eng.find(std::string("Canvas/") + c.what);
            ASSERT_NE(o, nullptr) << c.what;
            auto rect = f.ui.screen_rect(*o);
            ASSERT_TRUE(rect.has_value()) << c.what;
            // Picks the expected rectangle for the window size being checked.
            const engine::UiRect& want = size.big ? c.at_1440p : c.at_720p;
            EXPECT_NEAR(rect->min.x, want.min.x, 1e-3f) << c.what << " at " << size.w;
            EXPECT_NEAR(rect->min.y, want.min.y, 1e-3f) << c.what << " at " << size.w;
            EXPECT_NEAR(rect->max.x, want.max.x, 1e-3f) << c.what << " at " << size.w;
            EXPECT_NEAR(rect->max.y, want.max.y, 1e-3f) << c.what << " at " << size.w;
        }
    }
}

TEST(Layout, NestedElementsFollowTheirParentAndItsScale) {
    UiFixture f;
    auto& canvas = f.canvas("Canvas");
    // The panel covers 540..740 x 310..410. Inner stretches over it with a size_delta of -20, so
    // it is 180 x 80 about the same centre, 10 in from each side: 550..730 x 320..400.
    auto& panel = f.element(canvas.game_object(), "Panel", {200, 100});
    auto& inner = f.element(panel.game_object(), "Inner", {-20, -20});
    inner.anchor_min = {0, 0};
    inner.anchor_max = {1, 1};

    auto rect = f.ui.screen_rect(inner.game_object());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->min, Vec2(550, 320));
    EXPECT_EQ(rect->max, Vec2(730, 400));

    // Half scale on the panel shrinks it and its child about the panel's pivot.
    panel.transform().set_local_scale({0.5f, 0.5f, 1.0f});
    auto outer = f.ui.screen_rect(panel.game_object());
    rect = f.ui.screen_rect(inner.game_object());
    ASSERT_TRUE(outer && rect);
    EXPECT_EQ(outer->min, Vec2(590, 335));
    EXPECT_EQ(outer->max, Vec2(690, 385));
    EXPECT_EQ(rect->min, Vec2(595, 340));
    EXPECT_EQ(rect->max, Vec2(685, 380));

    // An object without a RectTransform passes its parent's rect on.
    auto& group = f.eng.create_object("Group");
    group.transform().set_parent(&panel.transform(), false);
    // Stretched with no size_delta, the leaf fills whatever rectangle it is handed, so matching
    // the scaled panel exactly shows that Group passed the panel's rectangle through.
    auto& leaf = f.element(group, "Leaf", {0, 0});
    leaf.anchor_min = {0, 0};
    leaf.anchor_max = {1, 1};
    auto leaf_rect = f.ui.screen_rect(leaf.game_object());
    ASSERT_TRUE(leaf_rect);
    EXPECT_EQ(leaf_rect->min, outer->min);
    EXPECT_EQ(leaf_rect->max, outer->max);
}

TEST(Layout, OnlyActiveObjectsOnEnabledCanvasesAreLaidOut) {
    UiFixture f;
    auto& canvas = f.canvas("Canvas");
    auto& panel = f.element(canvas.game_object(), "Panel", {200, 100});
    // Has a RectTransform like the panel but no canvas above it, so the transform alone must not
    // be enough to get a rectangle.
    auto& loose = f.eng.create_object("Loose");
    loose.add_component<engine::RectTransform>();

    EXPECT_TRUE(f.ui.screen_rect(panel.game_object()));
    EXPECT_FALSE(f.ui.screen_rect(loose)) << "not under any canvas";

    panel.game_object().set_active(false);
    EXPECT_FALSE(f.ui.screen_rect(panel.game_object()));
    // Switched back on first, so that the disabled canvas is the only reason for the last check to
    // find no rectangle.
    panel.game_object().set_active(true);
    canvas.set_enabled(false);
    EXPECT_FALSE(f.ui.screen_rect(panel.game_object()));
}

// The canvases laid out are kept between changes of the structure: after each
// change below, made after a layout, the next layout must start from the
// outermost enabled canvases as they are then.
TEST(Layout, TheOutermostEnabledCanvasesFollowEachChange) {
    UiFixture f;
    auto& outer = f.canvas("Outer");
    auto& panel = f.element(outer.game_object(), "Panel", {200, 100});
    // A canvas nested below Outer. It starts a layout of its own only while no enabled canvas
    // stands above it.
    auto& inner = panel.game_object().add_component<engine::Canvas>();
    // Lists the objects at depth 0, where each layout tree starts, in the order the layout returns
    // them. Every call asks for a layout, so it also sets up the kept state that the next change
    // has to overturn.
    const auto roots = [&f] {
        std::vector<std::string> names;
        for (const auto& e : f.ui.layout()) {
            if (e.depth == 0) names.push_back(e.object->name);
        }
        return names;
    };
    // The steps all act on one scene and build on each other, so they cannot be reordered or run
    // alone.
    struct Step {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> roots;
    };
    // Filled in by the step that adds a canvas and used by the one after it. The lambdas capture
    // it by reference because it is still null when the table is built.
    engine::GameObject* other = nullptr;
    // Switching off Outer's canvas leaves its object active, so Panel is still live and its canvas
    // becomes the outermost enabled one. In the last step Outer goes but Panel stays, since an
    // earlier step moved it out to the top; Other is still hidden by then, which leaves Panel
    // alone.
    const Step steps[] = {
        {"as made", [] {}, {"Outer"}},
        {"outer switched off", [&] { outer.set_enabled(false); }, {"Panel"}},
        {"inner switched off too", [&] { inner.set_enabled(false); }, {}},
        {"both on again",
         [&] {
             inner.set_enabled(true);
             outer.set_enabled(true);
         },
         {"Outer"}},
        {"inner moved out to the top",
         [&] { panel.game_object().transform().set_parent(nullptr); },
         {"Outer", "Panel"}},
        {"a new canvas",
         [&] { other = &f.canvas("Other").game_object(); },
         {"Outer", "Panel", "Other"}},
        {"it is hidden", [&] { other->set_active(false); }, {"Outer", "Panel"}},
        {"the outer one is destroyed", [&] { f.eng.destroy(outer); }, {"Panel"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.change);
        s.make();
        EXPECT_EQ(roots(), s.roots);
    }
}

TEST(Layout, DrawOrderIsSortOrderThenHierarchy) {
    UiFixture f;
    // Front is made first but has the higher sort order, so creation order and draw order disagree
    // and only sorting can give the expected list.
    auto& front = f.canvas("Front", 5);
    auto& back = f.canvas("Back", -1);
    f.element(front.game_object(), "F1", {10, 10});
    auto& b1 = f.element(back.game_object(), "B1", {10, 10});
    f.element(b1.game_object(), "B1child", {10, 10});
    f.element(back.game_object(), "B2", {10, 10});

    // The layout runs from back to front: the lower canvas with its whole subtree, then the higher
    // one. Within a canvas a parent comes before its children, and B1child comes before its
    // parent's next sibling B2.
    std::vector<std::string> names;
    for (const auto& e : f.ui.layout())
        names.push_back(e.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "B1", "B1child", "B2", "Front", "F1"}));
}

TEST(Layout, ScrollPositionMovesTheContent) {
    UiFixture f;
    auto& canvas = f.canvas("Canvas");
    auto& view_rect = f.element(canvas.game_object(), "Levels", {400, 100});  // 440..840
    auto& content = f.element(view_rect.game_object(), "Content", {1400, 100});
    content.pivot = {0, 0.5f};
    auto& view = view_rect.game_object().add_component<engine::ScrollView>();
    view.content.reset(&content);
    view.vertical = false;

    // The left edge is 440 - position * 1000: 0.3 gives 140 and 1 gives -560. The last case goes
    // back from 1 to 0.5 and expects -60, so a position must be absolute rather than added to the
    // previous one.
    struct Case {
        float position;
        float content_left;  // pixels; the content is 1000 px wider than the view
    } cases[] = {{0.0f, 440.0f}, {0.3f, 140.0f}, {1.0f, -560.0f}, {0.5f, -60.0f}};
    for (auto c : cases) {
        view.set_horizontal_normalized_position(c.position);
        auto r = f.ui.screen_rect(content.game_object());
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->min.x, c.content_left, 1e-2f) << c.position;
        // Scrolling may only move the content, never resize it.
        EXPECT_NEAR(r->size().x, 1400.0f, 1e-2f);
    }
    // A position beyond the range is held at its end, so 7 is stored as exactly 1.
    view.set_horizontal_normalized_position(7.0f);
    EXPECT_EQ(view.horizontal_normalized_position, 1.0f);
}

}  // namespace
