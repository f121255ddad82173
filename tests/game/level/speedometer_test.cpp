// The speedometer label follows the driven car's ground speed in whole km/h
// and is empty while the car is not in the player's hands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/ui.hpp"
#include "game/level/Speedometer.hpp"
#include "tests/engine/vehicle/car_fixture.hpp"

namespace {

using game::Speedometer;

TEST(Speedometer, ReadsWholeKilometresPerHour) {
    struct Case {
        float kmh;
        const char* text;
    };
    for (const Case c : {Case{0.0f, "0 km/h"}, Case{47.4f, "47 km/h"}, Case{47.6f, "48 km/h"},
                         Case{89.99f, "90 km/h"}, Case{-0.3f, "0 km/h"}, Case{NAN, "0 km/h"}}) {
        EXPECT_EQ(Speedometer::reading(c.kmh), c.text) << c.kmh;
    }
}

TEST(Speedometer, FollowsTheDrivenCarAndBlanksWhenItIsNotDriven) {
    vehicle_test::CarFixture fx;
    engine::GameObject& hud = fx.eng.create_object("Speed");
    engine::GameObject& backdrop = fx.eng.create_object("Backdrop");
    backdrop.transform().set_parent(&hud.transform(), false);
    auto& text = backdrop.add_component<engine::Text>();
    text.text = "km/h";
    auto& speedometer = hud.add_component<Speedometer>();
    speedometer.label.reset(&text);
    speedometer.panel.reset(&backdrop);
    // Pointing at a part of the car finds the controller on its root.
    speedometer.car.reset(&fx.car->transform().find("Chassis")->game_object());
    fx.step();
    EXPECT_EQ(text.text, "0 km/h");
    EXPECT_TRUE(backdrop.active_self());
    fx.drive(1.0f, 0.0f, 3.0);
    const float kmh = fx.controller->speed_kmh();
    ASSERT_GT(kmh, 20.0f);
    // One frame behind at most: the label is written in the frame's update.
    EXPECT_NEAR(std::stof(text.text), kmh, 1.5f) << text.text;
    EXPECT_NE(text.text.find(" km/h"), std::string::npos);
    fx.controller->can_control = false;
    fx.step();
    EXPECT_EQ(text.text, "");
    EXPECT_FALSE(backdrop.active_self());
    fx.controller->can_control = true;
    fx.step();
    EXPECT_TRUE(backdrop.active_self());
    EXPECT_NE(text.text, "");
}

}  // namespace
