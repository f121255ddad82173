// The headless runner as a user meets it: flags, scripts, broken scenes and the
// statuses they end with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Headless : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("roadwing-headless-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "assets" / "scenes");
        fs::create_directories(dir / "data");
        // The real settings, advert, analytics and material files; scenes are the test's own.
        const fs::path real = fs::path(ROADWING_SOURCE_DIR) / "assets";
        fs::copy(real / "config", dir / "assets" / "config", fs::copy_options::recursive);
        fs::copy_file(real / "materials.json", dir / "assets" / "materials.json");
        write("assets/scenes/build.json", R"(["First", "Menu", "Level1"])");
        write("assets/scenes/First.json",
              R"({"objects": [{"name": "Canvas", "children": [{"name": "Logo"}]}]})");
        write("assets/scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
        write("assets/scenes/Level1.json", R"({"objects": []})");
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }

    Outcome run(std::vector<std::string> args, bool with_assets = true) {
        std::vector<std::string> all{ROADWING_BINARY};
        if (with_assets) {
            all.push_back("--assets");
            all.push_back((dir / "assets").string());
            all.push_back("--data-dir");
            all.push_back((dir / "data").string());
        }
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        Outcome r;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return r;
        posix_spawn_file_actions_destroy(&fa);
        int st = 0;
        waitpid(pid, &st, 0);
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

TEST_F(Headless, EachKindOfBadInputEndsWithItsStatusAndMessage) {
    write("bad.rw", "wait 1\nexpect active Canvas/Logo\npress Nowhere_pressed\n");
    write("fail.rw", "expect inactive Canvas/Logo\n");
    write("key.rw", "wait 0.5\nkey Escape\n");
    write("axis.rw", "axis vertical 1\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--frobnicate"}, 2, "--frobnicate"},
        {{"--headless", "--dt", "0"}, 2, "--dt"},
        {{"--headless", "--scene", "7"}, 2, "--scene 7: the build list has 3 scenes"},
        {{"--headless", "--now", "2026-13-01T00:00:00"}, 2, "--now"},
        {{"--headless", "--script", (dir / "bad.rw").string()},
         2,
         "bad.rw:3: no active, interactable button is bound to Nowhere_pressed"},
        {{"--headless", "--script", (dir / "fail.rw").string()},
         1,
         "fail.rw:1: expected 'Canvas/Logo' inactive, found it active"},
        // Keys and axes are named as the bindings name them, not as keyboards do.
        {{"--headless", "--script", (dir / "key.rw").string()},
         2,
         "key.rw:2: unknown key 'Escape' (known: back, camera, console, horn, pause, space, "
         "submit)"},
        {{"--headless", "--script", (dir / "axis.rw").string()},
         2,
         "axis.rw:1: unknown axis 'vertical' (known: Horizontal, Vertical)"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(Headless, ABrokenSceneFileNamesItselfAndExitsTwo) {
    write("assets/scenes/First.json",
          "{\"objects\": [{\"name\": \"Canvas\", \"components\": [{\"type\": \"Nope\"}]}]}");
    const Outcome r = run({"--headless", "--frames", "10"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("First.json: object 'Canvas'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("unknown component type 'Nope'"), std::string::npos) << r.err;
}

TEST_F(Headless, DumpSceneLoadsBackToTheSameScene) {
    const Outcome first = run({"--dump-scene", "First"});
    ASSERT_EQ(first.status, 0) << first.err;
    write("assets/scenes/Level1.json", first.out);
    const Outcome second = run({"--dump-scene", "Level1"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(first.out), nlohmann::json::parse(second.out));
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

}  // namespace
