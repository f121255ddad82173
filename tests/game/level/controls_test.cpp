// In-level controls: pause and resume with their banners, the parking meter,
// the damage bar, the score deduction, the horn, the camera and the test
// switches.
#include <gtest/gtest.h>

#include "game/ads/AdsUtility.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using level_test::LevelScene;
using testing_support::GameFixture;

struct Playing {
    GameFixture f;
    LevelScene s{f};
    explicit Playing(int chapter) {
        game::AdsUtility::initBannerObjects();  // views 1 (normal) and 2 (rectangle)
        s.start(chapter, 0);
        f.run_real(1.1);
        s.ctl->Ok_dailoug_pressed();
        f.step();
        f.ads.calls.clear();
    }
};

TEST(Pause, HidesHudAndVehicleSoundsAndSwapsBanners) {
    Playing p(1);
    engine::GameObject* sounds = p.s.player()->child(0);
    p.s.ctl->pause_game_play();
    EXPECT_FLOAT_EQ(p.s.time_scale(), 0.00001f);
    EXPECT_TRUE(p.s.pause->active_self());
    EXPECT_FALSE(p.s.gp1->active_self());
    EXPECT_FALSE(sounds->active_self());
    EXPECT_EQ(p.f.ads.calls, (std::vector<std::string>{"hide_banner 1", "show_interstitial 6",
                                                       "load_interstitial", "show_banner 2 1"}));
    p.f.ads.calls.clear();

    p.s.ctl->resume_game_play();
    EXPECT_FLOAT_EQ(p.s.time_scale(), 1.0f);
    EXPECT_FALSE(p.s.pause->active_self());
    EXPECT_TRUE(p.s.gp1->active_self());
    EXPECT_TRUE(sounds->active_self());
    EXPECT_EQ(p.f.ads.calls, (std::vector<std::string>{"hide_banner 2", "show_banner 1 12"}));
}

TEST(Pause, HelicopterChapterKeepsTheHud) {
    Playing p(2);
    p.s.ctl->pause_game_play();
    EXPECT_TRUE(p.s.gp1->active_self());
    EXPECT_TRUE(p.s.player()->child(0)->active_self());
    p.s.ctl->resume_game_play();
    EXPECT_TRUE(p.s.gp1->active_self());
}

TEST(Banners, NormalBannerWhileTheControllerLivesOrLeaves) {
    GameFixture f;
    LevelScene s(f);
    game::AdsUtility::initBannerObjects();
    f.ads.calls.clear();
    s.start(1, 0);
    EXPECT_TRUE(f.ads.saw("hide_banner 2"));
    EXPECT_TRUE(f.ads.saw("show_banner 1 12"));
    f.ads.calls.clear();
    s.root->set_active(false);
    EXPECT_EQ(f.ads.calls, (std::vector<std::string>{"hide_banner 2", "show_banner 1 12"}));
}

TEST(ParkingMeter, FollowsTheColliderState) {
    struct Case {
        bool in;
        float amount;
        bool shown;
        float fill;
    };
    Playing p(1);
    for (const Case c : {Case{false, 0.7f, false, 0.0f}, Case{true, 0.7f, true, 0.7f},
                         Case{true, 0.2f, true, 0.2f}, Case{false, 0.9f, false, 0.0f}}) {
        p.s.ctl->UpdateParking(c.in, c.amount);
        EXPECT_EQ(p.s.parking->game_object().active_self(), c.shown) << c.in << " " << c.amount;
        EXPECT_FLOAT_EQ(p.s.parking->fill_amount, c.fill);
    }
}

TEST(DamageBar, FourHitsEmptyItAndItStaysEmpty) {
    Playing p(0);
    p.s.damage->fill_amount = 1.0f;
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (float e : expected) {
        p.s.ctl->DisplayHitText();
        EXPECT_FLOAT_EQ(p.s.damage->fill_amount, e);
    }
}

TEST(ScoreDeduction, ShowsForOneScaledSecondAndWaitsOutAPause) {
    Playing p(0);
    p.s.ctl->ShowScoreAnim();
    EXPECT_TRUE(p.s.scoreAnim->active_self());
    p.f.run_real(0.9);
    EXPECT_TRUE(p.s.scoreAnim->active_self());
    p.f.run_real(0.2);
    EXPECT_FALSE(p.s.scoreAnim->active_self());

    p.s.ctl->ShowScoreAnim();
    p.s.ctl->pause_game_play();
    p.f.run_real(3.0);
    EXPECT_TRUE(p.s.scoreAnim->active_self());
    p.s.ctl->resume_game_play();
    p.f.run_real(1.1);
    EXPECT_FALSE(p.s.scoreAnim->active_self());
}

TEST(HudDelay, ShowsTheHudAfterTheScaledDelay) {
    Playing p(1);
    p.s.ctl->hide_all_game_play_buttons();
    p.s.ctl->start_routine(p.s.ctl->disable_game_play_buttons_on_start(1.5f));
    p.f.run_real(1.4);
    EXPECT_FALSE(p.s.gp1->active_self());
    p.f.run_real(0.2);
    EXPECT_TRUE(p.s.gp1->active_self());
}

TEST(Horn, EveryPressAddsOneCopyUnderTheController) {
    Playing p(1);
    p.s.ctl->HonkHorn();
    p.s.ctl->HonkHorn();
    EXPECT_EQ(p.s.root->children().size(), 2u);
    EXPECT_EQ(p.s.root->child(0)->name, "Horn");
}

TEST(CameraButton, SwitchesTheCarCameraMode) {
    Playing p(1);
    auto* cam = p.s.carCamera->get_component<engine::CarCamera>();
    const auto before = cam->mode;
    p.s.ctl->ChangeCamera();
    EXPECT_NE(cam->mode, before);
}

// The test switches end the level on the next frame and clear themselves;
// with both set in one frame completion wins.
TEST(TestSwitches, EndTheLevelOnTheNextFrame) {
    struct Case {
        const char* name;
        bool complete, fail;
        bool completes;  // else fails
        int coins;
    };
    const Case cases[] = {
        {"complete", true, false, true, 500},
        {"fail", false, true, false, 0},
        {"both in one frame", true, true, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playing p(1);
        p.s.ctl->level_complete_test = c.complete;
        p.s.ctl->level_fail_test = c.fail;
        p.f.step();
        EXPECT_FALSE(p.s.ctl->level_complete_test);
        EXPECT_FALSE(p.s.ctl->level_fail_test);
        EXPECT_EQ(p.s.completeCanvas->active_self(), c.completes);
        EXPECT_EQ(p.s.fail->active_self(), !c.completes);
        EXPECT_EQ(p.f.store.get_int("XPCoins", 0), c.coins);
    }
}

TEST(ButtonBindings, OperationsAreRegisteredByName) {
    GameFixture f;
    const auto* type = f.eng.registry().find("Gameplay_Script_Handler");
    ASSERT_NE(type, nullptr);
    for (const char* op :
         {"Ok_dailoug_pressed", "Cancel_dailoug_pressed", "pause_game_play", "resume_game_play",
          "next_button_pressed", "NextForRandomCar", "restart_game_play", "home", "rateUSButton",
          "not_now_rate", "showRewardedVideo", "ChangeCamera", "HonkHorn", "next_dialogue_fun",
          "showSecondaryObjective", "loadScreenDisplay"})
        EXPECT_NE(type->find_operation(op), nullptr) << op;
    for (const char* t : {"LevelHandler", "ChapterScript", "starFxController", "LetterTyping",
                          "Hint_Populate_Data"})
        EXPECT_NE(f.eng.registry().find(t), nullptr) << t;
}

TEST(SecondaryObjective, NearlyStopsTimeAndShowsTheText) {
    Playing p(1);
    p.s.ctl->showSecondaryObjective("Find the bus");
    EXPECT_FLOAT_EQ(p.s.time_scale(), 0.0001f);
    EXPECT_TRUE(p.s.objective->active_self());
    EXPECT_EQ(p.s.objectiveLabel->text, "Find the bus");
}

}  // namespace
