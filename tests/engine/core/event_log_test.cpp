// The event log written from two threads at once: the main thread running
// frames and emitting, a worker emitting as the analytics completion does.
#include "engine/core/event_log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EventLog, RecordsFromTwoThreadsAreWholeLinesInOrder) {
    const fs::path file =
        fs::temp_directory_path() / ("roadwing-event-log-" + std::to_string(::getpid()) + ".jsonl");
    constexpr int kEach = 3000;
    {
        testing_support::EngineFixture f;
        std::string error;
        ASSERT_TRUE(f.eng.events().open(file.string(), error)) << error;

        std::atomic<bool> go{false};
        std::thread worker([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < kEach; ++i)
                f.eng.events().emit(
                    "log",
                    {{"text", "worker line " + std::to_string(i)}, {"seq", i}, {"from", "worker"}});
        });
        go = true;
        for (int i = 0; i < kEach; ++i) {
            if (i % 100 == 0) f.step();  // moves the clock the records are stamped with
            f.eng.events().emit("probe", {{"seq", i}, {"from", "main"}});
        }
        worker.join();
        f.eng.events().flush();
        // The records kept in memory lost none either.
        EXPECT_EQ(f.eng.events().of_kind("probe").size(), std::size_t{kEach});
        EXPECT_EQ(f.eng.events().of_kind("log").size(), std::size_t{kEach});
    }

    std::ifstream in(file);
    std::string line;
    int lines = 0;
    int next_seq[2] = {0, 0};
    std::int64_t last_frame = 0;
    double last_time = 0.0;
    while (std::getline(in, line)) {
        ++lines;
        SCOPED_TRACE("line " + std::to_string(lines) + ": " + line);
        nlohmann::json rec;
        ASSERT_NO_THROW(rec = nlohmann::json::parse(line));
        for (const char* key : {"frame", "time", "realtime", "kind"})
            ASSERT_TRUE(rec.contains(key)) << key;
        // Stamps never go backwards down the file, whichever thread wrote.
        EXPECT_GE(rec["frame"].get<std::int64_t>(), last_frame);
        EXPECT_GE(rec["time"].get<double>(), last_time);
        last_frame = rec["frame"];
        last_time = rec["time"];
        if (!rec.contains("from")) continue;  // the engine's own records (scene loads)
        const int who = rec["from"] == "worker" ? 1 : 0;
        EXPECT_EQ(rec["seq"].get<int>(), next_seq[who]);
        next_seq[who] = rec["seq"].get<int>() + 1;
    }
    EXPECT_EQ(next_seq[0], kEach);
    EXPECT_EQ(next_seq[1], kEach);
    EXPECT_GT(last_frame, 0);
    std::error_code ec;
    fs::remove(file, ec);
}

}  // namespace
