// Coin markers start where the player touched (on a screen canvas, whatever
// position is passed) and fly to the manager's origin in a second, then hide.
#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "game/frontend/CoinAnimationManager.hpp"
#include "tests/support/expect_vec.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// A canvas holding a counter, which carries the manager, and an inactive marker template.
// SpawnCoins puts a marker under the manager, so flying to the counter means its anchored position
// shrinking to zero.
struct CoinMarkers : ::testing::Test {
    testing_support::GameFixture f;
    game::CoinAnimationManager* manager = nullptr;
    engine::Canvas* canvas = nullptr;

    CoinMarkers() {
        auto& c = f.eng.create_object("Canvas");
        canvas = &c.add_component<engine::Canvas>();
        auto& counter = f.eng.create_object("Counter");
        counter.transform().set_parent(&c.transform(), false);
        auto& r = counter.add_component<engine::RectTransform>();
        // Both anchors sit on the top right corner, so the offset counts inwards from there: on a
        // 1280 by 720 screen the counter is at (1130, 660).
        r.anchor_min = r.anchor_max = {1.0f, 1.0f};
        r.anchored_position = {-150.0f, -60.0f};
        manager = &counter.add_component<game::CoinAnimationManager>();
        auto& marker = f.eng.create_object("Marker");
        marker.transform().set_parent(&c.transform(), false);
        marker.add_component<engine::RectTransform>().size_delta = {40.0f, 40.0f};
        marker.add_component<engine::Image>();
        // The template itself stays hidden; a spawned marker has to be made active, which the
        // overlay test checks.
        marker.set_active(false);
        manager->markerTemplate = &marker;
        manager->_canvas = canvas;
        f.step();
    }
};

TEST_F(CoinMarkers, AnOverlayMarkerStartsAtThePointerAndLandsOnTheCounter) {
    EXPECT_EQ(game::CoinAnimationManager::instance.get(), manager);
    // The pointer is set and a frame stepped before spawning, so the new position is the current
    // one.
    f.input.set_pointer({300.0f, 200.0f});
    f.step();
    // Far from the pointer on purpose: with the centre at (640, 360) the start must be (-340,
    // -160), not anything derived from 999.
    manager->SpawnCoins({999.0f, 999.0f, 0.0f});
    // The overlay's world frame is the screen in pixels about its centre.
    testing_support::expect_near(manager->last_spawn(),
                                 engine::Vec3(300.0f - 640.0f, 200.0f - 360.0f, 0.0f), 1e-3f);
    ASSERT_EQ(manager->transform().child_count(), 1u);
    // The reference is used again after the flight, which works because the marker is only hidden.
    engine::GameObject& marker = manager->transform().child(0).game_object();
    EXPECT_TRUE(marker.active_self());
    f.run_real(0.5);
    const engine::Vec2 midway = marker.get_component<engine::RectTransform>()->anchored_position;
    EXPECT_GT(glm::length(midway), 1.0f) << "still on its way";
    // 0.5 + 0.6 = 1.1 s in all, just past the one-second flight.
    f.run_real(0.6);
    EXPECT_FALSE(marker.active_self()) << "hidden at the counter, not destroyed";
    EXPECT_NEAR(glm::length(marker.get_component<engine::RectTransform>()->anchored_position), 0.0f,
                1e-3f);
}

TEST_F(CoinMarkers, AWorldCanvasMarkerStartsAtThePositionGiven) {
    // The pointer is still set below, to show that it is ignored in this mode.
    canvas->render_mode = engine::RenderMode::WorldSpace;
    f.input.set_pointer({300.0f, 200.0f});
    f.step();
    manager->SpawnCoins({4.0f, 5.0f, 6.0f});
    testing_support::expect_near(manager->last_spawn(), engine::Vec3(4.0f, 5.0f, 6.0f), 1e-6f);
}

}  // namespace
