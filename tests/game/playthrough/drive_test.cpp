// Every ground level finished by driving: the level starts on the shipped
// scene as a player starts it (the objective dialog's OK in the ride chapters,
// the opening cutscene watched to its end), then the autopilot drives with the
// keyboard's axes and handbrake only (`drive`), through every checkpoint, to
// the drop-off, finish or bay. The level must end on its result panel with the
// reward and 50 coins a checkpoint paid; a failure names the level, the target
// and where the car got stuck.
//
// A level takes about 0.3 s of CPU in the default build and some ten times that
// under the address sanitizer, so the sanitizer build drives two levels of each
// chapter (the first and the sixth) unless ROADWING_ALL_LEVELS=1 asks for all.
#include <string>
#include <tuple>

#include "engine/physics/collider.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

class DriveLevel : public Playthrough,
                   public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DriveLevel, TheAutopilotFinishesItByDriving) {
    const auto [chapter, index] = GetParam();
    if (!every_level_wanted() && index != 0 && index != 5)
        GTEST_SKIP() << "sanitizer build: levels 1 and 6 only (ROADWING_ALL_LEVELS=1 for all)";
    const std::string L = level_path(chapter, index);
    ASSERT_TRUE(prepare_store("store-set Selected_level int " + std::to_string(index) +
                              "\nstore-set unlockLevel" + std::to_string(chapter) + " int 10\n"));
    ASSERT_TRUE(launch(2, chapter));
    game::LevelHandler& lh = level(chapter, index);
    ASSERT_EQ(controller().selectedLevel_Prefs, index);
    const auto arches = static_cast<std::int64_t>(gates(lh).size());
    const bool dusk = chapter == 3 || chapter == 5;
    if (dusk)
        ASSERT_TRUE(script("frames 1\nexpect inactive objective_dailoug", L));
    else
        ASSERT_TRUE(
            script("wait 1.1\nexpect active objective_dailoug\npress Ok_dailoug_pressed", L));
    const std::int64_t before = coins();

    // Five minutes of game time is several times what any level needs.
    ASSERT_TRUE(script("drive 300\nexpect active LevelCompleteCanvas", L));
    EXPECT_TRUE(controller().level_complete_or_fail_event);
    EXPECT_EQ(coins(), before + 500 + 50 * arches)
        << L << ": the reward and 50 for each of its " << arches << " checkpoints";
}

// The pick-ups in a stunt zone's lane (tagged "start") wait untouched until the
// car comes, then each zone collects what the car runs into on the way to its ramp.
TEST_F(Playthrough, StuntZonesCollectThePickUpsTheCarRunsInto) {
    const std::tuple<int, int> runs[] = {{3, 0}, {3, 8}, {5, 4}};
    for (const auto& [chapter, index] : runs) {
        SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(index + 1));
        const std::string L = level_path(chapter, index);
        ASSERT_TRUE(prepare_store("store-set Selected_level int " + std::to_string(index) +
                                  "\nstore-set unlockLevel" + std::to_string(chapter) +
                                  " int 10\n"));
        ASSERT_TRUE(launch(2, chapter));
        ASSERT_TRUE(script("frames 30", L));
        engine::GameObject* zones = nullptr;
        for (const auto& c : level(chapter, index).game_object().children())
            if (c->name == "StuntZones") zones = c.get();
        ASSERT_NE(zones, nullptr);
        ASSERT_FALSE(zones->children().empty());
        auto waiting = [](engine::GameObject& zone) {
            int n = 0;
            for (const auto& p : zone.children()) {
                EXPECT_TRUE(p->compare_tag("start")) << p->path();
                auto* c = p->get_component<engine::Collider>();
                n += c && c->enabled();
            }
            return n;
        };
        for (const auto& z : zones->children())
            EXPECT_EQ(waiting(*z), 3) << z->path() << ": collected before the car came";
        ASSERT_TRUE(script("drive 300\nexpect active LevelCompleteCanvas", L));
        for (const auto& z : zones->children())
            EXPECT_LT(waiting(*z), 3) << z->path() << ": the car drove through and got none";
    }
}

std::string level_name(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return "Chapter" + std::to_string(std::get<0>(info.param)) + "Level" +
           std::to_string(std::get<1>(info.param) + 1);
}

INSTANTIATE_TEST_SUITE_P(GroundChapters, DriveLevel,
                         ::testing::Combine(::testing::Values(0, 1, 3, 5), ::testing::Range(0, 10)),
                         level_name);

}  // namespace
}  // namespace playthrough
