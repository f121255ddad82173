// The ads facade: placements, the every-third rule, banners, and the two
// store and mail actions.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/ads/BigBannerShowHide.hpp"
#include "game/core/runtime.hpp"
#include "game/core/settings.hpp"
#include "game/game.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using game::AdsUtility;
using game::PlaceholderName;

// Records what the facade asks of the service.
struct RecordingAdService : engine::AdService {
    // One entry per recorded call, in order, with its numbers as text: "show_banner 1 12" is view
    // 1 at placement 12. Availability questions are not recorded, so the expected lists hold only
    // actions.
    std::vector<std::string> calls;
    // Ids count up from 1 in order of creation, so a test can tell the normal banner (1) from the
    // rectangle (2).
    int next_view = 1;
    bool rewarded_ready = true;
    void initialize(bool) override {}
    bool initialized() const override { return true; }
    void load_interstitial() override { calls.push_back("load_interstitial"); }
    bool is_interstitial_available(int) override { return true; }
    void show_interstitial(int p) override {
        calls.push_back("show_interstitial " + std::to_string(p));
    }
    engine::BannerView create_banner_view(int kind) override {
        calls.push_back("create_banner_view " + std::to_string(kind));
        // The kind is the same whatever was asked for; the tests tell views apart by id alone.
        return {next_view++, engine::BannerKind::Normal};
    }
    void show_banner(const engine::BannerView& v, int p) override {
        calls.push_back("show_banner " + std::to_string(v.id) + " " + std::to_string(p));
    }
    void hide_banner(const engine::BannerView& v) override {
        calls.push_back("hide_banner " + std::to_string(v.id));
    }
    bool is_rewarded_available(int) override { return rewarded_ready; }
    void show_rewarded(int p) override { calls.push_back("show_rewarded " + std::to_string(p)); }
    void load_rewarded() override { calls.push_back("load_rewarded"); }
    std::string rate_us_url() const override { return ""; }
    std::string more_apps_url() const override { return ""; }
    std::string support_address() const override { return "help@roadwing.example"; }
};

struct AdsTest : ::testing::Test {
    testing_support::EngineFixture f;
    engine::MemoryStore store;
    RecordingAdService ads;
    engine::TestPlatform platform;
    // AdsUtility is called through static functions, so it reaches these services by way of
    // Runtime::engine. The engine gets plain pointers to the fixture's own members.
    void SetUp() override {
        f.eng.provide<engine::Store>(&store);
        f.eng.provide<engine::AdService>(&ads);
        f.eng.provide<engine::Platform>(&platform);
        game::Runtime::engine = &f.eng;
        // The ad counter and the banner views are statics that would otherwise carry over from one
        // test to the next. They are reset here and again in TearDown, so the order of the tests
        // does not matter.
        game::reset_statics();
        game::register_game_components(f.eng.registry());
    }
    void TearDown() override {
        game::reset_statics();
        game::Runtime::engine = nullptr;
    }
};

TEST_F(AdsTest, EveryThirdFullScreenRequestGoesOutAtAppExitAcrossSceneLoads) {
    const PlaceholderName asked[] = {PlaceholderName::Gameplay,      PlaceholderName::MainMenu,
                                     PlaceholderName::OnPause,       PlaceholderName::MidScene1,
                                     PlaceholderName::Gameplay,      PlaceholderName::Gameplay,
                                     PlaceholderName::SelectionScene};
    // The numbers that must reach the service. Requests 3 and 6 go out as 12, the app exit
    // placement, in place of OnPause and Gameplay; the others keep their own number, such as 8 for
    // Gameplay.
    const int sent[] = {8, 1, 12, 9, 8, 12, 2};
    for (int i = 0; i < 7; ++i) {
        // The loads come right before the third and sixth requests. A counter that a scene load
        // reset would send those two under their own placements and fail here.
        if (i == 2 || i == 5) {
            f.eng.load_scene(0);  // the counter lives for the run
            f.step(1);
        }
        ads.calls.clear();
        AdsUtility::showAd(asked[i]);
        // Stops the test before the two entries are indexed if a call is missing.
        ASSERT_EQ(ads.calls.size(), 2u);
        EXPECT_EQ(ads.calls[0], "show_interstitial " + std::to_string(sent[i])) << i;
        EXPECT_EQ(ads.calls[1], "load_interstitial");
    }
    // Seven requests are two full rounds of three and one more, which leaves the counter at 1.
    EXPECT_EQ(AdsUtility::ad_Counter, 1);
}

TEST_F(AdsTest, BannersBeforeTheirViewsExistOnlyLog) {
    engine::LogCapture log;
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
    AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
    EXPECT_TRUE(ads.calls.empty());
    EXPECT_TRUE(log.contains("Banner Object is Null, Cannot show BannerAds. "));
    EXPECT_TRUE(log.contains("Cannot Hide Banner, Object is Null"));

    AdsUtility::initBannerObjects();
    AdsUtility::initBannerObjects();  // keeps the existing views
    // Two entries after two calls: the second call created nothing. Both views are asked for with
    // kind 0.
    EXPECT_EQ(ads.calls,
              (std::vector<std::string>{"create_banner_view 0", "create_banner_view 0"}));
    EXPECT_TRUE(log.contains("Banner Views are Initiated."));
    ads.calls.clear();
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"show_banner 1 12"}));
}

TEST_F(AdsTest, BigBannerPanelSwitchesBannersAndLeavesTheNormalOneShown) {
    AdsUtility::initBannerObjects();
    auto& panel = f.eng.create_object("panel");
    // Inactive before the component is added and until the call list is cleared, so the list holds
    // just the effects of the two switches that follow.
    panel.set_active(false);
    panel.add_component<game::BigBannerShowHide>();
    ads.calls.clear();
    panel.set_active(true);
    panel.set_active(false);
    // Switching on hides the normal banner before showing the big one at placement 1. Switching
    // off shows the normal one again at placement 12 before hiding the big one. The comparison
    // fixes this order as well as the calls.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"hide_banner 1", "show_banner 2 1",
                                                   "show_banner 1 12", "hide_banner 2"}));
}

TEST_F(AdsTest, RewardedVideoShowsWhenReadyAndOtherwiseOnlyLoads) {
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"show_rewarded 15", "load_rewarded"}));
    ads.calls.clear();
    ads.rewarded_ready = false;
    engine::LogCapture log;
    AdsUtility::showRewardedVideo(PlaceholderName::onReward);
    // Nothing is shown, but a load is still requested, so that a later attempt can find a video
    // ready.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"load_rewarded"}));
    EXPECT_TRUE(log.contains("NotRewardedVideoAvailable 4"));
}

TEST(MyEscapeURL, SpacesBecomePercentTwentyAndNoPlusIsLeft) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A plus in the input must turn into %2B, so a plus left in the result could only stand for a
    // space, which mail programs may show literally. The accented letter is two UTF-8 bytes and
    // each is escaped by itself, in capital hex digits.
    for (const Case c :
         {Case{"Please Type Your Feedback Below", "Please%20Type%20Your%20Feedback%20Below"},
          Case{"a+b c", "a%2Bb%20c"}, Case{"Issues With: Roadwing", "Issues%20With%3A%20Roadwing"},
          Case{"caf\xc3\xa9", "caf%C3%A9"}, Case{"", ""}}) {
        const std::string got = AdsUtility::MyEscapeURL(c.in);
        EXPECT_EQ(got, c.out);
        EXPECT_EQ(got.find('+'), std::string::npos);
    }
}

TEST_F(AdsTest, RateAndFeedbackOpenTheirAddressesThroughThePlatform) {
    // Settings of the test's own, so the whole address is known: the id once,
    // after the prefix.
    const game::GameSettings saved = game::GameSettings::current();
    game::GameSettings::current().store_page_prefix = "https://shop.test/details?id=";
    game::GameSettings::current().package_id = "org.test.car";
    AdsUtility::openRateApp();
    // Settings are shared by the whole process. They go back right after the call and ahead of the
    // ASSERT below, which would leave the test on failure and skip anything after it.
    game::GameSettings::current().store_page_prefix = saved.store_page_prefix;
    game::GameSettings::current().package_id = saved.package_id;
    AdsUtility::sendFeedbackEmail(ads.support_address());
    ASSERT_EQ(platform.opened_urls.size(), 2u);
    EXPECT_EQ(platform.opened_urls[0], "https://shop.test/details?id=org.test.car");
    EXPECT_EQ(
        platform.opened_urls[1],
        "mailto:help@roadwing.example?subject=Issues%20With%3A%20Roadwing%20Platform%3A%20Linux"
        "&body=Please%20Type%20Your%20Feedback%20Below");
}

// The mail names the platform the platform layer reports, not a setting.
TEST_F(AdsTest, FeedbackMailNamesThePlatformItRunsOn) {
    for (const char* name : {"Android", "Windows", "Linux"}) {
        platform.platform_name = name;
        platform.opened_urls.clear();
        AdsUtility::sendFeedbackEmail(ads.support_address());
        ASSERT_EQ(platform.opened_urls.size(), 1u);
        // The piece searched for runs from the label to "&body=", so the name must be the whole
        // value: "Platform%3A%20Windows&body=" would not match a longer name that merely starts
        // with Windows.
        EXPECT_NE(platform.opened_urls[0].find(std::string("Platform%3A%20") + name + "&body="),
                  std::string::npos)
            << platform.opened_urls[0];
    }
}

}  // namespace
