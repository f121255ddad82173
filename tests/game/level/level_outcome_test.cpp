// Level outcome: completion and its timeline, the unlock rule, failure, the
// continue buttons, the rating prompt and the double reward.
#include <gtest/gtest.h>

#include "game/ads/AdsUtility.hpp"
#include "game/missions/links.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using level_test::LevelScene;
using testing_support::GameFixture;

// A level started and playing: the objective accepted, the vehicle placed.
void play(LevelScene& s, int chapter, int level) {
    // Start switches the controller on, and the wait of 1.1 s lets the opening run before the
    // objective is answered. Chapters 3, 4 and 5 go on without pressing Ok. The closing step lets
    // the answer take effect before the test acts.
    s.start(chapter, level);
    s.f.run_real(1.1);
    if (chapter != 3 && chapter != 5 && chapter != 4) s.ctl->Ok_dailoug_pressed();
    s.f.step();
}

TEST(LevelComplete, PaysShowsStarsCountsUpThenRequestsTheAdvert) {
    GameFixture f;
    LevelScene s(f);
    // Must come before the level ends: it creates the banner views, and the banner check below
    // expects the rectangle one under id 2.
    game::AdsUtility::initBannerObjects();  // views 1 (normal) and 2 (rectangle)
    play(s, 1, 0);
    s.ctl->level_complete_dailoug();
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 500);
    EXPECT_EQ(s.levelNo->text, "0");
    EXPECT_TRUE(s.completeCanvas->active_self());
    EXPECT_TRUE(s.stars->active_self());
    EXPECT_FALSE(s.carCamera->active_self());
    EXPECT_FALSE(s.mapObject->active_self());
    EXPECT_FALSE(s.gp1->active_self());
    EXPECT_EQ(s.starFx->ea, 3);
    EXPECT_EQ(f.platform.vibrations, 1);
    EXPECT_FLOAT_EQ(s.time_scale(), 1.0f);  // completion leaves time running
    // The event numbers chapter and level from one, so chapter 1, level 0 is reported as 2_1.
    EXPECT_EQ(f.design_events().back(), "CompletedLevelNo_2_1");

    // Real time since completion: at 1.9 s the label is blank, at 2.1 s the count is running but
    // no advert has been asked for, at 2.6 s the advert and banner are out, and at 3.1 s the count
    // has reached 500. Moving any of these delays means moving the waits here too.
    f.run_real(1.9);
    EXPECT_EQ(s.coinsLabel->text, "");
    f.run_real(0.2);
    EXPECT_NE(s.coinsLabel->text, "");
    EXPECT_FALSE(f.ads.saw("show_interstitial 8"));
    f.run_real(0.5);
    EXPECT_TRUE(f.ads.saw("show_interstitial 8"));
    EXPECT_TRUE(f.ads.saw("show_banner 2 1"));  // the rectangle banner at MainMenu
    f.run_real(0.5);
    EXPECT_EQ(s.coinsLabel->text, "500");
    // The three stars, 0.5 s of real time apart.
    for (auto& star : s.starFx->starFX)
        EXPECT_TRUE(star->active_self());
}

TEST(LevelComplete, CasualtiesLowerTheRewardAndTheCount) {
    GameFixture f;
    LevelScene s(f);
    play(s, 0, 0);
    // Each casualty takes 50 off the 500 reward, so two leave 400, both in the store and on the
    // label.
    s.ctl->civilainCasualityCount = 2;
    s.ctl->level_complete_dailoug();
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 400);
    f.run_real(3.0);
    EXPECT_EQ(s.coinsLabel->text, "400");
}

// The selected level is an index from zero, while the stored value is a count of unlocked levels,
// so the highest unlocked level has index stored_count - 1.
struct Unlock {
    int selected;
    int stored_count;
    int expected;
};

class UnlockRule : public ::testing::TestWithParam<Unlock> {};

// Index 2 with 3 unlocked is the highest, so the count becomes 4. Index 1 with 3 unlocked is a
// replay and leaves 3. Index 9 with 10 unlocked is the highest but has no level after it, so 10
// stays.
TEST_P(UnlockRule, OnlyTheHighestUnlockedLevelWithANextOneUnlocks) {
    const Unlock u = GetParam();
    GameFixture f;
    LevelScene s(f);
    f.store.set_int("unlockLevel1", u.stored_count);
    play(s, 1, u.selected);
    s.ctl->level_complete_dailoug();
    // The controller keeps its own copy of the count, which has to move together with the stored
    // one.
    EXPECT_EQ(f.store.get_int("unlockLevel1", 1), u.expected);
    EXPECT_EQ(s.ctl->unlockedLevel_Prefs, u.expected);
}

INSTANTIATE_TEST_SUITE_P(TenLevels, UnlockRule,
                         ::testing::Values(Unlock{2, 3, 4}, Unlock{1, 3, 3}, Unlock{9, 10, 10},
                                           Unlock{0, 1, 2}));

TEST(LevelEnd, TheFirstEndCallWins) {
    {
        GameFixture f;
        LevelScene s(f);
        play(s, 1, 0);
        s.ctl->level_complete_dailoug();
        s.ctl->level_fail_dailoug();
        // A second completion must not pay again: the balance stays 500, not 1000.
        s.ctl->level_complete_dailoug();
        EXPECT_FALSE(s.fail->active_self());
        EXPECT_FLOAT_EQ(s.time_scale(), 1.0f);
        EXPECT_EQ(f.store.get_int("XPCoins", 0), 500);
        // A search from position 0 only matches at the start, so this checks that no event begins
        // with the failure prefix.
        for (const auto& e : f.design_events())
            EXPECT_EQ(e.rfind("FailedLevelNo_", 0), std::string::npos) << e;
    }
    {
        GameFixture f;
        LevelScene s(f);
        play(s, 1, 0);
        s.ctl->level_fail_dailoug();
        s.ctl->level_complete_dailoug();
        EXPECT_EQ(f.store.get_int("XPCoins", 0), 0);
        EXPECT_FALSE(s.completeCanvas->active_self());
        EXPECT_EQ(f.design_events().back(), "FailedLevelNo_2_1");
    }
}

TEST(LevelFail, StopsTheWorldShowsThePanelAndTheAdvertAtOnce) {
    GameFixture f;
    LevelScene s(f);
    play(s, 2, 4);
    s.ctl->level_fail_dailoug();
    // Failure slows time to almost nothing rather than to zero; completion leaves it at 1.
    EXPECT_FLOAT_EQ(s.time_scale(), 0.000001f);
    EXPECT_TRUE(s.fail->active_self());
    EXPECT_TRUE(f.ads.saw("show_interstitial 8"));
    EXPECT_EQ(f.platform.vibrations, 1);
    EXPECT_FALSE(s.mapObject->active_self());
    EXPECT_EQ(f.design_events().back(), "FailedLevelNo_3_5");
    EXPECT_EQ(f.store.get_int("unlockLevel2", 1), 1);
    // The failure has already shown the advert, so this further request must leave the count at
    // one.
    s.ctl->showAds();
    EXPECT_EQ(f.ads.count("show_interstitial 8"), 1);  // once per level
}

struct NextCase {
    int stored;
    bool stores;  // the index advances and the gameplay scene reloads
};

class NextButton : public ::testing::TestWithParam<NextCase> {};

// With eleven levels, index 10 is the last. A stored 9 becomes 10 and reloads Level1; a stored 10
// stays and leads to MainMenu.
TEST_P(NextButton, AdvancesOrReturnsToTheMenu) {
    const NextCase c = GetParam();
    GameFixture f;
    LevelScene s(f, 11);
    play(s, 1, 0);
    // Written after the level has started, so the button is seen to work from the stored index and
    // not from the level being played.
    f.store.set_int("Selected_level", c.stored);
    s.ctl->next_button_pressed();
    EXPECT_EQ(f.store.get_string("Coming_From_GP", ""), "Yes");
    EXPECT_EQ(f.store.get_int("ChartBoastPart", -1), 0);
    f.step();
    EXPECT_EQ(f.store.get_int("Selected_level", 0), c.stores ? c.stored + 1 : c.stored);
    EXPECT_EQ(f.scene_name(), c.stores ? "Level1" : "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(StoredIndex, NextButton,
                         ::testing::Values(NextCase{9, true}, NextCase{10, false},
                                           NextCase{0, true}));

// Chapter 4 has no level objects. The 7 and the fallback "none" show that neither key was written,
// since a write would replace them.
TEST(NextButton, FreeRoamReloadsWithoutTouchingTheStore) {
    GameFixture f;
    LevelScene s(f);
    s.start(4, 3);
    f.step();
    f.store.set_int("ChartBoastPart", 7);
    s.ctl->next_button_pressed();
    EXPECT_EQ(f.store.get_int("Selected_level", 0), 3);
    EXPECT_EQ(f.store.get_string("Coming_From_GP", "none"), "none");
    EXPECT_EQ(f.store.get_int("ChartBoastPart", 0), 7);
    // Counted after the press but before the step: the press only requests the load, and the next
    // frame carries it out.
    const auto loads = f.records("scene").size();
    f.step();
    EXPECT_EQ(f.records("scene").size(), loads + 1);
    EXPECT_EQ(f.scene_name(), "Level1");
}

TEST(NextButton, HiddenAfterTheChaptersLastLevel) {
    // The scene has ten levels, so index 9 has no successor and index 8 still has one.
    for (const auto& [level, shown] : {std::pair{9, false}, std::pair{8, true}}) {
        GameFixture f;
        LevelScene s(f);
        play(s, 1, level);
        s.ctl->level_complete_dailoug();
        EXPECT_EQ(s.nextButton->active_self(), shown) << "level " << level;
    }
}

// The draw is random, so only its range of 0 to 5 can be checked; the level index still advances
// from 0 to 1.
TEST(NextButton, RandomVehicleDrawsFromTheSixVehicles) {
    GameFixture f;
    LevelScene s(f);
    play(s, 1, 0);
    s.ctl->NextForRandomCar();
    EXPECT_GE(game::GameConstants::carNumber, 0);
    EXPECT_LE(game::GameConstants::carNumber, 5);
    EXPECT_EQ(f.store.get_int("Selected_level", 0), 1);
}

// The HUD's coin panel shows the stored balance from the start and follows
// each payment of the level.
TEST(CoinPanel, ShowsTheStoredBalanceAndEveryChange) {
    GameFixture f;
    f.store.set_int("XPCoins", 1234);
    LevelScene s(f);
    struct Step {
        const char* what;
        void (*act)(LevelScene&);
        const char* shown;
    };
    // The steps share one scene and build on each other: 1234 + 50 = 1284, then + 500 for the
    // level and + 500 for the video give 2284, and setting the balance replaces it with 7.
    // Reordering them changes each expected text.
    const Step steps[] = {
        {"level start", [](LevelScene& ls) { play(ls, 1, 0); }, "1234"},
        {"a checkpoint",
         [](LevelScene& ls) { game::missions::add_coins(ls.eng, 50, "checkpoint"); }, "1284"},
        {"the reward", [](LevelScene& ls) { ls.ctl->level_complete_dailoug(); }, "1784"},
        {"the double reward", [](LevelScene& ls) { ls.ctl->RewardedVideoShown(); }, "2284"},
        {"a balance set", [](LevelScene&) { game::GameConstants::setCoins(7); }, "7"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(s);
        EXPECT_EQ(s.hudCoins->text, step.shown);
        EXPECT_EQ(std::to_string(f.store.get_int("XPCoins", 0)), step.shown);
    }
}

TEST(ResultButtons, RestartReloadsAndHomeLeavesAfterTheAdvert) {
    {
        GameFixture f;
        LevelScene s(f);
        play(s, 1, 0);
        s.ctl->level_fail_dailoug();
        s.ctl->restart_game_play();
        // Checked before the step, because the slowed time of the failure must be undone by the
        // press itself, not by the reload.
        EXPECT_FLOAT_EQ(s.time_scale(), 1.0f);
        f.step();
        EXPECT_EQ(f.scene_name(), "Level1");
        EXPECT_EQ(f.records("scene").back().value("index", -1), 2);
    }
    {
        GameFixture f;
        LevelScene s(f);
        play(s, 1, 0);
        s.ctl->home();
        EXPECT_TRUE(f.ads.saw("show_interstitial 1"));
        // The way home is delayed by about three real seconds: still in the level at 2.9 s, in the
        // menu at 3.1 s.
        f.run_real(2.9);
        EXPECT_EQ(f.scene_name(), "Level1");
        f.run_real(0.2);
        EXPECT_EQ(f.scene_name(), "MainMenu");
    }
}

TEST(RatingPrompt, RateOpensTheStorePageAndCompletesOnce) {
    GameFixture f;
    LevelScene s(f);
    play(s, 1, 0);
    s.ctl->rateUSButton();
    ASSERT_EQ(f.platform.opened_urls.size(), 1u);
    EXPECT_EQ(f.platform.opened_urls[0], f.ads.rate_url);
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 500);
    // The second press is still reported as an event, hence two below, but it pays nothing more.
    s.ctl->rateUSButton();
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 500);
    int rated = 0;
    for (const auto& e : f.design_events())
        rated += e == "User_Rated_from_Gameplay";
    EXPECT_EQ(rated, 2);
}

TEST(RatingPrompt, NotNowShowsThePanelAndCountsTheReward) {
    GameFixture f;
    LevelScene s(f);
    play(s, 0, 0);
    s.ctl->civilainCasualityCount = 1;
    s.ctl->not_now_rate();
    EXPECT_FALSE(s.rateUs->active_self());
    EXPECT_TRUE(s.complete->active_self());
    f.run_real(1.0);
    // One casualty gives 500 - 50 = 450, counted on this panel's own label rather than on the
    // completion canvas.
    EXPECT_EQ(s.notNowLabel->text, "450");
}

TEST(DoubleReward, WatchedVideoPaysAgainAndCountsToAThousand) {
    GameFixture f;
    LevelScene s(f);
    play(s, 0, 0);
    s.ctl->civilainCasualityCount = 1;
    s.ctl->level_complete_dailoug();
    f.run_real(3.0);
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 450);
    s.ctl->showRewardedVideo();
    EXPECT_TRUE(f.ads.saw("show_rewarded 15"));
    // The raised id matches the one the video was requested with. The payment repeats the reduced
    // reward, 450 + 450 = 900, while the label counts on to 1000.
    f.ads.rewarded_completed.raise(15);
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 900);
    EXPECT_FALSE(s.doubleReward->active_self());
    f.run_real(2.5);
    EXPECT_EQ(s.coinsLabel->text, "1000");
}

TEST(LevelComplete, TheCancelledRideDialogStaysClosedAfterTheLevelEnds) {
    GameFixture f;
    LevelScene s(f);
    s.start(1, 0);
    f.run_real(1.1);
    s.ctl->Cancel_dailoug_pressed();
    f.run_real(5.0);
    s.ctl->level_complete_dailoug();
    // Long enough for a dialog still waiting to return after the cancel to show up; it would also
    // have disturbed the time scale.
    f.run_real(30.0);
    EXPECT_FALSE(s.objective->active_self());
    EXPECT_FLOAT_EQ(s.time_scale(), 1.0f);
}

TEST(DoubleReward, NoRewardOnceTheControllerIsDisabled) {
    GameFixture f;
    LevelScene s(f);
    play(s, 1, 0);
    // Disabling the controller must also stop it answering the advert event, which is still
    // raised.
    s.root->set_active(false);
    f.ads.rewarded_completed.raise(15);
    EXPECT_EQ(f.store.get_int("XPCoins", 0), 0);
}

TEST(NextDialog, HidesTheAlternativeCanvasOnlyWhenShown) {
    GameFixture f;
    LevelScene s(f);
    play(s, 1, 0);
    auto& holder = f.eng.create_object("Holder");
    auto& dialog = level_test::child(f.eng, holder, "Next");
    dialog.set_active(false);
    auto& alt = f.eng.create_object("Alt");
    s.ctl->next_dialogue = &dialog;
    s.ctl->levelCompleteCanvAlt = &alt;
    // With its parent off, the dialog is switched on but not visible in the scene, so the
    // alternative canvas has to stay. Once the parent is on, the same call hides it.
    holder.set_active(false);
    s.ctl->next_dialogue_fun();
    EXPECT_TRUE(dialog.active_self());
    EXPECT_TRUE(alt.active_self());
    holder.set_active(true);
    s.ctl->next_dialogue_fun();
    EXPECT_FALSE(alt.active_self());
}

}  // namespace
