// The script console: lines, targets, expectations and the statuses of a run.
#include <gtest/gtest.h>

#include "engine/console/console.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

struct Dialog : engine::Component {
    engine::Ref<engine::GameObject> objective_dailoug;
    void fields(engine::Fields& f) override { f("objective_dailoug", objective_dailoug); }
};

struct ConsoleTest : ::testing::Test {
    testing_support::EngineFixture f;
    engine::Input input{f.eng};
    int frames_run = 0;
    engine::Console console{f.eng, input,
                            [this](int n) {
                                frames_run += n;
                                f.step(n);
                            },
                            1.0 / 60.0};
    engine::GameObject* canvas = nullptr;
    engine::GameObject* dialog = nullptr;

    void SetUp() override {
        f.eng.registry().add<Dialog>("Dialog");
        canvas = &f.eng.create_object("Canvas");
        dialog = &f.eng.create_object("objective_dailoug");
        dialog->transform().set_parent(&canvas->transform());
        dialog->tag = "Dialog";
        canvas->add_component<Dialog>().objective_dailoug = dialog;
        auto& player = f.eng.create_object("Taxi");
        auto& body = f.eng.create_object("Body");
        body.transform().set_parent(&player.transform());
        auto& col = f.eng.create_object("Collider");
        col.transform().set_parent(&body.transform());
        col.tag = "Player";
        f.eng.create_object("Stop").transform().set_position({30, 0, 40});
    }
};

TEST_F(ConsoleTest, TargetsByPathNameTypeTagAndField) {
    struct Case {
        const char* target;
        const char* path;
    };
    for (const Case c : {Case{"Canvas/objective_dailoug", "Canvas/objective_dailoug"},
                         Case{"objective_dailoug", "Canvas/objective_dailoug"},
                         Case{"@Dialog", "Canvas"}, Case{"#Dialog", "Canvas/objective_dailoug"},
                         Case{"Dialog.objective_dailoug", "Canvas/objective_dailoug"}}) {
        EXPECT_EQ(console.resolve(c.target).path(), c.path) << c.target;
    }
    f.eng.create_object("objective_dailoug");
    std::string why;
    EXPECT_EQ(console.try_resolve("objective_dailoug", false, why), nullptr);
    EXPECT_NE(why.find("names 2 objects"), std::string::npos) << why;
    EXPECT_EQ(console.try_resolve("@Nope", false, why), nullptr);
    EXPECT_EQ(why, "no component type 'Nope'");
}

TEST_F(ConsoleTest, InactiveObjectsAreNotTargetsButCanBeExpectedInactive) {
    dialog->set_active(false);
    EXPECT_EQ(console.execute("expect inactive Canvas/objective_dailoug").status, 0);
    const auto r = console.execute("expect active Canvas/objective_dailoug");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "expected 'Canvas/objective_dailoug' active, found it inactive");
    std::string why;
    EXPECT_EQ(console.try_resolve("#Dialog", false, why), nullptr);
}

TEST_F(ConsoleTest, ScriptStatusesNameTheLine) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"# comment\n\n  # indented comment\nwait 0.5\nexpect scene Empty\n", 0, ""},
        {"wait 1\nexpect scene Level1\n", 1, "t.rw:2: expected scene 'Level1', found 'Empty'"},
        {"frames 2\nclik Canvas\n", 2, "t.rw:2: unknown command 'clik'"},
        {"wait soon\n", 2, "t.rw:1: SECONDS must be a number, not 'soon'"},
        {"wait\n", 2, "t.rw:1: usage: wait SECONDS"},
        {"teleport Nowhere\n", 2, "t.rw:1: no active object named 'Nowhere'"},
        {"expect timescale 0.5\n", 1, "t.rw:1: expected time scale 0.5, found 1.000000"},
        {"expect colour Canvas\n", 2, "t.rw:1: unknown command 'expect colour'"},
        {"log \"unterminated\n", 0, ""},
        {"key \"back\n", 2, "t.rw:1: unterminated quote"},
    };
    for (const Case& c : cases) {
        const auto r = console.run_script(c.script, "t.rw");
        EXPECT_EQ(r.status, c.status) << c.script;
        if (c.status != 0) {
            EXPECT_EQ(r.message.substr(0, std::string(c.message).size()), c.message) << c.script;
        }
    }
}

TEST_F(ConsoleTest, WaitRunsFramesOfTheFrameTime) {
    EXPECT_EQ(console.execute("wait 2").status, 0);
    EXPECT_EQ(frames_run, 120);
    EXPECT_EQ(console.execute("frames 3").status, 0);
    EXPECT_EQ(frames_run, 123);
}

// A window's frames are as long as they take to draw: waiting 1 second there
// is 1 second of the clock, however many frames that is.
TEST(ConsoleClock, WaitByTheClockRunsFramesUntilTheSecondsHavePassed) {
    testing_support::EngineFixture f;
    engine::Input input{f.eng};
    double frame_seconds = 0.05;  // a slow frame, 20 a second
    int frames = 0;
    engine::Console console{f.eng, input,
                            [&](int n) {
                                for (int i = 0; i < n; ++i) {
                                    f.clock.advance(frame_seconds);
                                    f.eng.frame();
                                    ++frames;
                                }
                            },
                            1.0 / 60.0};
    console.waits_by_clock = true;
    ASSERT_EQ(console.execute("wait 1").status, 0);
    EXPECT_EQ(frames, 20);
    frames = 0;
    frame_seconds = 0.01;
    ASSERT_EQ(console.execute("wait 0.5").status, 0);
    EXPECT_EQ(frames, 50);
    // A runner that runs no frame (the game has quit) ends the wait at once.
    frames = 0;
    frame_seconds = 0.0;
    ASSERT_EQ(console.execute("wait 3").status, 0);
    EXPECT_EQ(frames, 1);
}

TEST_F(ConsoleTest, TeleportMovesThePlayersRootAndCallsTheHook) {
    engine::GameObject* moved = nullptr;
    console.after_teleport = [&](engine::GameObject& root) { moved = &root; };
    ASSERT_EQ(console.execute("teleport Stop").status, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->name, "Taxi");
    EXPECT_EQ(moved->transform().position(), engine::Vec3(30, 0, 40));
}

TEST_F(ConsoleTest, KeysAndAxesReachInputOnTheNextFrame) {
    ASSERT_EQ(console.execute("key back").status, 0);
    ASSERT_EQ(console.execute("axis Vertical 0.75").status, 0);
    EXPECT_FALSE(input.key_down("back"));
    f.step(1);
    EXPECT_TRUE(input.key_down("back"));
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.75f);
    f.step(1);
    EXPECT_FALSE(input.key_down("back"));            // pressed for one frame
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.75f);  // axes are held
}

TEST_F(ConsoleTest, NamedKeysAndAxesRefuseOthersAndPressNothing) {
    console.key_names = {"back", "horn"};
    console.axis_names = {"Vertical"};
    const auto key = console.execute("key Escape");
    EXPECT_EQ(key.status, 2);
    EXPECT_EQ(key.message, "unknown key 'Escape' (known: back, horn)");
    const auto axis = console.execute("axis vertical 1");
    EXPECT_EQ(axis.status, 2);
    EXPECT_EQ(axis.message, "unknown axis 'vertical' (known: Vertical)");
    ASSERT_EQ(console.execute("key horn").status, 0);
    f.step(1);
    EXPECT_TRUE(input.key_down("horn"));
    EXPECT_FALSE(input.key_down("Escape"));
    EXPECT_FLOAT_EQ(input.axis("vertical"), 0.0f);
}

TEST_F(ConsoleTest, QuitEndsTheScriptAndIsLogged) {
    const auto r = console.run_script("quit\nexpect scene Nowhere\n", "t.rw");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(f.eng.events().of_kind("quit").size(), 1u);
}

}  // namespace
