// Trigger volumes: enter / stay / exit counts and order, exact overlap, what
// disabling, deactivating and destroying inside a volume says, compound bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vec3;
using physics_test::PhysicsFixture;

struct Crossing {
    const char* name;
    bool sphere_volume;
    float volume_half;  // half size of the box, or sphere radius
};

void PrintTo(const Crossing& c, std::ostream* os) {
    *os << c.name;
}

class TriggerCrossing : public ::testing::TestWithParam<Crossing> {};

// A small kinematic box slides along X through a volume at the origin, 0.1 m per
// physics step. It overlaps exactly where its centre is within
// volume_half + 0.1 of the volume's centre.
TEST_P(TriggerCrossing, EnterStayExitOnBothSidesInOrder) {
    const Crossing tc = GetParam();
    PhysicsFixture fx;
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    if (tc.sphere_volume) {
        auto& s = volume.add_component<SphereCollider>();
        s.radius = tc.volume_half;
        s.is_trigger = true;
    } else {
        auto& b = volume.add_component<BoxCollider>();
        b.size = Vec3(2.0f * tc.volume_half);
        b.is_trigger = true;
    }
    fx.record(volume);
    GameObject& mover = fx.object("Mover", Vec3(-3.05f, 0.0f, 0.0f));
    auto& rb = mover.add_component<Rigidbody>();
    rb.is_kinematic = true;
    mover.add_component<BoxCollider>().size = Vec3(0.2f);
    fx.record(mover);

    int expected_inside = 0;
    for (int k = 0; k <= 61; ++k) {
        const float x = -3.05f + 0.1f * static_cast<float>(k);
        mover.transform().set_position(Vec3(x, 0.0f, 0.0f));
        if (std::abs(x) < tc.volume_half + 0.1f) ++expected_inside;
        fx.step();
    }
    ASSERT_GT(expected_inside, 0);
    EXPECT_EQ(fx.count("enter:Volume/Mover"), 1u);
    EXPECT_EQ(fx.count("exit:Volume/Mover"), 1u);
    EXPECT_EQ(fx.count("stay:Volume/Mover"), static_cast<std::size_t>(expected_inside));
    EXPECT_EQ(fx.count("enter:Mover/Volume"), 1u);
    EXPECT_EQ(fx.count("stay:Mover/Volume"), static_cast<std::size_t>(expected_inside));
    EXPECT_EQ(fx.count("exit:Mover/Volume"), 1u);

    // The volume's own view: enter, then an unbroken run of stays, then exit.
    std::vector<std::string> seen;
    for (auto& e : fx.events)
        if (e.find(":Volume/") != std::string::npos) seen.push_back(e.substr(0, e.find(':')));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(expected_inside) + 2);
    EXPECT_EQ(seen.front(), "enter");
    EXPECT_EQ(seen.back(), "exit");
    EXPECT_TRUE(std::all_of(seen.begin() + 1, seen.end() - 1, [](auto& s) { return s == "stay"; }));
}

INSTANTIATE_TEST_SUITE_P(Volumes, TriggerCrossing,
                         ::testing::Values(Crossing{"Box", false, 1.0f},
                                           Crossing{"WideBox", false, 1.5f},
                                           Crossing{"Sphere", true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Turned boxes are met where their shapes meet, not their bounds: a box turned
// 45 degrees about Y (a diamond seen from above, corners sqrt(2) from its
// centre) and a small trigger box sliding along X past it, 0.1 m a step.
struct TurnedCrossing {
    const char* name;
    float mover_roll;  // degrees about Z: 45 leads with an edge
    float lane_z;      // where the mover slides
    float reach;       // they overlap exactly while |x| is below this
    Vec3 world_turn;   // degrees: the whole crossing turned (its bounds no longer fit)
};
void PrintTo(const TurnedCrossing& c, std::ostream* os) {
    *os << c.name;
}
class TurnedTriggerCrossing : public ::testing::TestWithParam<TurnedCrossing> {};

TEST_P(TurnedTriggerCrossing, OverlapsExactlyWhereTheShapesMeet) {
    const TurnedCrossing tc = GetParam();
    PhysicsFixture fx;
    const engine::Quat turn = engine::euler(tc.world_turn);
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    volume.transform().set_rotation(turn * engine::euler(0.0f, 45.0f, 0.0f));
    volume.add_component<BoxCollider>().size = Vec3(2.0f);
    fx.record(volume);
    // The sensor of a kinematic body, as a traffic car's.
    GameObject& mover = fx.object("Mover", turn * Vec3(-3.05f, 0.0f, tc.lane_z));
    mover.transform().set_rotation(turn * engine::euler(0.0f, 0.0f, tc.mover_roll));
    mover.add_component<Rigidbody>().is_kinematic = true;
    auto& sensor = mover.add_component<BoxCollider>();
    sensor.size = Vec3(0.2f);
    sensor.is_trigger = true;
    int expected_inside = 0;
    for (int k = 0; k <= 61; ++k) {
        const float x = -3.05f + 0.1f * static_cast<float>(k);
        mover.transform().set_position(turn * Vec3(x, 0.0f, tc.lane_z));
        if (std::abs(x) < tc.reach) ++expected_inside;
        fx.step();
    }
    ASSERT_GT(expected_inside, 0);
    EXPECT_EQ(fx.count("enter:Volume/Mover"), 1u);
    EXPECT_EQ(fx.count("stay:Volume/Mover"), static_cast<std::size_t>(expected_inside));
    EXPECT_EQ(fx.count("exit:Volume/Mover"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Volumes, TurnedTriggerCrossing,
                         ::testing::Values(
                             // Off the centre line: the diamond is narrower there than its bounds
                             // (which reach 1.514 on that lane).
                             TurnedCrossing{"FaceOnAnEdgeOffCentre", 0.0f, 0.5f,
                                            std::sqrt(2.0f) - 0.4f + 0.1f, Vec3(0.0f)},
                             // The mover's edge meets the diamond's upright edge: the axis that
                             // parts them until then is neither box's face normal (turned askew,
                             // nor one of the world's).
                             TurnedCrossing{"EdgeOnEdge", 45.0f, 0.0f,
                                            std::sqrt(2.0f) + 0.1f * std::sqrt(2.0f), Vec3(0.0f)},
                             TurnedCrossing{"EdgeOnEdgeAskew", 45.0f, 0.0f,
                                            std::sqrt(2.0f) + 0.1f * std::sqrt(2.0f),
                                            Vec3(20.0f, 30.0f, 0.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Inside the bounding box of a sphere volume, near its corner, but outside the
// sphere itself: nothing fires until the shapes really overlap.
TEST(TriggerOverlap, SphereCornerOfItsBoundingBoxIsOutside) {
    PhysicsFixture fx;
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    auto& s = volume.add_component<SphereCollider>();
    s.radius = 1.0f;
    s.is_trigger = true;
    fx.record(volume);
    // Centre 0.85 * sqrt(2) = 1.20 m away: well outside radius 1 + 0.1.
    GameObject& mover = fx.object("Mover", Vec3(0.85f, 0.85f, 0.0f));
    mover.add_component<Rigidbody>().is_kinematic = true;
    mover.add_component<SphereCollider>().radius = 0.1f;
    fx.step(5);
    EXPECT_TRUE(fx.events.empty());
    // 0.7 * sqrt(2) = 0.99 m: overlapping now.
    mover.transform().set_position(Vec3(0.7f, 0.7f, 0.0f));
    fx.step();
    EXPECT_EQ(fx.count("enter:Volume/Mover"), 1u);
    EXPECT_EQ(fx.count("stay:Volume/Mover"), 1u);
}

enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DisableVolume };
struct LeaveCase {
    const char* name;
    Leave how;
    std::size_t volume_exits;  // what the volume hears
    std::size_t mover_exits;   // what the mover's object hears
    std::size_t stays;         // a destroy waits for the end of the frame
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeavingInside : public ::testing::TestWithParam<LeaveCase> {};

// Disabling or deactivating inside a volume closes the pair with an exit at the
// next step, to whoever is still there to hear it; destroying closes it
// silently.
TEST_P(LeavingInside, ExitsOnlyForDisableAndDeactivate) {
    const LeaveCase tc = GetParam();
    PhysicsFixture fx;
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    auto& vb = volume.add_component<BoxCollider>();
    vb.size = Vec3(4.0f);
    vb.is_trigger = true;
    fx.record(volume);
    GameObject& mover = fx.object("Mover", Vec3(0.0f));
    mover.add_component<Rigidbody>().is_kinematic = true;
    auto& mc = mover.add_component<BoxCollider>();
    fx.record(mover);
    fx.step(3);
    ASSERT_EQ(fx.count("enter:Volume/Mover"), 1u);
    ASSERT_EQ(fx.count("stay:Volume/Mover"), 3u);
    fx.events.clear();

    switch (tc.how) {
        case Leave::DisableCollider:
            mc.set_enabled(false);
            break;
        case Leave::DeactivateObject:
            mover.set_active(false);
            break;
        case Leave::DestroyObject:
            fx.eng.destroy(mover);
            break;
        case Leave::DisableVolume:
            vb.set_enabled(false);
            break;
    }
    fx.step(3);
    EXPECT_EQ(fx.count("exit:Volume/Mover"), tc.volume_exits);
    EXPECT_EQ(fx.count("exit:Mover/Volume"), tc.mover_exits);
    EXPECT_EQ(fx.count("stay:Volume/Mover") + fx.count("stay:Mover/Volume"), tc.stays);
    EXPECT_EQ(fx.count("enter:Volume/Mover"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingInside,
    ::testing::Values(LeaveCase{"DisableCollider", Leave::DisableCollider, 1, 1, 0},
                      LeaveCase{"DeactivateObject", Leave::DeactivateObject, 1, 0, 0},
                      LeaveCase{"DestroyObject", Leave::DestroyObject, 0, 0, 2},
                      LeaveCase{"DisableVolume", Leave::DisableVolume, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LeavingInside, ReenabledColliderEntersAgain) {
    PhysicsFixture fx;
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    auto& vb = volume.add_component<BoxCollider>();
    vb.size = Vec3(4.0f);
    vb.is_trigger = true;
    fx.record(volume);
    GameObject& mover = fx.object("Mover", Vec3(0.0f));
    mover.add_component<Rigidbody>().is_kinematic = true;
    auto& mc = mover.add_component<BoxCollider>();
    fx.step(2);
    mc.set_enabled(false);
    fx.step(2);
    mc.set_enabled(true);
    fx.step(2);
    EXPECT_EQ(fx.events, (std::vector<std::string>{"enter:Volume/Mover", "stay:Volume/Mover",
                                                   "stay:Volume/Mover", "exit:Volume/Mover",
                                                   "enter:Volume/Mover", "stay:Volume/Mover",
                                                   "stay:Volume/Mover"}));
}

// A handler that switches the other collider off (collecting a pick-up once).
class Collector : public engine::Component {
public:
    int collected = 0;
    void on_trigger_stay(engine::Collider& other) override {
        ++collected;
        other.set_enabled(false);
    }
};

TEST(TriggerHandlers, DisablingTheOtherColliderInStayCollectsOnce) {
    PhysicsFixture fx;
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    auto& vb = volume.add_component<BoxCollider>();
    vb.size = Vec3(4.0f);
    vb.is_trigger = true;
    auto& collector = volume.add_component<Collector>();
    fx.record(volume);
    GameObject& coin = fx.object("Coin", Vec3(0.0f));
    coin.add_component<Rigidbody>().is_kinematic = true;
    coin.add_component<SphereCollider>();
    fx.step(5);
    EXPECT_EQ(collector.collected, 1);
    EXPECT_EQ(fx.count("exit:Volume/Coin"), 1u);
}

// A handler that collects only pick-ups (tagged "start"), as a stunt zone does.
class PickUpCollector : public engine::Component {
public:
    int collected = 0;
    void on_trigger_stay(engine::Collider& other) override {
        if (!other.game_object().compare_tag("start")) return;
        ++collected;
        other.set_enabled(false);
    }
};

// A pick-up standing in a static volume: awake, it is collected at once; asleep
// from the start, only once a moving body has touched it. Asleep it does not fall.
TEST(TriggerHandlers, ASleepingPickUpIsCollectedOnlyOnceTouched) {
    for (const bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        PhysicsFixture fx;
        GameObject& volume = fx.object("Volume", Vec3(0.0f));
        auto& vb = volume.add_component<BoxCollider>();
        vb.size = Vec3(10.0f, 4.0f, 10.0f);
        vb.is_trigger = true;
        auto& collector = volume.add_component<PickUpCollector>();
        GameObject& coin = fx.object("Coin", Vec3(0.0f, 1.0f, 0.0f));
        coin.tag = "start";
        auto& cb = coin.add_component<Rigidbody>();
        cb.mass = 5.0f;
        cb.start_asleep = asleep;
        coin.add_component<SphereCollider>().radius = 0.5f;
        GameObject& car = fx.object("Car", Vec3(0.0f, 1.0f, -9.0f));
        car.add_component<Rigidbody>().is_kinematic = true;
        car.add_component<BoxCollider>().size = Vec3(1.8f, 1.0f, 4.0f);
        fx.step(30);
        EXPECT_EQ(collector.collected, asleep ? 0 : 1);
        if (asleep) {
            EXPECT_TRUE(cb.is_sleeping());
            EXPECT_FLOAT_EQ(coin.transform().position().y, 1.0f);
        }
        // The car drives through the volume at 10 m/s; in its way lies the coin.
        for (int k = 1; k <= 60; ++k) {
            car.transform().set_position(Vec3(0.0f, 1.0f, -9.0f + 0.2f * static_cast<float>(k)));
            fx.step();
        }
        EXPECT_EQ(collector.collected, 1);
    }
}

// The player's vehicle: the rigid body on the root, colliders two levels below.
TEST(CompoundBody, ChildCollidersReportToTheirObjectAndTheBodyObject) {
    PhysicsFixture fx;
    GameObject& volume = fx.object("Stop", Vec3(0.0f, 0.0f, 10.0f));
    auto& vb = volume.add_component<BoxCollider>();
    vb.size = Vec3(4.0f, 4.0f, 2.0f);
    vb.is_trigger = true;
    fx.record(volume);

    GameObject& root = fx.object("Car", Vec3(0.0f));
    auto& rb = root.add_component<Rigidbody>();
    rb.is_kinematic = true;
    fx.record(root);
    GameObject& model = fx.eng.create_object("Model");
    model.transform().set_parent(&root.transform(), false);
    GameObject& park = fx.eng.create_object("ParkBox");
    park.tag = "Park";
    park.transform().set_parent(&model.transform(), false);
    park.add_component<BoxCollider>().size = Vec3(1.8f, 1.5f, 4.5f);
    fx.record(park);

    for (int k = 0; k < 60; ++k) {
        root.transform().set_position(Vec3(0.0f, 0.0f, 0.3f * static_cast<float>(k)));
        fx.step();
    }
    EXPECT_EQ(fx.count("enter:Stop/ParkBox"), 1u);
    EXPECT_EQ(fx.count("exit:Stop/ParkBox"), 1u);
    EXPECT_EQ(fx.count("enter:ParkBox/Stop"), 1u);
    EXPECT_EQ(fx.count("enter:Car/Stop"), 1u);
    EXPECT_EQ(fx.count("exit:Car/Stop"), 1u);
    // Inside while |z - 10| < 1 + 2.25.
    std::size_t inside = 0;
    for (int k = 0; k < 60; ++k)
        inside += std::abs(0.3f * static_cast<float>(k) - 10.0f) < 3.25f;
    EXPECT_EQ(fx.count("stay:Stop/ParkBox"), inside);
    EXPECT_EQ(fx.count("stay:Car/Stop"), inside);
}

TEST(CompoundBody, TriggerRidingOnABodyIgnoresItsOwnBody) {
    PhysicsFixture fx;
    GameObject& car = fx.object("Traffic", Vec3(0.0f));
    car.add_component<Rigidbody>().is_kinematic = true;
    car.add_component<BoxCollider>().size = Vec3(2.0f, 1.5f, 4.5f);
    GameObject& sensor = fx.eng.create_object("Sensor");
    sensor.transform().set_parent(&car.transform(), false);
    sensor.transform().set_local_position(Vec3(0.0f, 0.0f, 3.0f));
    auto& sc = sensor.add_component<BoxCollider>();
    sc.size = Vec3(2.0f, 1.5f, 3.0f);  // reaches back into the car's own box
    sc.is_trigger = true;
    fx.record(sensor);
    GameObject& other = fx.object("Other", Vec3(0.0f, 0.0f, 30.0f));
    other.add_component<Rigidbody>().is_kinematic = true;
    other.add_component<BoxCollider>();
    fx.step(3);
    EXPECT_TRUE(fx.events.empty());
    // The sensor rides on the car: moving the car brings it over the other car.
    car.transform().set_position(Vec3(0.0f, 0.0f, 27.0f));
    fx.step();
    EXPECT_EQ(fx.count("enter:Sensor/Other"), 1u);
}

TEST(StaticVolumes, StaticCollidersNeverMeetStaticTriggers) {
    PhysicsFixture fx;
    GameObject& volume = fx.object("Volume", Vec3(0.0f));
    auto& vb = volume.add_component<BoxCollider>();
    vb.size = Vec3(4.0f);
    vb.is_trigger = true;
    fx.record(volume);
    GameObject& wall = fx.object("Wall", Vec3(0.0f));
    wall.add_component<BoxCollider>();
    fx.record(wall);
    fx.step(3);
    EXPECT_TRUE(fx.events.empty());
}

}  // namespace
