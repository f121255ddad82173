// The headless runner as a user meets it: flags, scripts, broken scenes and the
// statuses they end with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

// Runs the built program as a child process on a throwaway tree of assets and data, and judges it
// by its exit status, its output and the files it leaves. The fixture lays out the tree, a test
// writes scripts, scenes or logs into it, and run() starts the binary and returns an Outcome to
// check. In these cases status 0 is a good run, 1 a script whose expectation or save failed, and 2
// refused input or a missing window module. The child inherits this process's environment through
// environ, so a setenv in a test reaches the runs after it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Status starts at -1, which neither an exit (0 to 255) nor a signal (128 and up) can give, so a
// child that was not started is told apart from one that ended.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// GoogleTest builds a new fixture object for each test, so changes to dir or binary do not carry
// over to the next.
class Headless : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the test name does
        // the same for tests within one process.
        dir = fs::temp_directory_path() /
              ("roadwing-headless-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "assets" / "scenes");
        fs::create_directories(dir / "data");
        // The real settings, advert, analytics and material files; scenes are the test's own.
        const fs::path real = fs::path(ROADWING_SOURCE_DIR) / "assets";
        fs::copy(real / "config", dir / "assets" / "config", fs::copy_options::recursive);
        fs::copy_file(real / "materials.json", dir / "assets" / "materials.json");
        // The order here gives the scene numbers: First is 0, Menu 1, Level1 2. A run without
        // --scene begins in First, and "--scene 7" is refused against this count of 3.
        write("assets/scenes/build.json", R"(["First", "Menu", "Level1"])");
        write("assets/scenes/First.json",
              R"({"objects": [{"name": "Canvas", "children": [{"name": "Logo"}]}]})");
        write("assets/scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
        write("assets/scenes/Level1.json", R"({"objects": []})");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string binary = ROADWING_BINARY;  // the program run()
    // Replaces the file if it is there; its directory must exist already. The temporary stream
    // closes at the end of the statement, so the text is on disk before a child is started.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }

    // Blocks until the child has ended. Pass false for with_assets when the test gives its own
    // directories or the mode only reads a file; otherwise the fixture's two directory flags go
    // before args.
    Outcome run(std::vector<std::string> args, bool with_assets = true) {
        std::vector<std::string> all{binary};
        if (with_assets) {
            all.push_back("--assets");
            all.push_back((dir / "assets").string());
            all.push_back("--data-dir");
            all.push_back((dir / "data").string());
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of "all", so it must not grow or change from here
        // until the spawn, and the loop must take each string by reference, not by copy.
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Output goes to files rather than pipes, so a child that writes a lot cannot block on a
        // full pipe while waitpid waits for it.
        const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        // Tests call run() several times on the same two files; without O_TRUNC the tail of a
        // longer earlier output would show up in a shorter later one.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Outcome r;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return r;
        posix_spawn_file_actions_destroy(&fa);
        int st = 0;
        waitpid(pid, &st, 0);
        // A death by signal is reported as a shell does it: signal 11 becomes 139. A crash can
        // therefore not pass for the statuses 0, 1 or 2 that the tests expect.
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
};

TEST_F(Headless, AScriptRunsExpectationsAndWritesTheEventLog) {
    write("ok.rw",
          "expect scene First\nexpect active Canvas/Logo\nstore-set XPCoins int 70\nwait 1\n"
          "expect store XPCoins 70\nlog done\n");
    const Outcome r = run({"--headless", "--script", (dir / "ok.rw").string(), "--events",
                           (dir / "ev.jsonl").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir / "ev.jsonl");
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line));
    // An assertion, because the indexing below needs the events to exist. It is a lower bound:
    // other events may come between the store write and the closing log line.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0]["kind"], "scene");
    EXPECT_EQ(events[0]["name"], "First");
    EXPECT_EQ(events[1]["kind"], "store");
    EXPECT_EQ(events[1]["key"], "XPCoins");
    EXPECT_EQ(events[1]["value"], 70);
    EXPECT_EQ(events.back()["kind"], "log");
    EXPECT_EQ(events.back()["text"], "done");
    EXPECT_EQ(events.back()["frame"], 60);  // after "wait 1" at 60 frames a second
    for (auto& e : events) {
        EXPECT_TRUE(e.contains("time") && e.contains("realtime") && e.contains("frame"))
            << e.dump();
    }
}

// What the player is told about their saved progress comes once, as a notice
// in the event log (a window draws it); a save that did not happen fails the
// script that asked for it.
TEST_F(Headless, StoreTroubleIsNoticedOnceAndAFailedSaveFailsTheScript) {
    // make puts the data directory into the troubled state, and notice is a fragment the event
    // log's notice must contain.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string notice;
        int status;  // of "store-set XPCoins int 5"
    };
    const std::vector<Case> cases = {
        {"damaged", [&] { write("data/progress.db", "XPCoins=500\n"); },
         "The saved progress was damaged", 0},
        {"newer",
         [&] {
             // An ordinary run first makes a real progress.db, so that only its version number is
             // changed below.
             ASSERT_EQ(run({"--headless", "--frames", "1"}).status, 0);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open((dir / "data" / "progress.db").c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
             // Closed before the child opens the same file, so no handle or lock of this process
             // is in its way.
             sqlite3_close(db);
         },
         "saved by a newer version of the game", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a save, or the damaged case's leftovers would be there when the
        // newer one begins.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        c.make();
        write("set.rw", "wait 0.5\nstore-set XPCoins int 5\nwait 0.5\n");
        const Outcome r = run({"--headless", "--script", (dir / "set.rw").string(), "--events",
                               (dir / "ev.jsonl").string()});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find("set.rw:2: the store did not save 'XPCoins'"), std::string::npos)
                << r.err;
        }
        int notices = 0;
        std::ifstream in(dir / "ev.jsonl");
        for (std::string line; std::getline(in, line);) {
            const auto e = nlohmann::json::parse(line);
            if (e["kind"] != "notice") continue;
            ++notices;
            EXPECT_NE(e["text"].get<std::string>().find(c.notice), std::string::npos) << line;
        }
        // Both cases use the same ev.jsonl, so a count of one also needs the second run to start
        // the log afresh instead of appending to it.
        EXPECT_EQ(notices, 1);
    }
}

TEST_F(Headless, EachKindOfBadInputEndsWithItsStatusAndMessage) {
    write("bad.rw", "wait 1\nexpect active Canvas/Logo\npress Nowhere_pressed\n");
    write("fail.rw", "expect inactive Canvas/Logo\n");
    write("key.rw", "wait 0.5\nkey Escape\n");
    write("axis.rw", "axis vertical 1\n");
    // Script lines that are wrong but looked right.
    write("nan.rw", "store-set vol float 1.5\nexpect store vol nan\n");
    // The stored value is 1.5, so a parser that stopped at the first odd character would find
    // "1.5abc" equal and let the script pass.
    write("trail.rw", "store-set vol float 1.5\nexpect store vol 1.5abc\n");
    write("long.rw", "wait 1e9\n");
    // One line of 1048576 letters, then a control byte and a terminal's clear-screen sequence, to
    // show that the message shortens what it quotes.
    write("huge.rw", std::string(1 << 20, 'x') + "\x01\x1b[2J\n");
    // The literal is split because a hex escape takes every hex digit that follows: "\xBF" joined
    // to "frobnicate" would swallow the f. The expected message quotes the bare word, so the byte
    // order mark must not count as part of the command.
    write("bom.rw",
          "\xEF\xBB\xBF"
          "frobnicate\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Only fail.rw ends with 1, being a sound script whose expectation is false; the others end
    // with 2. Several numbers sit just past a limit: 9223372036854775808 is one more than a signed
    // 64-bit integer holds, and 99999999999999999999 exceeds the unsigned maximum. February 30 has
    // the right form but is no date.
    const std::vector<Case> cases = {
        {{"--headless", "--frobnicate"}, 2, "--frobnicate"},
        {{"--headless", "--dt", "0"}, 2, "--dt"},
        {{"--headless", "--scene", "7"}, 2, "--scene 7: the build list has 3 scenes"},
        {{"--headless", "--now", "2026-13-01T00:00:00"}, 2, "--now"},
        {{"--headless", "--gles"}, 2, "--gles picks the window's OpenGL context; --headless"},
        {{"--headless", "--script", (dir / "bad.rw").string()},
         2,
         "bad.rw:3: no active, interactable button is bound to Nowhere_pressed"},
        {{"--headless", "--script", (dir / "fail.rw").string()},
         1,
         "fail.rw:1: expected 'Canvas/Logo' inactive, found it active"},
        // Keys and axes are named as the bindings name them, not as keyboards do.
        {{"--headless", "--script", (dir / "key.rw").string()},
         2,
         "key.rw:2: unknown key 'Escape' (known: back, camera, console, frame_times, horn, pause, "
         "reset, space, submit)"},
        {{"--headless", "--script", (dir / "axis.rw").string()},
         2,
         "axis.rw:1: unknown axis 'vertical' (known: Horizontal, Throttle, ThrottleDown, "
         "Vertical)"},
        // Flags outside their range, each named with the range it allows.
        {{"--headless", "--frames", "9223372036854775808"},
         2,
         "--frames must be a whole number from 0 to 1000000000, not '9223372036854775808'"},
        {{"--headless", "--frames", "-1"}, 2, "--frames must be a whole number from 0 to"},
        {{"--headless", "--frames", "10x"}, 2, "--frames must be a whole number"},
        {{"--headless", "--dt", "nan"}, 2, "--dt must be a number from 0.0001 to 1, not 'nan'"},
        {{"--headless", "--dt", "1e-300"}, 2, "--dt must be a number from 0.0001 to 1"},
        {{"--headless", "--seconds", "nan"}, 2, "--seconds must be a number from 0 to 1e+06"},
        {{"--headless", "--seconds", "1e300"}, 2, "--seconds must be a number from 0 to 1e+06"},
        {{"--headless", "--seconds", "inf"}, 2, "--seconds must be a number"},
        {{"--headless", "--seed", "-1"},
         2,
         "--seed must be a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"--headless", "--seed", "99999999999999999999"}, 2, "--seed must be a whole number"},
        {{"--headless", "--memory-mb", "0"}, 2, "--memory-mb must be a whole number from 1"},
        {{"--headless", "--chapter", "6"}, 2, "--chapter must be a whole number from 0 to 5"},
        {{"--headless", "--now", "2026-02-30T08:00:00"},
         2,
         "--now: '2026-02-30T08:00:00' is not an existing ISO 8601 local time"},
        {{"--headless", "--now", "2026-02-28T08:00:00junk"}, 2, "--now"},
        {{"--headless", "--script", (dir / "nan.rw").string()},
         2,
         "nan.rw:2: VALUE must be a number, not 'nan'"},
        {{"--headless", "--script", (dir / "trail.rw").string()},
         2,
         "trail.rw:2: VALUE must be a number, not '1.5abc'"},
        {{"--headless", "--script", (dir / "long.rw").string()},
         2,
         "long.rw:1: SECONDS must be from 0 to 86400, not '1e9'"},
        {{"--headless", "--script", (dir / "huge.rw").string()},
         2,
         "huge.rw:1: unknown command 'xxxxxxxx"},
        {{"--headless", "--script", (dir / "bom.rw").string()},
         2,
         "bom.rw:1: unknown command 'frobnicate'"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        // Cut to 300 characters so that a failure does not flood the test report.
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err.substr(0, 300);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 300);
        // A message is a line or two: never an echo of a huge input, never raw control bytes.
        EXPECT_LT(r.err.size(), 600u) << c.args.back();
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    }
    // A data directory that is empty or cannot be one (not the home directory instead).
    const std::string assets = (dir / "assets").string();
    // bad.rw is an ordinary file, so it cannot serve as the directory, nor can a directory be made
    // beneath it.
    const std::vector<Case> data_dirs = {
        {{"--headless", "--assets", assets, "--data-dir", ""},
         2,
         "--data-dir must name a directory"},
        {{"--headless", "--assets", assets, "--data-dir", (dir / "bad.rw").string()},
         2,
         "is not a directory"},
        {{"--headless", "--assets", assets, "--data-dir", (dir / "bad.rw" / "sub").string()},
         2,
         "cannot be made"},
    };
    for (const Case& c : data_dirs) {
        // Without the fixture's flags, so the command line holds just the one --data-dir under
        // test.
        const Outcome r = run(c.args, false);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Without --headless the binary opens its window module, found beside it.
// Mesa's software GL through SDL's offscreen driver stands in for a display;
// its allocations that outlive the run are no leak of ours.
TEST_F(Headless, AWindowedRunOpensTheWindowModuleBesideTheBinary) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // For the windowed runs only: the other tests' runs keep the leak checker.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Copied, because a later setenv may invalidate the pointer getenv returned.
    const std::string asan_before = asan ? asan : "";
    // Puts the variable back however the test ends. It holds a reference, so asan_before must be
    // declared first and outlive it; had tells a variable that was unset from one set to nothing.
    struct Restore {
        const std::string& value;
        bool had;
        ~Restore() {
            if (had)
                setenv("ASAN_OPTIONS", value.c_str(), 1);
            else
                unsetenv("ASAN_OPTIONS");
        }
    } restore{asan_before, asan != nullptr};
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const fs::path shot = dir / "shot.png";
    const Outcome r = run({"--frames", "3", "--screenshot", shot.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // file_size throws on a missing file, so a missing screenshot counts as 0 bytes and fails the
    // check with the child's stderr shown.
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 1000u) << r.err;

    // The same binary where the module is not beside it: named, and the way
    // to play without it given; no crash.
    const fs::path alone = dir / "alone" / "roadwing";
    fs::create_directories(alone.parent_path());
    std::error_code ec;
    // A hard link gives the program a second home without copying it, and unlike a symbolic link
    // has no target path leading back to the module. Links cannot cross file systems, hence the
    // copy when this one fails.
    fs::create_hard_link(ROADWING_BINARY, alone, ec);
    if (ec) fs::copy_file(ROADWING_BINARY, alone);
    binary = alone.string();
    const Outcome missing = run({"--frames", "3"});
    EXPECT_EQ(missing.status, 2) << missing.err;
    EXPECT_NE(missing.err.find((alone.parent_path() / "roadwing-window.so").string()),
              std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find("--headless"), std::string::npos) << missing.err;
}

TEST_F(Headless, ABrokenSceneFileNamesItselfAndExitsTwo) {
    // Replaces the scene a run begins with, so loading fails at the start, before the ten frames
    // matter.
    write("assets/scenes/First.json",
          "{\"objects\": [{\"name\": \"Canvas\", \"components\": [{\"type\": \"Nope\"}]}]}");
    const Outcome r = run({"--headless", "--frames", "10"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("First.json: object 'Canvas'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unknown component type 'Nope'"), std::string::npos) << r.err;
    // Said once, not once by the engine and again by the runner.
    const auto first = r.err.find("unknown component type");
    // If the text was not found at all, first + 1 wraps to 0 and this search finds nothing either;
    // the expectation above has failed by then.
    EXPECT_EQ(r.err.find("unknown component type", first + 1), std::string::npos) << r.err;
}

// The dump of First is stored as Level1 and dumped again. Parsed JSON is compared, so key order
// and spacing do not matter, but stdout must hold nothing except the JSON, and the dump cannot
// include the scene's own name.
TEST_F(Headless, DumpSceneLoadsBackToTheSameScene) {
    const Outcome first = run({"--dump-scene", "First"});
    ASSERT_EQ(first.status, 0) << first.err;
    write("assets/scenes/Level1.json", first.out);
    const Outcome second = run({"--dump-scene", "Level1"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(first.out), nlohmann::json::parse(second.out));
    // Two equally empty dumps would pass the comparison, so this checks that the nested child
    // really came through.
    EXPECT_EQ(nlohmann::json::parse(first.out)["objects"][0]["children"][0]["name"], "Logo");
}

TEST_F(Headless, TimelineReadsAnEventLog) {
    write("ok.rw", "log hello\n");
    ASSERT_EQ(run({"--headless", "--script", (dir / "ok.rw").string(), "--events",
                   (dir / "ev.jsonl").string()})
                  .status,
              0);
    const Outcome t = run({"--timeline", (dir / "ev.jsonl").string()}, false);
    EXPECT_EQ(t.status, 0);
    EXPECT_NE(t.out.find("scene"), std::string::npos);
    EXPECT_NE(t.out.find("text=hello"), std::string::npos) << t.out;
}

TEST_F(Headless, TimelineRefusesABrokenLogNamingTheLine) {
    struct Case {
        std::string line;
        std::string message;
    };
    // 1e999 follows JSON's grammar but is too large for a double. The 100000 open brackets test
    // nesting deep enough to exhaust the stack of a recursive reader.
    const std::vector<Case> cases = {
        {R"({"frame": 1, "time": "soon", "kind": "log"})", "ev.jsonl:2: time: expected a number"},
        {R"({"frame": 1.5, "kind": "log"})", "ev.jsonl:2: frame: expected a whole number"},
        {R"({"frame": 1, "kind": ["log"]})", "ev.jsonl:2: kind: expected a string, not an array"},
        {R"({"frame": 1, "realtime": 1e999})", "ev.jsonl:2: malformed JSON"},
        {R"({"kind": "log", "text": )" + std::string(100000, '['), "ev.jsonl:2:1:"},
        {"[1, 2]", "ev.jsonl:2: not a JSON object"},
    };
    for (const Case& c : cases) {
        // A good first line precedes the broken one, so the reader has to get past it and count to
        // 2.
        write("ev.jsonl", R"({"frame": 0, "time": 0, "realtime": 0, "kind": "scene"})"
                          "\n" +
                              c.line + "\n");
        const Outcome t = run({"--timeline", (dir / "ev.jsonl").string()}, false);
        EXPECT_EQ(t.status, 2) << c.line.substr(0, 60);
        EXPECT_NE(t.err.find(c.message), std::string::npos) << t.err.substr(0, 300);
        // The bracket case's line is over 100000 characters long, so this limit fails if the
        // message echoes it.
        EXPECT_LT(t.err.size(), 400u);
    }
}

}  // namespace
