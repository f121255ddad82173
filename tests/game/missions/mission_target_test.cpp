// What the active level asks the player to reach next, read from its triggers
// as a car really goes through them: the pick-up, the checkpoints still ahead
// in authored order, then the drop-off, finish or bay; nothing once it ended.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "game/missions/MissionTarget.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::TargetKind;
using missions_test::MissionScene;

// Reduces targets to their object names, so one comparison checks both which targets remain and
// their order. A target without an object becomes "(none)" instead of a null dereference.
std::vector<std::string> names(const std::vector<game::MissionTarget>& targets) {
    std::vector<std::string> out;
    for (const game::MissionTarget& t : targets)
        out.push_back(t.object ? t.object->name : "(none)");
    return out;
}

// The members are initialised in declaration order, and that order matters: controller() must run
// first because the volumes hang under c.level, and vehicle(&c) then registers the car with the
// controller.
struct Ride : MissionScene {
    missions_test::Controller c = controller(1);
    GameObject& pickup = volume("PickUp", {0, 0, 100}, "Untagged", c.level);
    GameObject& drop = volume("Drop", {300, 0, 100}, "Untagged", c.level);
    GameObject& group = object("Checkpoints", true, c.level);
    std::vector<GameObject*> gates;
    missions_test::Vehicle car = vehicle(&c);

    Ride() {
        auto& up = pickup.add_component<game::PickDropTrigger>();
        up.type = game::PickDropTrigger::Type::PickUp;
        up.DropTarget.reset(&drop);
        drop.add_component<game::PickDropTrigger>().type = game::PickDropTrigger::Type::Drop;
        // Although hidden, the drop-off is still expected at the end of the list from the first
        // read, unlike a hidden gate, which is expected to leave it.
        drop.set_active(false);  // shown after the pick-up's scene
        // The arches are parents without a collider of their own. Each gate below one is the
        // volume, placed at x = 0, 100 and 200 with z = 200, so a car inside one gate is far
        // outside the others.
        for (int k = 0; k < 3; ++k) {
            GameObject& arch = object("CheckPoint" + std::to_string(k + 1), true, &group);
            GameObject& gate = volume("Gate" + std::to_string(k + 1),
                                      {100.0f * static_cast<float>(k), 0, 200}, "Untagged", &arch);
            // Lifting the box by 2 m makes its centre differ from the object's origin, which the
            // position check relies on. The 4 m box then spans y = 0 to 4, and the car's 1 m
            // collider at y = 0 reaches up to 0.5, so it still overlaps.
            gate.get_component<engine::BoxCollider>()->center = Vec3(0, 2, 0);
            gate.add_component<game::CheckPointHandler>();
            gates.push_back(&gate);
        }
        c.level_handler->picDropTarget.reset(&pickup);
        c.level_handler->checkpointObject.reset(&group);
        // The stadium is about 14 m from the pick-up, and the market hall about 22 m from the
        // drop-off. Each is some 290 m from the other stop, so the nearest place is never a close
        // call.
        place("the stadium", {10, 0, 90});
        place("the market hall", {290, 0, 120});
        step();
    }
    // The object's name is built from the text given here, and place_object() depends on that.
    // Changing PlaceName::text later does not change the object's name.
    GameObject& place(const std::string& text, Vec3 at) {
        GameObject& o = object("Place " + text);
        o.transform().set_position(at);
        o.add_component<game::PlaceName>().text = text;
        return o;
    }
    // Looks up by the text the place was made with and dereferences the result at once, so a place
    // with that original text must exist.
    GameObject& place_object(const std::string& text) const { return *eng.find("Place " + text); }
    // Reads without running a frame, so a test can change something and see the answer within the
    // same frame.
    std::vector<std::string> remaining() const {
        return names(game::remaining_mission_targets(eng));
    }
};

// Reads the untouched level: the list runs through the kinds in order, and the current target is
// its first entry. The two stops each name a different place, which shows that the nearest one is
// worked out per target.
TEST_F(Ride, PickUpFirstThenTheArchesInOrderThenTheDropOff) {
    EXPECT_EQ(remaining(), (std::vector<std::string>{"PickUp", "Gate1", "Gate2", "Gate3", "Drop"}));
    const auto first = game::current_mission_target(eng);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->kind, TargetKind::PickUp);
    EXPECT_EQ(first->place, "the stadium");
    EXPECT_EQ(game::objective_line(*first), "Pick up the passenger by the stadium");
    const auto all = game::remaining_mission_targets(eng);
    EXPECT_EQ(all.back().kind, TargetKind::DropOff);
    EXPECT_EQ(all.back().place, "the market hall");
    EXPECT_EQ(all[1].kind, TargetKind::Checkpoint);
    // The centre of the arch's volume, not its object's origin on the road.
    EXPECT_NEAR(glm::length(all[1].position - Vec3(0, 2, 200)), 0.0f, 1e-4f);
}

// Takes the real path: the car's "Park" collider enters the volume and the trigger sets its enter
// flag. The pick-up object still exists at this point, so it is the flag and not its removal that
// takes it off the list.
TEST_F(Ride, ThePassengerInMovesOnToTheFirstArch) {
    move(*car.root, pickup.transform().position());
    step();
    ASSERT_TRUE(pickup.get_component<game::PickDropTrigger>()->enter);
    EXPECT_EQ(remaining(), (std::vector<std::string>{"Gate1", "Gate2", "Gate3", "Drop"}));
}

// The car never touches Gate1. Passing Gate2 must drop both, since a gate behind the furthest one
// passed no longer counts as ahead. move() writes the position directly, so the test need not wait
// for the pick-up to finish.
TEST_F(Ride, PassingALaterArchDropsTheOnesBeforeItAtOnce) {
    move(*car.root, pickup.transform().position());
    move(*car.root, gates[1]->transform().position());
    // At once, not when the arch hides itself a second later.
    EXPECT_TRUE(gates[1]->active_in_hierarchy());
    EXPECT_EQ(remaining(), (std::vector<std::string>{"Gate3", "Drop"}));
    move(*car.root, gates[2]->transform().position());
    EXPECT_EQ(remaining(), (std::vector<std::string>{"Drop"}));
    // Long enough for a passed arch to have hidden itself after its second, so the list must hold
    // both while the arches are still shown and after they have gone.
    run_real(1.5);  // the arches are gone: still only the drop-off
    EXPECT_EQ(remaining(), (std::vector<std::string>{"Drop"}));
}

// Tries three reasons for an empty answer in turn: the level ended, its object is hidden, and no
// controller is registered. The first two are undone before the next is tried, so each is tested
// by itself.
TEST_F(Ride, NothingOnceTheLevelEndedOrOutsideALevel) {
    c.gp->level_complete_or_fail_event = true;
    EXPECT_FALSE(game::current_mission_target(eng).has_value());
    c.gp->level_complete_or_fail_event = false;
    c.level->set_active(false);
    EXPECT_TRUE(game::remaining_mission_targets(eng).empty());
    c.level->set_active(true);
    game::Gameplay_Script_Handler::_instance.reset();
    EXPECT_FALSE(game::current_mission_target(eng).has_value());
}

// The triggers behind the targets are found once and kept while the engine's
// structure stands; every change below happens within one frame (no step
// between the two reads) and must show in the very next answer, whether it
// moves the structure or only a trigger's state.
struct Change {
    // Label printed when the case fails; it plays no part in the test.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and reach the scene
    // only through the argument.
    void (*make)(Ride& r);
    // Names expected right after the change, in order. An empty list also means that there must be
    // no current target.
    std::vector<std::string> after;
};

// GoogleTest finds this overload by argument type and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.what;
}

// GoogleTest builds a new fixture for each case, so a change made by one entry cannot leak into
// the next.
class RideChanges : public Ride, public ::testing::WithParamInterface<Change> {};

// The reads before the change are part of the test: they fill whatever is kept between calls, so
// an answer that is not refreshed would show up as the old list.
TEST_P(RideChanges, TheNextAnswerFollowsAtOnce) {
    ASSERT_EQ(remaining(), (std::vector<std::string>{"PickUp", "Gate1", "Gate2", "Gate3", "Drop"}));
    ASSERT_EQ(game::current_mission_target(eng)->object, &pickup);
    GetParam().make(*this);
    EXPECT_EQ(remaining(), GetParam().after);
    // The single-target call must agree with the head of the full list, including when that list
    // is empty.
    const auto first = game::current_mission_target(eng);
    if (GetParam().after.empty()) {
        EXPECT_FALSE(first.has_value());
    } else {
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(first->object->name, GetParam().after.front());
    }
}

// Some entries touch only a flag, a tag or a field, others add, remove or move objects and
// components. Order is checked as well as membership: making the level a parking level removes
// nothing, but moves the two stops behind the gates.
const Change kChanges[] = {
    {"the passenger is in (state only)",
     [](Ride& r) { r.pickup.get_component<game::PickDropTrigger>()->enter = true; },
     {"Gate1", "Gate2", "Gate3", "Drop"}},
    {"an arch is passed (state only)",
     [](Ride& r) { r.gates[1]->get_component<game::CheckPointHandler>()->passed = true; },
     {"PickUp", "Gate3", "Drop"}},
    {"a stop is added",
     [](Ride& r) {
         // Made after the gates and the drop-off, yet expected right after the first pick-up, so
         // the list is grouped by kind and not by order of creation.
         GameObject& extra = r.volume("PickUp2", {0, 0, 400}, "Untagged", r.c.level);
         extra.add_component<game::PickDropTrigger>().type = game::PickDropTrigger::Type::PickUp;
     },
     {"PickUp", "PickUp2", "Gate1", "Gate2", "Gate3", "Drop"}},
    {"a stop's trigger is destroyed",
     [](Ride& r) { r.eng.destroy(*r.pickup.get_component<game::PickDropTrigger>()); },
     {"Gate1", "Gate2", "Gate3", "Drop"}},
    {"a stop moves out of the level",
     [](Ride& r) { r.pickup.transform().set_parent(nullptr); },
     {"Gate1", "Gate2", "Gate3", "Drop"}},
    {"a stop moves into the level",
     [](Ride& r) {
         // Made without a parent, so it is active in the scene but does not belong to the level,
         // and must not be listed yet.
         GameObject& outside = r.volume("PickUp2", {0, 0, 400});
         outside.add_component<game::PickDropTrigger>().type = game::PickDropTrigger::Type::PickUp;
         r.remaining();  // read while it is still outside
         // The new parent is the only difference from the read just before. No object or component
         // is made or destroyed in between.
         outside.transform().set_parent(&r.c.level->transform());
     },
     {"PickUp", "PickUp2", "Gate1", "Gate2", "Gate3", "Drop"}},
    {"a gate is hidden",
     [](Ride& r) { r.gates[0]->set_active(false); },
     {"PickUp", "Gate2", "Gate3", "Drop"}},
    {"an arch's gate is replaced by a passed one",
     [](Ride& r) {
         // The gate object stays active and swaps one kind of checkpoint component for another
         // that is already passed. An answer still based on the old component would go on listing
         // Gate1.
         r.eng.destroy(*r.gates[0]->get_component<game::CheckPointHandler>());
         r.gates[0]->add_component<game::CheckPoints>().passed = true;
     },
     {"PickUp", "Gate2", "Gate3", "Drop"}},
    {"a marker in the level becomes the finish (a tag)",
     [](Ride& r) {
         // Placed directly under the level and not in the checkpoint group. The read happens while
         // it is still untagged, so the tag set afterwards is the only change that can put it at
         // the end as the finish.
         GameObject& line = r.volume("FinishLine", {0, 0, 500}, "Untagged", r.c.level);
         line.add_component<game::CheckPoints>();
         r.remaining();
         line.tag = "finish";
     },
     {"PickUp", "Gate1", "Gate2", "Gate3", "Drop", "FinishLine"}},
    {"the level becomes a parking level (a field)",
     [](Ride& r) { r.c.level_handler->isParking = true; },
     {"Gate1", "Gate2", "Gate3", "PickUp", "Drop"}},
    {"another level is played",
     [](Ride& r) {
         // The first level stays active with its triggers. Expecting the bay alone shows that
         // targets come from the level the controller points at, not from every trigger in the
         // scene.
         GameObject& next = r.object("Level2");
         GameObject& bay = r.volume("Bay", {0, 0, 50}, "Untagged", &next);
         bay.add_component<game::PickDropTrigger>().type = game::PickDropTrigger::Type::Drop;
         r.c.gp->levelHandler.reset(&next.add_component<game::LevelHandler>());
     },
     {"Bay"}},
    {"the level is hidden", [](Ride& r) { r.c.level->set_active(false); }, {}},
};

// Names the cases by index because the labels contain spaces and brackets, which GoogleTest does
// not accept in test names. Inserting an entry in the middle of the table renumbers the cases
// after it.
INSTANTIATE_TEST_SUITE_P(Kept, RideChanges, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// Each target names its nearest place, and the answers are kept while the
// places stand: a place moved (by itself or by its parent), made, hidden,
// destroyed or renamed must show in the next answer. The pick-up stands at
// (0, 0, 100), the stadium 14 m from it, the market hall 290 m.
struct PlaceChange {
    const char* what;
    // Receives a scene whose nearest place has already been read once, so the change meets a kept
    // answer.
    void (*make)(Ride& r);
    // The place the pick-up must name after the change.
    const char* pickup_place;
};

void PrintTo(const PlaceChange& c, std::ostream* os) {
    *os << c.what;
}

class PlaceChanges : public Ride, public ::testing::WithParamInterface<PlaceChange> {};

// Reads once to fill the kept answer, makes the change, then asks through both calls, since the
// single target and the full list must name the same place.
TEST_P(PlaceChanges, ThePickUpNamesTheNearestPlaceAsItStandsNow) {
    ASSERT_EQ(game::current_mission_target(eng)->place, "the stadium");
    GetParam().make(*this);
    const auto first = game::current_mission_target(eng);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->place, GetParam().pickup_place);
    EXPECT_EQ(game::remaining_mission_targets(eng).front().place, GetParam().pickup_place);
}

const PlaceChange kPlaceChanges[] = {
    {"the market hall moves next to the stop",
     [](Ride& r) {
         // One metre from the pick-up at z = 100, against about 14 m for the stadium.
         r.place_object("the market hall").transform().set_position({0, 0, 101});
     },
     "the market hall"},
    {"the stadium's parent takes it away",
     [](Ride& r) {
         // The new parent stands at the origin, so attaching the stadium leaves it where it was,
         // as the check below confirms. Moving the parent by 1000 m then carries the stadium away
         // without its own transform being written.
         GameObject& park = r.object("Park");
         r.place_object("the stadium").transform().set_parent(&park.transform());
         ASSERT_EQ(game::current_mission_target(r.eng)->place, "the stadium");
         park.transform().set_position({1000, 0, 0});
     },
     "the market hall"},
    {"a nearer place is made",
     [](Ride& r) {
         // One metre from the stop, so a newly made place must win over the one already found.
         r.place("the bakery", {0, 0, 99});
     },
     "the bakery"},
    {"the stadium is hidden", [](Ride& r) { r.place_object("the stadium").set_active(false); },
     "the market hall"},
    {"the stadium is destroyed",
     [](Ride& r) {
         r.eng.destroy(r.place_object("the stadium"));
         // Runs a frame after the destroy, so here the answer is read one frame after the change
         // and not within the same frame.
         r.step();
     },
     "the market hall"},
    {"the stadium is renamed",
     [](Ride& r) {
         // Nothing moves and no object changes; only the text differs, so a kept copy of the old
         // name would be caught here.
         r.place_object("the stadium").get_component<game::PlaceName>()->text = "the arena";
     },
     "the arena"},
};

INSTANTIATE_TEST_SUITE_P(Kept, PlaceChanges, ::testing::ValuesIn(kPlaceChanges),
                         [](const ::testing::TestParamInfo<PlaceChange>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// The stop is of type Drop, but the level's parking flag turns the target into a bay. The scene
// has no place objects, so the place is empty and the line ends without a "by" part.
TEST_F(MissionScene, AParkingLevelEndsAtItsBay) {
    missions_test::Controller c = controller(0, true);
    GameObject& bay = volume("ParkingBay", {0, 0, 50}, "Untagged", c.level);
    bay.add_component<game::PickDropTrigger>().type = game::PickDropTrigger::Type::Drop;
    step();
    const auto t = game::current_mission_target(eng);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->kind, TargetKind::Parking);
    EXPECT_EQ(t->place, "");
    EXPECT_EQ(game::objective_line(*t), "Park in the glowing bay");
}

// The dusk chapters: plain arches, then the finish line (3) or the purple zone (5).
class DuskFinish : public MissionScene, public ::testing::WithParamInterface<const char*> {};

TEST_P(DuskFinish, ArchesThenTheTaggedFinish) {
    // Wrapped in std::string so that the text is compared; == on two const char pointers would
    // compare addresses.
    missions_test::Controller c = controller(std::string(GetParam()) == "finish" ? 3 : 5);
    GameObject& group = object("Checkpoints", true, c.level);
    GameObject& arch = volume("Arch", {0, 0, 80}, "Untagged", &group);
    arch.add_component<game::CheckPoints>();
    // Carries the same component as the arch, so what sets it apart is its tag and its position
    // outside the checkpoint group.
    GameObject& finish = volume("FinishLine", {0, 0, 200}, GetParam(), c.level);
    finish.add_component<game::CheckPoints>();
    c.level_handler->checkpointObject.reset(&group);
    step();
    const auto all = game::remaining_mission_targets(eng);
    EXPECT_EQ(names(all), (std::vector<std::string>{"Arch", "FinishLine"}));
    // Stops the test before all[1] is read if the list is too short.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].kind,
              std::string(GetParam()) == "finish" ? TargetKind::Finish : TargetKind::Parking);
}

INSTANTIATE_TEST_SUITE_P(Tags, DuskFinish, ::testing::Values("finish", "ParkingParticle"));

// Builds targets by hand, without a scene. The wording rules covered are that a drop-off says "at"
// where the other kinds say "by", that a checkpoint leaves out its place even when it has one, and
// that an empty place drops the whole phrase.
TEST(ObjectiveLine, NamesThePlaceWhenThereIsOne) {
    struct Case {
        TargetKind kind;
        const char* place;
        bool flying;
        const char* line;
        float height = 2.0f;  // metres: where a car must be, or a ring in the air
    };
    const Case cases[] = {
        {TargetKind::PickUp, "the stadium", false, "Pick up the passenger by the stadium"},
        {TargetKind::DropOff, "the market hall", false,
         "Drop off the passenger at the market hall"},
        {TargetKind::DropOff, "", false, "Drop off the passenger"},
        {TargetKind::Checkpoint, "the tower", false, "Drive through the checkpoint"},
        {TargetKind::Finish, "the tower", false, "Reach the finish by the tower"},
        {TargetKind::Parking, "the school", false, "Park in the glowing bay by the school"},
        {TargetKind::PickUp, "the park", true, "Land on the pick-up pad by the park"},
        {TargetKind::DropOff, "the hospital", true, "Land on the drop-off pad at the hospital"},
        {TargetKind::DropOff, "", true, "Land on the drop-off pad"},
        {TargetKind::Checkpoint, "the tower", true, "Fly through the ring"},
        // A ring high above the street reads as one even when the vehicle drives.
        {TargetKind::Checkpoint, "the tower", false, "Fly through the ring", 36.0f},
        {TargetKind::RideMarker, "the park", false,
         "Drive into a taxi marker by the park for a ride"},
        {TargetKind::FlyMarker, "", false, "Drive into a helicopter marker to fly"},
    };
    for (const Case& c : cases) {
        // Adds the expected line to a failure message, since every case fails at the same
        // statement.
        SCOPED_TRACE(c.line);
        game::MissionTarget t;
        t.kind = c.kind;
        t.place = c.place;
        // Height alone can change the wording: a checkpoint at 2 m is driven through, while one at
        // 36 m reads as a ring although flying is false.
        t.position.y = c.height;
        t.flying = c.flying;
        EXPECT_EQ(game::objective_line(t), c.line);
    }
}

}  // namespace
