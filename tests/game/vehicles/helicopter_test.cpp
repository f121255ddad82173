// The helicopter's flight model: the engine force's ramp and cap, the lift
// against height, the stick's dominant axis and its return to centre, hurdle
// hits, and a whole flight on the physics world (take off, climb to the
// ceiling, fly forward, sink and land).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/vehicles/ThrottleKeys.hpp"
#include "tests/game/vehicles/heli_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

using Helicopter = vehicles_test::HeliScene;

constexpr float kStep = 0.02f;  // the fixed step of these scenes

TEST_F(Helicopter, EngineForceRampsByStepAndNeverLeavesZeroToFifty) {
    struct Case {
        const char* what;
        float start;
        float throttle;
        int steps;
        float low, high;  // where the force ends
    } cases[] = {
        {"rises 0.1 a step under throttle", 0.0f, 1.0f, 10, 0.99f, 1.01f},
        {"stops at the last step not above 50", 45.0f, 1.0f, 200, 49.9f, 50.0f},
        {"falls 0.12 a step without throttle", 1.0f, 0.0f, 5, 0.39f, 0.41f},
        {"never goes below 0", 0.2f, 0.0f, 5, 0.0f, 0.0f},
        {"a throttle below 0 acts as 0", 0.3f, -1.0f, 1, 0.17f, 0.19f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ctl->_engineForce = k.start;
        for (int i = 0; i < k.steps; ++i)
            ctl->CustomController(k.throttle, 0.0f, 0.0f);
        EXPECT_GE(ctl->EngineForce(), k.low);
        EXPECT_LE(ctl->EngineForce(), k.high);
    }
}

TEST_F(Helicopter, EngineSoundPitchFollowsTheForceAndTooLargeAForceIsNotStored) {
    struct Case {
        float set;
        float pitch;
        float stored;
    } cases[] = {{20.0f, 0.5f, 20.0f},
                 {48.0f, 1.2f, 48.0f},
                 {60.0f, 1.2f, 48.0f},
                 {-4.0f, 0.0f, -4.0f},
                 {0.0f, 0.0f, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set);
        ctl->SetEngineForce(k.set);
        EXPECT_FLOAT_EQ(engine_sound->pitch, k.pitch);
        EXPECT_FLOAT_EQ(ctl->EngineForce(), k.stored);
    }
}

TEST_F(Helicopter, LiftIsTheEngineForceAtGroundAndFadesToNothingAtTheEffectiveHeight) {
    struct Case {
        float height;
        float lift;  // upward acceleration for an engine force of 10
    } cases[] = {{-5.0f, 10.0f}, {0.0f, 10.0f}, {50.0f, 5.0f}, {100.0f, 0.0f}, {150.0f, 0.0f}};
    ctl->_engineForce = 10.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        heli->transform().set_position(Vec3(0, k.height, 0));
        const float before = body->pending_force().y;
        ctl->LiftProcess();
        EXPECT_NEAR((body->pending_force().y - before) / body->mass, k.lift, 1e-3f);
    }
}

TEST_F(Helicopter, OnlyTheDominantStickAxisMovesAndTheOtherReturnsToCentre) {
    struct Case {
        const char* what;
        Vec3 start;  // x, y of hMove; z != 0: on the ground
        float side, forward;
        float x, y;  // hMove after one step
    } cases[] = {
        {"side wins", {0.0f, 0.0f, 0}, 0.8f, 0.5f, kStep, 0.0f},
        {"back wins", {0.0f, 0.0f, 0}, 0.3f, -0.6f, 0.0f, -kStep},
        {"a tie goes to forward", {0.0f, 0.0f, 0}, 0.5f, 0.5f, 0.0f, kStep},
        {"left, forward returns", {0.0f, 0.5f, 0}, -1.0f, 0.2f, -kStep, 0.5f - kStep},
        {"forward, side returns", {-0.5f, 0.0f, 0}, 0.1f, 1.0f, -0.5f + kStep, kStep},
        {"clamped at full", {1.0f, 0.0f, 0}, 1.0f, 0.0f, 1.0f, 0.0f},
        {"ignored on the ground", {0.0f, 0.0f, 1}, 1.0f, 0.0f, 0.0f, 0.0f},
        {"returns on the ground", {0.3f, -0.3f, 1}, 1.0f, 0.0f, 0.3f - kStep, -0.3f + kStep},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ctl->hMove = {k.start.x, k.start.y};
        ctl->IsOnGround = k.start.z != 0.0f;
        ctl->CustomController(1.0f, k.side, k.forward);
        EXPECT_NEAR(ctl->hMove.x, k.x, 1e-5f);
        EXPECT_NEAR(ctl->hMove.y, k.y, 1e-5f);
    }
}

TEST_F(Helicopter, AReleasedStickStopsWithinOneStepOfCentre) {
    ctl->IsOnGround = false;
    ctl->hMove = {0.37f, -0.61f};
    for (int i = 0; i < 100; ++i)
        ctl->CustomController(1.0f, 0.0f, 0.0f);
    EXPECT_LE(std::abs(ctl->hMove.x), kStep);
    EXPECT_LE(std::abs(ctl->hMove.y), kStep);
}

// Hurdle hits count and cost a quarter of the damage bar only in chapter 0,
// where the fourth fails the level.
TEST_F(Helicopter, HurdleHitsCountAndFailOnlyInChapterZero) {
    struct Case {
        int chapter;
        int count;     // after four hits
        float fill;    // damage bar after four hits
        bool failed4;  // failed at the fourth hit (never before)
    } cases[] = {{2, 0, 1.0f, false}, {0, 4, 0.0f, true}};  // the failure last: it ends the level
    GameObject& crane = object("Crane");
    crane.tag = "hurdles";
    engine::Collision hit;
    hit.game_object = &crane;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chapter);
        game::GameConstants::currentChapter = k.chapter;
        c.gp->hurdleCount = 0;
        damage->fill_amount = 1.0f;
        for (int i = 0; i < 3; ++i)
            ctl->on_contact_start(hit);
        EXPECT_FALSE(c.completed());
        ctl->on_contact_start(hit);
        EXPECT_EQ(c.gp->hurdleCount, k.count);
        EXPECT_NEAR(damage->fill_amount, k.fill, 1e-5f);
        EXPECT_EQ(c.completed(), k.failed4);
    }
}

TEST_F(Helicopter, AContactMakesItGroundedAndItsEndLetsTheStickIn) {
    GameObject& roof = object("Roof");
    engine::Collision touch;
    touch.game_object = &roof;
    ctl->IsOnGround = false;
    ctl->on_contact_start(touch);
    EXPECT_TRUE(ctl->IsOnGround);
    ctl->on_contact_end(touch);
    EXPECT_FALSE(ctl->IsOnGround);
    // Far below the city a contact is not ground.
    heli->transform().set_position(Vec3(0, -80, 0));
    ctl->on_contact_start(touch);
    EXPECT_FALSE(ctl->IsOnGround);
}

TEST_F(Helicopter, TakesOffClimbsUnderTheCeilingFliesForwardAndLands) {
    ctl->EffectiveHeight = 30.0f;
    throttle->set_value(1.0f);
    step(2);  // the first frame may fall short of a whole physics step
    EXPECT_FALSE(ctl->isLanding);
    EXPECT_FALSE(booster->active_self());  // a second after take-off
    run_real(1.1);
    EXPECT_TRUE(booster->active_self());

    float highest = 0.0f;
    for (int i = 0; i < 1250; ++i) {  // 25 s
        step();
        highest = std::max(highest, height());
    }
    // Lift 50 (1 - h / 30) balances gravity near 24 m.
    EXPECT_GT(height(), 15.0f);
    EXPECT_LT(highest, 30.0f);
    EXPECT_FALSE(ctl->IsOnGround);

    const float z0 = heli->transform().position().z;
    stick(0.0f, 1.0f);
    run_real(3.0);
    EXPECT_GT(ctl->hMove.y, 0.9f);
    EXPECT_GT(heli->transform().position().z, z0 + 5.0f);

    stick(0.0f, 0.0f);
    throttle->set_value(0.0f);
    step(2);
    EXPECT_TRUE(ctl->isLanding);
    EXPECT_FALSE(booster->active_self());
    run_real(30.0);
    EXPECT_LT(height(), 1.5f);
    EXPECT_TRUE(ctl->IsOnGround);
    EXPECT_FLOAT_EQ(ctl->EngineForce(), 0.0f);
}

TEST_F(Helicopter, LandingWithinTheFirstSecondLeavesTheBoostersOff) {
    throttle->set_value(1.0f);
    step(2);
    ASSERT_FALSE(ctl->isLanding);
    throttle->set_value(0.0f);
    step(2);
    run_real(1.5);
    EXPECT_TRUE(ctl->isLanding);
    EXPECT_FALSE(booster->active_self());
}

// The keyboard's throttle moves the level controller's slider at its rate and
// stops at the slider's ends.
TEST_F(Helicopter, ThrottleKeysSlideTheThrottleAtTheirRateWithinItsRange) {
    auto& keys = heli->add_component<game::ThrottleKeys>();
    ASSERT_EQ(keys.slider.get(), throttle);
    struct Case {
        float axis;
        float down;  // the pad's left trigger ("ThrottleDown")
        double seconds;
        float low, high;  // the slider's value after
    } cases[] = {{1.0f, 0.0f, 0.5, 0.27f, 0.33f},  {1.0f, 0.0f, 5.0, 1.0f, 1.0f},
                 {-1.0f, 0.0f, 0.5, 0.67f, 0.73f}, {0.0f, 0.0f, 1.0, 0.67f, 0.73f},
                 {0.0f, 1.0f, 0.5, 0.37f, 0.43f},  {1.0f, 1.0f, 1.0, 0.37f, 0.43f},
                 {-1.0f, 0.0f, 5.0, 0.0f, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.axis << " down " << k.down);
        input.set_axis("Throttle", k.axis);
        input.set_axis("ThrottleDown", k.down);
        run_real(k.seconds);
        EXPECT_GE(throttle->value, k.low);
        EXPECT_LE(throttle->value, k.high);
    }
}

}  // namespace
