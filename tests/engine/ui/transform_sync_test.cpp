// UI elements' Transforms and their anchored positions stay in step.
#include <gtest/gtest.h>

#include "engine/graphics/graphics.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using engine::Vec2;
using engine::Vec3;
using ui_test::UiFixture;

void expect_near(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST(TransformSync, WorldPositionIsThePivotInPixels) {
    UiFixture f;
    auto& root = f.canvas("Canvas");
    auto& panel = f.element(root.game_object(), "Panel", {200, 100}, {100, 50});
    auto& icon = f.element(panel.game_object(), "Icon", {20, 20});
    icon.anchor_min = icon.anchor_max = {0, 0};  // the panel's bottom-left corner
    icon.anchored_z = -3.0f;

    const struct {
        int w, h;
        Vec3 panel, icon;
    } cases[] = {
        {1280, 720, {740, 410, 0}, {640, 360, -3}},
        {2560, 1440, {1480, 820, 0}, {1280, 720, -6}},  // z scales with the canvas too
    };
    for (auto c : cases) {
        f.ui.set_screen_size(c.w, c.h);
        f.ui.layout();
        expect_near(panel.transform().position(), c.panel, "panel");
        expect_near(icon.transform().position(), c.icon, "icon");
        expect_near(icon.transform().local_position(), {-100, -50, -3}, "icon local");
    }
}

TEST(TransformSync, MovingTheTransformMovesTheElement) {
    UiFixture f;
    auto& root = f.canvas("Canvas");
    auto& coin = f.element(root.game_object(), "Coin", {40, 40});
    f.step();

    // As a tween of the world position would, a frame at a time.
    coin.transform().set_position({100, 200, 0});
    f.step();
    EXPECT_EQ(coin.anchored_position, Vec2(100 - 640, 200 - 360));
    auto r = f.ui.screen_rect(coin.game_object());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->center(), Vec2(100, 200));

    // Setting the anchored position wins when the Transform was left alone.
    coin.anchored_position = {0, 0};
    f.step();
    expect_near(coin.transform().position(), {640, 360, 0}, "back to the centre");
}

TEST(TransformSync, CopyPlacedAtAPointAndReparentedKeepingItsPlace) {
    UiFixture f;
    auto& root = f.canvas("Canvas");
    auto& counter = f.element(root.game_object(), "Counter", {100, 40});
    counter.anchor_min = counter.anchor_max = {1, 1};
    counter.anchored_position = {-60, -30};  // pivot at (1220, 690)
    auto& marker = f.eng.create_object("Marker");
    marker.add_component<engine::RectTransform>().size_delta = {30, 30};
    marker.set_active(false);
    f.step();

    // A copy made under the canvas at the touch point.
    auto& copy =
        f.eng.instantiate(marker, {300, 100, 0}, engine::identity_rotation(), &root.transform());
    copy.set_active(true);
    f.step();
    auto r = f.ui.screen_rect(copy);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->center().x, 300, 1e-3f);
    EXPECT_NEAR(r->center().y, 100, 1e-3f);

    // Moved under the counter keeping its world position: still at the point,
    // and an anchored position of (0, 0) now means the counter's pivot.
    copy.transform().set_parent(&counter.transform(), true);
    f.step();
    r = f.ui.screen_rect(copy);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->center().x, 300, 1e-3f);
    EXPECT_NEAR(r->center().y, 100, 1e-3f);
    auto* rect = copy.get_component<engine::RectTransform>();
    rect->anchored_position = {0, 0};
    f.step();
    r = f.ui.screen_rect(copy);
    EXPECT_NEAR(r->center().x, 1220, 1e-3f);
    EXPECT_NEAR(r->center().y, 690, 1e-3f);
}

}  // namespace

namespace {

TEST(TransformSync, CameraCanvasSitsOnThePlaneInFrontOfItsCamera) {
    UiFixture f;
    engine::register_graphics_components(f.eng.registry());
    auto& eye = f.eng.create_object("Eye");
    eye.transform().set_position({1, 2, 3});
    eye.add_component<engine::Camera>().field_of_view = 90.0f;
    auto& root = f.canvas("Canvas");
    root.render_mode = engine::RenderMode::ScreenCamera;
    root.camera.reset(&eye);
    root.plane_distance = 2.0f;
    auto& badge = f.element(root.game_object(), "Badge", {20, 20}, {100, 0});
    f.step();

    // At 90 degrees the view is 4 m tall 2 m away: 720 px, so 1/180 m a pixel.
    expect_near(root.transform().position(), {1, 2, 5}, "plane centre");
    expect_near(badge.transform().position(), {1 + 100.0f / 180.0f, 2, 5}, "badge");
    auto r = f.ui.screen_rect(badge.game_object());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->center(), Vec2(740, 360)) << "drawn and pressed in pixels as before";

    // A copy made at a world point on the plane lands under that point.
    auto& copy = f.eng.instantiate(badge.game_object(), {1 - 0.5f, 2 + 0.25f, 5},
                                   engine::identity_rotation(), &root.transform());
    f.step();
    r = f.ui.screen_rect(copy);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->center().x, 640 - 90, 1e-2f);
    EXPECT_NEAR(r->center().y, 360 + 45, 1e-2f);

    // Turning the camera turns the plane with it.
    eye.transform().set_euler_angles({0, 90, 0});  // now facing +X
    f.step();
    expect_near(root.transform().position(), {3, 2, 3}, "turned plane centre");
}

}  // namespace
