// The landing pad: a helicopter that flies into its volume loses control at
// once (throttle 0, boosters off, flight model off, in the very step of the
// entry), glides onto the pad's rest pose in 2 s ending turned 90 degrees left
// of it, with the flying camera riding as its child, under a fade of 2 s. A
// body that is not the vehicle's "Park" collider is ignored, and a pad works
// once.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/graphics.hpp"
#include "engine/math/math.hpp"
#include "game/missions/LandingManager.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "tests/game/vehicles/heli_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kPadStep = 0.02f;  // one physics step a frame in these scenes

struct LandingScene : vehicles_test::HeliScene {
    GameObject* pad = nullptr;
    engine::BoxCollider* volume = nullptr;
    engine::MeshRenderer* marker = nullptr;
    GameObject* rest = nullptr;
    GameObject* camera = nullptr;
    game::FollowTargetCamera* follow = nullptr;

    LandingScene() {
        camera = &object("FlyingCamera");
        follow = &camera->add_component<game::FollowTargetCamera>();
        follow->Target.reset(heli);
        c.gp->flyingCamera.reset(camera);

        // The volume hangs 4 m to 8 m above the take-off spot.
        pad = &object("Pad");
        pad->transform().set_position(Vec3(0, 6, 0));
        volume = &pad->add_component<engine::BoxCollider>();
        volume->size = Vec3(12, 4, 12);
        volume->is_trigger = true;
        marker = &pad->add_component<engine::MeshRenderer>();
        rest = &object("Rest");
        rest->transform().set_position(Vec3(5, 8, 7));
        rest->transform().set_euler_angles(Vec3(0, 30, 0));
        // The pad's deck under the rest pose, clear of the climb.
        GameObject& deck = object("Deck");
        deck.transform().set_position(Vec3(5, 7, 9));
        deck.add_component<engine::BoxCollider>().size = Vec3(8, 1, 8);
        auto& landing = pad->add_component<game::LandingManager>();
        landing.targetTransform.reset(rest);
    }

    // Frames with the throttle full until the pad fires (its volume switches
    // off); false when it never did within `seconds`.
    bool climb_into_pad(float seconds) {
        throttle->set_value(1.0f);
        for (float t = 0.0f; t < seconds; t += kPadStep) {
            step();
            if (!volume->enabled()) return true;
        }
        return false;
    }
};

using Landing = LandingScene;

TEST_F(Landing, TheStepOfEntryCutsThrottleBoostersAndFlightThenTheGlideEndsTurnedLeft) {
    heli->tag = "Park";
    ASSERT_TRUE(climb_into_pad(10.0f)) << "never reached the pad; at height " << height();

    // In the step of the entry.
    EXPECT_FLOAT_EQ(throttle->value, 0.0f);
    EXPECT_FALSE(booster->active_self()) << "the boosters were on after the first second";
    EXPECT_FALSE(ctl->enabled());
    EXPECT_FALSE(follow->enabled());
    EXPECT_FALSE(marker->enabled());
    EXPECT_EQ(camera->transform().parent(), &heli->transform()) << "the camera rides along";
    EXPECT_TRUE(c.fade->active_self());

    struct Moment {
        float after;   // seconds after the entry
        bool resting;  // at the rest pose (the glide eases in: 6 cm short at 1.94 s)
        bool fade_on;
    } moments[] = {{1.0f, false, true},
                   {1.5f, false, true},
                   {1.94f, true, true},
                   {2.06f, true, false},
                   {4.0f, true, false}};
    const engine::Quat want =
        engine::euler(Vec3(0.0f, 30.0f + game::LandingManager::kYawTurn, 0.0f));
    float elapsed = 0.0f;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.after);
        while (elapsed + kPadStep / 2 < m.after) {
            step();
            elapsed += kPadStep;
        }
        const float off = glm::length(heli->transform().position() - rest->transform().position());
        const float turn = std::abs(glm::dot(heli->transform().rotation(), want));
        if (m.resting) {
            EXPECT_LT(off, 0.05f) << "not on the rest pose";
            EXPECT_GT(turn, 0.9999f) << "not turned 90 degrees left of the rest pose";
        } else {
            EXPECT_GT(off, 0.1f) << "the glide took less than 2 s";
        }
        EXPECT_EQ(c.fade->active_self(), m.fade_on);
        EXPECT_FALSE(ctl->enabled()) << "the flight model came back";
    }
}

TEST_F(Landing, OnlyTheParkBodyLandsAndAPadLandsOnce) {
    struct Case {
        const char* tag;
        bool lands;
    } cases[] = {{"Player", false}, {"Untagged", false}, {"Park", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        heli->tag = k.tag;
        // Back below the volume with the engine off, then up into it again.
        heli->transform().set_position(Vec3(0, 0.5f, 0));
        body->set_velocity(Vec3(0.0f));
        throttle->set_value(0.0f);
        ctl->_engineForce = 0.0f;
        step(5);
        EXPECT_EQ(climb_into_pad(6.0f), k.lands);
        EXPECT_EQ(ctl->enabled(), !k.lands);
    }
    // Landed: the pad's volume is off, so it never fires again.
    EXPECT_FALSE(volume->enabled());
}

// A camera following nothing (or no helicopter) lands nothing: the pad must
// not take the controls and the HUD away and leave the player stranded.
TEST_F(Landing, WithNoHelicopterFollowedThePadTakesNothingAway) {
    heli->tag = "Park";
    GameObject& other = object("NotAHelicopter");
    struct Case {
        const char* what;
        GameObject* target;
    } cases[] = {{"no target", nullptr}, {"a target without flight", &other}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        follow->Target.reset(k.target);
        heli->transform().set_position(Vec3(0, 0.5f, 0));
        body->set_velocity(Vec3(0.0f));
        EXPECT_FALSE(climb_into_pad(6.0f)) << "the pad switched off";
        EXPECT_TRUE(ctl->enabled());
        EXPECT_TRUE(follow->enabled());
        EXPECT_GT(throttle->value, 0.0f);
        EXPECT_FALSE(c.fade->active_self());
        EXPECT_TRUE(c.controls->active_self()) << "the HUD was hidden";
        EXPECT_EQ(camera->transform().parent(), nullptr);
    }
}

}  // namespace
