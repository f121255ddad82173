// What a press at a point reaches: the topmost interactable control.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using ui_test::UiFixture;

// Two buttons on one canvas: Under spans 540..740 x 260..460; Over, its later
// sibling, spans 640..740 x 310..410.
struct TwoButtons : UiFixture {
    // Members are initialised in the order they are declared, so root has to stay above the two
    // buttons built from it. Under also has to stay above Over, because the later sibling is the
    // one on top and most cases below count on that.
    engine::Canvas& root = canvas("Canvas");
    engine::Button& under = button(root.game_object(), "Under", {200, 200});
    engine::Button& over = button(root.game_object(), "Over", {100, 100}, {50, 0});
    // The three points differ in x and y only as far as needed: x 700 lies in both 540..740 and
    // 640..740, x 560 lies left of Over's edge at 640, and (100, 100) is outside both boxes.
    static constexpr Vec2 kBoth{700, 360};
    static constexpr Vec2 kUnderOnly{560, 360};
    static constexpr Vec2 kNeither{100, 100};
};

TEST(HitTest, TopmostInteractableControlByOrderAndState) {
    // The setup is a plain function pointer, so its lambda cannot capture anything and has to
    // reach the scene through the TwoButtons it is given.
    struct Case {
        const char* what;
        void (*setup)(TwoButtons&);
        Vec2 point;
        const char* expected;  // name of the control reached, or nullptr
    };
    const Case cases[] = {
        {"later sibling on top", [](TwoButtons&) {}, TwoButtons::kBoth, "Over"},
        {"only the lower one there", [](TwoButtons&) {}, TwoButtons::kUnderOnly, "Under"},
        {"nothing there", [](TwoButtons&) {}, TwoButtons::kNeither, nullptr},
        {"inactive top one is ignored",
         [](TwoButtons& t) { t.over.game_object().set_active(false); }, TwoButtons::kBoth, "Under"},
        {"non-interactable top one takes nothing and lets nothing through",
         [](TwoButtons& t) { t.over.interactable = false; }, TwoButtons::kBoth, nullptr},
        {"non-interactable lower one", [](TwoButtons& t) { t.under.interactable = false; },
         TwoButtons::kUnderOnly, nullptr},
        {"top image not a raycast target: passes through",
         [](TwoButtons& t) {
             // The button itself stays enabled and interactable here. Only its image stops
             // catching the press, and that is enough to let the point through to Under, unlike
             // the non-interactable case above.
             t.over.game_object().get_component<engine::Image>()->raycast_target = false;
         },
         TwoButtons::kBoth, "Under"},
        {"top image switched off: passes through",
         [](TwoButtons& t) {
             t.over.game_object().get_component<engine::Image>()->set_enabled(false);
         },
         TwoButtons::kBoth, "Under"},
        {"reordered siblings",
         [](TwoButtons& t) {
             // Out and back in: Under becomes the last child.
             t.under.transform().set_parent(nullptr, false);
             t.under.transform().set_parent(&t.root.transform(), false);
         },
         TwoButtons::kBoth, "Under"},
        {"a panel above blocks",
         [](TwoButtons& t) {
             // Centred on (640, 360), the panel covers -360..1640 x -640..1360 and so lies over
             // both buttons. It has an image but no control on itself or above it, so the press
             // stops there and reaches nullptr rather than falling through to Over.
             auto& panel = t.element(t.root.game_object(), "Panel", {2000, 2000});
             panel.game_object().add_component<engine::Image>();
         },
         TwoButtons::kBoth, nullptr},
        {"a label above does not block",
         [](TwoButtons& t) {
             // Same size and place as the panel above, with a Text instead of an Image, so the
             // kind of graphic is what makes the two results differ.
             auto& label = t.element(t.root.game_object(), "Label", {2000, 2000});
             label.game_object().add_component<engine::Text>().text = "Hello";
         },
         TwoButtons::kBoth, "Over"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since the setups switch things off and reorder siblings
        // without putting them back.
        TwoButtons t;
        c.setup(t);
        engine::Selectable* got = t.ui.control_at(c.point);
        if (c.expected) {
            // An assertion that ends the test, because the next line dereferences the pointer.
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_EQ(got->game_object().name, c.expected) << c.what;
        } else {
            // The streamed name is evaluated only when the check fails, which is when the pointer
            // is not null, so the message can dereference it.
            EXPECT_EQ(got, nullptr) << c.what << " reached " << got->game_object().name;
        }
    }
}

TEST(HitTest, ChildOfAButtonPressesTheButton) {
    UiFixture f;
    auto& root = f.canvas("Canvas");
    auto& b = f.button(root.game_object(), "Play", {200, 100});
    auto& icon = f.element(b.game_object(), "Icon", {50, 50});
    icon.game_object().add_component<engine::Image>();
    // Play and its icon share the centre (640, 360), so the icon is the topmost graphic there. The
    // hit reports both ends of the search: the object actually touched, and the control found by
    // walking up from it.
    auto hit = f.ui.hit_test({640, 360});
    EXPECT_EQ(hit.object, &icon.game_object());
    EXPECT_EQ(hit.control, &b);

    // A disabled button is skipped on the way up: its parent's control gets it.
    auto& row = f.button(root.game_object(), "Row", {600, 100});
    // Row comes after Play and covers it at the centre, and Locked sits in the middle of Row.
    // Disabling Locked hands the press to Row, whereas a control with interactable = false keeps
    // the press and yields nothing.
    auto& locked = f.button(row.game_object(), "Locked", {100, 100});
    locked.set_enabled(false);
    EXPECT_EQ(f.ui.control_at({640, 360}), &row);
}

TEST(HitTest, CanvasSortOrderBeatsSceneOrder) {
    // With 5 the earlier canvas must win although scene order alone would favour the later one.
    // With -5 it must lose to the canvas at 0, which shows that negative orders sort below zero.
    for (int front_order : {5, -5}) {
        UiFixture f;
        auto& first = f.canvas("First", front_order);
        auto& second = f.canvas("Second", 0);
        auto& a = f.button(first.game_object(), "A", {400, 400});
        auto& b = f.button(second.game_object(), "B", {400, 400});
        engine::Selectable* got = f.ui.control_at({640, 360});
        EXPECT_EQ(got, front_order > 0 ? static_cast<engine::Selectable*>(&a) : &b)
            << "sort order " << front_order;
    }
}

// The UI keeps the canvases it found between layouts: what changes in
// between must still decide the next one.
TEST(HitTest, CanvasChangesBetweenLayoutsDecideTheNext) {
    UiFixture f;
    auto& first = f.canvas("First", 1);
    auto& second = f.canvas("Second", 0);
    auto& a = f.button(first.game_object(), "A", {400, 400});
    auto& b = f.button(second.game_object(), "B", {400, 400});
    // This query also makes the first layout, so each change below is made while canvases from an
    // earlier layout are already being kept.
    ASSERT_EQ(f.ui.control_at({640, 360}), &a);
    // Second goes from 0 to 2 and so passes First at 1.
    second.sort_order = 2;  // a field, not a change of structure
    EXPECT_EQ(f.ui.control_at({640, 360}), &b);
    second.set_enabled(false);
    EXPECT_EQ(f.ui.control_at({640, 360}), &a);
    // With Second switched off, only First at 1 competes with the new canvas at 3, so C must win
    // as soon as the canvas is noticed.
    auto& third = f.canvas("Third", 3);
    auto& c = f.button(third.game_object(), "C", {400, 400});
    EXPECT_EQ(f.ui.control_at({640, 360}), &c);
    // No frame is stepped between the request and the query, so the result may not depend on
    // clean-up at the end of a frame. Second is still off, which leaves A.
    f.eng.destroy(third.game_object());
    EXPECT_EQ(f.ui.control_at({640, 360}), &a) << "a canvas asked to go is gone at once";
}

TEST(HitTest, ScaledWindowAndClippedScrollContent) {
    UiFixture f;
    auto& root = f.canvas("Canvas");
    auto& b = f.button(root.game_object(), "Corner", {100, 100});
    auto& r = *b.get_component<engine::RectTransform>();
    // Pinning anchors and pivot to the canvas's bottom left corner keeps one corner of the button
    // at (0, 0), so its far edge is simply 100 times the canvas scale. The point (150, 150) is
    // therefore inside at scale 2 and outside at scale 1.
    r.anchor_min = r.anchor_max = r.pivot = {0, 0};
    f.ui.set_screen_size(2560, 1440);  // scale 2: the button covers 0..200
    EXPECT_EQ(f.ui.control_at({150, 150}), &b);
    EXPECT_EQ(f.ui.control_at({250, 150}), nullptr);
    f.ui.set_screen_size(1280, 720);
    EXPECT_EQ(f.ui.control_at({150, 150}), nullptr);

    // A level button scrolled outside the viewport cannot be pressed there.
    auto& view_rect = f.element(root.game_object(), "Levels", {400, 100});  // 440..840
    // The content is 1400 wide in a view of 400, which leaves 1000 to scroll. Its left edge starts
    // at 440 and its right end at 1840, so Level9 covers 1740..1840 at position 0. At position 1
    // everything moves 1000 to the left and the button covers 740..840, just inside the view.
    auto& view = view_rect.game_object().add_component<engine::ScrollView>();
    auto& content = f.element(view_rect.game_object(), "Content", {1400, 100});
    content.pivot = {0, 0.5f};
    view.content.reset(&content);
    auto& level = f.button(content.game_object(), "Level9", {100, 100});
    auto& lr = *level.get_component<engine::RectTransform>();
    lr.anchor_min = lr.anchor_max = {1, 0.5f};
    lr.pivot = {1, 0.5f};  // the content's right end
    view.set_horizontal_normalized_position(0.0f);
    auto at = f.ui.screen_rect(level.game_object());
    // The rectangle is optional and is dereferenced below, so a missing one has to end the test
    // here.
    ASSERT_TRUE(at);
    EXPECT_GT(at->min.x, 840.0f) << "outside the view at position 0";
    EXPECT_EQ(f.ui.control_at(at->center()), nullptr);
    view.set_horizontal_normalized_position(1.0f);
    at = f.ui.screen_rect(level.game_object());
    EXPECT_EQ(f.ui.control_at(at->center()), &level);
}

TEST(HitTest, WorldSpaceCanvasTakesNoScreenPresses) {
    UiFixture f;
    auto& root = f.canvas("World");
    // At this size the button would cover (10, 10) if the canvas were laid out on the screen, so a
    // miss cannot be put down to the point lying outside it.
    root.render_mode = engine::RenderMode::WorldSpace;
    root.game_object().add_component<engine::RectTransform>().size_delta = {5000, 5000};
    f.button(root.game_object(), "Sign", {5000, 5000});
    EXPECT_EQ(f.ui.control_at({10, 10}), nullptr);
}

}  // namespace
