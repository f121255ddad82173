// The shipped menu scene: the car behind the chapter buttons turns under a
// drag across the screen, on its own when left alone, and the buttons over it
// still start their chapters.
#include <cmath>

#include "engine/input/input.hpp"

#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

class Menu : public Playthrough {
protected:
    // The showcase's heading, degrees about up.
    float heading() {
        engine::GameObject* car = game->engine().find("Showcase");
        EXPECT_NE(car, nullptr);
        return car ? car->transform().euler_angles().y : 0.0f;
    }
};

// The difference a - b folded into -180..180 degrees.
float turned(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

TEST_F(Menu, ADragAcrossTheBackdropTurnsTheShowcaseAndTheButtonsStillWork) {
    ASSERT_TRUE(launch(1, 0));
    ASSERT_TRUE(script("frames 2\nexpect scene Menu"));
    const float before = heading();
    // 100 pixels to the right over a quarter of a second: 0.4 degrees a pixel,
    // clockwise seen from above, then a little coasting.
    ASSERT_TRUE(script("touch-drag 100 0 15"));
    const float after_drag = turned(heading(), before);
    EXPECT_GT(after_drag, 35.0f);
    EXPECT_LT(after_drag, 70.0f);
    // Left alone, it turns on its own after a few seconds.
    ASSERT_TRUE(script("wait 4"));
    const float idle_start = heading();
    ASSERT_TRUE(script("wait 1"));
    EXPECT_NEAR(turned(heading(), idle_start), 10.0f, 2.0f);
    // A touch that begins on a chapter button is the button's: sliding along
    // it turns nothing, and letting go over it starts the chapter. (The
    // button's centre: canvas (-250, -95) of 1280 x 720, origin bottom left.)
    const float at_press = heading();
    engine::Input& in = game->input();
    engine::Vec2 pos{390.0f, 265.0f};
    in.feed_touch({0, engine::TouchPhase::Began, pos, {0.0f, 0.0f}});
    game->run_frames(1);
    for (int i = 0; i < 6; ++i) {
        pos.x += 10.0f;
        in.feed_touch({0, engine::TouchPhase::Moved, pos, {10.0f, 0.0f}});
        game->run_frames(1);
    }
    EXPECT_LT(std::abs(turned(heading(), at_press)), 1.5f) << "only the idle turn";
    in.feed_touch({0, engine::TouchPhase::Ended, pos, {0.0f, 0.0f}});
    ASSERT_TRUE(script("frames 3\nexpect scene Level1"));
}

}  // namespace
}  // namespace playthrough
