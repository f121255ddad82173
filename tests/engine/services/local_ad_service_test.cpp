/*
 * Drives LocalAdService through a stepped engine and checks what callers can observe: returned
 * state, raised events and the "ad" records in the engine's event log. Most tests follow one path:
 * build a fixture, subscribe, initialise, show or load something, then advance real time with
 * run_for and look again. Start-up, loading, the interstitial close delay and the rewarded
 * countdown take time, so a check is only meaningful after enough frames have run. Failures are
 * expected to arrive as events and logged reasons while the caller carries on.
 */
#include "engine/services/local_ad_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/services/ad_config.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::AdConfig;
using engine::AdOverlay;
using engine::BannerKind;
using engine::BannerView;
using engine::LocalAdService;

// Short timings keep the tests quick: start-up takes 0.1 s, full-screen ads load in 0.5 s and
// banners in 0.25 s. The same fill chance goes to all three formats, so 0.0 makes every load fail
// and 1.0 makes every load succeed. Tests that run_for a fixed time depend on these numbers.
AdConfig quick_config(double fill = 1.0) {
    AdConfig c;
    c.init_seconds = 0.1;
    c.interstitial = {fill, 0.5, true};
    c.rewarded = {fill, 0.5, true};
    c.banner = {fill, 0.25, false};
    c.banner_refresh_seconds = 0.0;
    c.rate_us_url = "https://roadwing.example/rate";
    c.more_apps_url = "https://roadwing.example/more";
    c.support_address = "help@roadwing.example";
    return c;
}

// The "ad" records of the event log whose op is `op`.
std::vector<nlohmann::json> ad_ops(engine::Engine& eng, const std::string& op) {
    std::vector<nlohmann::json> out;
    for (auto& r : eng.events().of_kind("ad")) {
        // Each matching record is copied in log order, so callers can index the result as a
        // sequence of calls and keep it while the log grows.
        if (r["op"] == op) out.push_back(r);
    }
    return out;
}

// Joins a service to the engine of EngineFixture. The base is constructed before the member, so
// eng already exists when ads receives it. The service is not initialised here, which lets a test
// subscribe first and miss no event.
struct AdFixture : testing_support::EngineFixture {
    LocalAdService ads;
    explicit AdFixture(AdConfig config = quick_config()) : ads(eng, std::move(config)) {}
    // Initialises and runs until the service and both formats are ready.
    void start() {
        ads.initialize(true);
        // Start-up and the first load need about 0.1 + 0.5 = 0.6 s, so one second leaves slack for
        // frame rounding. A test that raises load_seconds above that has to wait by itself.
        run_for(1.0);
    }
};

TEST(LocalAdService, InitialisesAfterItsDelayAndLogsConsent) {
    AdFixture f;
    int succeeded = 0;
    f.ads.initialization_succeeded.subscribe([&] { ++succeeded; });
    // The first call passes no consent and the later one passes consent, so the final consent
    // check shows which of the two values was kept.
    f.ads.initialize(false);
    EXPECT_FALSE(f.ads.initialized());
    f.step();  // 1/60 s: less than the 0.1 s start-up
    EXPECT_EQ(succeeded, 0);
    f.run_for(0.2);
    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(f.ads.initialized());
    EXPECT_FALSE(f.ads.consent());

    f.ads.initialize(true);  // a second start changes nothing
    f.run_for(0.5);
    EXPECT_EQ(succeeded, 1);
    EXPECT_FALSE(f.ads.consent());

    auto inits = ad_ops(f.eng, "init");
    // Both calls are logged and only the repeat flag tells them apart. The fatal size check keeps
    // the indexing below within bounds.
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(inits[0]["consent"], false);
    EXPECT_EQ(inits[0]["repeat"], false);
    EXPECT_EQ(inits[1]["repeat"], true);
    EXPECT_EQ(ad_ops(f.eng, "initialization_succeeded").size(), 1u);
}

TEST(LocalAdService, NoFillShowsNothingAndTheCallerGoesOn) {
    AdFixture f(quick_config(0.0));
    std::vector<int> failed;
    int shown = 0;
    f.ads.interstitial_failed_to_show.subscribe([&](int p) { failed.push_back(p); });
    f.ads.interstitial_shown.subscribe([&](int) { ++shown; });
    f.start();

    EXPECT_FALSE(f.ads.is_interstitial_available(27));
    f.ads.show_interstitial(8);
    EXPECT_FALSE(f.ads.overlay().has_value());
    EXPECT_FALSE(f.ads.audio_paused());
    EXPECT_EQ(shown, 0);
    // The failure event carries the requested placement and arrives inside the call, since no
    // frame has run since show_interstitial.
    EXPECT_EQ(failed, std::vector<int>{8});

    f.ads.show_rewarded(15);
    EXPECT_FALSE(f.ads.overlay().has_value());
    EXPECT_FALSE(f.ads.is_rewarded_available(15));

    // Play goes on: frames keep running, scaled time keeps advancing.
    const double before = f.eng.time().time;
    f.run_for(1.0);
    // One real second at normal time scale should add about 1.0 to scaled time; 0.9 allows for
    // frame rounding and still catches a game left paused.
    EXPECT_GT(f.eng.time().time, before + 0.9);
    EXPECT_FALSE(f.ads.overlay().has_value());

    auto shows = ad_ops(f.eng, "show_interstitial");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["placement"], 8);
    auto fails = ad_ops(f.eng, "interstitial_failed_to_show");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0]["reason"], "not_loaded");
    // Only a lower bound is checked, because the number of load attempts made in the elapsed time
    // is not what this test is about.
    EXPECT_GE(ad_ops(f.eng, "interstitial_load_failed").size(), 1u);
}

TEST(LocalAdService, InterstitialCloseWaitsTwoRealSecondsEvenAtTinyTimeScale) {
    AdFixture f;
    std::vector<bool> audio;
    f.ads.on_audio_pause = [&](bool paused) { audio.push_back(paused); };
    std::vector<int> closed;
    f.ads.interstitial_closed.subscribe([&](int p) { closed.push_back(p); });
    f.start();
    // The scale is lowered after start(), so start-up and loading have already finished. The 2.05
    // real seconds below then add only about 0.00002 s of scaled time, far under the 0.001 limit
    // checked later.
    f.eng.set_time_scale(0.00001f);

    ASSERT_TRUE(f.ads.is_interstitial_available(6));
    f.ads.show_interstitial(6);
    ASSERT_TRUE(f.ads.overlay().has_value());
    EXPECT_EQ(f.ads.overlay()->kind, AdOverlay::Kind::Interstitial);
    EXPECT_EQ(f.ads.overlay()->placement, 6);
    EXPECT_TRUE(f.ads.audio_paused());
    const double scaled_start = f.eng.time().time;

    f.run_for(1.9);
    EXPECT_FALSE(f.ads.interstitial_close_available());
    // At 1.9 s the close must be refused without side effects: the overlay stays and no closed
    // event is raised. The attempt is still logged, which matters for the count of three below.
    EXPECT_FALSE(f.ads.close_interstitial());
    EXPECT_TRUE(f.ads.overlay().has_value());
    EXPECT_TRUE(closed.empty());

    // Brings the total to 1.9 + 0.15 = 2.05 s, just past the two-second delay.
    f.run_for(0.15);
    EXPECT_TRUE(f.ads.interstitial_close_available());
    EXPECT_TRUE(f.ads.close_interstitial());
    EXPECT_FALSE(f.ads.overlay().has_value());
    EXPECT_FALSE(f.ads.audio_paused());
    EXPECT_EQ(closed, std::vector<int>{6});
    // The callback must run once per change, true on show and false on close. The refused close in
    // between adds no entry.
    EXPECT_EQ(audio, (std::vector<bool>{true, false}));
    // Scaled time barely moved: the delay really ran on real time.
    EXPECT_LT(f.eng.time().time - scaled_start, 0.001);

    EXPECT_FALSE(f.ads.close_interstitial());  // nothing left to close
    EXPECT_EQ(closed.size(), 1u);
    auto refused = ad_ops(f.eng, "close_interstitial");
    // One record per close attempt: at 1.9 s, at 2.05 s and with no ad on screen. Refused attempts
    // carry a reason, the successful one carries accepted.
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0]["reason"], "too_early");
    EXPECT_EQ(refused[1]["accepted"], true);
    EXPECT_EQ(refused[2]["reason"], "none_shown");
}

TEST(LocalAdService, ShownInterstitialIsUsedUpAndReloads) {
    AdFixture f;
    f.start();
    f.ads.show_interstitial(2);
    EXPECT_FALSE(f.ads.is_interstitial_available(2));  // on screen, next one loading
    f.ads.show_interstitial(3);                        // refused while one is up
    EXPECT_EQ(f.ads.overlay()->placement, 2);
    // Long enough for two things at once: the two-second close delay and the 0.5 s load of the
    // next ad, which runs while the first is still on screen.
    f.run_for(2.1);
    ASSERT_TRUE(f.ads.close_interstitial());
    EXPECT_TRUE(f.ads.is_interstitial_available(2));  // auto-loaded meanwhile
    auto fails = ad_ops(f.eng, "interstitial_failed_to_show");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0]["reason"], "overlay_open");
    EXPECT_EQ(fails[0]["placement"], 3);
}

TEST(LocalAdService, RewardedCompletesOnceAfterFiveRealSeconds) {
    AdFixture f;
    std::vector<int> completed, closed;
    f.ads.rewarded_completed.subscribe([&](int p) { completed.push_back(p); });
    f.ads.rewarded_closed.subscribe([&](int p) { closed.push_back(p); });
    f.start();
    // Five real seconds at this scale are only 0.055 s of scaled time, so a countdown on scaled
    // time would not complete within this test.
    f.eng.set_time_scale(0.011f);

    ASSERT_TRUE(f.ads.is_rewarded_available(15));
    f.ads.show_rewarded(15);
    ASSERT_TRUE(f.ads.overlay().has_value());
    EXPECT_EQ(f.ads.overlay()->kind, AdOverlay::Kind::Rewarded);
    EXPECT_TRUE(f.ads.audio_paused());
    // The 0.02 tolerance is a little more than one 1/60 s frame, so the countdown may or may not
    // have ticked once already.
    EXPECT_NEAR(f.ads.rewarded_seconds_left(), 5.0, 0.02);

    f.run_for(4.9);
    EXPECT_TRUE(completed.empty());
    EXPECT_NEAR(f.ads.rewarded_seconds_left(), 0.1, 0.03);
    // The total is now 5.1 s. The ad completes and closes by itself; the test never calls
    // close_rewarded.
    f.run_for(0.2);
    EXPECT_EQ(completed, std::vector<int>{15});
    EXPECT_EQ(closed, std::vector<int>{15});
    EXPECT_FALSE(f.ads.overlay().has_value());
    EXPECT_FALSE(f.ads.audio_paused());

    // Longer than another full five-second run, so a reward granted a second time would show up in
    // the counts.
    f.run_for(6.0);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_EQ(ad_ops(f.eng, "rewarded_completed").size(), 1u);
}

TEST(LocalAdService, RewardedClosedEarlyGrantsNothing) {
    AdFixture f;
    int completed = 0;
    std::vector<int> closed;
    f.ads.rewarded_completed.subscribe([&](int) { ++completed; });
    f.ads.rewarded_closed.subscribe([&](int p) { closed.push_back(p); });
    f.start();
    f.ads.show_rewarded(15);
    // Two of the five seconds have passed. Unlike an interstitial, a rewarded ad may be closed
    // early, at the price of the reward.
    f.run_for(2.0);
    EXPECT_TRUE(f.ads.close_rewarded());
    EXPECT_FALSE(f.ads.overlay().has_value());
    EXPECT_FALSE(f.ads.audio_paused());
    // Runs well past the three seconds that were left, to show that closing really cancelled the
    // countdown. The closed event still comes, once, and its record says completed is false.
    f.run_for(6.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(closed, std::vector<int>{15});
    EXPECT_TRUE(ad_ops(f.eng, "rewarded_completed").empty());
    auto closes = ad_ops(f.eng, "rewarded_closed");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]["completed"], false);
    EXPECT_FALSE(f.ads.close_rewarded());
}

TEST(LocalAdService, BannersShowAndHide) {
    AdFixture f;
    std::vector<int> shown;
    f.ads.banner_shown.subscribe([&](BannerView v) { shown.push_back(v.id); });
    f.start();
    const BannerView normal = f.ads.create_banner_view(0);
    const BannerView rect = f.ads.create_banner_view(1);
    // The tests below tell banners apart by id, so the two views must not share one.
    ASSERT_NE(normal.id, rect.id);
    EXPECT_EQ(rect.kind, BannerKind::Rectangle);

    f.ads.show_banner(normal, 12);
    EXPECT_FALSE(f.ads.banner_visible(normal));  // still loading
    // Banner loads take 0.25 s, so 0.3 s is enough for the banner to appear.
    f.run_for(0.3);
    EXPECT_TRUE(f.ads.banner_visible(normal));
    f.ads.show_banner(rect, 1);
    f.run_for(0.3);
    auto visible = f.ads.visible_banners();
    ASSERT_EQ(visible.size(), 2u);
    // The ids appear in the order the banners became visible, with one event for each show.
    EXPECT_EQ(shown, (std::vector<int>{normal.id, rect.id}));

    f.ads.hide_banner(normal);
    visible = f.ads.visible_banners();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].view, rect);
    EXPECT_EQ(visible[0].placement, 1);
    EXPECT_EQ(visible[0].layout, BannerKind::Rectangle);
    f.ads.hide_banner(rect);
    EXPECT_TRUE(f.ads.visible_banners().empty());

    // Showing again after a hide loads and shows again.
    f.ads.show_banner(normal, 12);
    f.run_for(0.3);
    EXPECT_TRUE(f.ads.banner_visible(normal));
    // The third event is the second showing of the normal view: normal, rect, normal.
    EXPECT_EQ(shown.size(), 3u);

    auto shows = ad_ops(f.eng, "show_banner");
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_EQ(shows[0]["view"], normal.id);
    EXPECT_EQ(shows[0]["placement"], 12);
    auto hides = ad_ops(f.eng, "hide_banner");
    ASSERT_EQ(hides.size(), 2u);
    EXPECT_EQ(hides[1]["view"], rect.id);
}

TEST(LocalAdService, BannerLayoutFollowsKindOrConfiguredPlacement) {
    AdConfig c = quick_config();
    // Placement 1 alone is listed, so the same view can be tried at an ordinary placement, 12, and
    // then at a rectangle one.
    c.rectangle_placements = {1};
    AdFixture f(c);
    f.start();
    const BannerView v = f.ads.create_banner_view(0);
    f.ads.show_banner(v, 12);
    f.run_for(0.3);
    ASSERT_EQ(f.ads.visible_banners().size(), 1u);
    EXPECT_EQ(f.ads.visible_banners()[0].layout, BannerKind::Normal);
    f.ads.show_banner(v, 1);  // moves to a rectangle placement
    // Checked without running a frame: moving a banner that is already visible changes its layout
    // at once, with no new load to wait for.
    EXPECT_EQ(f.ads.visible_banners()[0].layout, BannerKind::Rectangle);
}

// Every banner keeps to the reserved strip at the bottom, the strip the HUD
// and the dialogs are laid out above: 100 canvas units of a 1280 x 720 canvas
// that expands to fit any screen shape.
TEST(LocalAdService, BannersKeepToTheReservedStripAtEveryScreenSize) {
    // The expected strip is 100 * min(w / 1280, h / 720). For 2400 x 1080 the ratios are 1.875 and
    // 1.5, giving 150; for 1024 x 768 they are 0.8 and about 1.07, giving 80.
    struct Case {
        float w, h;
        float strip;  // pixels
    };
    for (const Case c : {Case{1280, 720, 100}, Case{1920, 1080, 150}, Case{640, 360, 50},
                         Case{2400, 1080, 150},                   // a 20:9 phone: by its height
                         Case{1024, 768, 80},                     // a 4:3 tablet: by its width
                         Case{4000, 100, 100 * 100 / 720.0f}}) {  // a flat strip of a window
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_NEAR(LocalAdService::banner_strip_height(c.w, c.h), c.strip, 0.01f);
        for (BannerKind kind : {BannerKind::Normal, BannerKind::Rectangle}) {
            const auto r = LocalAdService::banner_rect(kind, c.w, c.h);
            EXPECT_EQ(r.x, 0.0f);
            EXPECT_EQ(r.y, 0.0f);
            EXPECT_NEAR(r.h, c.strip, 0.01f);
            EXPECT_GT(r.w, 0.0f);
            EXPECT_LE(r.w, c.w);
        }
        // A normal banner spans the full width, while a rectangle only has to fit within it. Both
        // share the strip's height.
        EXPECT_EQ(LocalAdService::banner_rect(BannerKind::Normal, c.w, c.h).w, c.w);
    }
    // This screen matches the canvas, so the scale is 1 and the 600 units of width are also 600
    // pixels.
    EXPECT_NEAR(LocalAdService::banner_rect(BannerKind::Rectangle, 1280, 720).w, 600.0f, 0.01f);
}

TEST(LocalAdService, BannerFailuresAreReported) {
    // Each case breaks one condition and keeps the others good, so the logged reason can only come
    // from that condition.
    struct Case {
        const char* name;
        double fill;
        bool initialise;
        bool foreign_view;
        const char* reason;
    };
    const Case cases[] = {
        {"no fill", 0.0, true, false, "no_fill"},
        {"before initialisation", 1.0, false, false, "not_initialized"},
        {"view of another service", 1.0, true, true, "unknown_view"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdFixture f(quick_config(c.fill));
        int failed = 0;
        f.ads.banner_failed.subscribe([&](BannerView) { ++failed; });
        if (c.initialise) f.start();
        BannerView v = f.ads.create_banner_view(0);
        // The service has handed out a single view here, so an id moved by 100 belongs to none of
        // its banners.
        if (c.foreign_view) v.id += 100;
        f.ads.show_banner(v, 12);
        // Twice the banner load time, so a failure that is only known once the load ends has been
        // reported too, and a duplicate report would also be seen.
        f.run_for(0.5);
        EXPECT_TRUE(f.ads.visible_banners().empty());
        EXPECT_EQ(failed, 1);
        auto fails = ad_ops(f.eng, "banner_failed");
        ASSERT_EQ(fails.size(), 1u);
        EXPECT_EQ(fails[0]["reason"], c.reason);
    }
}

TEST(LocalAdService, BannerRefreshesOnItsPeriod) {
    AdConfig c = quick_config();
    c.banner_refresh_seconds = 1.0;
    AdFixture f(c);
    int refreshed = 0;
    f.ads.banner_refreshed.subscribe([&](BannerView) { ++refreshed; });
    f.start();
    const BannerView v = f.ads.create_banner_view(0);
    f.ads.show_banner(v, 12);
    // The banner appears after about 0.25 s, which leaves about 2.55 s: room for two periods of
    // 1.0 s but not for a third.
    f.run_for(0.3 + 2.5);  // shown, then two whole periods
    EXPECT_EQ(refreshed, 2);
    f.ads.hide_banner(v);
    // Two more periods pass while the banner is hidden; the count must not move.
    f.run_for(2.0);
    EXPECT_EQ(refreshed, 2);
}

TEST(LocalAdService, FillRateDecidesHowOftenLoadsSucceed) {
    struct Case {
        double fill;
        int min_ok, max_ok;  // of 200 loads
    };
    // The bounds are wide enough for random variation. At 0.5 the mean is 100 with a standard
    // deviation of about 7, so 70 to 130 is over four deviations each way; at 0.1 the mean is 20.
    // Fills of 0 and 1 leave no room for chance.
    const Case cases[] = {{0.0, 0, 0}, {1.0, 200, 200}, {0.5, 70, 130}, {0.1, 5, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        AdConfig cfg = quick_config(c.fill);
        // With automatic loading off, each pass makes exactly one load, so ok counts successes out
        // of 200.
        cfg.interstitial.auto_load = false;
        AdFixture f(cfg);
        f.start();
        int ok = 0;
        for (int i = 0; i < 200; ++i) {
            f.ads.load_interstitial();
            f.run_for(0.55);
            if (f.ads.is_interstitial_available(8)) {
                ++ok;
                // Showing uses up the ad, so the next pass measures its own load and not a
                // leftover. It must also be closed, since a second show is refused while an
                // overlay is open.
                f.ads.show_interstitial(8);
                f.run_for(2.05);
                ASSERT_TRUE(f.ads.close_interstitial());
            }
        }
        EXPECT_GE(ok, c.min_ok);
        EXPECT_LE(ok, c.max_ok);
    }
}

TEST(LocalAdService, SlowFillIsReadyOnlyAfterItsLoadTime) {
    AdConfig c = quick_config();
    c.rewarded.load_seconds = 3.0;
    AdFixture f(c);
    int loaded = 0;
    f.ads.rewarded_loaded.subscribe([&] { ++loaded; });
    f.ads.initialize(true);
    f.run_for(0.15);  // initialised: the rewarded load starts
    ASSERT_TRUE(f.ads.initialized());
    // Start-up ends near 0.1 s, so the load is now about 2.85 s old and still short of 3.0. The
    // next 0.3 s takes it past that mark.
    f.run_for(2.8);
    EXPECT_FALSE(f.ads.is_rewarded_available(15));
    EXPECT_EQ(loaded, 0);
    f.run_for(0.3);
    EXPECT_TRUE(f.ads.is_rewarded_available(15));
    EXPECT_EQ(loaded, 1);
}

TEST(LocalAdService, OfflineNeverInitialisesAndShowsNothing) {
    AdConfig c = quick_config();
    c.offline = true;
    AdFixture f(c);
    int succeeded = 0;
    f.ads.initialization_succeeded.subscribe([&] { ++succeeded; });
    f.ads.initialize(true);
    f.run_for(3.0);
    EXPECT_EQ(succeeded, 0);
    EXPECT_FALSE(f.ads.initialized());
    // Calls made before initialisation must be harmless: nothing opens, and the interstitial show
    // is logged as a failure with its own reason.
    f.ads.load_interstitial();
    f.ads.show_interstitial(1);
    f.ads.show_rewarded(15);
    EXPECT_FALSE(f.ads.overlay().has_value());
    auto pending = ad_ops(f.eng, "init_pending");
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["reason"], "offline");
    auto fails = ad_ops(f.eng, "interstitial_failed_to_show");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0]["reason"], "not_initialized");
}

TEST(LocalAdService, EveryCallIsLoggedWithItsArguments) {
    AdConfig c = quick_config();
    // Automatic loads would add records of their own at times this test does not control, and the
    // exact list below would no longer match.
    c.interstitial.auto_load = false;
    c.rewarded.auto_load = false;
    AdFixture f(c);
    f.start();
    // Drops the records written during start-up, so the list starts with create_banner_view.
    f.eng.events().clear_records();
    const BannerView v = f.ads.create_banner_view(0);
    f.ads.load_interstitial();
    f.ads.load_rewarded();
    // The result is ignored; the call is made because even a query must leave a record.
    f.ads.is_rewarded_available(15);
    f.ads.show_banner(v, 12);
    f.ads.hide_banner(v);
    // No frame has run since load_interstitial, so the 0.5 s load is still under way. Both shows
    // therefore fail, and each failure record directly follows its show record.
    f.ads.show_interstitial(9);
    f.ads.show_rewarded(15);
    std::vector<std::string> ops;
    for (auto& r : f.eng.events().of_kind("ad"))
        ops.push_back(r["op"]);
    const std::vector<std::string> expected{"create_banner_view", "load_interstitial",
                                            "load_rewarded",      "is_rewarded_available",
                                            "show_banner",        "hide_banner",
                                            "show_interstitial",  "interstitial_failed_to_show",
                                            "show_rewarded",      "rewarded_failed_to_show"};
    EXPECT_EQ(ops, expected);
    EXPECT_EQ(ad_ops(f.eng, "show_rewarded")[0]["placement"], 15);
    EXPECT_EQ(ad_ops(f.eng, "show_interstitial")[0]["placement"], 9);
}

TEST(LocalAdService, ClicksRaiseTheirEvents) {
    AdFixture f;
    std::vector<int> clicked;
    int banner_clicks = 0;
    f.ads.interstitial_clicked.subscribe([&](int p) { clicked.push_back(p); });
    f.ads.banner_clicked.subscribe([&](BannerView) { ++banner_clicks; });
    f.start();
    f.ads.click_interstitial();  // nothing up: ignored
    f.ads.show_interstitial(4);
    f.ads.click_interstitial();
    // One entry only: the click made before the ad was up left no event.
    EXPECT_EQ(clicked, std::vector<int>{4});
    const BannerView v = f.ads.create_banner_view(0);
    f.ads.click_banner(v);  // hidden: ignored
    f.ads.show_banner(v, 12);
    f.run_for(0.3);
    f.ads.click_banner(v);
    EXPECT_EQ(banner_clicks, 1);
}

TEST(LocalAdService, UnknownBannerKindIsLoggedAndMadeNormal) {
    // Capturing starts before the service exists, so a warning written at any point of the test is
    // caught.
    engine::LogCapture log;
    AdFixture f;
    // Kinds 0 and 1 are the valid ones used in the other tests. An unknown kind still yields a
    // usable view, and this works before initialize is called.
    const BannerView v = f.ads.create_banner_view(3);
    EXPECT_EQ(v.kind, BannerKind::Normal);
    EXPECT_TRUE(log.contains("banner kind 3"));
}

TEST(LocalAdService, AddressesComeFromTheConfig) {
    // The shipped file, read by the config reader, reaches the service: each
    // address as the file (read here as plain JSON) has it.
    const std::string file = std::string(ROADWING_SOURCE_DIR) + "/assets/config/ads.json";
    AdConfig config;
    std::string error;
    ASSERT_TRUE(engine::load_ad_config(file, config, error)) << error;
    std::ifstream in(file);
    // Parsing the file a second time, without load_ad_config, gives expected values that a mistake
    // in the config reader cannot also affect.
    const nlohmann::json raw = nlohmann::json::parse(in);
    AdFixture f(config);
    EXPECT_EQ(f.ads.rate_us_url(), raw.at("rate_us_url").get<std::string>());
    EXPECT_EQ(f.ads.more_apps_url(), raw.at("more_apps_url").get<std::string>());
    EXPECT_EQ(f.ads.support_address(), raw.at("support_address").get<std::string>());
    // Three different addresses: a service that handed one back for all would fail.
    EXPECT_NE(f.ads.rate_us_url(), f.ads.more_apps_url());
}

}  // namespace
