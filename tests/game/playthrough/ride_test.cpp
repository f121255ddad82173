// The road of one ride level on the shipped gameplay scene, played headless
// with console lines: chapter 0, level 3 (index 2), from the start of the scene
// through pick-up and drop-off to the result panel and on to the next level.
#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/starFxController.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(Playthrough, RideLevelFromStartToTheNextLevel) {
    // Level 2 is the highest of three unlocked levels of chapter 0.
    ASSERT_TRUE(prepare_store(R"(
store-set Selected_level int 2
store-set unlockLevel0 int 3
)"));
    ASSERT_TRUE(launch(2, 0));
    EXPECT_TRUE(contains(design_events(), "StartedLevelNo_1_3"));
    game::LevelHandler& lh = level(0, 2);
    ASSERT_FALSE(lh.isParking);
    ASSERT_FALSE(lh.hasCutScene);  // the door scene at the stops is this level's only cutscene
    const std::string L = level_path(0, 2);

    // The loading display for one second, then the objective dialog slows time.
    ASSERT_TRUE(script(R"(
expect scene Level1
expect timescale 1
expect active )" + L + R"(
frames 1
expect active loadingScreenObject
expect inactive objective_dailoug
wait 0.9
expect active loadingScreenObject
wait 0.2
expect inactive loadingScreenObject
expect active objective_dailoug
expect timescale 0.011
expect text Canvas/objective_dailoug/ObjectivePanel/ObjectiveText )" +
                       lh.mainObjective));
    EXPECT_EQ(game->engine().find_with_tag("Player"), nullptr) << "no vehicle before the OK";

    ASSERT_TRUE(script(R"(
press Ok_dailoug_pressed
expect timescale 1
expect inactive objective_dailoug
frames 1
expect active #Player
expect active )" + L + R"(/PickUp
expect inactive )" + L +
                       R"(/Drop
)"));
    engine::GameObject* car = game->engine().find_with_tag("Player");
    ASSERT_NE(car, nullptr);
    auto* cc = car->get_component<engine::CarController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_FALSE(cc->can_control);
    ASSERT_TRUE(script("wait 1.8"));
    EXPECT_FALSE(cc->can_control) << "input is accepted 2 s after the OK, not before";
    ASSERT_TRUE(script("wait 0.3"));
    EXPECT_TRUE(cc->can_control);
    // And it drives: the throttle held for a second and a half moves it on.
    const engine::Vec3 parked = car->transform().position();
    ASSERT_TRUE(script("axis Vertical 1\nwait 1.5\naxis Vertical 0"));
    const engine::Vec3 moved = car->transform().position();
    EXPECT_GT(std::hypot(moved.x - parked.x, moved.z - parked.z), 3.0f);

    // The pick-up: caught, door scene, and the drop-off takes over 3.8 s later.
    ASSERT_TRUE(script("teleport " + L + "/PickUp\nframes 2\nexpect active fade_Image"));
    EXPECT_TRUE(car->get_component<engine::Rigidbody>() != nullptr);
    EXPECT_FALSE(controller().gp_1->active_self()) << "controls hidden during the door scene";
    ASSERT_TRUE(script("wait 1\nexpect inactive fade_Image\nexpect active " + L +
                       "/PickUp/StopCutscene\nwait 2.6\nexpect inactive " + L + "/Drop"));
    ASSERT_TRUE(script("wait 0.3\nexpect active " + L + "/Drop\nexpect active gp_1"));
    std::string why;
    EXPECT_EQ(game->console().try_resolve(L + "/PickUp", true, why), nullptr)
        << "the pick-up stop removes itself";
    EXPECT_EQ(coins(), 0);

    // The drop-off ends the level 4.3 s after arrival.
    ASSERT_TRUE(
        script("teleport " + L + "/Drop\nframes 1\nwait 4.1\nexpect inactive LevelCompleteCanvas"));
    EXPECT_FALSE(contains(design_events(), "CompletedLevelNo_1_3"));
    ASSERT_TRUE(script(R"(
wait 0.3
expect active LevelCompleteCanvas
expect store XPCoins 500
expect store unlockLevel0 4
)"));
    EXPECT_TRUE(contains(design_events(), "CompletedLevelNo_1_3"));
    const double completed_at = game->engine().time().unscaled_time;

    // Three stars, the coins counted up to the reward, then the advert.
    auto ads_at_gameplay = [&] {
        int n = 0;
        for (const auto& r : records("ad"))
            n += r.value("op", "") == "show_interstitial" && r.value("placement", -1) == 8;
        return n;
    };
    ASSERT_TRUE(script("wait 2.1"));
    EXPECT_EQ(ads_at_gameplay(), 0) << "the advert waits for the count-up";
    ASSERT_TRUE(script("wait 1.5\nexpect text LetterTyping_Coins 500"));
    EXPECT_EQ(ads_at_gameplay(), 1);
    for (const auto& r : records("ad")) {
        if (r.value("op", "") != "show_interstitial") continue;
        const double after = r.value("realtime", 0.0) - completed_at;
        EXPECT_NEAR(after, 2.5, 0.1) << "advert 0.5 s after the count-up starts";
    }
    auto* stars = game::starFxController::myStarFxController.get();
    ASSERT_NE(stars, nullptr);
    ASSERT_EQ(stars->starFX.size(), 3u);
    for (const auto& s : stars->starFX)
        EXPECT_TRUE(s && s->active_in_hierarchy());

    // Next: the same scene again with the following level.
    ASSERT_TRUE(script(R"(
expect active Gameplay_Script_Handler.nextLevelButton
press next_button_pressed
expect store Coming_From_GP Yes
expect store Selected_level 3
frames 2
expect scene Level1
)"));
    EXPECT_EQ(controller().selectedLevel_Prefs, 3);
    EXPECT_TRUE(contains(design_events(), "StartedLevelNo_1_4"));
    EXPECT_TRUE(level(0, 3).game_object().active_self());
    EXPECT_FALSE(controller().level_complete_or_fail_event);
}

}  // namespace
}  // namespace playthrough
