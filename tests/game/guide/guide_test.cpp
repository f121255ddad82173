// The guidance on a small ride: a pick-up, one checkpoint arch, a drop-off and
// a street network between them. As the car really goes through the triggers,
// the goal line, the beacon and the minimap's marks move on with the target.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/nav/street_graph.hpp"
#include "game/guide/MinimapGuide.hpp"
#include "game/guide/ObjectiveHud.hpp"
#include "game/guide/TargetBeacon.hpp"
#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "game/missions/PlaceName.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::MapMark;
using engine::MapMarkShape;
using engine::Vec3;
using game::TargetKind;

// Streets: south end A (0, -50) north to B (0, 100) and C (0, 200), east to
// D (300, 200), south to E (300, 100). The pick-up is at B, the arch half way
// along C-D, the drop-off at E: the way from the pick-up to the arch turns at
// C, and from the arch to the drop-off at D.
struct GuidedRide : missions_test::MissionScene {
    missions_test::Controller c = controller(1);
    GameObject& pickup = volume("PickUp", {0, 0, 100}, "Untagged", c.level);
    GameObject& drop = volume("Drop", {300, 0, 100}, "Untagged", c.level);
    GameObject& group = object("Checkpoints", true, c.level);
    GameObject& arch = object("CheckPoint1", true, &group);
    GameObject& gate = volume("Gate1", {150, 0, 200}, "Untagged", &arch);
    missions_test::Vehicle car = vehicle(&c, Vec3(0, 0, -40));

    GameObject& hud = object("ObjectiveLine");
    GameObject& panel = object("Panel", false, &hud);
    engine::Text& text = object("Text", true, &panel).add_component<engine::Text>();
    game::ObjectiveHud& line = hud.add_component<game::ObjectiveHud>();

    GameObject& beacon_rig = object("Beacon");
    GameObject& pillar = object("Pillar", false, &beacon_rig);
    game::TargetBeacon& beacon = beacon_rig.add_component<game::TargetBeacon>();

    engine::Minimap& map = object("MinimapCamera").add_component<engine::Minimap>();
    game::MinimapGuide& guide = object("Guide").add_component<game::MinimapGuide>();

    GuidedRide() {
        auto& up = pickup.add_component<game::PickDropTrigger>();
        up.type = game::PickDropTrigger::Type::PickUp;
        up.DropTarget.reset(&drop);
        drop.add_component<game::PickDropTrigger>().type = game::PickDropTrigger::Type::Drop;
        drop.set_active(false);  // shown after the pick-up's scene
        gate.add_component<game::CheckPointHandler>();
        c.level_handler->picDropTarget.reset(&pickup);
        c.level_handler->checkpointObject.reset(&group);
        place("the stadium", {10, 0, 95});
        place("the market hall", {310, 0, 100});
        place("the tower", {-200, 0, -200});

        auto& streets = object("Streets").add_component<engine::StreetGraph>();
        streets.nodes = {{0, 0, -50}, {0, 0, 100}, {0, 0, 200}, {300, 0, 200}, {300, 0, 100}};
        streets.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};

        line.panel.reset(&panel);
        line.label.reset(&text);
        beacon.beacon.reset(&pillar);
        map.target.reset(car.root);
        guide.minimap.reset(&map);
        car.root->transform().set_euler_angles(Vec3(0, 90, 0));  // facing east
        step();
    }
    void place(const std::string& name, Vec3 at) {
        GameObject& o = object("Place " + name);
        o.transform().set_position(at);
        o.add_component<game::PlaceName>().text = name;
    }
    void pick_up() {
        move(*car.root, pickup.transform().position());
        step();
        ASSERT_TRUE(pickup.get_component<game::PickDropTrigger>()->enter);
    }
    void pass_the_arch() {
        move(*car.root, gate.transform().position());
        step();
    }
    // The marks of targets (every mark but the player's arrow, which comes last).
    std::vector<MapMark> target_marks() const {
        std::vector<MapMark> out = map.marks.marks;
        if (!out.empty() && out.back().shape == MapMarkShape::Arrow) out.pop_back();
        return out;
    }
    bool route_passes(Vec3 node) const {
        return std::any_of(map.marks.route.begin(), map.marks.route.end(),
                           [&](Vec3 p) { return glm::length(p - node) < 1e-3f; });
    }
};

TEST_F(GuidedRide, TheGoalLineFollowsTheTargetAndHidesOnceTheLevelEnded) {
    EXPECT_TRUE(panel.active_self());
    EXPECT_EQ(text.text, "Pick up the passenger by the stadium");
    pick_up();
    EXPECT_EQ(text.text, "Drive through the checkpoint");
    pass_the_arch();
    EXPECT_EQ(text.text, "Drop off the passenger at the market hall");
    c.gp->level_complete_or_fail_event = true;
    step();
    EXPECT_FALSE(panel.active_self());
    EXPECT_EQ(line.line(), "");
}

// A level ends in a routine or a delayed call (after the frame's updates):
// the line is gone in that same frame, not a frame later over the result panel.
TEST_F(GuidedRide, ALevelEndingInADelayedCallClearsTheLineInThatFrame) {
    ASSERT_TRUE(panel.active_self());
    line.invoke("end", 0.0f, [this] { c.gp->level_complete_or_fail_event = true; });
    step();
    EXPECT_FALSE(panel.active_self());
    EXPECT_FALSE(pillar.active_self());
}

TEST_F(GuidedRide, ANewGoalShowsInItsFreshColourThenSettles) {
    run_real(3.0);
    EXPECT_EQ(text.color, line.colour) << "settled after fresh_seconds";
    pick_up();
    EXPECT_NEAR(text.color.b, line.fresh_colour.b, 0.05f) << "the fresh colour at the change";
    run_real(3.0);
    EXPECT_EQ(text.color, line.colour);
}

TEST_F(GuidedRide, TheBeaconStandsUnderTheCurrentTargetOnly) {
    ASSERT_TRUE(pillar.active_self());
    auto on_ground_at = [this](Vec3 where) {
        const Vec3 p = pillar.transform().position();
        EXPECT_NEAR(p.x, where.x, 1e-3f);
        EXPECT_NEAR(p.y, 0.0f, 1e-3f);
        EXPECT_NEAR(p.z, where.z, 1e-3f);
    };
    on_ground_at(pickup.transform().position());
    pick_up();
    on_ground_at(gate.transform().position());
    pass_the_arch();
    on_ground_at(drop.transform().position());
    c.level->set_active(false);  // no level: no target
    step();
    EXPECT_FALSE(pillar.active_self());
}

TEST_F(GuidedRide, TheMapMarksTheCurrentTargetLargeAndPinnedTheOthersSmall) {
    std::vector<MapMark> marks = target_marks();
    ASSERT_EQ(marks.size(), 3u);  // drop-off, arch, pick-up: the current one last, on top
    const MapMark& current = marks.back();
    EXPECT_EQ(current.position, pickup.transform().position());
    EXPECT_TRUE(current.pin_to_edge);
    EXPECT_EQ(current.colour, game::MinimapGuide::colour_of(TargetKind::PickUp));
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        EXPECT_FALSE(marks[i].pin_to_edge);
        EXPECT_LT(marks[i].size, current.size);
    }
    EXPECT_EQ(marks[1].shape, MapMarkShape::Diamond) << "the arch";
    EXPECT_EQ(marks[0].shape, MapMarkShape::Dot) << "the drop-off";

    pick_up();
    marks = target_marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks.back().pin_to_edge);
    EXPECT_EQ(marks.back().shape, MapMarkShape::Diamond);
    EXPECT_NEAR(glm::length(marks.back().position - gate.transform().position()), 0.0f, 1e-3f);
}

TEST_F(GuidedRide, ThePlayerIsAnArrowPointingItsHeading) {
    ASSERT_FALSE(map.marks.marks.empty());
    const MapMark& player = map.marks.marks.back();
    EXPECT_EQ(player.shape, MapMarkShape::Arrow);
    EXPECT_NEAR(player.heading, 90.0f, 1e-3f);
    EXPECT_EQ(player.position, car.root->transform().position());
    car.root->transform().set_euler_angles(Vec3(0, -45, 0));
    step();
    EXPECT_NEAR(map.marks.marks.back().heading, -45.0f, 1e-3f);
}

TEST_F(GuidedRide, TheRouteRunsFromTheCarAlongTheStreetsToTheTarget) {
    const std::vector<Vec3>& route = map.marks.route;
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), car.root->transform().position());
    EXPECT_EQ(route.back(), pickup.transform().position());
    pick_up();
    // From the pick-up to the arch the way turns at C: not a straight line.
    EXPECT_TRUE(route_passes({0, 0, 200}));
    EXPECT_FALSE(route_passes({300, 0, 200}));
    pass_the_arch();
    EXPECT_TRUE(route_passes({300, 0, 200})) << "to the drop-off by way of D";
    EXPECT_EQ(map.marks.route.back(), drop.transform().position());
}

TEST_F(GuidedRide, AFlyingVehicleIsShownTheStraightLineOverTheBlocks) {
    GameObject& heli = object("Helicopter");  // no car controller: it flies
    heli.transform().set_position({40, 30, 100});
    c.gp->carObject.reset(&heli);
    step();
    const std::vector<Vec3> straight = {heli.transform().position(), pickup.transform().position()};
    EXPECT_EQ(map.marks.route, straight);
    c.gp->carObject.reset(car.root);  // back in the car: the streets again
    step();
    EXPECT_GT(map.marks.route.size(), 2u);
}

// In a flight the goal line speaks of pads and rings, and the minimap's way is
// the straight line from the helicopter to the target, over the streets.
// Before the level's vehicle is out (a ground level's opening), the controller's
// isGroundCar still has its default: the goal line stays a driver's.
TEST_F(GuidedRide, BeforeAnyVehicleIsOutTheGoalLineIsADriversOne) {
    c.gp->isGroundCar = false;
    c.gp->carObject.reset(nullptr);
    step();
    EXPECT_EQ(text.text, "Pick up the passenger by the stadium");
}

TEST_F(GuidedRide, AFlightIsGuidedInTheAirStraightToTheTarget) {
    c.gp->isGroundCar = false;
    step();
    EXPECT_EQ(text.text, "Land on the pick-up pad by the stadium");
    EXPECT_EQ(map.marks.route,
              (std::vector<Vec3>{car.root->transform().position(), pickup.transform().position()}));
    pick_up();
    EXPECT_EQ(text.text, "Fly through the ring");
    EXPECT_EQ(map.marks.route,
              (std::vector<Vec3>{car.root->transform().position(), gate.transform().position()}))
        << "not along the streets by C";
    EXPECT_TRUE(pillar.active_self()) << "the beacon stands under the ring";
    EXPECT_FLOAT_EQ(pillar.transform().position().x, gate.transform().position().x);
}

TEST_F(GuidedRide, TheRouteIsRenewedAsTheCarMovesAndGoneWithoutATarget) {
    pick_up();
    // Back at the south end: the way to the arch now starts there.
    car.root->transform().set_position({0, 0, -45});
    step();
    EXPECT_EQ(map.marks.route.front(), Vec3(0, 0, -45));
    EXPECT_TRUE(route_passes({0, 0, 100}));
    c.gp->level_complete_or_fail_event = true;
    step();
    EXPECT_TRUE(map.marks.route.empty());
    EXPECT_EQ(target_marks().size(), 0u);
}

TEST_F(GuidedRide, PlacesAreLabelledAndTheOnesTheTargetsNameStandOut) {
    const auto label = [this](const std::string& name) -> const engine::MapLabel* {
        for (const engine::MapLabel& l : map.marks.labels)
            if (l.text == name) return &l;
        return nullptr;
    };
    const engine::MapLabel* stadium = label("the stadium");
    const engine::MapLabel* tower = label("the tower");
    ASSERT_NE(stadium, nullptr);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(stadium->position, Vec3(10, 0, 95));
    EXPECT_GT(stadium->size, tower->size);
    EXPECT_NE(stadium->colour, tower->colour);
}

}  // namespace
