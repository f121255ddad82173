// A path mover carries a kinematic body through the physics world by its
// transform: trigger volumes see the body arrive, stay while it is paused, and
// leave when it drives on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/path_mover.hpp"
#include "engine/physics/physics.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

struct VolumeLog : engine::Component {
    std::vector<std::string> seen;
    void on_trigger_enter(engine::Collider& o) override { note("enter", o); }
    void on_trigger_exit(engine::Collider& o) override { note("exit", o); }
    void note(const char* what, engine::Collider& o) {
        seen.push_back(std::string(what) + ":" + o.game_object().name);
    }
};

struct Street : testing_support::EngineFixture {
    engine::PhysicsWorld physics{eng};
    VolumeLog* volume = nullptr;
    engine::PathMover* mover = nullptr;

    Street() {
        dt = 0.02;  // one physics step a frame
        auto& v = eng.create_object("Crossing");
        v.transform().set_position({10, 0, 0});
        auto& box = v.add_component<engine::BoxCollider>();
        box.size = Vec3(2.0f);
        box.is_trigger = true;
        volume = &v.add_component<VolumeLog>();

        auto& car = eng.create_object("Traffic");
        car.set_active(false);
        car.add_component<engine::Rigidbody>().is_kinematic = true;
        car.add_component<engine::BoxCollider>().size = Vec3(1.0f);
        mover = &car.add_component<engine::PathMover>();
        mover->points = {{0, 0, 0}, {20, 0, 0}};
        mover->speed = 10.0f;
        car.set_active(true);
    }
};

TEST(PathMoverPhysics, AKinematicBodyFollowsThroughATriggerVolume) {
    Street s;
    s.run_for(0.7);  // the car spans 6.5..7.5 m; the volume starts at 9 m
    EXPECT_TRUE(s.volume->seen.empty());
    s.run_for(0.3);
    EXPECT_EQ(s.volume->seen, std::vector<std::string>{"enter:Traffic"});
    s.run_for(2.0);
    EXPECT_EQ(s.volume->seen, (std::vector<std::string>{"enter:Traffic", "exit:Traffic"}));
    EXPECT_TRUE(s.mover->is_finished());
}

TEST(PathMoverPhysics, APausedBodyStaysInsideUntilResumed) {
    Street s;
    s.run_for(1.0);  // at 10 m: inside
    ASSERT_EQ(s.volume->seen, std::vector<std::string>{"enter:Traffic"});
    s.mover->pause();
    s.run_for(5.0);
    EXPECT_EQ(s.volume->seen, std::vector<std::string>{"enter:Traffic"});
    s.mover->resume();
    s.run_for(1.0);
    EXPECT_EQ(s.volume->seen, (std::vector<std::string>{"enter:Traffic", "exit:Traffic"}));
}

}  // namespace
