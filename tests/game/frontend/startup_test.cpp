// The first scene on the real assets: quality level, logo video, the consent
// roads of a first and a later run, and the order of the service calls.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/game_app.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/analytics_service.hpp"
#include "game/core/analytics.hpp"
#include "game/frontend/SplashVideo.hpp"

namespace {

namespace fs = std::filesystem;

struct Startup : ::testing::Test {
    fs::path data;
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("roadwing-startup-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }

    std::unique_ptr<app::GameApp> launch(int memory_mb = 4096) {
        app::GameOptions o;
        o.headless = true;
        o.data_dir = data;
        o.memory_mb = memory_mb;
        o.assets = fs::path(ROADWING_SOURCE_DIR) / "assets";
        auto game = std::make_unique<app::GameApp>(o);
        std::string error;
        EXPECT_EQ(game->start(error), 0) << error;
        game->engine().events().set_recording(true);
        return game;
    }
    static std::vector<std::string> ad_ops(app::GameApp& g) {
        std::vector<std::string> ops;
        for (auto& e : g.engine().events().of_kind("ad"))
            ops.push_back(e["op"]);
        return ops;
    }
};

TEST(SplashVideoRules, QualityLevelFollowsDeviceMemory) {
    struct Case {
        int mb;
        int level;
    };
    for (const Case c : {Case{1024, 0}, Case{2048, 0}, Case{2049, 1}, Case{3600, 1}, Case{3601, 2},
                         Case{8192, 2}}) {
        EXPECT_EQ(game::SplashVideo::qualityForMemory(c.mb), c.level) << c.mb;
    }
}

TEST(SplashVideoRules, TheFirstLogoFlagInDeclarationOrderWins) {
    game::SplashVideo s;
    EXPECT_EQ(s.logoFile(), "");
    s.fenwixSplash = true;
    s.quibSplash = true;
    EXPECT_EQ(s.logoFile(), "Quib.mp4");
    s.dornelSplash = true;
    EXPECT_EQ(s.logoFile(), "Dornel.mp4");
}

TEST_F(Startup, FirstRunAsksAndALaterRunGoesStraightToTheMenu) {
    {
        auto game = launch(3000);
        game->run_frames(60);  // the logo is still playing
        EXPECT_EQ(game->platform().quality_level(), 1);
        EXPECT_EQ(game->engine().find("dialog"), nullptr);
        game->run_frames(120);
        ASSERT_NE(game->engine().find("dialog"), nullptr)
            << "the consent dialog shows after the logo";
        EXPECT_TRUE(ad_ops(*game).empty()) << "no advert call before the answer";
        EXPECT_EQ(game->console().execute("press ConsentScript.Yes").status, 0);
        // The answer is stored before the service starts and the consent after it.
        std::vector<std::string> order;
        for (auto& e : game->engine().events().records()) {
            if (e["kind"] == "store") order.push_back(e["key"]);
            if (e["kind"] == "ad" && e["op"] == "init")
                order.push_back("init consent=" + e["consent"].dump());
        }
        EXPECT_EQ(order, (std::vector<std::string>{"ConsentAccepted", "init consent=true",
                                                   "ConsentValue"}));
        game->run_frames(2);
        EXPECT_EQ(game->engine().active_scene()->name(), "Menu");
        // The consent object survives the load, inactive.
        bool survived = false;
        for (auto& r : game->engine().survivors().roots()) {
            if (r->name == "Consent") survived = !r->active_self();
        }
        EXPECT_TRUE(survived);
    }
    {
        auto game = launch();
        game->run_frames(170);  // past the 2.5 s logo
        EXPECT_EQ(game->engine().active_scene()->name(), "Menu");
        auto ops = ad_ops(*game);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), "init");
        EXPECT_EQ(game->engine().events().of_kind("ad").front()["consent"], true);
    }
}

TEST_F(Startup, ADeclinedConsentIsKeptAndAnalyticsStartsAfterTheAdService) {
    {
        auto game = launch();
        game->run_frames(180);
        EXPECT_EQ(game->console().execute("press ConsentScript.No").status, 0);
        game->run_frames(2);
        EXPECT_EQ(game->engine().active_scene()->name(), "Menu");
    }
    auto game = launch();
    game->run_frames(170);
    EXPECT_EQ(game->engine().events().of_kind("ad").front()["consent"], false);
    EXPECT_FALSE(game::AnalyticsWrapper::analyticsReady.load());
    // The service reports its start a little later; then the analytics check
    // (0.3 s of the run's clock) runs on its worker thread and sets the flag.
    // Frames move that clock, so a frame count bounds the wait, not the machine.
    for (int i = 0; i < 200 && !game::AnalyticsWrapper::analyticsReady.load(); ++i) {
        game->run_frames(1);
        std::this_thread::yield();
    }
    // Past its delay the worker only needs a turn of the processor.
    auto* analytics = game->engine().get<engine::AnalyticsService>();
    ASSERT_NE(analytics, nullptr);
    while (analytics->checking())
        std::this_thread::yield();
    EXPECT_TRUE(game::AnalyticsWrapper::analyticsReady.load());
    const auto ops = ad_ops(*game);
    auto pos = [&](const std::string& op) {
        return std::find(ops.begin(), ops.end(), op) - ops.begin();
    };
    EXPECT_LT(pos("init"), pos("initialization_succeeded"));
    EXPECT_LT(pos("initialization_succeeded"), pos("load_rewarded"));
}

}  // namespace
