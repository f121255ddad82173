// The hazards on the shipped scene, played as a player meets them: a car driven
// up a water level's slipway lands in the water and is put back at the respawn
// point, the second fall fails the level; an earthquake level is driven to its
// end by the autopilot with the quake's rocks fallen on the road. The levels are
// found by what they hold, so the table of which level has which hazard can
// change without these runs.
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/hazards/EarthquakeManager.hpp"
#include "game/hazards/FallingLimmoScript.hpp"
#include "game/hazards/WaterTrigger.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

using engine::GameObject;
using engine::Vec3;

class Hazards : public Playthrough {
protected:
    // Which level to play: found in a first run of the gameplay scene.
    template <class T>
    std::optional<std::pair<int, int>> find_level(std::initializer_list<int> chapters) {
        const auto all = find_levels<T>(chapters);
        if (all.empty()) return std::nullopt;
        return all.front();
    }

    // Every level of `chapters` holding a T, in chapter and level order.
    template <class T>
    std::vector<std::pair<int, int>> find_levels(std::initializer_list<int> chapters) {
        std::vector<std::pair<int, int>> out;
        if (!launch(2, 1)) return out;
        for (int chapter : chapters)
            for (int index = 0; index < 10; ++index) {
                GameObject* o = controller().level_object(chapter, index);
                if (o && o->get_component_in_children<T>(true)) out.emplace_back(chapter, index);
            }
        game.reset();
        return out;
    }

    // Starts level `index` of `chapter` and waits until the player drives.
    ::testing::AssertionResult start_level(int chapter, int index) {
        auto ok = prepare_store("store-set Selected_level int " + std::to_string(index) +
                                "\nstore-set unlockLevel" + std::to_string(chapter) + " int 10\n");
        if (!ok) return ok;
        if (!(ok = launch(2, chapter))) return ok;
        const std::string L = level_path(chapter, index);
        const bool dusk = chapter == 3 || chapter == 5;
        ok = dusk
                 ? script("frames 1", L)
                 : script("wait 1.1\nexpect active objective_dailoug\npress Ok_dailoug_pressed", L);
        if (!ok) return ok;
        if (level(chapter, index).hasCutScene && !(ok = script("wait 10.2", L))) return ok;
        return script("wait 2.2\nexpect active #Player", L);
    }

    GameObject& car() {
        GameObject* c = game->engine().find_with_tag("Player");
        if (!c) throw std::runtime_error("no player vehicle");
        return *c;
    }

    // Frames until `done` holds, at most `seconds` of game time; false if it never did.
    template <class F>
    bool run_until(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
            if (done()) return true;
            if (!script("frames 1")) return false;
        }
        return done();
    }
};

// Every water level: driven straight up its slipway from the road, the car lands in
// the water and is put back; the second fall fails the level.
TEST_F(Hazards, EveryWaterLevelPutsTheFirstFallBackAndFailsTheSecond) {
    const auto levels = find_levels<game::WaterTrigger>({0, 1});
    ASSERT_FALSE(levels.empty()) << "no level of chapters 0 and 1 has water";
    for (const auto& [chapter, index] : levels) {
        const std::string L = level_path(chapter, index);
        SCOPED_TRACE(L);
        ASSERT_TRUE(start_level(chapter, index));
        GameObject* level_object = controller().level_object(chapter, index);
        auto* water = level_object->get_component_in_children<game::WaterTrigger>();
        GameObject* ramp = game->engine().find(L + "/Hazards/Slipway/Ramp");
        GameObject* spawn = level(chapter, index).PlayerPos.get();
        ASSERT_TRUE(water && ramp && spawn);

        // On the road 12 m short of the slipway's middle (6 m before its foot), facing
        // it, then full throttle.
        GameObject& c = car();
        auto* body = c.get_component<engine::Rigidbody>();
        const Vec3 ahead = ramp->transform().forward();
        c.transform().set_position(ramp->transform().position() - ahead * 12.0f +
                                   Vec3(0, 0.65f, 0));
        c.transform().set_rotation(ramp->transform().rotation());
        body->set_velocity(Vec3(0.0f));
        ASSERT_TRUE(script("frames 2\naxis Vertical 1"));
        ASSERT_TRUE(run_until([&] { return water->isFailureAllowed; }, 8.0))
            << "the car never reached the water; it is at " << c.transform().position().x << ", "
            << c.transform().position().y << ", " << c.transform().position().z;
        const Vec3 at = c.transform().position(), want = spawn->transform().position();
        EXPECT_LT(glm::length(at - want), 0.05f) << "put back at the respawn point";
        EXPECT_TRUE(body->is_kinematic);
        EXPECT_EQ(sounds_of("splash"), 1) << "the water says where the car went";
        ASSERT_TRUE(script("frames 1\nexpect text CameraModeNote Saved! The next fall fails", L));
        ASSERT_TRUE(script("axis Vertical 0\nwait 0.5\nexpect inactive level_fail", L));
        EXPECT_FALSE(body->is_kinematic) << "free again 0.4 s after the fall";
        ASSERT_TRUE(script("wait 2\nexpect inactive level_fail", L));
        EXPECT_GT(c.transform().position().y, 0.2f) << "standing on the road, out of the water";

        // The second fall: straight into the water beyond the slipway.
        c.transform().set_position(ramp->transform().position() + ahead * 20.0f +
                                   Vec3(0, -1.5f, 0));
        ASSERT_TRUE(
            script("wait 0.6\nexpect inactive level_fail\nwait 0.3\nexpect active level_fail", L));
        EXPECT_EQ(sounds_of("splash"), 2);
        EXPECT_TRUE(controller().level_complete_or_fail_event);
    }
}

// A falling block comes down on nothing but a car: left alone, its level goes on.
TEST_F(Hazards, AFallingBlockLevelLeftAloneDoesNotFailItself) {
    const auto levels = find_levels<game::FallingLimmoScript>({0, 1, 3, 5});
    ASSERT_GE(levels.size(), 2u) << "at least two levels have a falling block";
    for (const auto& [chapter, index] : levels) {
        const std::string L = level_path(chapter, index);
        SCOPED_TRACE(L);
        ASSERT_TRUE(start_level(chapter, index));
        // Two full rounds of the block (about 4 s each).
        ASSERT_TRUE(script("wait 9\nexpect inactive level_fail", L));
        EXPECT_FALSE(controller().level_complete_or_fail_event);
    }
}

TEST_F(Hazards, AnEarthquakeLevelIsDrivenToItsEndWithTheRocksOnTheRoad) {
    const auto found = find_level<game::EarthquakeManager>({0, 1, 3, 5});
    ASSERT_TRUE(found) << "no ground level has an earthquake";
    const auto [chapter, index] = *found;
    const std::string L = level_path(chapter, index);
    SCOPED_TRACE(L);
    ASSERT_TRUE(start_level(chapter, index));
    auto* quake = controller()
                      .level_object(chapter, index)
                      ->get_component_in_children<game::EarthquakeManager>();
    ASSERT_NE(quake, nullptr);
    ASSERT_FALSE(quake->rocks.empty());
    // Where the rocks hang before the quake (inactive, above the road).
    std::vector<Vec3> hung;
    for (const auto& r : quake->rocks) {
        ASSERT_TRUE(r && !r->active_self());
        hung.push_back(r->transform().position());
    }

    ASSERT_TRUE(script("drive 300\nexpect active LevelCompleteCanvas", L));
    EXPECT_TRUE(quake->once) << "the autopilot's way passes the quake";
    int shakes = 0;
    for (const auto& r : records("anim"))
        if (r.value("op", "") == "shake" && r.value("on", false)) ++shakes;
    EXPECT_EQ(shakes, 1);
    for (std::size_t k = 0; k < quake->rocks.size(); ++k) {
        GameObject* rock = quake->rocks[k].get();
        ASSERT_TRUE(rock && rock->active_self());
        const Vec3 p = rock->transform().position();
        EXPECT_LT(p.y, 2.0f) << rock->name << " fell onto the road";
        EXPECT_LT(std::hypot(p.x - hung[k].x, p.z - hung[k].z), 25.0f)
            << rock->name << " lies near where it fell";
    }
}

}  // namespace
}  // namespace playthrough
