// How the car answers a person's hands on the keys: the axes ramp (Input's
// drive_axis, as the window's key mapping feeds them), the throttle pulls
// steadily, the brakes stop a city-speed car inside two car lengths, the
// wheels straighten when the key is let go, the handbrake slides the rear,
// reverse is usable, the brake lights show, and kerbs do not roll the car.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/vehicle/car_fixture.hpp"

namespace {

using engine::Vec3;
using vehicle_test::CarFixture;

// Hands on the keys: the axes ramp like the window's keyboard feeds them.
struct HandsFixture : CarFixture {
    void hold(float vertical, float horizontal) {
        input.drive_axis("Vertical", vertical);
        input.drive_axis("Horizontal", horizontal);
    }
    bool reach_by_hand(float kmh) {
        hold(1.0f, 0.0f);
        for (int i = 0; i < 1500 && controller->speed_kmh() < kmh; ++i)
            step();
        return controller->speed_kmh() >= kmh;
    }
    // Steps until the car is at rest; metres travelled along z.
    float stop_distance() {
        const float from = position().z;
        for (int i = 0; i < 500 && controller->forward_speed() > 0.05f; ++i)
            step();
        return position().z - from;
    }
};

TEST(DrivingFeel, ThrottlePullsHardestFromRestThenEases) {
    HandsFixture fx;
    fx.hold(1.0f, 0.0f);
    std::vector<float> speeds{0.0f};
    for (int s = 0; s < 8; ++s) {
        fx.run_for(1.0);
        speeds.push_back(fx.controller->speed_kmh());
    }
    // No "slow then fast": from the second second on, every second adds less.
    for (std::size_t i = 2; i + 1 < speeds.size(); ++i) {
        const float gain = speeds[i + 1] - speeds[i];
        EXPECT_GT(gain, 0.0f) << "second " << i + 1;
        EXPECT_LE(gain, (speeds[i] - speeds[i - 1]) * 1.02f) << "second " << i + 1;
    }
    EXPECT_GT(speeds[1], 10.0f);  // the first second already pulls
    EXPECT_GT(speeds[4], 50.0f);  // city speed in under 4 s
    EXPECT_LT(speeds[2], 50.0f);  // but not at once
}

// A driver at 50 km/h lifts off the throttle and stands on the brake: the
// ramp from +1 to -1 included, the car stops within two car lengths (9 m).
TEST(DrivingFeel, StopsWithinTwoCarLengthsFromFiftyByHand) {
    HandsFixture fx;
    ASSERT_TRUE(fx.reach_by_hand(50.0f));
    fx.hold(-1.0f, 0.0f);
    const float distance = fx.stop_distance();
    RecordProperty("stop_distance_from_50_m", std::to_string(distance));
    EXPECT_LT(distance, 9.5f);
    EXPECT_GT(distance, 4.0f);  // brakes, not a wall
    EXPECT_GT(fx.upright(), 0.95f);
    EXPECT_NEAR(fx.position().x, 0.0f, 0.3f);  // straight, no swerve
}

// Held on the brake through the stop, it stays put a moment before reversing.
TEST(DrivingFeel, BrakingToRestHoldsBeforeTheSamePedalReverses) {
    HandsFixture fx;
    ASSERT_TRUE(fx.reach_by_hand(30.0f));
    fx.hold(-1.0f, 0.0f);
    fx.stop_distance();
    const float stopped_at = fx.position().z;
    fx.run_for(fx.controller->reverse_delay * 0.75);
    EXPECT_NEAR(fx.position().z, stopped_at, 0.1f);
    EXPECT_GT(fx.controller->brake(), 0.9f);
    fx.run_for(2.0);
    EXPECT_LT(fx.controller->forward_speed(), -2.0f);  // now reversing
    EXPECT_LT(fx.position().z, stopped_at - 1.0f);
}

TEST(DrivingFeel, ReverseReachesItsSpeedInAFewSeconds) {
    HandsFixture fx;
    fx.hold(-1.0f, 0.0f);
    fx.run_for(3.0);
    EXPECT_GT(fx.controller->speed_kmh(), 22.0f);
    EXPECT_LT(fx.controller->forward_speed(), 0.0f);
    fx.run_for(5.0);
    EXPECT_GE(fx.controller->speed_kmh(), 25.0f);
    EXPECT_LE(fx.controller->speed_kmh(), 30.0f);
}

// "Steering keeps turning after the key is released": let go, and within a
// fifth of a second the wheels point straight and the car stops turning.
TEST(DrivingFeel, ReleasingSteerStraightensTheWheelsPromptly) {
    HandsFixture fx;
    ASSERT_TRUE(fx.reach_by_hand(30.0f));
    fx.hold(0.4f, 1.0f);
    fx.run_for(0.8);
    ASSERT_GT(fx.controller->steer_angle(), 10.0f);
    fx.hold(0.4f, 0.0f);
    fx.run_for(0.2);
    EXPECT_NEAR(fx.controller->steer_angle(), 0.0f, 0.5f);
    fx.run_for(0.5);
    const float heading = fx.heading();
    fx.run_for(1.0);
    EXPECT_NEAR(fx.heading(), heading, 2.0f);  // driving straight on
}

// The same left turn at 45 km/h with and without the handbrake: held, the
// rear lets go, the car turns further and moves at an angle to its nose.
TEST(DrivingFeel, HandbrakeSlidesTheRearIntoATurn) {
    struct Turn {
        float turned = 0.0f;  // degrees of heading
        float slip = 0.0f;    // largest angle between nose and motion, degrees
    };
    auto turn = [](bool handbrake) {
        HandsFixture fx;
        fx.reach_by_hand(45.0f);
        const float start = fx.heading();
        fx.hold(0.0f, -1.0f);
        fx.input.hold_key("space", handbrake);
        Turn t;
        for (int i = 0; i < 40; ++i) {
            fx.step();
            const Vec3 v = fx.body->velocity();
            const Vec3 f = fx.car->transform().forward();
            if (glm::length(v) > 1.0f) {
                const float c =
                    glm::dot(glm::normalize(Vec3(v.x, 0, v.z)), glm::normalize(Vec3(f.x, 0, f.z)));
                t.slip = std::max(t.slip, glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f))));
            }
        }
        t.turned = start - fx.heading();
        EXPECT_GT(fx.upright(), 0.9f) << (handbrake ? "handbrake" : "no handbrake");
        return t;
    };
    const Turn grip = turn(false);
    const Turn slide = turn(true);
    RecordProperty("slip_with_handbrake_deg", std::to_string(slide.slip));
    EXPECT_GT(slide.turned, grip.turned * 1.3f);
    EXPECT_GT(slide.slip, 15.0f);
    EXPECT_GT(slide.slip, grip.slip * 2.0f);
}

struct LightCase {
    const char* name;
    float vertical;  // held after cruising at 30 km/h (or from rest)
    bool from_rest;
    bool lit;
};
void PrintTo(const LightCase& c, std::ostream* os) {
    *os << c.name;
}
class BrakeLights : public ::testing::TestWithParam<LightCase> {};

TEST_P(BrakeLights, ShowWhileBrakingOrReversing) {
    const LightCase c = GetParam();
    HandsFixture fx;
    engine::GameObject& lamp = fx.eng.create_object("BrakeLights");
    lamp.transform().set_parent(&fx.car->transform(), false);
    fx.controller->brake_lights.reset(&lamp);
    if (!c.from_rest) {
        ASSERT_TRUE(fx.reach_by_hand(30.0f));
    }
    fx.hold(c.vertical, 0.0f);
    fx.run_for(0.5);
    EXPECT_EQ(fx.controller->brake_lights_on(), c.lit);
    EXPECT_EQ(lamp.active_self(), c.lit);
}

INSTANTIATE_TEST_SUITE_P(Pedals, BrakeLights,
                         ::testing::Values(LightCase{"Cruising", 0.6f, false, false},
                                           LightCase{"Coasting", 0.0f, false, false},
                                           LightCase{"Braking", -1.0f, false, true},
                                           LightCase{"GentleBraking", -0.3f, false, true},
                                           LightCase{"Reversing", -1.0f, true, true},
                                           LightCase{"Parked", 0.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Kerbs (15 cm) met at city speed, square and at a slant, with one side only:
// the car bumps over and stays on its wheels.
struct KerbCase {
    const char* name;
    float yaw;  // degrees the kerb's edge is turned from square to the road
    float x;    // offset of the kerb's middle: one side of the car only when large
    float kmh;
};
void PrintTo(const KerbCase& c, std::ostream* os) {
    *os << c.name;
}
class Kerbs : public ::testing::TestWithParam<KerbCase> {};

TEST_P(Kerbs, DoNotRollTheCar) {
    const KerbCase c = GetParam();
    HandsFixture fx;
    engine::GameObject& kerb = fx.eng.create_object("Kerb");
    kerb.transform().set_position(Vec3(c.x, 0.075f, 30.0f));
    kerb.transform().set_rotation(glm::angleAxis(glm::radians(c.yaw), Vec3(0, 1, 0)));
    kerb.add_component<engine::BoxCollider>().size = Vec3(8.0f, 0.15f, 20.0f);
    ASSERT_TRUE(fx.reach_by_hand(c.kmh));
    fx.hold(1.0f, 0.0f);
    float lowest = 1.0f;
    for (int i = 0; i < 150; ++i) {
        fx.step();
        lowest = std::min(lowest, fx.upright());
    }
    RecordProperty("lowest_upright", std::to_string(lowest));
    EXPECT_GT(lowest, 0.85f);  // never tipped past about 30 degrees
    fx.hold(0.0f, 0.0f);
    fx.run_for(1.0);
    EXPECT_GT(fx.upright(), 0.97f);
    EXPECT_GE(fx.controller->wheels_on_ground(), 3);
}

INSTANTIATE_TEST_SUITE_P(AtCitySpeed, Kerbs,
                         ::testing::Values(KerbCase{"Square", 0.0f, 0.0f, 50.0f},
                                           KerbCase{"Slanted", 30.0f, 0.0f, 50.0f},
                                           KerbCase{"LeftWheelsOnly", 0.0f, -4.6f, 50.0f},
                                           KerbCase{"SlantedFast", 20.0f, 0.0f, 75.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
