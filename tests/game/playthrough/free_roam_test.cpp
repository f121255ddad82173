// Free roam (chapter 4) on the shipped gameplay scene, headless: the visit
// starts driving at once; the autopilot drives into a taxi marker, finishes
// the ride it opens and the scene reloads into a new visit; it drives into a
// helicopter marker, and a pilot flies the flight with the throttle slider and
// the stick alone (no teleport) and lands it. Every ride and every flight of
// the controller's lists is finished the same way, one after another.
#include <cmath>
#include <string>
#include <vector>

#include "app/autopilot.hpp"
#include "app/flight_pilot.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "game/missions/MissionTarget.hpp"
#include "game/vehicles/HelicopterController.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

constexpr float kGravity = 9.81f;

std::string at(const engine::GameObject* o) {
    if (!o) return "nowhere";
    const engine::Vec3 p = o->transform().position();
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    return buf;
}

class FreeRoam : public Playthrough {
protected:
    game::FreeModeHandler& handler() {
        auto* h = controller().free_mode_handler();
        if (!h) throw std::runtime_error("chapter entry 4 has no FreeModeHandler");
        return *h;
    }

    // Only the markers of one kind stay on show: the player heads for those.
    void only_markers(const std::string& tag) {
        for (auto* m : handler().Checkpoint->get_components_in_children<game::CheckPoints>())
            if (!m->game_object().compare_tag(tag)) m->game_object().parent()->set_active(false);
    }

    // Runs frames with the autopilot at the wheel until `done` or `seconds` of real time.
    template <class Done>
    bool drive_until(Done done, double seconds) {
        app::Autopilot pilot(game->engine(), game->input());
        const double until = game->engine().time().unscaled_time + seconds;
        while (!done() && game->engine().time().unscaled_time < until) {
            pilot.step();
            game->run_frames(1);
        }
        last_report = pilot.report();
        pilot.release();
        return done();
    }

    template <class Done>
    bool fly_until(Done done, double seconds) {
        app::FlightPilot pilot(game->engine(), game->input());
        const double until = game->engine().time().unscaled_time + seconds;
        while (!done() && game->engine().time().unscaled_time < until) {
            pilot.step();
            game->run_frames(1);
        }
        pilot.release();
        return done();
    }

    bool objective_shown() {
        engine::GameObject* d = controller().objective_dailoug.get();
        return d && d->active_self();
    }

    // A new visit: the gameplay scene loaded again since `before`.
    bool reloaded_since(const game::Gameplay_Script_Handler* before) {
        auto* now = game::Gameplay_Script_Handler::_instance.get();
        return now && now != before;
    }

    // The mission a marker opened: its index in the list, or -1.
    int opened_in(const std::vector<engine::Ref<engine::GameObject>>& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->active_self() &&
                controller().levelHandler.get() == list[i]->get_component<game::LevelHandler>())
                return static_cast<int>(i);
        return -1;
    }

    // What a marker does on entry, for mission `index` of the ride (0) or fly
    // (1) list: the first switch, then the opening 1 s of real time later.
    void open_mission(int mode, int index) {
        auto* marker = handler().Checkpoint->get_component_in_children<game::CheckPoints>();
        ASSERT_NE(marker, nullptr);
        marker->rand = index;
        controller().FreeModeRandomValue = index;
        handler().ChangeCar(mode);
        marker->start_routine(marker->CallDialogueBox(mode));
        ASSERT_TRUE(script("wait 1.1"));
        ASSERT_TRUE(objective_shown());
    }

    // Coins a finished mission paid: 50 for each of its checkpoints or rings
    // (a free-roam drop-off pays nothing more; the scene reloads).
    std::int64_t checkpoint_coins() {
        const game::LevelHandler* lh = controller().levelHandler.get();
        return lh ? 50 * static_cast<std::int64_t>(lh->checkpoints.size()) : 0;
    }

    // From the objective dialog of an opened ride to the next visit.
    void finish_ride(const std::string& what) {
        const auto* before = &controller();
        const std::int64_t paid = coins() + checkpoint_coins();
        ASSERT_TRUE(script("press Ok_dailoug_pressed\nexpect timescale 1"));
        EXPECT_TRUE(drive_until([&] { return reloaded_since(before); }, 240.0))
            << what << ": not finished by driving; " << last_report;
        EXPECT_FALSE(controller().level_complete_or_fail_event);
        EXPECT_EQ(coins(), paid) << what << ": every checkpoint driven through";
    }

    void finish_flight(const std::string& what) {
        const auto* before = &controller();
        const std::int64_t paid = coins() + checkpoint_coins();
        ASSERT_TRUE(script("press Ok_dailoug_pressed\nexpect timescale 1"));
        engine::GameObject* heli = controller().carObject.get();
        ASSERT_NE(heli, nullptr);
        ASSERT_NE(heli->get_component<game::HelicopterController>(), nullptr);
        const bool done = fly_until([&] { return reloaded_since(before); }, 300.0);
        EXPECT_TRUE(done) << what << ": not finished by flying; the helicopter is "
                          << at(controller().carObject.get());
        EXPECT_EQ(coins(), paid) << what << ": every ring flown through";
    }

    // A visit in ride mode with nothing open: the state every reload returns to.
    void expect_new_visit() {
        ASSERT_TRUE(script("frames 2"));  // the new scene's first frame has run
        EXPECT_EQ(controller().chapterIndex, 4);
        EXPECT_FALSE(handler().fly);
        ASSERT_NE(handler().ride_car(), nullptr);
        EXPECT_EQ(controller().carObject.get(), handler().ride_car());
        EXPECT_TRUE(handler().Checkpoint->active_self());
        EXPECT_EQ(opened_in(controller().rideLevels), -1);
        EXPECT_EQ(opened_in(controller().flyLevels), -1);
        EXPECT_FALSE(objective_shown());
    }

    std::string last_report;
};

TEST_F(FreeRoam, StartsDrivingAtOnceAtOneOfTheStartPoints) {
    ASSERT_TRUE(launch(2, 4));
    expect_new_visit();
    const int k = handler().start_point();
    ASSERT_GE(k, 0);
    ASSERT_LT(k, static_cast<int>(handler().PlayerPos.size()));
    const engine::Vec3 start =
        handler().PlayerPos[static_cast<std::size_t>(k)]->transform().position();
    EXPECT_LT(glm::length(handler().ride_car()->transform().position() - start), 1.0f);
    EXPECT_TRUE(controller().carCamera->active_self());
    EXPECT_FALSE(controller().flyingCamera->active_self());
    EXPECT_TRUE(controller().isGroundCar);
    // The nearest marker is the goal on the HUD and the minimap.
    const auto target = game::current_mission_target(game->engine());
    ASSERT_TRUE(target.has_value());
    EXPECT_TRUE(target->kind == game::TargetKind::RideMarker ||
                target->kind == game::TargetKind::FlyMarker);
    EXPECT_GE(handler().PlayerPos.size(), 5u);
    EXPECT_GE(controller().rideLevels.size(), 5u);
    EXPECT_GE(controller().flyLevels.size(), 5u);
}

TEST_F(FreeRoam, EveryVehicleNumberTheMenuOffersHasAGroundAndAFlyingVehicle) {
    ASSERT_TRUE(launch(1, 4));
    ASSERT_TRUE(script("frames 2"));
    auto* menu = game::Menus_Script_Handler::instance.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->chapters.size(), 4u);
    const game::ChapterScript* offered = menu->chapters[4].get();
    ASSERT_NE(offered, nullptr);
    const std::size_t count = offered->vehicleArray.size();
    ASSERT_GT(count, 0u) << "the menu offers free roam";
    ASSERT_TRUE(launch(2, 4));
    ASSERT_GE(handler().rideCars.size(), count);
    ASSERT_GE(handler().flyingCars.size(), count);
    for (std::size_t n = 0; n < count; ++n) {
        SCOPED_TRACE("vehicle " + std::to_string(n));
        ASSERT_TRUE(handler().rideCars[n]);
        ASSERT_TRUE(handler().flyingCars[n]);
        EXPECT_NE(handler().rideCars[n]->get_component<engine::CarController>(), nullptr);
        EXPECT_NE(handler().flyingCars[n]->get_component<game::HelicopterController>(), nullptr);
    }
}

// Where a vehicle can appear (the start points; the ride missions' start
// points, where the helicopter first appears; the markers, where it takes the
// car's place) is open street: nothing solid above it, on a street's lanes,
// and clear of the towers a flight puts up when it opens.
TEST_F(FreeRoam, EveryPlaceAVehicleAppearsIsOpenStreetClearOfTheFlightsTowers) {
    ASSERT_TRUE(launch(2, 4));
    ASSERT_TRUE(script("frames 2"));
    auto* world = engine::PhysicsWorld::of(game->engine());
    auto* streets = game->engine().find_object_of_type<engine::StreetGraph>();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(streets, nullptr);
    struct Place {
        std::string what;
        engine::Vec3 at;
    };
    std::vector<Place> places;
    for (const auto& p : handler().PlayerPos)
        places.push_back({"start point " + p->name, p->transform().position()});
    for (const auto& m : controller().rideLevels)
        places.push_back(
            {m->name + " start",
             m->get_component<game::LevelHandler>()->PlayerPos->transform().position()});
    for (auto* m : handler().Checkpoint->get_components_in_children<game::CheckPoints>())
        places.push_back(
            {"marker " + m->game_object().parent()->name, m->game_object().transform().position()});
    std::vector<engine::Vec3> towers;
    for (const auto& f : controller().flyLevels) {
        const auto* lh = f->get_component<game::LevelHandler>();
        towers.push_back(lh->picDropTarget->transform().position());
        towers.push_back(lh->parkingSpot->transform().position());
    }
    for (const Place& p : places) {
        SCOPED_TRACE(p.what + " " + std::to_string(p.at.x) + ", " + std::to_string(p.at.z));
        engine::RaycastOptions past_the_car;  // the visit's own car stands on one of them
        past_the_car.ignore = handler().ride_car()->get_component<engine::Rigidbody>();
        const auto hit = world->raycast({p.at.x, 150.0f, p.at.z}, {0, -1, 0}, 200.0f, past_the_car);
        ASSERT_TRUE(hit.has_value()) << "no ground";
        EXPECT_LT(hit->point.y, 0.5f)
            << "something solid stands over it: " << hit->collider->game_object().path();
        const auto street = streets->nearest(p.at);
        ASSERT_TRUE(street.has_value());
        EXPECT_LT(street->distance, 5.5f) << "off the street's lanes";
        for (const engine::Vec3& t : towers)
            EXPECT_GT(std::hypot(t.x - p.at.x, t.z - p.at.z), 15.0f) << "a flight's tower";
    }
}

TEST_F(FreeRoam, EachMissionsStopsLieInItsOwnPartOfTheCity) {
    ASSERT_TRUE(launch(2, 4));
    for (const auto* list : {&controller().rideLevels, &controller().flyLevels}) {
        std::vector<engine::Vec3> pickups;
        for (const auto& m : *list)
            pickups.push_back(
                m->get_component<game::LevelHandler>()->picDropTarget->transform().position());
        for (std::size_t i = 0; i < pickups.size(); ++i)
            for (std::size_t j = i + 1; j < pickups.size(); ++j)
                EXPECT_GT(std::hypot(pickups[i].x - pickups[j].x, pickups[i].z - pickups[j].z),
                          100.0f)
                    << (*list)[i]->name << " and " << (*list)[j]->name;
    }
}

TEST_F(FreeRoam, DrivesIntoATaxiMarkerFinishesTheRideAndIsBackInFreeRoam) {
    ASSERT_TRUE(launch(2, 4));
    ASSERT_TRUE(script("frames 3"));
    only_markers("ridemode");
    ASSERT_TRUE(drive_until([&] { return objective_shown(); }, 120.0))
        << "no taxi marker reached; " << last_report;
    const int ride = opened_in(controller().rideLevels);
    ASSERT_GE(ride, 0) << "the marker opened a ride";
    EXPECT_FALSE(handler().fly);
    EXPECT_FALSE(handler().Checkpoint->active_self()) << "the markers hide";
    EXPECT_EQ(controller().carObject.get(), handler().ride_car());
    finish_ride("ride " + std::to_string(ride + 1));
    expect_new_visit();
}

TEST_F(FreeRoam, DrivesIntoAHelicopterMarkerAndFliesTheFlightToItsLanding) {
    ASSERT_TRUE(launch(2, 4));
    ASSERT_TRUE(script("frames 3"));
    only_markers("flymode");
    ASSERT_TRUE(drive_until([&] { return objective_shown(); }, 120.0))
        << "no helicopter marker reached; " << last_report;
    const int flight = opened_in(controller().flyLevels);
    ASSERT_GE(flight, 0) << "the marker opened a flight";
    EXPECT_TRUE(handler().fly);
    ASSERT_NE(handler().fly_car(), nullptr);
    EXPECT_EQ(controller().carObject.get(), handler().fly_car());
    EXPECT_FALSE(handler().ride_car()->active_self());
    EXPECT_TRUE(controller().flyingCamera->active_self());
    EXPECT_FALSE(controller().carCamera->active_self());
    // The helicopter took the car's place on the street, on its skids.
    EXPECT_LT(glm::length(handler().fly_car()->transform().position() -
                          handler().ride_car()->transform().position()),
              2.0f);
    finish_flight("flight " + std::to_string(flight + 1));
    expect_new_visit();
}

TEST_F(FreeRoam, OneSeedDrawsTheSameStartPointAndMissionsInEveryRun) {
    struct Draw {
        int start = -1, ride = -1;
        bool operator==(const Draw&) const = default;
    };
    std::vector<Draw> runs;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(launch(2, 4, std::nullopt, 987654321u));
        ASSERT_TRUE(script("frames 3"));
        only_markers("ridemode");
        Draw d;
        d.start = handler().start_point();
        ASSERT_TRUE(drive_until([&] { return objective_shown(); }, 120.0)) << last_report;
        d.ride = opened_in(controller().rideLevels);
        runs.push_back(d);
    }
    EXPECT_EQ(runs[0].start, runs[1].start);
    EXPECT_EQ(runs[0].ride, runs[1].ride);
    EXPECT_GE(runs[0].ride, 0);
}

TEST_F(FreeRoam, EveryRideIsFinishedByDrivingInTurn) {
    ASSERT_TRUE(launch(2, 4));
    ASSERT_TRUE(script("frames 3"));
    const std::size_t count = controller().rideLevels.size();
    ASSERT_GE(count, 5u);
    for (std::size_t i = 0; i < count; ++i) {
        // Sanitizer build: the first and the last (ROADWING_ALL_LEVELS=1 for all).
        if (!every_level_wanted() && i != 0 && i + 1 != count) continue;
        SCOPED_TRACE("ride " + std::to_string(i + 1));
        open_mission(0, static_cast<int>(i));
        ASSERT_EQ(opened_in(controller().rideLevels), static_cast<int>(i));
        finish_ride("ride " + std::to_string(i + 1));
        expect_new_visit();
    }
}

TEST_F(FreeRoam, EveryFlightIsFlownAndLandedInTurn) {
    ASSERT_TRUE(launch(2, 4));
    ASSERT_TRUE(script("frames 3"));
    const std::size_t count = controller().flyLevels.size();
    ASSERT_GE(count, 5u);
    for (std::size_t i = 0; i < count; ++i) {
        // Sanitizer build: the first and the last (ROADWING_ALL_LEVELS=1 for all).
        if (!every_level_wanted() && i != 0 && i + 1 != count) continue;
        SCOPED_TRACE("flight " + std::to_string(i + 1));
        open_mission(1, static_cast<int>(i));
        ASSERT_EQ(opened_in(controller().flyLevels), static_cast<int>(i));
        finish_flight("flight " + std::to_string(i + 1));
        expect_new_visit();
    }
}

}  // namespace
}  // namespace playthrough
