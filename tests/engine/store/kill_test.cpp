// A writer process is killed with SIGKILL at random moments; every value it
// acknowledged must be there when the store is opened again, and the file must
// open cleanly every time.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/store/sqlite_store.hpp"
#include "tests/engine/store/temp_dir.hpp"

namespace {

// Runs in the child: counts up from the stored counter, acknowledging each
// value on ACK_FD once both keys holding it are committed. Never returns.
[[noreturn]] void writer(const std::filesystem::path& dir, int ack_fd) {
    engine::set_log_quiet(true);
    auto r = engine::open_store(dir);
    if (!r.persistent) _exit(3);
    std::int32_t i = r.store->get_int("counter", 0);
    for (;;) {
        ++i;
        if (!r.store->set_int("counter", i)) _exit(4);
        if (!r.store->set_string("counter_text", std::to_string(i))) _exit(5);
        if (::write(ack_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(6);
    }
}

TEST(SqliteStoreKill, AcknowledgedWritesSurviveSigkill) {
    store_test::TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Mostly short runs, so some kills land while the child is still opening.
    std::uniform_int_distribution<int> delay_us(0, 40000);

    std::int32_t acked = 0;        // the last value any writer acknowledged
    std::int32_t stored = 0;       // "counter" as the last open found it
    std::int32_t stored_text = 0;  // "counter_text" likewise
    int rounds_with_writes = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writer(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        // Every value in the pipe was acknowledged before the kill; the writer
        // counts on from what was stored.
        std::int32_t last_this_round = stored;
        auto take = [&](std::int32_t v) {
            EXPECT_EQ(v, last_this_round + 1) << "acknowledgements out of order";
            last_this_round = v;
        };
        // Odd rounds wait for the writer's first acknowledgement, so their kills
        // land among writes however busy the machine is; even rounds may land
        // while it is still opening the store.
        std::int32_t v = 0;
        if (round % 2 == 1 && ::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
            take(v);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that stopped by itself failed to open or write.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);

        while (::read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v))
            take(v);
        ::close(fds[0]);
        if (last_this_round > stored) {
            ++rounds_with_writes;
            acked = last_this_round;
        }

        auto r = engine::open_store(dir.path());
        ASSERT_TRUE(r.persistent) << r.error;
        ASSERT_TRUE(r.moved_aside.empty()) << "store was found broken after a kill";
        const std::int32_t counter = r.store->get_int("counter", 0);
        // Nothing acknowledged is lost, and at most one write was committed
        // but not yet acknowledged.
        EXPECT_GE(counter, acked);
        EXPECT_GE(counter, stored);
        EXPECT_LE(counter, last_this_round + 1);
        const std::string text = r.store->get_string("counter_text", "0");
        const std::int32_t text_value = std::stoi(text);
        EXPECT_GE(text_value, acked);
        // The writer sets the counter, then its text. Killed between the two,
        // the text still holds the previous value: the one before this
        // round's last counter when it wrote twice or more, else the text it
        // started from (which may itself lag, from a kill in the same place
        // last round).
        if (counter >= stored + 2)
            EXPECT_TRUE(text_value == counter || text_value == counter - 1)
                << "counter " << counter << ", text " << text;
        else if (counter == stored + 1)
            EXPECT_TRUE(text_value == counter || text_value == stored_text)
                << "counter " << counter << ", text " << text << ", before " << stored_text;
        else
            EXPECT_EQ(text_value, stored_text);
        stored = counter;
        stored_text = text_value;
    }
    // The kills interrupted real work, not only start-ups.
    EXPECT_GE(rounds_with_writes, 15);
}

}  // namespace
