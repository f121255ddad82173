// FreeModeHandler in the level tests' small gameplay scene: which vehicle a
// visit starts with and where, which camera, minimap target and controls each
// switch leaves on, the lent-vehicle count, and the seeded start draw.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using level_test::LevelScene;
using testing_support::GameFixture;

// Chapter entry 4 with three ground and three flying vehicles (numbers 0..2)
// and five start points; chapter 1's levels stand in for the ride missions.
struct FreeRoamScene {
    // Both this fixture and the level scene built on it must outlive the struct. f is declared
    // before s, and the constructor body then uses both.
    GameFixture& f;
    LevelScene s;
    // These point at components owned by their game objects; handler sits on chapter entry 4, so
    // only a start of that chapter brings it into play.
    game::FreeModeHandler* handler;
    game::FollowTargetCamera* follow;
    std::vector<GameObject*> cars, helis, starts;

    explicit FreeRoamScene(GameFixture& fixture) : f(fixture), s(fixture) {
        handler = &s.chapters[4]->game_object().add_component<game::FreeModeHandler>();
        follow = &s.flyCamera->add_component<game::FollowTargetCamera>();
        // The number in each name equals the list index, so a test can tell from the spawned name
        // which element was picked. Only the cars get a CarController; the helicopters go without
        // one.
        for (int n = 0; n < 3; ++n) {
            GameObject& car = f.eng.templates().create_object("Car" + std::to_string(n));
            car.tag = "Player";
            car.add_component<engine::CarController>();
            cars.push_back(&car);
            handler->rideCars.emplace_back(&car);
            GameObject& heli = f.eng.templates().create_object("Heli" + std::to_string(n));
            heli.tag = "Player";
            helis.push_back(&heli);
            handler->flyingCars.emplace_back(&heli);
        }
        // Each start point differs in place and mostly in heading, so a pose match identifies the
        // drawn one: k = 3 stands at x = 300 turned 270 degrees. k = 4 turns a full 360, the same
        // heading as k = 0, and is told apart by x = 400.
        for (int k = 0; k < 5; ++k) {
            GameObject& p = f.eng.create_object("Start" + std::to_string(k));
            p.transform().set_position(Vec3(100.0f * k, 0.65f, -40.0f));
            p.transform().set_rotation(engine::euler(0.0f, 90.0f * k, 0.0f));
            starts.push_back(&p);
            handler->PlayerPos.emplace_back(&p);
        }
        handler->Checkpoint = &f.eng.create_object("Markers");
        // Hidden beforehand, so that seeing it active after a start proves the handler switched it
        // on.
        handler->Checkpoint->set_active(false);
        // Entry l is chapter 1's level l, which lets a test find the mission drawn as number 3
        // through s.handler(1, 3).
        for (int l = 0; l < 5; ++l)
            s.ctl->rideLevels.emplace_back(&s.handler(1, l)->game_object());
    }

    // Starts chapter 4 with the given vehicle number and runs one frame, so ride() and the camera
    // can be checked straight afterwards. Anything a test changes on the handler's lists has to be
    // changed before this call.
    void start(int car) {
        s.start(4, 0, car);
        f.step();
    }
    GameObject* ride() const { return handler->ride_car(); }
    GameObject* heli() const { return handler->fly_car(); }
    bool camera_follows(GameObject* o) const {
        return s.carCamera->get_component<engine::CarCamera>()->target.get() == o;
    }
};

bool same_place(const engine::Transform& a, const engine::Transform& b) {
    return glm::length(a.position() - b.position()) < 1e-3f &&
           std::abs(glm::dot(a.rotation(), b.rotation())) > 0.9999f;
}

TEST(FreeModeHandler, StartsWithTheChosenVehicleAtADrawnStartPointReadyToDrive) {
    GameFixture f;
    FreeRoamScene r(f);
    r.start(2);
    ASSERT_NE(r.ride(), nullptr);
    EXPECT_EQ(r.ride()->name, "Car2") << "rideCars element 2";
    EXPECT_EQ(r.handler->CarNumber, 2);
    // Both bounds are asserted, not just expected, because the number indexes starts two lines
    // further down.
    ASSERT_GE(r.handler->start_point(), 0);
    ASSERT_LT(r.handler->start_point(), 5);
    EXPECT_TRUE(same_place(r.ride()->transform(), r.starts[r.handler->start_point()]->transform()));
    EXPECT_EQ(r.s.ctl->carObject.get(), r.ride());
    EXPECT_TRUE(r.s.ctl->isGroundCar);
    EXPECT_TRUE(r.s.carCamera->active_self());
    EXPECT_TRUE(r.camera_follows(r.ride()));
    EXPECT_FALSE(r.s.flyCamera->active_self());
    EXPECT_EQ(r.s.minimap->target.get(), r.ride());
    EXPECT_TRUE(r.s.mapObject->active_self());
    EXPECT_TRUE(r.s.gp3->active_self());
    EXPECT_TRUE(r.s.groundControls->active_self());
    EXPECT_FALSE(r.s.flyControls->active_self());
    EXPECT_TRUE(r.ride()->get_component<engine::CarController>()->can_control)
        << "no objective dialog hands the controls over at the start of free roam";
    // No loading display, no objective dialog, the world at full speed; the
    // marker group shows.
    EXPECT_FALSE(r.s.loading->active_self());
    EXPECT_FALSE(r.s.objective->active_self());
    EXPECT_FLOAT_EQ(r.s.time_scale(), 1.0f);
    EXPECT_TRUE(r.handler->Checkpoint->active_self());
    EXPECT_TRUE(r.s.env->active_self());
    EXPECT_FALSE(r.s.cancelBtn->active_self());
    EXPECT_FALSE(r.handler->fly);
    EXPECT_EQ(r.heli(), nullptr);
}

TEST(FreeModeHandler, SwitchesToTheFlyingVehicleAndBackWithThePosesItNames) {
    GameFixture f;
    FreeRoamScene r(f);
    r.start(2);
    // Kept before the switch, since the checks below need the same car object while it is inactive
    // and after it returns.
    GameObject* car = r.ride();
    // A place that is no start point, with a 5 degree pitch: the later checks can then tell the
    // car's last pose from its spawn pose, and an upright helicopter from one that copied the
    // pitch.
    car->transform().set_position_and_rotation(Vec3(12.0f, 0.65f, 34.0f),
                                               engine::euler(5.0f, 30.0f, 0.0f));
    r.s.ctl->FreeModeRandomValue = 3;  // the drawn mission

    // First call: the flying vehicle 2 appears at ride mission 3's start point
    // (a car's pose on the street, lifted onto its skids).
    r.handler->ChangeCar(1);
    ASSERT_NE(r.heli(), nullptr);
    EXPECT_EQ(r.heli()->name, "Heli2") << "flyingCars element 2";
    const engine::Transform& mission_start = r.s.handler(1, 3)->PlayerPos->transform();
    // The expected point is the mission's start raised by 1 on y; only the distance is checked
    // here, not the heading.
    EXPECT_NEAR(
        glm::length(r.heli()->transform().position() - (mission_start.position() + Vec3(0, 1, 0))),
        0.0f, 1e-3f);
    EXPECT_TRUE(r.handler->fly);
    EXPECT_FALSE(car->active_self());
    EXPECT_FALSE(r.s.carCamera->active_self());
    EXPECT_FALSE(r.s.ctl->isGroundCar);
    EXPECT_TRUE(r.s.flyCamera->active_self());
    EXPECT_EQ(r.follow->Target.get(), r.heli());
    EXPECT_EQ(r.s.minimap->target.get(), r.heli());
    EXPECT_EQ(r.s.ctl->carObject.get(), r.heli());
    EXPECT_TRUE(r.s.flyControls->active_self());
    EXPECT_FALSE(r.s.groundControls->active_self());

    // Second call (1 s later from the marker): the same flying vehicle moves to
    // the ground vehicle's last place, upright, its skids on the road.
    GameObject* heli = r.heli();
    // Same argument as before, but now a flying vehicle exists: it has to be moved, not spawned a
    // second time, hence the pointer comparison that follows.
    r.handler->ChangeCar(1);
    EXPECT_EQ(r.heli(), heli);
    // The car was left at y = 0.65, and the lift of 1 gives 1.65; x and z are the car's own.
    EXPECT_NEAR(glm::length(heli->transform().position() - Vec3(12.0f, 1.65f, 34.0f)), 0.0f, 1e-3f);
    // Turning the up axis by the rotation leaves y at 1 only when there is neither pitch nor roll.
    // The heading does not affect it.
    const Vec3 up = heli->transform().rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "stands upright though the car was pitched";
    EXPECT_TRUE(heli->active_self());
    EXPECT_EQ(r.follow->Target.get(), heli);

    // Called directly: back to the ground vehicle where the flying one is now.
    heli->transform().set_position_and_rotation(Vec3(-50.0f, 20.0f, 70.0f),
                                                engine::euler(0.0f, 120.0f, 0.0f));
    // On the way back the pose is copied as it is: the car ends at (-50, 20, 70), in the air, with
    // no lowering to match the earlier lift.
    r.handler->ChangeCar(0);
    EXPECT_FALSE(r.handler->fly);
    EXPECT_TRUE(car->active_self());
    EXPECT_TRUE(same_place(car->transform(), heli->transform()));
    EXPECT_FALSE(heli->active_self());
    EXPECT_TRUE(r.s.carCamera->active_self());
    EXPECT_FALSE(r.s.flyCamera->active_self());
    EXPECT_EQ(r.s.ctl->carObject.get(), car);
    // Left as they were: the ground flag, the minimap's target, the controls.
    EXPECT_FALSE(r.s.ctl->isGroundCar);
    EXPECT_EQ(r.s.minimap->target.get(), heli);
    EXPECT_TRUE(r.s.flyControls->active_self());
}

TEST(FreeModeHandler, ARideSwitchWithoutAFlyingVehicleOnlyBringsBackTheCarAndItsCamera) {
    GameFixture f;
    FreeRoamScene r(f);
    r.start(1);
    GameObject* car = r.ride();
    // Copied by value, so the exact comparison at the end shows that the car was not moved.
    const Vec3 at = car->transform().position();
    // Car and camera are put away by hand, which gives the switch something to bring back although
    // no flying vehicle was ever spawned.
    car->set_active(false);
    r.s.carCamera->set_active(false);
    r.handler->ChangeCar(0);
    EXPECT_TRUE(car->active_self());
    EXPECT_TRUE(r.s.carCamera->active_self());
    EXPECT_EQ(r.heli(), nullptr);
    EXPECT_EQ(r.s.ctl->carObject.get(), car);
    EXPECT_EQ(car->transform().position(), at);
    EXPECT_TRUE(r.s.ctl->isGroundCar);
    EXPECT_EQ(r.s.minimap->target.get(), car);
    EXPECT_TRUE(r.s.groundControls->active_self());
    EXPECT_FALSE(r.handler->fly);
}

TEST(FreeModeHandler, WithoutAFlyingVehicleTheFlySwitchKeepsThePlayerDriving) {
    GameFixture f;
    FreeRoamScene r(f);
    // Emptied before the start, so no flying vehicle is there to find when the switch looks for
    // number 0 or for a substitute.
    r.handler->flyingCars.clear();
    r.start(0);
    engine::LogCapture log;
    r.handler->ChangeCar(1);
    EXPECT_TRUE(log.contains("flyingCars has no vehicle 0 and no other vehicle"));
    EXPECT_FALSE(r.handler->fly);
    EXPECT_TRUE(r.ride()->active_self());
    EXPECT_TRUE(r.s.carCamera->active_self());
    EXPECT_EQ(r.s.ctl->carObject.get(), r.ride());
}

TEST(FreeModeHandler, BadVehicleNumbersAndMissingStartPointsAreReported) {
    // One fault per row: 7 lies outside 0..2 and falls back to Car0, while in the second row 1 is
    // a good number, so Car1 must still appear although there is no start point.
    struct Case {
        int car;
        bool no_starts;
        const char* says;
        const char* spawned;
    };
    for (const Case c :
         {Case{7, false, "rideCars has no vehicle 7; the first one is used", "Car0"},
          Case{1, true, "PlayerPos is empty; the vehicle starts at the handler", "Car1"}}) {
        SCOPED_TRACE(c.says);
        GameFixture f;
        FreeRoamScene r(f);
        if (c.no_starts) r.handler->PlayerPos.clear();
        // Opened before the start, because the messages are logged while the visit is being set
        // up.
        engine::LogCapture log;
        r.start(c.car);
        EXPECT_TRUE(log.contains(c.says));
        ASSERT_NE(r.ride(), nullptr);
        EXPECT_EQ(r.ride()->name, c.spawned);
        EXPECT_EQ(r.s.ctl->carObject.get(), r.ride());
    }
}

TEST(FreeModeHandler, TheLentVehicleIsChargedOnceForTheVisitAndOncePerMissionSetUp) {
    // Vehicle 2 is the lent one. Row {4, 2, 5, 4, 2}: the visit takes 5 to 4, then two missions
    // take it to 3 and 2. Car 1 is not lent, so 5 stays; a count of 0 stays 0 and does not go
    // negative. The chapter 1 row is checked by its own sum in the loop, 5 - 1 = 4.
    struct Case {
        int chapter, car, lent_count;
        int after_start, after_two_missions;
    };
    for (const Case c :
         {Case{4, 2, 5, 4, 2}, Case{4, 1, 5, 5, 5}, Case{4, 2, 0, 0, 0}, Case{1, 2, 5, 5, 5}}) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " car " + std::to_string(c.car) +
                     " count " + std::to_string(c.lent_count));
        GameFixture f;
        FreeRoamScene r(f);
        // The store has to be filled before the start, since the first charge is made there.
        f.store.set_int("REWARDED_VEHICLE", 2);
        f.store.set_int("REWARDED_VEHICLE_COUNT", c.lent_count);
        r.s.start(c.chapter, 0, c.car);
        f.step();
        if (c.chapter != 4) {
            // Outside free roam only the level's own set-up counts the start.
            f.run_real(1.1);
            r.s.ctl->Ok_dailoug_pressed();
            f.step();
            EXPECT_EQ(f.store.get_int("REWARDED_VEHICLE_COUNT", 0),
                      c.lent_count > 0 && c.car == 2 ? c.lent_count - 1 : c.lent_count);
            continue;
        }
        EXPECT_EQ(f.store.get_int("REWARDED_VEHICLE_COUNT", 0), c.after_start);
        // Two missions opened in turn (a marker activates each mission level).
        for (int l : {0, 1}) {
            // Activating the level and stepping a frame lets its set-up run, which is where each
            // mission takes its one charge.
            r.s.handler(1, l)->game_object().set_active(true);
            f.step();
        }
        EXPECT_EQ(f.store.get_int("REWARDED_VEHICLE_COUNT", 0), c.after_two_missions);
    }
}

TEST(FreeModeHandler, OneSeedDrawsTheSameStartPointEveryRun) {
    std::set<int> seen;
    for (std::uint64_t seed : {3u, 11u, 12345u, 77u, 901u}) {
        int first = -1;
        for (int run = 0; run < 2; ++run) {
            GameFixture f;
            // Seeded before the scene is built, so every draw from building to starting follows
            // the seed. Each run has a fresh fixture, and nothing carries over from the first.
            f.eng.random().seed(seed);
            FreeRoamScene r(f);
            r.start(0);
            if (run == 0)
                first = r.handler->start_point();
            else
                EXPECT_EQ(r.handler->start_point(), first) << "seed " << seed;
        }
        seen.insert(first);
    }
    // Five seeds that all gave one point would leave a single element in the set; two different
    // points are enough to pass.
    EXPECT_GT(seen.size(), 1u) << "the start point is drawn, not fixed";
}

}  // namespace
