// Traffic cars: what stops them, how long they wait once the way is clear, the
// wheels, and jams that must not last for ever.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/game/traffic/street_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using street_test::Car;
using street_test::StreetScene;

// Turn of a wheel about its local x axis, in degrees (0 .. 180).
float wheel_turn(const Car& car) {
    return glm::degrees(glm::angle(car.wheel[0]->transform().local_rotation()));
}

// Where, just inside the sensor of `car`, a blocker is put.
Vec3 ahead_of(const Car& car, float metres = 4.0f) {
    return car.root->transform().position() + Vec3(0, 0, metres);
}

struct Blocker {
    const char* what;
    const char* tag;
    bool trigger;  // the blocker's collider is a trigger volume
    bool stops;
};

class TrafficStops : public StreetScene, public ::testing::WithParamInterface<Blocker> {};

TEST_P(TrafficStops, WaitsWhileInsideAndDrivesOnHalfASecondAfterTheWayClears) {
    const Blocker& b = GetParam();
    Car car = traffic_car("Traffic_1", Vec3(0, 0, 0));
    GameObject& blocker = body_with_tag(b.tag);
    blocker.get_component<engine::BoxCollider>()->is_trigger = b.trigger;
    step(5);
    ASSERT_TRUE(car.mover->is_moving());
    move(blocker, ahead_of(car));
    step();
    const float held_at = car.root->transform().position().z;
    const float wheel_at = wheel_turn(car);
    run_scaled(3.0);
    const float moved = car.root->transform().position().z - held_at;
    if (!b.stops) {
        EXPECT_GT(moved, 10.0f) << b.what;
        EXPECT_FALSE(car.ai->isInTrigger) << b.what;
        return;
    }
    EXPECT_NEAR(moved, 0.0f, 1e-4f) << b.what << ": a blocked car stays put";
    EXPECT_TRUE(car.ai->isInTrigger);
    EXPECT_FLOAT_EQ(wheel_turn(car), wheel_at) << b.what << ": the wheels stand still";

    move(blocker, Vec3(0, 0, -80));  // the way clears
    step();
    EXPECT_FALSE(car.ai->isInTrigger);
    EXPECT_NE(wheel_turn(car), wheel_at) << b.what << ": the wheels spin again at once";
    run_scaled(0.4);
    EXPECT_TRUE(car.mover->is_paused()) << b.what << ": still waiting 0.4 s after";
    run_scaled(0.15);
    EXPECT_TRUE(car.mover->is_moving()) << b.what << ": driving 0.55 s after";
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, TrafficStops,
    ::testing::Values(
        Blocker{"the player's vehicle", "Player", false, true},
        Blocker{"another traffic car", "Traffic", false, true},
        Blocker{"an untagged body", "Untagged", false, false},
        Blocker{"the player's body collider", "Park", false, false},
        Blocker{"a pedestrian's presence (a volume tagged Traffic)", "Traffic", true, true},
        Blocker{"another car's sensor (an untagged volume)", "Untagged", true, false}),
    [](const auto& info) {
        return std::string(info.param.tag) + (info.param.trigger ? "Volume" : "");
    });

TEST_F(StreetScene, AParkedPlayerHoldsTheCarAsLongAsItStays) {
    Car car = traffic_car("Traffic_1", Vec3(0, 0, 0));
    GameObject& player = body_with_tag("Player");
    step(5);
    move(player, ahead_of(car));
    const float held_at = car.root->transform().position().z;
    run_scaled(60.0);
    EXPECT_NEAR(car.root->transform().position().z, held_at, 1e-4f);
    move(player, Vec3(30, 0, 0));
    run_scaled(0.6);
    EXPECT_TRUE(car.mover->is_moving());
}

TEST_F(StreetScene, OneOfTwoBodiesLeavingClearsTheFlagAndTheCarDrivesOn) {
    Car car = traffic_car("Traffic_1", Vec3(0, 0, 0));
    GameObject& player = body_with_tag("Player", Vec3(0, 0, -80));
    GameObject& other = body_with_tag("Traffic", Vec3(0, 0, -90));
    step(5);
    other.transform().set_position(ahead_of(car, 5.0f));
    move(player, ahead_of(car, 3.0f));
    run_scaled(1.0);
    ASSERT_TRUE(car.mover->is_paused());
    const float wheel_at = wheel_turn(car);
    move(player, Vec3(30, 0, 0));  // the other body stays inside
    step();
    EXPECT_FALSE(car.ai->isInTrigger);
    EXPECT_NE(wheel_turn(car), wheel_at);
    run_scaled(0.55);
    EXPECT_TRUE(car.mover->is_moving()) << "a flag, not a count";
}

// The wheels turn by the step, not by the distance: the same 25 degrees a
// physics step at any speed.
TEST_F(StreetScene, WheelsTurnTwentyFiveDegreesAStepAtAnySpeed) {
    for (const float speed : {2.0f, 20.0f}) {
        Car car = traffic_car("Traffic_" + std::to_string(static_cast<int>(speed)),
                              Vec3(speed * 10.0f, 0, 0));
        car.mover->speed = speed;
        step(2);
        for (GameObject* w : car.wheel)
            w->transform().set_local_rotation(engine::identity_rotation());
        step(1);  // one physics step a frame in these scenes
        EXPECT_NEAR(wheel_turn(car), 25.0f, 1e-3f) << speed << " m/s";
        step(2);
        EXPECT_NEAR(wheel_turn(car), 75.0f, 1e-3f) << speed << " m/s";
        EXPECT_NEAR(glm::degrees(glm::angle(car.wheel[3]->transform().local_rotation())), 75.0f,
                    1e-3f);
    }
}

TEST_F(StreetScene, TwoCarsMeetingHeadOnDoNotWaitForEachOtherForEver) {
    Car a = traffic_car("Traffic_A", Vec3(0, 0, 0), 1.0f);
    Car b = traffic_car("Traffic_B", Vec3(0, 0, 30), -1.0f);
    // Both stop the moment they meet, each in the other's sensor; A, first by
    // name, drives on within the same frame, and B follows once A has passed.
    bool b_held = false;
    run_until(10.0, [&] {
        b_held = b_held || b.ai->isInTrigger;
        return false;
    });
    EXPECT_TRUE(b_held) << "the cars met without stopping";
    EXPECT_TRUE(a.mover->is_moving());
    EXPECT_TRUE(b.mover->is_moving());
    EXPECT_GT(a.root->transform().position().z, 30.0f) << "A has driven past B's start";
    EXPECT_LT(b.root->transform().position().z, 0.0f) << "B has driven past A's start";
}

TEST_F(StreetScene, AQueueBehindACarHeldByThePlayerWaitsAndFollows) {
    Car front = traffic_car("Traffic_A", Vec3(0, 0, 8));
    Car back = traffic_car("Traffic_B", Vec3(0, 0, 0));
    GameObject& player = body_with_tag("Player");
    step(3);
    move(player, ahead_of(front));
    run_scaled(20.0);
    EXPECT_TRUE(front.mover->is_paused());
    EXPECT_TRUE(back.mover->is_paused()) << "the queue must not drive through the car ahead";
    const float gap = front.root->transform().position().z - back.root->transform().position().z;
    EXPECT_GT(gap, 4.0f) << "stopped before its bonnet met the car ahead";
    move(player, Vec3(30, 0, 0));
    run_scaled(3.0);
    EXPECT_TRUE(front.mover->is_moving());
    EXPECT_TRUE(back.mover->is_moving());
}

}  // namespace
