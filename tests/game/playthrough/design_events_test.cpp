// A headless run with the shipped configuration: the analytics check counts
// its latency on the run's clock, so design events are sent from a fixed
// moment of the run on, and the event log stays one whole record a line.
#include "game/core/analytics.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

// Every line of the run's event log, each of which must parse.
std::vector<nlohmann::json> strict_lines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "line " << n << " does not parse: " << line;
        out.push_back(std::move(j));
    }
    return out;
}

TEST_F(Playthrough, AFirstRunSendsTheDesignEventsOfItsRideInOrder) {
    ASSERT_TRUE(launch(0, std::nullopt));
    // The consent answer starts the ad service; its start-up, then the
    // dependency check, pass in the menu before the chapter is chosen.
    ASSERT_TRUE(script(R"(
wait 3
press ConsentScript.Yes
frames 2
expect scene Menu
wait 2.1
press Play
press SelectMode 0
press PlayLevel 0
wait 3.6
press GameStart
wait 3
frames 2
expect scene Level1
)"));
    complete_level(0, 0);

    const auto checks = records("analytics");
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].value("op", ""), "check_dependencies");
    EXPECT_EQ(checks[1].value("op", ""), "dependencies_checked");
    EXPECT_EQ(checks[1].value("status", -1), 0);
    // 300 ms of the run's clock (analytics.json), not of the wall clock.
    const double latency = checks[1].value("realtime", 0.0) - checks[0].value("realtime", 0.0);
    EXPECT_GE(latency, 0.3 - 1e-6);
    EXPECT_LT(latency, 0.3 + dt);

    std::vector<std::string> sent;
    for (const auto& r : records("design_event")) {
        EXPECT_TRUE(r.value("sent", false)) << r.dump();
        sent.push_back(r.value("name", ""));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"ShowingMenu", "StartedLevelNo_1_1",
                                              "CompletedLevelNo_1_1"}));
    // And they reached the analytics file, in the same order.
    std::vector<std::string> filed;
    for (const auto& j : strict_lines(data / "analytics.jsonl"))
        filed.push_back(j.value("name", ""));
    EXPECT_EQ(filed, sent);

    game->engine().events().flush();
    const auto all = strict_lines(data / "events.jsonl");
    EXPECT_GT(all.size(), 100u);
}

TEST_F(Playthrough, DesignEventsBeforeTheCheckHasPassedAreDroppedTheSameWayEachRun) {
    // Two frames after the consent answer the ad service is still starting, so
    // an event the game sends then (through its analytics wrapper, as every
    // design event goes) is dropped unsent, in every run.
    std::vector<std::int64_t> checked_at;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        fs::remove_all(data);
        fs::create_directories(data);
        ASSERT_TRUE(launch(0, std::nullopt));
        ASSERT_TRUE(script(R"(
wait 3
press ConsentScript.Yes
frames 2
)"));
        game::AnalyticsWrapper::designEvent("Too early");
        game->run_frames(1);
        const auto events = records("design_event");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].value("name", ""), "Too_early");
        EXPECT_FALSE(events[0].value("sent", true));
        EXPECT_EQ(events[0].value("reason", ""), "not_ready");
        ASSERT_TRUE(script("wait 1"));
        const auto checks = records("analytics");
        ASSERT_EQ(checks.size(), 2u);
        EXPECT_EQ(checks[1].value("op", ""), "dependencies_checked");
        checked_at.push_back(checks[1].value("frame", std::int64_t{-1}));
    }
    ASSERT_EQ(checked_at.size(), 2u);
    EXPECT_EQ(checked_at[0], checked_at[1]) << "the check passes at the same frame each run";
}

}  // namespace
}  // namespace playthrough
