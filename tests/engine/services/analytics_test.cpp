#include "engine/services/analytics_service.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::AnalyticsConfig;
using engine::AnalyticsGate;
using engine::AnalyticsService;

// A fresh directory per test, removed afterwards (tests run in parallel).
struct TempDir {
    fs::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() /
               ("roadwing-analytics-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::vector<nlohmann::json> read_lines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}

struct AnalyticsFixture : testing_support::EngineFixture {
    TempDir dir;
    AnalyticsService service;
    explicit AnalyticsFixture(AnalyticsConfig config = {0, 10})
        : service(eng, config, dir.path / "data") {}
};

// Runs frames until the check has finished (its delay runs on the engine's
// clock, advanced by the frames); no deadline, since the frames decide.
void finish_check(AnalyticsFixture& f) {
    while (f.service.checking()) {
        f.step();
        std::this_thread::yield();
    }
}

TEST(AnalyticsService, DependencyCheckCompletesAfterItsDelayOnAnotherThread) {
    struct Case {
        int status;
    };
    for (const Case c : {Case{0}, Case{2}}) {
        SCOPED_TRACE(c.status);
        AnalyticsFixture f({c.status, 200});
        std::promise<std::pair<std::thread::id, int>> done;
        auto result = done.get_future();
        ASSERT_TRUE(f.service.check_dependencies([&](int status) {
            done.set_value({std::this_thread::get_id(), status});
        }));
        EXPECT_TRUE(f.service.checking());
        // 0.15 s of the engine's real time: short of the 0.2 s delay. (The
        // pause gives a check that ignored its delay the time to show it; it
        // cannot fail one that waits.)
        f.run_for(0.15);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(f.service.checking());
        EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        EXPECT_TRUE(f.eng.events().of_kind("analytics").size() == 1u);

        f.run_for(0.1);  // past the delay
        // A guard against a hang only: the frames above decided the outcome.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto [thread, status] = result.get();
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(status, c.status);

        // The main thread records the result at the end of a frame.
        finish_check(f);
        f.step();
        auto recs = f.eng.events().of_kind("analytics");
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(recs[0]["op"], "check_dependencies");
        EXPECT_EQ(recs[1]["op"], "dependencies_checked");
        EXPECT_EQ(recs[1]["status"], c.status);
    }
}

TEST(AnalyticsService, SecondCheckWhileOneRunsIsRefused) {
    AnalyticsFixture f({0, 200});
    std::atomic<int> calls{0};
    ASSERT_TRUE(f.service.check_dependencies([&](int) { ++calls; }));
    EXPECT_FALSE(f.service.check_dependencies([&](int) { ++calls; }));
    finish_check(f);
    EXPECT_EQ(calls.load(), 1);
    // Once finished, a new check may start.
    EXPECT_TRUE(f.service.check_dependencies([&](int) { ++calls; }));
    finish_check(f);
    EXPECT_EQ(calls.load(), 2);
}

TEST(AnalyticsService, ShutdownDuringACheckNeverCallsBack) {
    // A check of a minute, never reached (no frame runs): the service ends
    // without waiting it out, and the callback never comes.
    std::atomic<int> calls{0};
    {
        AnalyticsFixture f({0, 60000});
        ASSERT_TRUE(f.service.check_dependencies([&](int) { ++calls; }));
        f.step(3);
        EXPECT_TRUE(f.service.checking());
    }
    EXPECT_EQ(calls.load(), 0);
}

// Headless: the check waits on the engine's clock, whatever the wall clock
// does, and completes on the main thread at the end of the first frame at or
// past its delay: the same frame every run.
TEST(AnalyticsService, OnTheEngineClockTheCheckCompletesAtItsFrame) {
    struct Case {
        int delay_ms;
        double dt;
        int frames_before_done;  // frames run while the check is still waiting
    };
    const Case cases[] = {
        {300, 1.0 / 60.0, 17},  // due at the 18th frame: 18 x 1/60 s is 0.3 s
        {250, 0.1, 2},          // 0.3 s is the first frame at or past 0.25 s
        {0, 1.0 / 60.0, 0},     // at the end of the next frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay_ms);
        TempDir dir;
        testing_support::EngineFixture f;
        f.dt = c.dt;
        AnalyticsService service(f.eng, {0, c.delay_ms}, dir.path / "data",
                                 engine::AnalyticsTiming::EngineClock);
        f.step(5);  // the check starts some time into the run
        int calls = 0;
        std::thread::id thread;
        ASSERT_TRUE(service.check_dependencies([&](int status) {
            ++calls;
            thread = std::this_thread::get_id();
            EXPECT_EQ(status, 0);
        }));
        // Wall-clock time passing does nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delay_ms + 20));
        EXPECT_EQ(calls, 0);
        f.step(c.frames_before_done);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(service.checking());
        EXPECT_FALSE(service.check_dependencies([](int) {})) << "one check at a time";
        f.step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(thread, std::this_thread::get_id());
        EXPECT_FALSE(service.checking());
        auto recs = f.eng.events().of_kind("analytics");
        ASSERT_EQ(recs.size(), 3u);
        EXPECT_EQ(recs[2]["op"], "dependencies_checked");
        EXPECT_EQ(recs[2]["frame"], 5 + c.frames_before_done + 1);
        f.step(3);
        EXPECT_EQ(calls, 1);
    }
}

TEST(AnalyticsService, DesignEventsGoToTheJsonLinesFile) {
    AnalyticsFixture f;
    f.step(3);
    ASSERT_TRUE(f.service.send_design_event("StartedLevelNo_1_2"));
    f.step();
    ASSERT_TRUE(f.service.send_design_event("name with \"quotes\""));
    const auto lines = read_lines(f.service.events_file());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "StartedLevelNo_1_2");
    EXPECT_EQ(lines[0]["frame"], 3);
    EXPECT_EQ(lines[1]["name"], "name with \"quotes\"");
    EXPECT_EQ(lines[1]["frame"], 4);
    EXPECT_TRUE(lines[1]["wall"].is_string());
    auto recs = f.eng.events().of_kind("design_event");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]["name"], "StartedLevelNo_1_2");
    EXPECT_EQ(recs[0]["sent"], true);
}

TEST(AnalyticsService, UnwritableDataDirectoryIsReportedAndNamed) {
    testing_support::EngineFixture f;
    TempDir dir;
    fs::create_directories(dir.path);
    std::ofstream(dir.path / "blocker") << "a file where the data directory should be";
    AnalyticsService service(f.eng, {0, 10}, dir.path / "blocker");
    engine::LogCapture log;
    EXPECT_FALSE(service.send_design_event("X"));
    EXPECT_TRUE(log.contains((dir.path / "blocker").string()));
    auto recs = f.eng.events().of_kind("design_event");
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]["sent"], false);
    EXPECT_FALSE(service.send_design_event(""));  // an empty name is refused too
}

TEST(AnalyticsGate, DropsEventsBeforeReadyAndSendsAfter) {
    AnalyticsFixture f;
    AnalyticsGate gate(f.service);
    engine::LogCapture log;

    EXPECT_FALSE(gate.send("Showing Menu"));
    EXPECT_TRUE(log.contains("Showing Menu"));
    EXPECT_FALSE(fs::exists(f.service.events_file()));

    // The completion writes only the flag (and may log) from the worker.
    ASSERT_TRUE(f.service.check_dependencies([&](int status) {
        gate.ready = status == 0;
        engine::log_line("analytics ready");
    }));
    finish_check(f);
    ASSERT_TRUE(gate.ready.load());

    EXPECT_TRUE(gate.send("Showing_Level1"));
    const auto lines = read_lines(f.service.events_file());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Showing_Level1");

    auto recs = f.eng.events().of_kind("design_event");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]["name"], "Showing Menu");
    EXPECT_EQ(recs[0]["sent"], false);
    EXPECT_EQ(recs[1]["name"], "Showing_Level1");
    EXPECT_EQ(recs[1]["sent"], true);
}

TEST(AnalyticsGate, FailedCheckKeepsDroppingEvents) {
    AnalyticsFixture f({5, 5});
    AnalyticsGate gate(f.service);
    ASSERT_TRUE(f.service.check_dependencies([&](int status) { gate.ready = status == 0; }));
    finish_check(f);
    EXPECT_FALSE(gate.send("CompletedLevelNo_1_1"));
    EXPECT_FALSE(fs::exists(f.service.events_file()));
}

}  // namespace
