// Running people over on the shipped gameplay scene: a chapter-0 ride whose
// script puts the car onto three of the level's pedestrians, one after the
// other. Each costs 50 coins of the reward; 2.5 s after the third the level
// fails. The same three in a chapter-1 ride count nothing.
#include <string>

#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

class PedestrianRun : public Playthrough, public ::testing::WithParamInterface<int> {};

TEST_P(PedestrianRun, ThreeHitsFailAChapterZeroRideOnly) {
    const int chapter = GetParam();
    ASSERT_TRUE(prepare_store("store-set Selected_level int 2\nstore-set unlockLevel" +
                              std::to_string(chapter) + " int 10\n"));
    ASSERT_TRUE(launch(2, chapter));
    const std::string L = level_path(chapter, 2);
    ASSERT_TRUE(
        script("wait 1.1\nexpect active objective_dailoug\npress Ok_dailoug_pressed\n"
               "frames 2\nexpect active #Player",
               L));
    const bool counts = chapter == 0;
    for (int k = 0; k < 3; ++k) {
        const std::string person = L + "/People/Crossing" + std::to_string(k);
        ASSERT_TRUE(script("expect active " + person + "\nteleport " + person + "\nwait 0.5", L));
        EXPECT_EQ(controller().civilainCasualityCount, counts ? k + 1 : 0) << person;
        // Well apart, so that the last hit alone decides when the level fails.
        if (k < 2) {
            ASSERT_TRUE(script("wait 3\nexpect inactive " + person, L));
        }
    }
    // The third was hit 0.5 s ago: the level stands until 2.5 s after it.
    ASSERT_TRUE(script("wait 1.8\nexpect inactive level_fail", L));
    EXPECT_FALSE(controller().level_complete_or_fail_event);
    if (counts) {
        ASSERT_TRUE(script("wait 0.4\nexpect active level_fail", L));
        EXPECT_TRUE(controller().level_complete_or_fail_event);
    } else {
        ASSERT_TRUE(script("wait 3\nexpect inactive level_fail", L));
        EXPECT_FALSE(controller().level_complete_or_fail_event);
    }
}

INSTANTIATE_TEST_SUITE_P(Chapters, PedestrianRun, ::testing::Values(0, 1),
                         [](const auto& info) { return "Chapter" + std::to_string(info.param); });

}  // namespace
}  // namespace playthrough
