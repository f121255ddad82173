// The helicopter chapter's first flight on the shipped gameplay scene, flown
// headless by a fixed script of the throttle slider and the stick alone (no
// teleport, no pilot): take off from the junction, climb, fly north up the
// street to the pick-up tower, cut the throttle and sink onto its pad, where
// the stop catches the helicopter and the drop-off opens.
#include <cmath>
#include <string>

#include "game/vehicles/HelicopterController.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

std::string where(const engine::GameObject* o) {
    if (!o) return "nowhere (no helicopter)";
    const engine::Vec3 p = o->transform().position();
    return "at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           ")";
}

TEST_F(Playthrough, HelicopterFliesToThePickUpPadAndIsCaught) {
    ASSERT_TRUE(launch(2, 2));
    game::LevelHandler& lh = level(2, 0);
    ASSERT_TRUE(
        script("wait 1.1\nexpect active objective_dailoug\npress Ok_dailoug_pressed\n"
               "frames 10"));
    auto* heli = game->engine().find_object_of_type<game::HelicopterController>();
    ASSERT_NE(heli, nullptr);
    ASSERT_TRUE(heli->isLanding);

    // Throttle up: the engine force climbs 5 a second, the lift passes gravity
    // after two; then full forward stick (the start faces the pad), and the
    // throttle cut lets the force fall away so the helicopter sinks onto the
    // tower's pad 80 m north.
    ASSERT_TRUE(
        script("slider flyingSlider 1\nwait 3\naxis Vertical 1\nwait 3.5\n"
               "axis Vertical 0\nslider flyingSlider 0\n"));
    EXPECT_FALSE(heli->isLanding) << "took off";
    EXPECT_GT(heli->transform().position().y, 14.0f)
        << "climbed above the tower " << where(&heli->game_object());
    ASSERT_TRUE(script("wait 12"));
    // The stop goes once it has caught the helicopter; the drop-off opens.
    engine::Transform* drop = lh.transform().find("Drop");
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->game_object().active_self())
        << "chapter 2 level 1: the helicopter was not caught on the pick-up pad; it is "
        << where(&heli->game_object());
    // Caught on the pad: on its skids on the tower's top, not beside it or above it.
    engine::Transform* pad = lh.transform().find("PickUpPad");
    ASSERT_NE(pad, nullptr);
    const engine::Vec3 off = heli->transform().position() - pad->position();
    EXPECT_LT(std::hypot(off.x, off.z), 1.0f) << where(&heli->game_object());
    EXPECT_GT(heli->transform().position().y, 14.0f) << where(&heli->game_object());
    EXPECT_LT(heli->transform().position().y, 17.0f) << where(&heli->game_object());
}

}  // namespace
}  // namespace playthrough
