// The street network on a small city: a 3 x 3 grid of junctions 100 m apart
// with two streets missing, so the shortest drive has to go round, and an
// island street joined to nothing.
//
//   z=200  6 ---- 7 ---- 8
//          |             |        (7-4 and 3-4 missing)
//   z=100  3      4 ---- 5
//          |      |      |
//   z=0    0 ---- 1 ---- 2          island: 9 ---- 10 at z = 1000
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nav/street_graph.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::StreetEdge;
using engine::StreetGraph;
using engine::Vec3;

constexpr float kTol = 1e-3f;

struct City : ::testing::Test, testing_support::EngineFixture {
    engine::GameObject& holder = eng.create_object("Streets");
    StreetGraph& g = holder.add_component<StreetGraph>();

    City() {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                g.nodes.emplace_back(100.0f * col, 0.0f, 100.0f * row);
        g.nodes.emplace_back(0.0f, 0.0f, 1000.0f);
        g.nodes.emplace_back(100.0f, 0.0f, 1000.0f);
        for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 1},
                                                            {1, 2},
                                                            {4, 5},
                                                            {6, 7},
                                                            {7, 8},
                                                            {0, 3},
                                                            {3, 6},
                                                            {1, 4},
                                                            {2, 5},
                                                            {5, 8},
                                                            {9, 10}})
            g.edges.push_back(StreetEdge{a, b});
    }

    static float length(const std::vector<Vec3>& line) {
        float total = 0.0f;
        for (std::size_t i = 1; i < line.size(); ++i)
            total += glm::length(line[i] - line[i - 1]);
        return total;
    }
};

struct NearestCase {
    Vec3 query;
    int edge;
    float t;
    float distance;
};

TEST_F(City, NearestPointIsOnTheClosestStreetClampedToItsEnds) {
    const NearestCase cases[] = {
        {{30, 0, 4}, 0, 0.3f, 4.0f},         // beside the first street
        {{30, 5, -4}, 0, 0.3f, 4.0f},        // height does not count
        {{-20, 0, -20}, 0, 0.0f, 28.2843f},  // past the grid's corner: clamped to node 0
        {{196, 0, 150}, 9, 0.5f, 4.0f},      // the east column, 5 -> 8
        {{50, 0, 930}, 10, 0.5f, 70.0f},     // the island is nearer than the grid
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "query " << c.query.x << "," << c.query.z);
        const auto p = g.nearest(c.query);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->edge, c.edge);
        EXPECT_NEAR(p->t, c.t, kTol);
        EXPECT_NEAR(p->distance, c.distance, 1e-2f);
        EXPECT_NEAR(p->position.y, 0.0f, kTol);
        const StreetEdge& e = g.edges[static_cast<std::size_t>(p->edge)];
        const Vec3 along = glm::normalize(g.nodes[e.to] - g.nodes[e.from]);
        EXPECT_NEAR(glm::dot(p->direction, along), 1.0f, kTol);
    }
}

TEST_F(City, RouteGoesRoundTheMissingStreetsThroughJunctions) {
    // From the street 3-6 (x = 0, z = 150) to the street 4-5 (x = 130, z = 100):
    // 3-4 is missing, so the drive is down to 0, along to 1, up to 4, on to the goal.
    const std::vector<Vec3> line = g.route({2, 0, 150}, {130, 0, 103});
    const std::vector<Vec3> expected = {{0, 0, 150}, {0, 0, 100},   {0, 0, 0},
                                        {100, 0, 0}, {100, 0, 100}, {130, 0, 100}};
    ASSERT_EQ(line.size(), expected.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(glm::length(line[i] - expected[i]), 0.0f, kTol);
    }
    // The other way, round the top (6, 7, 8, 5), is 420 m; this one is 380 m.
    EXPECT_NEAR(length(line), 380.0f, kTol);
}

// A driver facing along the street: setting off backwards costs the turn.
struct HeadingCase {
    const char* what;
    Vec3 from, heading, to;
    float turn_cost;
    float length;  // of the route taken (the turn's cost is no distance)
    Vec3 second;   // the route's second point: which way it sets off
};

TEST_F(City, RouteForADriverGoesOnAheadUnlessTurningRoundSavesMoreThanTheTurn) {
    const HeadingCase cases[] = {
        // Round the top (6, 7, 8, 5) is 420 m; back down through 0, 1, 4 is 380 m.
        {"facing north, a dear turn: on ahead",
         {2, 0, 150},
         {0, 0, 1},
         {130, 0, 103},
         100.0f,
         420.0f,
         {0, 0, 200}},
        {"facing north, a cheap turn: back",
         {2, 0, 150},
         {0, 0, 1},
         {130, 0, 103},
         30.0f,
         380.0f,
         {0, 0, 100}},
        {"facing south: back is ahead",
         {2, 0, 150},
         {0, 0, -1},
         {130, 0, 103},
         100.0f,
         380.0f,
         {0, 0, 100}},
        {"no heading: the plain shortest",
         {2, 0, 150},
         {0, 0, 0},
         {130, 0, 103},
         100.0f,
         380.0f,
         {0, 0, 100}},
        {"same street behind, a cheap turn: straight back",
         {80, 0, 3},
         {1, 0, 0},
         {20, 0, -3},
         10.0f,
         60.0f,
         {20, 0, 0}},
        // Round the block: on to 1, round through 4 or 2 and back along the top to 0
        // (700 m from node to node), never back along the street it is on.
        {"same street behind, a dear turn: round the block",
         {80, 0, 3},
         {1, 0, 0},
         {20, 0, -3},
         1000.0f,
         740.0f,
         {100, 0, 0}},
        // Back through 3, 0, 1 is 280 m; on ahead through 6, 7, 8, 5, 4 is 520 m.
        // Going up to 6 and straight back down would dodge the turn's cost.
        {"facing north, a very dear turn: no turning round at the junction ahead",
         {2, 0, 150},
         {0, 0, 1},
         {100, 0, 30},
         300.0f,
         520.0f,
         {0, 0, 200}},
        {"same street ahead: straight on",
         {20, 0, 3},
         {1, 0, 0},
         {80, 0, -3},
         1000.0f,
         60.0f,
         {80, 0, 0}},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vec3> line = g.route(c.from, c.to, c.heading, c.turn_cost);
        ASSERT_GE(line.size(), 2u);
        EXPECT_NEAR(length(line), c.length, kTol);
        EXPECT_NEAR(glm::length(line[1] - c.second), 0.0f, kTol);
    }
}

TEST_F(City, RouteEndsOnTheSameStreetAreTwoPoints) {
    const std::vector<Vec3> line = g.route({80, 0, 3}, {20, 0, -3});
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(glm::length(line[0] - Vec3(80, 0, 0)), 0.0f, kTol);
    EXPECT_NEAR(glm::length(line[1] - Vec3(20, 0, 0)), 0.0f, kTol);
}

TEST_F(City, RouteFromAJunctionListsItOnce) {
    const std::vector<Vec3> line = g.route({100, 0, 0}, {200, 0, 50});
    ASSERT_GE(line.size(), 2u);
    for (std::size_t i = 1; i < line.size(); ++i)
        EXPECT_GT(glm::length(line[i] - line[i - 1]), 0.5f) << "point " << i << " repeats";
    EXPECT_NEAR(length(line), 150.0f, kTol);
}

// A driver keeps a route's junctions while it moves along its street and only
// puts in where it now joins the network: that must be the route it would
// search for from there, and a route ending on its own street has none.
TEST_F(City, ARoutesPartsKeptWhileMovingAlongTheStreetGiveTheRouteFromThere) {
    const Vec3 heading(1, 0, 0);
    const Vec3 target(200, 0, 150);  // on 5-8
    std::optional<engine::StreetRoute> kept =
        g.plan(*g.nearest({20, 0, 2}), *g.nearest(target), heading, 150.0f);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->direct);
    ASSERT_EQ(kept->junctions.size(), 3u);  // 1 -> 2 -> 5 -> on to the target
    EXPECT_NEAR(glm::length(kept->junctions[0] - Vec3(100, 0, 0)), 0.0f, kTol);
    EXPECT_NEAR(glm::length(kept->junctions[2] - Vec3(200, 0, 100)), 0.0f, kTol);
    for (const Vec3 at : {Vec3(45, 0, -1), Vec3(99.99995f, 0, 0), Vec3(100, 0, 0)}) {
        kept->from = *g.nearest(at);
        const std::vector<Vec3> fresh = g.route(at, target, heading, 150.0f);
        const std::vector<Vec3> moved = kept->points();
        ASSERT_EQ(moved.size(), fresh.size()) << "from x = " << at.x;
        for (std::size_t i = 0; i < fresh.size(); ++i)
            EXPECT_NEAR(glm::length(moved[i] - fresh[i]), 0.0f, kTol) << "point " << i;
    }

    const std::optional<engine::StreetRoute> same =
        g.plan(*g.nearest({20, 0, 2}), *g.nearest({70, 0, -2}), heading, 150.0f);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->direct);
    EXPECT_TRUE(same->junctions.empty());
    EXPECT_EQ(same->points().size(), 2u);
    EXPECT_FALSE(g.plan(*g.nearest({50, 0, 0}), *g.nearest({50, 0, 1000}), heading, 150.0f));
}

TEST_F(City, NoRouteToAStreetNotJoinedToTheGrid) {
    EXPECT_TRUE(g.route({50, 0, 0}, {50, 0, 1000}).empty());
    EXPECT_TRUE(g.route({50, 0, 1000}, {50, 0, 0}).empty());
}

TEST_F(City, AnEmptyGraphHasNoNearestPointAndNoRoute) {
    g.edges.clear();
    EXPECT_FALSE(g.nearest({0, 0, 0}).has_value());
    EXPECT_TRUE(g.route({0, 0, 0}, {100, 0, 0}).empty());
    EXPECT_EQ(g.check(), "");
}

struct BadCase {
    const char* what;
    StreetEdge edge;
    const char* message;
};

TEST_F(City, CheckNamesTheFirstBrokenStreetAndRoutesLeaveItOut) {
    EXPECT_EQ(g.check(), "");
    const BadCase cases[] = {
        {"unknown to", {1, 11}, "edges[11].to = 11: no such node (11 nodes)"},
        {"negative from", {-1, 2}, "edges[11].from = -1: no such node (11 nodes)"},
        {"a loop", {4, 4}, "edges[11]: from and to are both node 4"},
        {"no width", {3, 4, 0.0f}, "edges[11].half_width: must be a number of metres > 0"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        g.edges.push_back(c.edge);
        EXPECT_EQ(g.check(), c.message);
        // A broken street is never the nearest one (3-4 would be right here).
        const auto p = g.nearest({50, 0, 100});
        ASSERT_TRUE(p.has_value());
        EXPECT_NE(p->edge, 11);
        EXPECT_NEAR(p->distance, 50.0f, kTol);
        g.edges.pop_back();
    }
    g.nodes.emplace_back(100.0f, 3.0f, 1000.0f);  // node 11 on top of node 10
    g.edges.push_back(StreetEdge{10, 11});
    EXPECT_EQ(g.check(), "edges[11]: nodes 10 and 11 are at the same place");
}

TEST_F(City, TheFirstActiveGraphIsFoundAndAnInactiveOneIsNot) {
    EXPECT_EQ(StreetGraph::find(eng), &g);
    holder.set_active(false);
    EXPECT_EQ(StreetGraph::find(eng), nullptr);
}

}  // namespace
