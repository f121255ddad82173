// Pedestrians: a hit costs 50 coins of the reward in chapter 0 and the third
// fails the level 2.5 s after it; a pedestrian counts once.
#include <gtest/gtest.h>

#include "game/progress/GameConstants.hpp"
#include "game/progress/keys.hpp"

#include "tests/game/traffic/street_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using street_test::StreetScene;

// One row of the table: the chapter, how many of the three walkers are driven into, and what must
// follow. casualties is separate from pedestrians_hit because outside chapter 0 the rows expect
// hits that are not counted, as in Hits{1, 3, 0, false}.
struct Hits {
    int chapter;
    int pedestrians_hit;
    int casualties;  // counted by the level controller
    bool fails;      // 2.5 s after the last hit
};

class PedestrianHits : public StreetScene, public ::testing::WithParamInterface<Hits> {};

// Drives into the first pedestrians_hit walkers one after another, then checks the count, the
// reward and the moment of failure in that order. The reward has to be read before the clock runs
// on, because the later checks let the failure happen.
TEST_P(PedestrianHits, CountInChapterZeroAndTheThirdFailsTheLevel) {
    const Hits& h = GetParam();
    missions_test::Controller c = controller(h.chapter);
    missions_test::Vehicle car = vehicle(&c);
    std::vector<GameObject*> people;
    // Starts are 40 m apart while a walk is 20 m long, so no walker reaches the next one's ground
    // and a hit on one is not a hit on another.
    for (int i = 0; i < 3; ++i)
        people.push_back(&pedestrian("Walker" + std::to_string(i), Vec3(40.0f * i, 0, 20)));
    step(3);
    for (int i = 0; i < h.pedestrians_hit; ++i) {
        GameObject& p = *people[static_cast<std::size_t>(i)];
        // The position is read at the moment of the move because the walkers are on the move
        // themselves. The three steps give the physics time to report the overlap before the car
        // is taken away to z -50.
        move(*car.root, p.transform().position());
        step(3);
        move(*car.root, Vec3(0, 0, -50));
        // These three hold for every row, so a pedestrian reacts to a hit in chapters 1 and 3 too,
        // where no casualty is counted.
        EXPECT_TRUE(p.get_component<game::CharacterAnimScript>()->once);
        EXPECT_TRUE(p.get_component<engine::LegacyAnimation>()->is_playing("death"));
        EXPECT_FALSE(p.get_component<engine::PathMover>()->is_moving()) << "the walk stops";
        // The hits come well apart, so the last one alone decides the failure's moment.
        if (i + 1 < h.pedestrians_hit) run_real(3.0);
    }
    EXPECT_EQ(c.gp->civilainCasualityCount, h.casualties);
    // The reward a completion would pay now.
    store.set_int(game::keys::XPCoins, 0);
    // The balance was set to 0 just before, so it now holds this payment alone: three casualties
    // leave 500 - 150 = 350, while three hits in chapter 1 leave the full 500.
    game::GameConstants::addCoins();
    EXPECT_EQ(store.get_int(game::keys::XPCoins, 0), 500 - 50 * h.casualties);
    // Real time: the failure slows the world to a near stop.
    run_real(2.3);
    // The two waits put the 2.5 s between them, at 2.3 s and 2.6 s. The few frames stepped since
    // the last hit count as well, so the first wait needs the slack it has.
    EXPECT_FALSE(c.completed()) << "not before 2.5 s";
    run_real(0.3);
    // completed() stands for the end of the level, failure included: the row with three casualties
    // expects true here.
    EXPECT_EQ(c.completed(), h.fails);
    // Walkers were hit in index order, so those below pedestrians_hit are gone and the rest still
    // stand. In the row for chapter 1 all three are gone though none was counted.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(people[static_cast<std::size_t>(i)]->active_self(), i >= h.pedestrians_hit)
            << "a hit pedestrian is gone 2.5 s later";
}

INSTANTIATE_TEST_SUITE_P(Chapters, PedestrianHits,
                         ::testing::Values(Hits{0, 1, 1, false}, Hits{0, 2, 2, false},
                                           Hits{0, 3, 3, true}, Hits{1, 3, 0, false},
                                           Hits{3, 1, 0, false}));

// The passes follow one another within a few frames, well before a hit pedestrian is removed, so
// it is still there for the second and third pass. Chapter 0 is needed, since only a chapter that
// counts hits could show a double count.
TEST_F(StreetScene, APedestrianCountsOnceHoweverOftenItIsHit) {
    missions_test::Controller c = controller(0);
    missions_test::Vehicle car = vehicle(&c);
    GameObject& p = pedestrian("Walker", Vec3(0, 0, 20), false);
    step(3);
    for (int pass = 0; pass < 3; ++pass) {
        move(*car.root, p.transform().position());
        step(2);
        move(*car.root, Vec3(0, 0, -50));
    }
    EXPECT_EQ(c.gp->civilainCasualityCount, 1);
}

struct Passer {
    const char* what;
    const char* tag;
    bool kinematic_body;  // else a body-less static collider
    bool trigger;
};

class PedestrianIgnores : public StreetScene, public ::testing::WithParamInterface<Passer> {};

// No player vehicle is built here, so the moved object is the one thing that could set off a hit.
// It starts 40 m from the pedestrian and is then put right on top of it.
TEST_P(PedestrianIgnores, WhatIsNotThePlayersBody) {
    const Passer& w = GetParam();
    missions_test::Controller c = controller(0);
    GameObject& p = pedestrian("Walker", Vec3(0, 0, 20), false);
    GameObject& thing = object("Thing");
    thing.tag = w.tag;
    thing.transform().set_position(Vec3(0, 0, 60));
    if (w.kinematic_body) {
        auto& rb = thing.add_component<engine::Rigidbody>();
        rb.is_kinematic = true;
        rb.use_gravity = false;
    }
    auto& box = thing.add_component<engine::BoxCollider>();
    box.is_trigger = w.trigger;
    // A 4 m cube centred on the pedestrian encloses its 1 x 2 x 1 m box, so a missing reaction
    // cannot come from a missed overlap.
    box.size = Vec3(4.0f);
    step(3);
    move(thing, p.transform().position());
    step(3);
    EXPECT_FALSE(p.get_component<game::CharacterAnimScript>()->once) << w.what;
    EXPECT_EQ(c.gp->civilainCasualityCount, 0) << w.what;
}

INSTANTIATE_TEST_SUITE_P(Passers, PedestrianIgnores,
                         ::testing::Values(Passer{"a traffic car", "Traffic", true, false},
                                           Passer{"a traffic car's sensor", "Untagged", true, true},
                                           Passer{"a checkpoint arch", "Untagged", false, true},
                                           Passer{"the pavement", "Untagged", false, false}),
                         [](const auto& info) {
                             // Test names must be unique within the suite, and three rows share
                             // the tag "Untagged". Body or Static and the Volume suffix tell them
                             // apart, as in UntaggedBodyVolume and UntaggedStatic; a new row
                             // repeating all three values would clash.
                             return std::string(info.param.tag) +
                                    (info.param.kinematic_body ? "Body" : "Static") +
                                    (info.param.trigger ? "Volume" : "");
                         });

TEST_F(StreetScene, APedestrianNotTaggedPassengerCannotBeHit) {
    missions_test::Controller c = controller(0);
    missions_test::Vehicle car = vehicle(&c);
    GameObject& p = pedestrian("Walker", Vec3(0, 0, 20), false);
    // The same move as a counted hit in chapter 0, with the tag as the one difference.
    p.tag = "Untagged";
    step(3);
    move(*car.root, p.transform().position());
    step(3);
    EXPECT_EQ(c.gp->civilainCasualityCount, 0);
    EXPECT_TRUE(p.active_self());
}

}  // namespace
