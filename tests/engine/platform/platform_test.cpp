// Platform: address validation, memory parsing, settings, the event records of
// each request, and the desktop opener getting the address as one argument.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/platform.hpp"

namespace {

namespace fs = std::filesystem;

// A refusal has to come with a reason: each row with ok false also needs a non-empty `why`. The
// accepted rows fix what must keep working, such as an upper-case scheme, a port, a user part, a
// bracketed IPv6 host and valid percent escapes.
TEST(OpenableUrl, OnlyWebAndMailAddressesPass) {
    struct Case {
        std::string url;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"http://example.com", true},
        {"https://example.com/privacy-policy.html", true},
        {"HTTPS://EXAMPLE.COM/Terms", true},
        {"https://example.com:8443/a/b?c=d&e=f#top", true},
        {"https://user@example.com/", true},
        {"https://[::1]:8080/", true},
        {"https://example.com/a;b,c=$x!(y)*'z'",
         true},  // sub-delims are legal, no shell reads them
        {"https://example.com/%E2%9C%93", true},
        {"mailto:support@example.com", true},
        {"mailto:support@example.com?subject=Roadwing%20feedback", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hello", false},
        {"ftp://example.com/", false},
        {"xdg-open; rm -rf ~", false},
        {"xdg-open;rm", false},
        {"-https://example.com", false},
        {"--help", false},
        {"example.com", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a|b", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://ex\xc3\xa4mple.com/", false},
        {"http:example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"https://-example.com/", false},
        {"https://example.com:port/", false},
        {"https://[::1/", false},
        {"mailto:", false},
        {"mailto:?subject=x", false},
        {"https://example.com/" + std::string(5000, 'a'), false},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a reason left by an earlier case can't satisfy the
        // check for this one.
        std::string why;
        EXPECT_EQ(engine::is_openable_url(c.url, why), c.ok) << "'" << c.url << "' " << why;
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
}

// The result is whole megabytes, kB divided by 1024 with the remainder dropped: 24680640 / 1024 is
// 24102.19, expected as 24102, and 2098175 is one kB short of 2049 MB, so it gives 2048.
TEST(Meminfo, TotalInMegabytes) {
    struct Case {
        const char* text;
        // Empty when the text must be refused; the parser then returns no value and explains
        // itself through `error`.
        std::optional<int> mb;
        // A fragment to look for in the error, compared only in rows that expect no value; the
        // empty strings in the other rows are not used.
        const char* error_part;
    };
    // The two "too large" rows fail at different points. The 23-digit number does not fit in 64
    // bits at all, while 9999999999999999 does, but divided by 1024 it is still about 9.8 million
    // million, far beyond an int. 100 kB is refused because it would round down to 0 MB.
    const std::vector<Case> cases = {
        {"MemTotal:       24680640 kB\nMemFree: 1 kB\n", 24102, ""},
        {"MemFree:   100 kB\nMemTotal:  2097152 kB\n", 2048, ""},  // not the first line
        {"MemTotal: 2098175 kB", 2048, ""},                        // no newline, rounds down
        {"MemTotal:\t4194304 kB\r\n", 4096, ""},
        {"MemTotalX: 99 kB\nMemTotal: 1024 kB\n", 1, ""},  // only the exact field counts
        {"", std::nullopt, "no MemTotal"},
        {"MemFree: 100 kB\n", std::nullopt, "no MemTotal"},
        {"MemTotal: lots kB\n", std::nullopt, "no number"},
        {"MemTotal: -5 kB\n", std::nullopt, "no number"},
        {"MemTotal: 4194304\n", std::nullopt, "not in kB"},
        {"MemTotal: 4194304 MB\n", std::nullopt, "not in kB"},
        {"MemTotal: 100 kB\n", std::nullopt, "below one megabyte"},
        {"MemTotal: 99999999999999999999999 kB\n", std::nullopt, "too large"},
        {"MemTotal: 9999999999999999 kB\n", std::nullopt, "too large"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto mb = engine::parse_meminfo_total_mb(c.text, error);
        EXPECT_EQ(mb, c.mb) << c.text;
        if (!c.mb) {
            EXPECT_NE(error.find(c.error_part), std::string::npos) << c.text << ": " << error;
        }
    }
}

// Four platforms cover the sources of the memory size in turn: a fixture file, the machine's own
// file, an unreadable path and a size given in the options. `opts` is reused and changed between
// them, so the order of the blocks matters.
TEST(LinuxPlatform, MemoryFromMeminfoFile) {
    engine::LinuxPlatformOptions opts;
    opts.meminfo_path = std::string(ROADWING_PLATFORM_FIXTURES) + "/meminfo.txt";
    engine::LinuxPlatform fixture(opts);
    EXPECT_EQ(fixture.device_memory_mb(), 3600);

    engine::LinuxPlatform real;  // this machine's /proc/meminfo
    // The amount differs between machines, so only a positive result can be expected.
    EXPECT_GT(real.device_memory_mb(), 0);

    opts.meminfo_path = "/nonexistent/meminfo";
    engine::LinuxPlatform missing(opts);
    // Capturing starts after the first two platforms have been read, so the line counts below
    // concern only the failing path and what follows it.
    engine::LogCapture log;
    // An unreadable file yields 0 instead of an exception. The second call must give the same 0
    // without logging again.
    EXPECT_EQ(missing.device_memory_mb(), 0);
    EXPECT_EQ(missing.device_memory_mb(), 0);
    ASSERT_EQ(log.lines().size(), 1u);  // said once, not per call
    EXPECT_TRUE(log.contains("/nonexistent/meminfo"));

    // A memory size given (--memory-mb) is what the game sees, meminfo unread.
    opts.memory_mb = 1536;
    engine::LinuxPlatform given(opts);
    EXPECT_EQ(given.device_memory_mb(), 1536);
    // `meminfo_path` still names the nonexistent file, so an attempt to read it would have logged
    // a second line. The count staying at 1 shows that the given size took precedence.
    EXPECT_EQ(log.lines().size(), 1u);
}

// Connects a test platform reporting 3000 MB to a recording event log. Member order matters:
// `events` is built from `time`, and `platform` is given the address of `events`, so being
// declared last it is destroyed first and never outlives the log it points to.
struct RecordingPlatform : ::testing::Test {
    engine::Time time;
    engine::EventLog events{time};
    engine::TestPlatform platform{3000};
    RecordingPlatform() {
        events.set_recording(true);
        platform.set_event_log(&events);
    }
};

// Requests are checked twice, once through the platform's own public counters and lists and once
// through the event log. A refused address must show up in both, with its text intact.
TEST_F(RecordingPlatform, RequestsAreKeptAndRecorded) {
    EXPECT_EQ(platform.device_memory_mb(), 3000);
    platform.vibrate();
    platform.vibrate();
    EXPECT_TRUE(platform.open_url("https://example.com/privacy"));
    engine::LogCapture log;
    EXPECT_FALSE(platform.open_url("file:///etc/passwd"));
    EXPECT_TRUE(log.contains("refused"));
    EXPECT_TRUE(log.contains("file:///etc/passwd"));
    bool handler_called = false;
    platform.set_quit_handler([&] { handler_called = true; });
    // Installing a handler must not count as a request to quit; only the call to `quit()` below
    // sets the flag and runs the handler.
    EXPECT_FALSE(platform.quit_requested());
    platform.quit();

    EXPECT_EQ(platform.vibrations, 2);
    EXPECT_EQ(platform.opened_urls, std::vector<std::string>{"https://example.com/privacy"});
    EXPECT_EQ(platform.refused_urls, std::vector<std::string>{"file:///etc/passwd"});
    EXPECT_TRUE(platform.quit_requested());
    EXPECT_TRUE(handler_called);

    EXPECT_EQ(events.of_kind("vibrate").size(), 2u);
    auto urls = events.of_kind("url");
    // Fatal on a wrong count, because the lines below index into the list. Records come in request
    // order, so index 0 is the accepted address and index 1 the refused one.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]["url"], "https://example.com/privacy");
    EXPECT_EQ(urls[0]["ok"], true);
    EXPECT_EQ(urls[1]["url"], "file:///etc/passwd");
    EXPECT_EQ(urls[1]["ok"], false);
    EXPECT_EQ(events.of_kind("quit").size(), 1u);
}

// The address itself is valid, so the false result comes from `fail_open` and not from validation.
// The record is still written, with ok false.
TEST_F(RecordingPlatform, OpenFailureIsReported) {
    platform.fail_open = true;
    EXPECT_FALSE(platform.open_url("https://example.com"));
    auto urls = events.of_kind("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["ok"], false);
}

TEST_F(RecordingPlatform, DisplaySettingsAreKeptForTheRenderer) {
    // The revision is compared relative to its starting value, so the test does not depend on
    // where counting begins.
    const int rev = platform.settings_revision();
    platform.set_quality_level(3, false);
    EXPECT_EQ(platform.quality_level(), 3);
    EXPECT_FALSE(platform.apply_expensive_changes());
    platform.set_vsync(0);
    platform.set_anti_aliasing(4);
    EXPECT_EQ(platform.vsync(), 0);
    EXPECT_EQ(platform.anti_aliasing(), 4);
    // One step for each of the three setters called since `rev` was read: quality, vsync and
    // anti-aliasing.
    EXPECT_EQ(platform.settings_revision(), rev + 3);
    auto q = events.of_kind("quality");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0]["level"], 3);

    engine::LogCapture log;
    // Quality and the other two settings treat bad values differently. An out-of-range level moves
    // to the nearest end, 9 to the top and -2 to 0, whereas a bad vsync or anti-aliasing value
    // leaves the previous one in place.
    platform.set_quality_level(9);  // clamped to the top level
    EXPECT_EQ(platform.quality_level(), platform.quality_level_count() - 1);
    platform.set_quality_level(-2);
    EXPECT_EQ(platform.quality_level(), 0);
    platform.set_vsync(7);  // refused: keeps 0
    platform.set_anti_aliasing(3);
    EXPECT_EQ(platform.vsync(), 0);
    EXPECT_EQ(platform.anti_aliasing(), 4);
    // One line for each of the four out-of-range calls: levels 9 and -2, vsync 7 and anti-aliasing
    // 3.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("quality level 9"));
    EXPECT_TRUE(log.contains("vsync count 7"));
    EXPECT_TRUE(log.contains("anti-aliasing 3"));
}

// Runs a real child process, the probe program, which writes its argument count and arguments to
// the file named in the environment. Comparing that file with the address shows exactly what the
// opener received.
TEST(LinuxPlatform, OpenerGetsTheAddressAsItsOnlyArgument) {
    std::string dir_tmpl = (fs::temp_directory_path() / "roadwing-url-XXXXXX").string();
    // `mkdtemp` replaces the X characters in place, so it needs the string's writable buffer, and
    // `dir` may be read from it only afterwards.
    ASSERT_NE(mkdtemp(dir_tmpl.data()), nullptr);
    fs::path dir = dir_tmpl;
    fs::path out = dir / "argv.txt";
    ::setenv("ROADWING_URL_PROBE_OUT", out.c_str(), 1);

    engine::LinuxPlatformOptions opts;
    opts.url_opener = ROADWING_URL_PROBE;
    engine::LinuxPlatform platform(opts);
    // Legal in an address, and harmful only if a shell read it.
    const std::string url = "https://example.com/a;touch$IFS" + dir.string() + "/pwned&b='c'";
    ASSERT_TRUE(platform.open_url(url));
    // The opener ends at its own pace; its outcome (the file it writes) is
    // what counts, not how soon.
    while (platform.running_children() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Finished openers are collected here, between sleeps, so that the loop can see the number
        // of running children reach zero.
        platform.reap_children();
    }
    ASSERT_EQ(platform.running_children(), 0u);
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // The leading 1 is the probe's argument count. An address split at a space or altered by
    // expansion would change the count or the text.
    EXPECT_EQ(got.str(), "1\n" + url + "\n");
    // A shell would have split the address at the semicolon, expanded `$IFS` to whitespace and run
    // `touch` on this path, so the file would exist.
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    // A refused address never starts the opener.
    fs::remove(out);
    EXPECT_FALSE(platform.open_url("javascript:alert(1)"));
    EXPECT_EQ(platform.running_children(), 0u);
    // The earlier output was removed just before, so a file here could only come from a new run of
    // the opener.
    EXPECT_FALSE(fs::exists(out));

    ::unsetenv("ROADWING_URL_PROBE_OUT");
    fs::remove_all(dir);
}

// The failure to start must reach the caller as the return value of `open_url`, with the opener's
// path in the log and no child left in the count.
TEST(LinuxPlatform, MissingOpenerIsReportedNotFatal) {
    engine::LinuxPlatformOptions opts;
    opts.url_opener = "/nonexistent/opener";
    engine::LinuxPlatform platform(opts);
    engine::LogCapture log;
    EXPECT_FALSE(platform.open_url("https://example.com"));
    EXPECT_TRUE(log.contains("/nonexistent/opener"));
    EXPECT_EQ(platform.running_children(), 0u);
}

TEST(LinuxPlatform, VibrateCallsTheWindowLayersHandler) {
    engine::LinuxPlatform platform;
    platform.vibrate();  // no handler: nothing to do, no failure
    int calls = 0;
    platform.set_vibrate_handler([&] { ++calls; });
    platform.vibrate();
    // Still 1 after two vibrations: the one made before the handler was set is dropped, not saved
    // up and delivered later.
    EXPECT_EQ(calls, 1);
}

}  // namespace
