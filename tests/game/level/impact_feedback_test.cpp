// Impact feedback: the strength of a hit (closing speed along the contact
// normal) sets the crash sound's volume and the chase camera's shake; soft
// touches and scrapes give nothing; a real contact in the physics world sets it
// off; the level's ground vehicle gets it with the chase camera to shake.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/level/ImpactFeedback.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using testing_support::GameFixture;

TEST(ImpactFeedback, StrengthSetsVolumeAndShake) {
    game::ImpactFeedback fb;  // the authored defaults: soft 3 m/s, full 16 m/s
    const struct {
        float speed;
        float volume, shake;
    } table[] = {
        {0.0f, 0.0f, 0.0f},     {3.0f, 0.0f, 0.0f},    // a nudge: nothing
        {9.5f, 0.625f, 0.175f},                        // half way
        {16.0f, 1.0f, 0.35f},   {40.0f, 1.0f, 0.35f},  // full, and no louder past it
        {-5.0f, 0.0f, 0.0f},    {NAN, 0.0f, 0.0f},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.speed);
        const auto r = fb.response(row.speed);
        EXPECT_NEAR(r.volume, row.volume, 1e-4f);
        EXPECT_NEAR(r.shake, row.shake, 1e-4f);
    }
    // Just above soft: quiet but heard, and a shake too small to matter.
    const auto light = fb.response(3.5f);
    EXPECT_NEAR(light.volume, 0.25f, 0.05f);
    EXPECT_LT(light.shake, 0.02f);
}

// A car body (no wheels) flung at a wall ahead, with the chase camera behind it.
struct Crash {
    GameFixture f;
    GameObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::CarCamera* camera = nullptr;
    game::ImpactFeedback* feedback = nullptr;

    Crash() {
        f.dt = 0.01;
        f.add_clip("crash");
        GameObject& wall = f.eng.create_object("Building");
        wall.transform().set_position(Vec3(0.0f, 2.0f, 6.0f));
        wall.add_component<engine::BoxCollider>().size = Vec3(40.0f, 4.0f, 1.0f);
        car = &f.eng.create_object("Car");
        car->transform().set_position(Vec3(0.0f, 0.7f, 0.0f));
        body = &car->add_component<engine::Rigidbody>();
        body->mass = 1200.0f;
        body->use_gravity = false;
        GameObject& chassis = level_test::child(f.eng, *car, "Chassis");
        chassis.add_component<engine::BoxCollider>().size = Vec3(1.8f, 1.3f, 4.5f);
        GameObject& rig = f.eng.create_object("CarCamera");
        camera = &rig.add_component<engine::CarCamera>();
        camera->target.reset(car);
        feedback = &car->add_component<game::ImpactFeedback>();
        feedback->camera.reset(camera);
        f.step();
    }
    engine::AudioSource* sound() const {
        return car->get_component_in_children<engine::AudioSource>();
    }
    // Throws the car at `velocity` and gives it `seconds` to meet what is there.
    float largest_shake_after(Vec3 velocity, double seconds = 1.0) {
        body->set_velocity(velocity);
        float largest = 0.0f;
        for (int i = 0; i < static_cast<int>(seconds / f.dt); ++i) {
            f.step();
            largest = std::max(largest, glm::length(camera->shake_offset()));
        }
        return largest;
    }
};

TEST(ImpactFeedback, AHardHitOnABuildingSoundsAndShakes) {
    Crash c;
    ASSERT_NE(c.sound(), nullptr);
    const float shake = c.largest_shake_after(Vec3(0.0f, 0.0f, 20.0f));  // 72 km/h head on
    EXPECT_EQ(c.f.sounds_of("crash"), 1);
    EXPECT_NEAR(c.sound()->volume, 1.0f, 1e-4f);
    EXPECT_GT(shake, 0.1f);
}

TEST(ImpactFeedback, SoftTouchesAndScrapesGiveNothing) {
    const struct {
        const char* what;
        Vec3 velocity;
    } cases[] = {{"creeping into the wall", Vec3(0.0f, 0.0f, 2.0f)},
                 {"scraping along it", Vec3(20.0f, 0.0f, 1.5f)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Crash c;
        const float shake = c.largest_shake_after(k.velocity, 2.5);
        EXPECT_EQ(c.f.sounds_of("crash"), 0);
        EXPECT_FLOAT_EQ(shake, 0.0f);
        // It did reach the wall (else nothing could have been heard anyway).
        EXPECT_GT(c.car->transform().position().z, 2.5f);
    }
}

TEST(ImpactFeedback, AMediumHitIsQuieterThanAHardOne) {
    Crash c;
    const float shake = c.largest_shake_after(Vec3(0.0f, 0.0f, 9.0f));
    EXPECT_EQ(c.f.sounds_of("crash"), 1);
    EXPECT_GT(c.sound()->volume, 0.4f);
    EXPECT_LT(c.sound()->volume, 0.8f);
    EXPECT_GT(shake, 0.02f);
    EXPECT_LT(shake, 0.2f);
}

TEST(ImpactFeedback, TheLevelsGroundVehicleShakesTheChaseCamera) {
    GameFixture f;
    level_test::LevelScene s(f);
    s.start(1, 2);
    f.run_real(1.1);
    s.ctl->Ok_dailoug_pressed();
    GameObject* car = s.player();
    ASSERT_NE(car, nullptr);
    auto* fb = car->get_component<game::ImpactFeedback>();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->camera.get(), s.carCamera->get_component<engine::CarCamera>());
}

}  // namespace
