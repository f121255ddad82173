// Free-roam markers (CheckPoints tagged "ridemode" / "flymode" in chapter 4):
// every entry redraws the mission index; while driving, a marker switches the
// vehicle and opens mission `rand` of its list 1 s of real time later at time
// scale 0.2; while flying nothing else happens.
#include <gtest/gtest.h>

#include <ostream>

#include <set>

#include "engine/core/log.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using missions_test::kVolumeAt;
using missions_test::MissionScene;

// Passes a traffic body through free-roam markers and checks the drawn mission, the vehicle switch
// and the level that opens. A test adds only the parts it needs: with_handler for the vehicles,
// with_missions for the level lists, and marker for the volume, followed by a step. Where the
// mission matters, next_draw_is comes last before the entry. Leaving out the handler or shortening
// the lists gives the cases where nothing opens.
struct FreeRoam : MissionScene {
    missions_test::Controller c = controller(4);
    game::FreeModeHandler* handler = nullptr;
    GameObject* marker_group = nullptr;
    std::vector<GameObject*> ride;
    std::vector<GameObject*> fly;
    GameObject& traffic = body_with_tag("Traffic");

    FreeRoam() {
        marker_group = &object("FreeModeCheckpoint");
        marker_group->add_component<engine::AudioSource>().clip = engine::ClipName{"pass"};
        c.gp->isGroundCar = true;
    }

    // The free-roam handler on chapter entry 4 with a ground vehicle driving
    // (far from the marker) and a flying vehicle to switch into.
    void with_handler() {
        // The handler belongs at index 4, the chapter in play, so the four entries before it are
        // there only to fill the list.
        for (int i = 0; i < 5; ++i) {
            GameObject& o = object("Chapter" + std::to_string(i));
            c.gp->chapters.emplace_back(&o.add_component<game::ChapterScript>());
            if (i == 4) {
                handler = &o.add_component<game::FreeModeHandler>();
                // Opening a mission hides this group, and the markers are its children, so they go
                // with it.
                handler->Checkpoint.reset(marker_group);
            }
        }
        handler->rideCars.emplace_back(&eng.templates().create_object("Car"));
        handler->flyingCars.emplace_back(&eng.templates().create_object("Heli"));
        GameObject& start = object("Start");
        start.transform().set_position(Vec3(0, 0, 60));
        handler->PlayerPos.emplace_back(&start);
        // Comes last because the vehicle templates and the start place must be listed before the
        // mode is set up.
        handler->InitializeMode();
    }
    // The vehicle the controller drives now.
    GameObject* current() const { return c.gp->carObject.get(); }
    // Fills the fixture's lists and the controller's in the same order, so ride[3] is the object
    // behind rideLevels[3]. Levels start inactive, so an active one has been opened.
    void with_missions(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            for (auto* list : {&ride, &fly}) {
                GameObject& level =
                    object((list == &ride ? "Ride" : "Fly") + std::to_string(i), false);
                level.add_component<game::LevelHandler>();
                list->push_back(&level);
                (list == &ride ? c.gp->rideLevels : c.gp->flyLevels).emplace_back(&level);
            }
        }
    }
    game::CheckPoints& marker(const std::string& tag) {
        GameObject& o = volume("Marker_" + tag, kVolumeAt, tag, marker_group);
        return o.add_component<game::CheckPoints>();
    }
    // Ends outside the volume so that the next call counts as a new entry.
    void pass_through() {
        move(traffic, kVolumeAt);
        move(traffic, Vec3(0, 0, -80));
    }
    // Seeds the run's random draws so that the next mission index is `wanted`.
    void next_draw_is(int wanted) {
        // Tries seeds 1, 2, 3 and so on with a separate generator until the first draw matches,
        // then gives that seed to the engine. This holds only while the marker draws with the same
        // range and nothing else draws in between. The loop ends only on a match, so wanted must
        // be a value range(0, 5) can give.
        for (std::uint64_t seed = 1;; ++seed) {
            engine::Random probe(seed);
            if (probe.range(0, 5) == wanted) {
                eng.random().seed(seed);
                return;
            }
        }
    }
};

// Mode 1 is the flying marker and mode 0 the riding one; the test picks its expected vehicle and
// level list by it.
struct MarkerCase {
    const char* tag;
    int mode;
};

void PrintTo(const MarkerCase& k, std::ostream* os) {
    *os << k.tag;
}

class MarkerWhileDriving : public FreeRoam, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerWhileDriving, SwitchesVehicleAndOpensTheDrawnMissionAfterOneRealSecond) {
    const MarkerCase& k = GetParam();
    with_handler();
    with_missions(5);
    game::CheckPoints& cp = marker(k.tag);
    step();
    // Seeded after the step, so that no draw made during the step can use up the chosen value.
    next_draw_is(3);
    move(traffic, kVolumeAt);
    ASSERT_EQ(cp.rand, 3);
    EXPECT_EQ(c.gp->FreeModeRandomValue, 3);
    // The first switch: to the flying vehicle, or the ground vehicle kept.
    EXPECT_EQ(handler->fly, k.mode == 1);
    EXPECT_EQ(current(), k.mode == 1 ? handler->fly_car() : handler->ride_car());
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(sounds_of("pass"), 1);
    // Slowed from the moment of entry, yet the mission opens after one real second: still closed
    // at 0.9 s, open at 1.1 s, when only about 0.22 s of scaled time has passed.
    EXPECT_FLOAT_EQ(eng.time().time_scale, 0.2f);

    const auto& opened = k.mode == 1 ? fly : ride;
    run_real(0.9);
    EXPECT_FALSE(opened[3]->active_self());
    EXPECT_FALSE(c.objective->active_self());
    run_real(0.2);
    EXPECT_TRUE(opened[3]->active_self());
    EXPECT_EQ(c.gp->levelHandler.get(), opened[3]->get_component<game::LevelHandler>());
    // The second switch: the flying vehicle takes the ground vehicle's place.
    EXPECT_EQ(handler->fly, k.mode == 1);
    if (k.mode == 1) {
        // 60 is the z of the start place given in with_handler, where the ground vehicle stood.
        EXPECT_NEAR(current()->transform().position().z, 60.0f, 0.01f);
        EXPECT_FALSE(handler->ride_car()->active_self());
    } else {
        EXPECT_EQ(handler->fly_car(), nullptr);
        EXPECT_TRUE(handler->ride_car()->active_self());
    }
    EXPECT_TRUE(c.objective->active_self());
    EXPECT_FALSE(marker_group->active_self());
    EXPECT_FLOAT_EQ(eng.time().time_scale, 0.2f);
    // Of the ten levels only number 3 of the marker's own list may be active.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ride[i]->active_self(), k.mode == 0 && i == 3) << i;
        EXPECT_EQ(fly[i]->active_self(), k.mode == 1 && i == 3) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, MarkerWhileDriving,
                         ::testing::Values(MarkerCase{"ridemode", 0}, MarkerCase{"flymode", 1}));

TEST_F(FreeRoam, WhileFlyingEveryEntryOnlyRedrawsTheMission) {
    with_handler();
    with_missions(5);
    // Set directly, without a switch, so no flying vehicle exists. That is why a null fly_car()
    // later proves that no entry made one.
    handler->fly = true;
    game::CheckPoints& ride_marker = marker("ridemode");
    step();
    std::set<int> drawn;
    // Twelve entries leave room for several of the five indices to come up; the check below asks
    // for at least two different ones.
    for (int i = 0; i < 12; ++i) {
        pass_through();
        EXPECT_GE(ride_marker.rand, 0);
        EXPECT_LE(ride_marker.rand, 4);
        EXPECT_EQ(c.gp->FreeModeRandomValue, ride_marker.rand);
        drawn.insert(ride_marker.rand);
    }
    // Beyond the one-second delay, so a mission opened by the last entry would be seen.
    run_real(1.2);
    EXPECT_GT(drawn.size(), 1u);
    EXPECT_EQ(handler->fly_car(), nullptr) << "no switch was made";
    EXPECT_EQ(sounds_of("pass"), 0);
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
    EXPECT_FALSE(c.objective->active_self());
    for (GameObject* level : fly)
        EXPECT_FALSE(level->active_self());
}

TEST_F(FreeRoam, AFlyMarkerWhileFlyingChangesNothing) {
    with_handler();
    with_missions(5);
    game::CheckPoints& fly_marker = marker("flymode");
    // The opened mission hides another marker group, so this marker stays live.
    handler->Checkpoint.reset(&object("OtherMarkers"));
    step();
    pass_through();
    ASSERT_TRUE(handler->fly);
    // Lets the delayed second switch finish; otherwise it could still move the vehicle after the
    // test has placed it.
    run_real(1.2);
    GameObject* heli = handler->fly_car();
    ASSERT_NE(heli, nullptr);
    // Away from the start place at (0, 0, 60), so another switch would show as a changed position.
    heli->transform().set_position(Vec3(30, 20, 30));  // flown away
    pass_through();
    run_real(1.2);
    EXPECT_EQ(handler->fly_car(), heli);
    EXPECT_EQ(heli->transform().position(), Vec3(30, 20, 30)) << "not switched again";
    EXPECT_EQ(c.gp->FreeModeRandomValue, fly_marker.rand);
    // Two entries but one sound: the entry made while flying is silent.
    EXPECT_EQ(sounds_of("pass"), 1);
}

TEST_F(FreeRoam, WithoutAFreeModeHandlerAMarkerOnlyRedraws) {
    with_missions(5);
    marker("flymode");
    step();
    engine::LogCapture log;
    pass_through();
    run_real(1.2);
    EXPECT_TRUE(log.contains("no free-roam handler"));
    EXPECT_FLOAT_EQ(eng.time().time_scale, 1.0f);
    EXPECT_EQ(sounds_of("pass"), 0);
    for (GameObject* level : fly)
        EXPECT_FALSE(level->active_self());
}

TEST_F(FreeRoam, AShortMissionListIsReportedAndOpensNothing) {
    with_handler();
    // Two missions give indices 0 and 1, so the forced draw of 4 points past the end of the list.
    with_missions(2);
    marker("ridemode");
    step();
    next_draw_is(4);
    engine::LogCapture log;
    pass_through();
    run_real(1.2);
    EXPECT_TRUE(log.contains("ride mission 4 is missing (2 listed)"));
    EXPECT_FALSE(ride[0]->active_self());
    EXPECT_FALSE(ride[1]->active_self());
    EXPECT_FALSE(c.objective->active_self());
    // The group is hidden only when a mission opens, so here the markers stay available.
    EXPECT_TRUE(marker_group->active_self());
}

}  // namespace
