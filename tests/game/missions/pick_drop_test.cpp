// Passenger stops (PickDropTrigger): the vehicle is caught, frozen and aligned;
// a pick-up opens the door in a short cutscene and reveals the drop-off; a
// drop-off ends the level 4.3 s later (in free roam: an advert and a reload);
// a parking stop ends the level 2 s of real time after arrival.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/log.hpp"
#include "engine/ui/ui.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using missions_test::MissionScene;
using Type = game::PickDropTrigger::Type;

// The stop's box is 4 m wide, so it reaches 2 m to each side of this point, and kAway lies far
// outside it.
const Vec3 kStop(10, 0, 0);
const Vec3 kAway(0, 0, -50);

// The scene is made by build() and not in a constructor because chapter, stop type, name and
// layout differ between tests. The pointers stay null until a test calls it.
struct Stops : MissionScene {
    missions_test::Controller c;
    missions_test::Vehicle car;
    GameObject* stop = nullptr;
    game::PickDropTrigger* trigger = nullptr;
    GameObject* cutscene = nullptr;
    GameObject* ground_camera = nullptr;
    GameObject* drop_target = nullptr;
    GameObject* driver = nullptr;
    // Turns false once the stop is destroyed. The raw stop and trigger pointers would dangle then,
    // so tests ask this before touching either.
    engine::Ref<GameObject> stop_alive;

    // The component is added to an active object, and its type and references are filled in
    // afterwards. The frame at the end runs only once everything is wired up, with the car still
    // outside the volume.
    void build(int chapter, Type type, const std::string& name = "PickUpStop", bool parking = false,
               bool layout = true) {
        c = controller(chapter, parking);
        car = vehicle(&c, kAway, layout);
        cutscene = &object("Cutscene", false);
        ground_camera = &object("GroundCamera");
        drop_target = &object("DropTarget", false);
        driver = &object("Passenger", false);
        stop = &volume(name, kStop);
        trigger = &stop->add_component<game::PickDropTrigger>();
        trigger->type = type;
        trigger->Cutscene.reset(cutscene);
        trigger->GroundCamera.reset(ground_camera);
        trigger->DropTarget.reset(drop_target);
        trigger->Driver.reset(driver);
        stop_alive.reset(stop);
        step();
    }
    // Lands inside the volume but about 1.1 m off its centre, so finding the car exactly at kStop
    // afterwards proves that the stop moved it.
    void arrive() { move(*car.root, kStop + Vec3(1.0f, 0.0f, 0.5f)); }
    Vec3 car_forward() const { return car.root->transform().forward(); }
    // Needs the template layout: without it car.door is null.
    bool door_open() const { return car.door->get_bool("Open"); }
    bool controls_shown() const { return c.controls->active_self(); }
};

// Follows a pick-up along scaled time. The waits add up to 0.7, 0.9, 3.6 and 3.9 s, so the door
// must open between the first two marks and the scene must end between the last two.
TEST_F(Stops, PickUpFreezesAlignsAndPlaysTheDoorCutscene) {
    build(1, Type::PickUp);
    arrive();
    EXPECT_FALSE(controls_shown());
    EXPECT_TRUE(c.fade->active_self());
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_NEAR(glm::length(car.root->transform().position() - kStop), 0.0f, 1e-4);
    // The car starts out facing +z, as the stop does, so facing +x means that it was given a
    // quarter turn.
    EXPECT_NEAR(glm::length(car_forward() - Vec3(1, 0, 0)), 0.0f, 1e-4);
    EXPECT_TRUE(cutscene->active_self());
    EXPECT_FALSE(ground_camera->active_self());
    EXPECT_EQ(trigger->Player.get(), car.root);
    EXPECT_EQ(trigger->DoorAnimator.get(), car.door);
    EXPECT_TRUE(trigger->enter);
    // Taken after the car has been aligned, because the door moves with it; this is the position
    // the door must return to.
    const Vec3 door_at = car.door->transform().position();

    run_scaled(0.7);
    EXPECT_FALSE(door_open());
    EXPECT_TRUE(c.fade->active_self());
    run_scaled(0.2);
    EXPECT_TRUE(door_open());
    EXPECT_FALSE(c.fade->active_self());
    // The door swings during the cutscene; it is put back when it closes.
    car.door->transform().set_position(door_at + Vec3(0.5f, 0, 0));

    run_scaled(2.7);
    EXPECT_TRUE(door_open());
    EXPECT_TRUE(stop_alive);
    EXPECT_FALSE(drop_target->active_self());
    run_scaled(0.3);
    EXPECT_FALSE(door_open());
    EXPECT_NEAR(glm::length(car.door->transform().position() - door_at), 0.0f, 1e-4);
    EXPECT_TRUE(ground_camera->active_self());
    EXPECT_FALSE(cutscene->active_self());
    EXPECT_TRUE(controls_shown());
    EXPECT_TRUE(drop_target->active_self());
    // The stop removes itself when its scene ends, so from here on the trigger pointer must not be
    // used.
    EXPECT_FALSE(stop_alive);
    EXPECT_FALSE(car.body->is_kinematic);
    EXPECT_FALSE(c.completed());
}

// The waits add up to 0.9, 2.4, 4.2 and 4.4 s after arrival, which puts the end at 4.3 s between
// the last two. Unlike a pick-up, the door opens first and the cutscene starts later, with the
// controls shown until then.
TEST_F(Stops, DropOffCompletesTheLevelFourPointThreeSecondsAfterArrival) {
    build(1, Type::Drop);
    // Both are switched on beforehand so that the checks after arrival prove that the drop-off
    // clears the weather.
    c.rain->set_enabled(true);
    c.lightning->set_active(true);
    arrive();
    EXPECT_TRUE(driver->active_self());
    EXPECT_FALSE(c.rain->enabled());
    EXPECT_FALSE(c.lightning->active_self());
    EXPECT_TRUE(controls_shown());

    run_scaled(0.9);
    EXPECT_TRUE(door_open());
    EXPECT_FALSE(c.fade->active_self());
    EXPECT_FALSE(cutscene->active_self());
    run_scaled(1.5);
    EXPECT_TRUE(cutscene->active_self());
    EXPECT_FALSE(controls_shown());
    EXPECT_FALSE(ground_camera->active_self());
    run_scaled(1.8);
    EXPECT_FALSE(c.completed());
    EXPECT_TRUE(stop_alive);
    run_scaled(0.2);
    EXPECT_TRUE(c.completed());
    EXPECT_FALSE(cutscene->active_self());
    EXPECT_TRUE(ground_camera->active_self());
    EXPECT_FALSE(stop_alive);
}

// This type ends the level between 0.3 and 0.5 scaled seconds after arrival, as soon as the fade
// goes, and the cutscene object is never shown.
TEST_F(Stops, FirstLevelDropOffCompletesWithoutCutscene) {
    build(0, Type::firstLevelCutScene);
    arrive();
    run_scaled(0.3);
    EXPECT_FALSE(c.completed());
    EXPECT_TRUE(c.fade->active_self());
    run_scaled(0.2);
    EXPECT_TRUE(c.completed());
    EXPECT_FALSE(c.fade->active_self());
    EXPECT_FALSE(cutscene->active_self());
    EXPECT_FALSE(stop_alive);
}

// Chapter 4 is the free-roam case: the level is not completed, and a scene load follows the
// advert. The drop-off runs on scaled time, but the wait between advert and reload is measured in
// real time, about 3 s.
TEST_F(Stops, FreeRoamDropOffShowsAnAdvertAndReloadsTheGameplayScene) {
    build(4, Type::Drop);
    // Counted first so that only loads caused by the drop-off are compared.
    const auto loads_before = records("scene").size();
    arrive();
    run_scaled(4.4);
    EXPECT_TRUE(c.ads_loading->active_self());
    EXPECT_TRUE(ads.saw("show_interstitial 8"));
    EXPECT_FALSE(c.completed());
    run_real(2.8);
    EXPECT_EQ(records("scene").size(), loads_before);
    run_real(0.3);
    ASSERT_EQ(records("scene").size(), loads_before + 1);
    // The fallback of -1 makes a record without an index fail the check.
    EXPECT_EQ(records("scene").back().value("index", -1), 2);
}

// World positions are compared after the catch, so the passenger must end up on the seat as it
// stands once the car has been moved and turned.
TEST_F(Stops, InChapterZeroThePassengerTakesTheSeat) {
    build(0, Type::PickUp);
    arrive();
    EXPECT_NEAR(glm::length(driver->transform().position() - car.seat->transform().position()),
                0.0f, 1e-4);
}

struct TurnCase {
    // Becomes the name of the stop object, the one input that differs between the cases.
    const char* name;
    Vec3 forward;    // the vehicle's forward after the catch (stop faces +z)
    double release;  // scaled seconds the vehicle stays kinematic
};

void PrintTo(const TurnCase& k, std::ostream* os) {
    *os << '"' << k.name << '"';
}

class StopTurn : public Stops, public ::testing::WithParamInterface<TurnCase> {};

// Uses a type that plays no cutscene, so the hold is seen by itself. The release is bracketed by
// 0.1 s on each side: for 4.5 s the car must still be held at 4.4 s and be free at 4.6 s.
TEST_P(StopTurn, TurnsAndHoldsTheVehicleByTheStopsName) {
    const TurnCase& k = GetParam();
    build(1, Type::secondLevelCutScene, k.name);
    arrive();
    EXPECT_NEAR(glm::length(car_forward() - k.forward), 0.0f, 1e-4);
    EXPECT_NEAR(glm::length(car.root->transform().up() - Vec3(0, 1, 0)), 0.0f, 1e-4);
    run_scaled(k.release - 0.1);
    EXPECT_TRUE(car.body->is_kinematic);
    run_scaled(0.2);
    EXPECT_FALSE(car.body->is_kinematic);
}

// "Drop (1)" behaves like any other name, with the +x turn and the 3.8 s hold, so the name must
// match "Drop" exactly to get the opposite turn and the longer hold.
INSTANTIATE_TEST_SUITE_P(Names, StopTurn,
                         ::testing::Values(TurnCase{"Drop", Vec3(-1, 0, 0), 4.5},
                                           TurnCase{"PickUpStop", Vec3(1, 0, 0), 3.8},
                                           TurnCase{"Drop (1)", Vec3(1, 0, 0), 3.8}));

TEST_F(Stops, ASecondLevelStopCatchesOnceAndPlaysNothing) {
    build(1, Type::secondLevelCutScene);
    arrive();
    EXPECT_TRUE(trigger->enter);
    EXPECT_FALSE(cutscene->active_self());
    // Longer than the 3.8 s hold for this name, so the car is free again before it drives away.
    run_scaled(4.0);
    EXPECT_FALSE(c.completed());
    EXPECT_TRUE(stop_alive);
    // Leave and come back: the vehicle is not caught again.
    move(*car.root, kAway);
    // Inside the volume but off its centre. A second catch would pull the car to kStop, so staying
    // here shows that there was none.
    const Vec3 back = kStop + Vec3(1.5f, 0, 1.0f);
    move(*car.root, back);
    step(5);
    EXPECT_FALSE(car.body->is_kinematic);
    EXPECT_NEAR(glm::length(car.root->transform().position() - back), 0.0f, 1e-3);
}

// The parameter is the time scale applied after arrival.
class Parking : public Stops, public ::testing::WithParamInterface<float> {};

TEST_P(Parking, CompletesTwoRealSecondsAfterArrivalHoldingTheVehicle) {
    build(1, Type::Drop, "ParkingSpot", true);
    arrive();
    EXPECT_FALSE(controls_shown());
    // A parking stop marks its catch with once and leaves enter false, the reverse of what the
    // other stops are checked for.
    EXPECT_TRUE(trigger->once);
    EXPECT_FALSE(trigger->enter);
    // At a scale of 0.011, 1.9 real seconds are only about 0.02 scaled ones. A countdown on scaled
    // time would not finish in this test, so passing at both scales shows that the wait uses real
    // time.
    eng.set_time_scale(GetParam());
    run_real(1.9);
    EXPECT_FALSE(c.completed());
    EXPECT_TRUE(stop->active_self());
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_NEAR(glm::length(car.root->transform().position() - kStop), 0.0f, 1e-4);
    run_real(0.2);
    EXPECT_TRUE(c.completed());
    EXPECT_FALSE(c.fade->active_self());
    EXPECT_FALSE(stop->active_self());
    EXPECT_FALSE(cutscene->active_self());
}

INSTANTIATE_TEST_SUITE_P(TimeScales, Parking, ::testing::Values(1.0f, 0.011f));

// The stop is of type PickUp, but in a parking level it still ends the level and reveals no
// drop-off.
TEST_F(Stops, AParkingStopPullsTheVehicleBackWhileItStaysInside) {
    build(1, Type::PickUp, "ParkingSpot", true);
    arrive();
    // Still within the 2 m reach of the box, so the car has moved without leaving; leaving is a
    // different case.
    move(*car.root, kStop + Vec3(1.0f, 0, -1.0f));
    step();
    EXPECT_NEAR(glm::length(car.root->transform().position() - kStop), 0.0f, 1e-4);
    run_real(2.1);
    EXPECT_TRUE(c.completed());
    EXPECT_FALSE(drop_target->active_self());
}

TEST_F(Stops, LeavingAStopHidesTheParkingMeter) {
    build(1, Type::secondLevelCutScene);
    GameObject& meter = object("ParkingMeter");
    auto& fill = meter.add_component<engine::Image>();
    fill.fill_amount = 0.5f;
    c.gp->parkingImage.reset(&fill);
    arrive();
    // Shown and filled again after the arrival, so the final checks depend on what leaving does
    // and not on anything the arrival did to the meter.
    meter.set_active(true);
    fill.fill_amount = 0.5f;
    move(*car.root, kAway);
    EXPECT_FALSE(meter.active_self());
    EXPECT_FLOAT_EQ(fill.fill_amount, 0.0f);
}

// Each body stays in the volume for several frames and then leaves, so entering, staying and
// leaving are all tried with a foreign tag. The final wait outlasts the 4.3 s a drop-off would
// need.
TEST_F(Stops, IgnoresBodiesWithOtherTags) {
    build(1, Type::Drop);
    for (const char* tag : {"Player", "Traffic", "Passenger", "Untagged"}) {
        GameObject& other = body_with_tag(tag);
        move(other, kStop);
        step(3);
        move(other, kAway);
    }
    EXPECT_FALSE(trigger->enter);
    EXPECT_FALSE(c.fade->active_self());
    EXPECT_FALSE(driver->active_self());
    run_scaled(4.5);
    EXPECT_FALSE(c.completed());
    EXPECT_TRUE(stop_alive);
}

// Each pick-up draws its own weather: rain and lightning each on about half the
// time, independently of each other.
TEST_F(Stops, PickUpWeatherIsDrawnPerPickUp) {
    build(1, Type::PickUp);
    int rain = 0, lightning = 0;
    int both = 0, neither = 0;
    constexpr int kPickUps = 200;
    for (int i = 0; i < kPickUps; ++i) {
        GameObject& o = object("Stop" + std::to_string(i));
        auto& t = o.add_component<game::PickDropTrigger>();
        t.type = Type::PickUp;
        // Called directly, without a collider or a car in the volume, so 200 draws need no frames.
        t.Reached();
        // Read after each draw, since the next one overwrites it. A draw that could switch the
        // weather on but not off would push the counts near 200 and break the upper limits.
        const bool r = c.rain->enabled();
        const bool l = c.lightning->active_self();
        rain += r;
        lightning += l;
        both += r && l;
        neither += !r && !l;
    }
    // With even odds about 100 of 200 are expected, with a standard deviation near 7, so the
    // limits of 50 and 150 leave ample room for chance.
    EXPECT_GT(rain, kPickUps / 4);
    EXPECT_LT(rain, kPickUps * 3 / 4);
    EXPECT_GT(lightning, kPickUps / 4);
    EXPECT_LT(lightning, kPickUps * 3 / 4);
    // Independent draws give about 50 each for both and neither, and about 100 pick-ups where the
    // two differ. Had one draw decided both, they would never differ and the last check would
    // fail.
    EXPECT_GT(both, kPickUps / 10);
    EXPECT_GT(neither, kPickUps / 10);
    EXPECT_GT(rain + lightning - 2 * both, kPickUps / 5);  // they differ often
}

// Vehicles that lack the template layout are still caught and the level still ends.
TEST_F(Stops, AVehicleWithoutTheTemplateLayoutIsStillCaught) {
    // The last argument leaves out the body and door objects, so the "Park" collider sits on the
    // root and car.door stays null.
    build(1, Type::Drop, "Drop", false, false);
    // Starts after build(), so it holds what is logged from the arrival on.
    engine::LogCapture log;
    arrive();
    EXPECT_TRUE(car.body->is_kinematic);
    EXPECT_NEAR(glm::length(car.root->transform().position() - kStop), 0.0f, 1e-4);
    EXPECT_TRUE(trigger->enter);
    EXPECT_FALSE(trigger->DoorAnimator);
    EXPECT_TRUE(log.contains("has no door group"));
    run_scaled(4.4);
    EXPECT_TRUE(c.completed());
}

// Switching isGroundCar off makes the stop look for a flying vehicle, and this scene has none.
// Player and door stay unset, yet the level must still end at its usual time.
TEST_F(Stops, WithoutAFlyingVehicleInTheSceneTheStopStillPlays) {
    build(1, Type::Drop);
    c.gp->isGroundCar = false;
    engine::LogCapture log;
    arrive();
    EXPECT_TRUE(log.contains("no player vehicle found"));
    EXPECT_FALSE(trigger->Player);
    EXPECT_FALSE(trigger->DoorAnimator);
    run_scaled(4.4);
    EXPECT_TRUE(c.completed());
}

// The flying vehicle's door animator sits on the door group itself, and the
// flying camera is the one hidden during the cutscene.
struct HelicopterDouble : engine::Component {};

TEST_F(Stops, HelicopterPickUpUsesItsOwnDoorAndTheFlyingCamera) {
    eng.registry().add<HelicopterDouble>("HelicopterController");
    build(2, Type::PickUp);
    c.gp->isGroundCar = false;
    GameObject& flying_camera = object("FlyingCamera");
    c.gp->flyingCamera.reset(&flying_camera);
    car.root->add_component<HelicopterDouble>();
    // Climbs from the door to its group and gives that an animator too. With two in the vehicle,
    // the checks can tell whether the stop picked the group's or the door's.
    GameObject& group = *car.door->game_object().parent();
    auto& heli_door = group.add_component<engine::Animator>();
    arrive();
    EXPECT_EQ(trigger->Player.get(), car.root);
    EXPECT_EQ(trigger->DoorAnimator.get(), &heli_door);
    EXPECT_FALSE(flying_camera.active_self());
    // The ground camera is set on the trigger as well, and must be left alone while flying.
    EXPECT_TRUE(ground_camera->active_self());
    run_scaled(0.9);
    EXPECT_TRUE(heli_door.get_bool("Open"));
    EXPECT_FALSE(door_open());
    run_scaled(3.0);
    EXPECT_FALSE(heli_door.get_bool("Open"));
    EXPECT_TRUE(flying_camera.active_self());
    EXPECT_TRUE(drop_target->active_self());
}

// The waits add up to 1.9, 2.1, 4.9 and 5.2 real seconds, so the advert comes at about 2 s and the
// reload about 3 s after it.
TEST_F(Stops, FreeRoamParkingShowsAnAdvertAndReloadsAfterTwoAndThreeRealSeconds) {
    build(4, Type::Drop, "ParkingSpot", true);
    const auto loads_before = records("scene").size();
    arrive();
    run_real(1.9);
    EXPECT_FALSE(c.ads_loading->active_self());
    run_real(0.2);
    EXPECT_TRUE(c.ads_loading->active_self());
    EXPECT_TRUE(ads.saw("show_interstitial 8"));
    run_real(2.8);
    EXPECT_EQ(records("scene").size(), loads_before);
    EXPECT_FALSE(c.completed());
    run_real(0.3);  // the reload takes the controller with it
    EXPECT_EQ(records("scene").size(), loads_before + 1);
}

// The name alone would hold the car for 4.5 s, but the pick-up's scene ends between 3.7 and 3.9 s
// and destroys the stop. The car must be freed at that moment and not stay frozen with nothing
// left to release it.
TEST_F(Stops, APickUpNamedDropReleasesTheVehicleWhenItEnds) {
    build(1, Type::PickUp, "Drop");
    arrive();
    run_scaled(3.7);
    EXPECT_TRUE(car.body->is_kinematic);
    run_scaled(0.2);
    EXPECT_FALSE(stop_alive);
    EXPECT_TRUE(drop_target->active_self());
    EXPECT_FALSE(car.body->is_kinematic);
}

TEST_F(Stops, AnUnknownStopKindIsReportedAndOnlyCatches) {
    engine::LogCapture log;
    c = controller(1);
    car = vehicle(&c, kAway);
    // Made inactive, unlike in build(), so that the type is already set when the trigger wakes.
    // The report is expected right after activation, before any frame runs.
    GameObject& bad = object("BadStop", false);
    bad.transform().set_position(kStop);
    auto& box = bad.add_component<engine::BoxCollider>();
    box.is_trigger = true;
    box.size = Vec3(4.0f);
    auto& t = bad.add_component<game::PickDropTrigger>();
    t.type = static_cast<Type>(7);
    bad.set_active(true);
    EXPECT_TRUE(log.contains("PickDropTrigger BadStop: field type = 7 is not a stop kind"));
    step();
    arrive();
    EXPECT_TRUE(t.enter);
    EXPECT_TRUE(car.body->is_kinematic);
    // Longer than the 4.3 s of a drop-off, so an unknown type must not end the level by falling
    // into that path.
    run_scaled(5.0);
    EXPECT_FALSE(c.completed());
}

}  // namespace
