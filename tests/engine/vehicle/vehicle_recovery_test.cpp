// Recovery: a car on its side or roof, or stuck with the throttle held, for
// 3 s, or fallen below the world, is put back upright and at rest: on the
// nearest street (right-hand lane, heading the way it was going) when there is
// a street graph, else where it last stood well. The reset key does it at once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/vehicle/vehicle_recovery.hpp"
#include "tests/engine/vehicle/car_fixture.hpp"

namespace {

using engine::RecoveryReason;
using engine::Vec3;
using vehicle_test::CarFixture;

struct RecoveryFixture : CarFixture {
    engine::VehicleRecovery* recovery = nullptr;
    RecoveryFixture() {
        recovery = &car->add_component<engine::VehicleRecovery>();
        recovery->input = &input;
        step();
    }
    // A straight street along x from -100 to 100 at z = 0 (14 m wide).
    void add_street() {
        engine::GameObject& streets = eng.create_object("Streets");
        auto& graph = streets.add_component<engine::StreetGraph>();
        graph.nodes = {Vec3(-100.0f, 0.0f, 0.0f), Vec3(100.0f, 0.0f, 0.0f)};
        graph.edges = {engine::StreetEdge{0, 1, 7.0f}};
    }
    void place(Vec3 p, float yaw, float roll) {
        car->transform().set_position_and_rotation(
            p, glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) *
                   glm::angleAxis(glm::radians(roll), Vec3(0, 0, 1)));
        body->set_velocity(Vec3(0.0f));
        body->set_angular_velocity(Vec3(0.0f));
    }
    // After a recovery: upright, at rest, and it settles on its wheels.
    void expect_put_back_well() {
        EXPECT_GT(upright(), 0.99f);
        EXPECT_LT(glm::length(body->velocity()), 0.5f);
        run_for(1.5);
        EXPECT_GT(upright(), 0.98f);
        EXPECT_EQ(controller->wheels_on_ground(), 4);
        EXPECT_LT(controller->speed_kmh(), 1.0f);
    }
};

struct TipCase {
    const char* name;
    float roll;   // degrees about the car's length
    bool tipped;  // counts as on its side or roof
};
void PrintTo(const TipCase& c, std::ostream* os) {
    *os << c.name;
}
class Tipped : public ::testing::TestWithParam<TipCase> {};

TEST_P(Tipped, AfterThreeSecondsOnItsSideOrRoofTheCarIsPutBack) {
    const TipCase c = GetParam();
    RecoveryFixture fx;
    fx.place(Vec3(5.0f, 1.2f, 10.0f), 0.0f, c.roll);
    fx.run_for(2.6);
    EXPECT_EQ(fx.recovery->recoveries(), 0) << "too soon";
    fx.run_for(0.8);
    if (!c.tipped) {
        EXPECT_EQ(fx.recovery->recoveries(), 0);
        return;
    }
    ASSERT_EQ(fx.recovery->recoveries(), 1);
    EXPECT_EQ(fx.recovery->last_reason(), RecoveryReason::Tipped);
    fx.expect_put_back_well();
}

INSTANTIATE_TEST_SUITE_P(Poses, Tipped,
                         ::testing::Values(TipCase{"OnItsSide", 90.0f, true},
                                           TipCase{"OnItsRoof", 180.0f, true},
                                           TipCase{"OnTheOtherSide", -95.0f, true},
                                           TipCase{"Upright", 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Against a wall with the throttle held: stuck. Without a street graph it goes
// back to where it last drove well, before the wall.
TEST(Stuck, ThrottleIntoAWallForThreeSecondsPutsItBackWhereItLastDrove) {
    RecoveryFixture fx;
    engine::GameObject& wall = fx.eng.create_object("Wall");
    wall.transform().set_position(Vec3(0.0f, 1.5f, 12.0f));
    wall.add_component<engine::BoxCollider>().size = Vec3(10.0f, 3.0f, 1.0f);
    fx.input.set_axis("Vertical", 1.0f);
    float stuck_since = 0.0f;  // when the stuck time last began counting
    float seconds = 0.0f;
    for (int i = 0; i < 600 && fx.recovery->recoveries() == 0; ++i) {
        const bool was_stuck = fx.recovery->stuck_seconds() > 0.0f;
        fx.step();
        seconds += static_cast<float>(fx.dt);
        if (!was_stuck && fx.recovery->stuck_seconds() > 0.0f) stuck_since = seconds;
    }
    ASSERT_EQ(fx.recovery->recoveries(), 1);
    EXPECT_EQ(fx.recovery->last_reason(), RecoveryReason::Stuck);
    EXPECT_GT(stuck_since, 1.0f);                    // it drove up to the wall first
    EXPECT_NEAR(seconds - stuck_since, 3.0f, 0.1f);  // then pushed for 3 s
    // Back along the way it came, clear of the wall (its nose is 2.25 m ahead).
    EXPECT_LT(fx.position().z, 11.5f - 2.25f - 1.5f);
    EXPECT_GT(fx.position().z, 0.5f);
    fx.input.set_axis("Vertical", 0.0f);
    fx.expect_put_back_well();
}

// Standing still is no getting stuck: waiting at a stop, on the brake, or
// turning on the spot with the handbrake.
TEST(Stuck, WaitingOrBrakingIsNotStuck) {
    RecoveryFixture fx;
    fx.input.set_axis("Vertical", 0.0f);
    fx.run_for(6.0);
    fx.controller->can_control = false;  // a cutscene, the passenger boarding
    fx.input.set_axis("Vertical", 1.0f);
    fx.run_for(6.0);
    fx.controller->can_control = true;
    fx.input.hold_key("space", true);
    fx.input.set_axis("Vertical", 0.0f);
    fx.run_for(4.0);
    EXPECT_EQ(fx.recovery->recoveries(), 0);
}

TEST(Fell, BelowTheWorldItIsPutBackAtOnce) {
    RecoveryFixture fx;
    fx.drive(1.0f, 0.0f, 2.0);
    fx.drive(0.0f, 0.0f, 0.5);
    const Vec3 drove_to = fx.position();
    fx.place(Vec3(drove_to.x, -6.0f, drove_to.z + 40.0f), 0.0f, 0.0f);
    fx.step(2);
    ASSERT_EQ(fx.recovery->recoveries(), 1);
    EXPECT_EQ(fx.recovery->last_reason(), RecoveryReason::Fell);
    EXPECT_GT(fx.position().y, 0.5f);
    // On the road it drove along, a second or two back, not above where it fell.
    EXPECT_NEAR(fx.position().x, drove_to.x, 0.5f);
    EXPECT_LE(fx.position().z, drove_to.z + 0.1f);
    EXPECT_GT(fx.position().z, 0.5f);
    fx.input.set_axis("Vertical", 0.0f);
    fx.expect_put_back_well();
}

// With a street graph: the nearest street, its right-hand lane, heading the
// way along it closest to the car's own heading.
struct StreetCase {
    const char* name;
    Vec3 at;
    float yaw;          // the car's heading when it tipped, degrees (0 = +z, 90 = +x)
    Vec3 want_forward;  // along the street
    float want_z;       // the right-hand lane of that direction
};
void PrintTo(const StreetCase& c, std::ostream* os) {
    *os << c.name;
}
class OnTheStreet : public ::testing::TestWithParam<StreetCase> {};

TEST_P(OnTheStreet, TippedCarGoesToTheRightHandLaneHeadingItsWay) {
    const StreetCase c = GetParam();
    RecoveryFixture fx;
    fx.add_street();
    fx.place(c.at, c.yaw, 90.0f);
    fx.run_for(3.4);
    ASSERT_EQ(fx.recovery->recoveries(), 1);
    EXPECT_NEAR(fx.position().x, c.at.x, 0.2f);
    EXPECT_NEAR(fx.position().z, c.want_z, 0.2f);
    const Vec3 f = fx.car->transform().forward();
    EXPECT_GT(glm::dot(f, c.want_forward), 0.99f) << f.x << " " << f.y << " " << f.z;
    fx.expect_put_back_well();
}

INSTANTIATE_TEST_SUITE_P(
    Headings, OnTheStreet,
    ::testing::Values(StreetCase{"EastboundOffTheKerb", Vec3(30.0f, 1.0f, 25.0f), 70.0f,
                                 Vec3(1, 0, 0), -3.5f},
                      StreetCase{"WestboundOffTheKerb", Vec3(-40.0f, 1.0f, -20.0f), -100.0f,
                                 Vec3(-1, 0, 0), 3.5f},
                      StreetCase{"AcrossTheStreetLeansEast", Vec3(0.0f, 1.0f, 2.0f), 80.0f,
                                 Vec3(1, 0, 0), -3.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// Where something stands in the right-hand lane (a parked car at the kerb, the
// obstacle the car was stuck on), the car is put where it is clear: the first of
// the other lanes, then a little back or on along the street; never on it.
struct BlockedCase {
    const char* name;
    std::vector<Vec3> obstacles;  // middles of parked-car sized boxes, eastbound lanes
    Vec3 want;                    // where the car goes (x, z)
};
void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.name;
}
class BlockedLane : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(BlockedLane, TheCarGoesWhereTheRoadIsClear) {
    const BlockedCase c = GetParam();
    RecoveryFixture fx;
    fx.add_street();
    for (std::size_t k = 0; k < c.obstacles.size(); ++k) {
        engine::GameObject& parked = fx.eng.create_object("Parked" + std::to_string(k));
        parked.transform().set_position(c.obstacles[k]);
        parked.add_component<engine::BoxCollider>().size = Vec3(4.4f, 1.3f, 1.8f);
    }
    fx.place(Vec3(30.0f, 1.0f, -9.0f), 90.0f, 90.0f);
    fx.run_for(3.4);
    ASSERT_EQ(fx.recovery->recoveries(), 1);
    EXPECT_NEAR(fx.position().x, c.want.x, 0.2f);
    EXPECT_NEAR(fx.position().z, c.want.z, 0.2f);
    fx.expect_put_back_well();
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, BlockedLane,
    ::testing::Values(
        BlockedCase{"NothingInTheWay", {}, Vec3(30.0f, 0.0f, -3.5f)},
        // The kerb lane's parked car reaches into the middle of the right side.
        BlockedCase{"ParkedCarAtTheKerb", {Vec3(31.0f, 0.65f, -5.25f)}, Vec3(30.0f, 0.0f, -1.75f)},
        // Stuck nose to tail on a parked car: put back just as close, it would push
        // into it again.
        BlockedCase{
            "NoseAgainstAParkedCarsTail", {Vec3(34.45f, 0.65f, -5.25f)}, Vec3(30.0f, 0.0f, -1.75f)},
        BlockedCase{"BothLanesTaken",
                    {Vec3(30.0f, 0.65f, -5.25f), Vec3(30.0f, 0.65f, -1.75f)},
                    Vec3(23.0f, 0.0f, -3.5f)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResetKey, PutsTheCarBackAtOnceOnlyWhileItIsDriven) {
    RecoveryFixture fx;
    fx.add_street();
    fx.place(Vec3(10.0f, 0.7f, 30.0f), 60.0f, 0.0f);  // in a yard, facing east-north-east
    fx.run_for(0.5);
    fx.controller->can_control = false;  // in a menu or a cutscene R does nothing
    fx.input.press_key("reset");
    fx.step(2);
    EXPECT_EQ(fx.recovery->recoveries(), 0);
    fx.controller->can_control = true;
    fx.input.press_key("reset");
    fx.step(2);
    ASSERT_EQ(fx.recovery->recoveries(), 1);
    EXPECT_EQ(fx.recovery->last_reason(), RecoveryReason::ResetKey);
    EXPECT_NEAR(fx.position().z, -3.5f, 0.3f);  // eastbound lane
    EXPECT_GT(fx.car->transform().forward().x, 0.99f);
    fx.expect_put_back_well();
    // Put back, it drives on.
    fx.drive(1.0f, 0.0f, 2.0);
    EXPECT_GT(fx.controller->speed_kmh(), 15.0f);
}

// A bad authored value is named once, and the car is left alone (a wait of
// -1 s would otherwise put it back every step).
TEST(Recovery, BadValuesAreNamedOnceAndTheCarIsLeftAlone) {
    engine::LogCapture log;
    RecoveryFixture fx;
    fx.recovery->wait = -1.0f;
    fx.place(Vec3(0.0f, 1.2f, 10.0f), 0.0f, 90.0f);
    fx.run_for(4.0);
    EXPECT_EQ(fx.recovery->recoveries(), 0);
    std::size_t n = 0;
    for (auto& line : log.lines())
        n += line.find("'Car' VehicleRecovery: wait must be positive") != std::string::npos;
    EXPECT_EQ(n, 1u);
    fx.recovery->wait = 3.0f;  // mended, it works again
    fx.run_for(3.5);
    EXPECT_EQ(fx.recovery->recoveries(), 1);
}

TEST(Recovery, IsRegisteredWithItsOperation) {
    CarFixture fx;
    engine::register_vehicle_components(fx.eng.registry());
    const engine::ComponentType* t = fx.eng.registry().find("VehicleRecovery");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->find_operation("Recover"), nullptr);
}

}  // namespace
