// The script console: lines, targets, expectations and the statuses of a run.
#include <gtest/gtest.h>

#include "engine/console/console.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

struct Dialog : engine::Component {
    // The field has the same name as the object it will point to, so the tests can tell a lookup
    // by object name from one through "Dialog.objective_dailoug".
    engine::Ref<engine::GameObject> objective_dailoug;
    void fields(engine::Fields& f) override { f("objective_dailoug", objective_dailoug); }
};

// A component with a field of every kind `expect field` meets.
struct Gauge : engine::Component {
    // 21.5 has an exact binary form, so the test for equality and the printed "found 21.5" do not
    // depend on rounding.
    float _engineForce = 21.5f;
    std::int32_t laps = 3;
    bool fly = true;
    std::string label = "fast lane";
    // Neither number, boolean nor text, so it stands for the fields that `expect field` has to
    // refuse.
    engine::Vec3 offset{1, 2, 3};
    void fields(engine::Fields& f) override {
        f("_engineForce", _engineForce);
        f("laps", laps);
        f("fly", fly);
        f("label", label);
        f("offset", offset);
    }
};

// Members are built in the order written, and console takes f.eng and input, so it has to come
// after both. Its callback also uses f and frames_run.
struct ConsoleTest : ::testing::Test {
    testing_support::EngineFixture f;
    engine::Input input{f.eng};
    int frames_run = 0;
    engine::Console console{f.eng, input,
                            [this](int n) {
                                // Counts the frames the console asks for, so a test can check how
                                // long a wait was without looking at the clock.
                                frames_run += n;
                                f.step(n);
                            },
                            1.0 / 60.0};
    engine::GameObject* canvas = nullptr;
    engine::GameObject* dialog = nullptr;

    void SetUp() override {
        // The types are registered by name so that "@Dialog" and "Gauge.laps" can be looked up in
        // the engine's registry.
        f.eng.registry().add<Dialog>("Dialog");
        f.eng.registry().add<Gauge>("Gauge");
        canvas = &f.eng.create_object("Canvas");
        dialog = &f.eng.create_object("objective_dailoug");
        dialog->transform().set_parent(&canvas->transform());
        // The tag equals the name of the component type on Canvas, but sits on another object.
        // "@Dialog" must therefore find Canvas and "#Dialog" its child.
        dialog->tag = "Dialog";
        canvas->add_component<Dialog>().objective_dailoug = dialog;
        auto& player = f.eng.create_object("Taxi");
        auto& body = f.eng.create_object("Body");
        body.transform().set_parent(&player.transform());
        auto& col = f.eng.create_object("Collider");
        col.transform().set_parent(&body.transform());
        // The tag is on the grandchild and not on Taxi, so a teleport has to climb from the tagged
        // object to its root to move the whole player.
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
    // A second object of this name, outside Canvas, makes the bare name ambiguous. The lookup must
    // then refuse and give the count rather than pick one of the two.
    f.eng.create_object("objective_dailoug");
    std::string why;
    EXPECT_EQ(console.try_resolve("objective_dailoug", false, why), nullptr);
    EXPECT_NE(why.find("names 2 objects"), std::string::npos) << why;
    EXPECT_EQ(console.try_resolve("@Nope", false, why), nullptr);
    EXPECT_EQ(why, "no component type 'Nope'");
}

TEST_F(ConsoleTest, InactiveObjectsAreNotTargetsButCanBeExpectedInactive) {
    dialog->set_active(false);
    // The path must still be found while the object is inactive; otherwise this expectation could
    // not be met.
    EXPECT_EQ(console.execute("expect inactive Canvas/objective_dailoug").status, 0);
    const auto r = console.execute("expect active Canvas/objective_dailoug");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "expected 'Canvas/objective_dailoug' active, found it inactive");
    std::string why;
    // The tagged object is the inactive dialog, so an ordinary lookup finds no target.
    EXPECT_EQ(console.try_resolve("#Dialog", false, why), nullptr);
}

TEST_F(ConsoleTest, ScriptStatusesNameTheLine) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // Status 0 means the script ran through, 1 that an expectation did not hold and 2 that a line
    // could not be carried out. Blank and comment lines do not fail. An open quote is an error for
    // key but accepted by log.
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
            // Only the start of the message is compared, up to the length of the expected text, so
            // a case may leave out the rest.
            EXPECT_EQ(r.message.substr(0, std::string(c.message).size()), c.message) << c.script;
        }
    }
}

TEST_F(ConsoleTest, ExpectFieldComparesReflectedFields) {
    // The gauge goes on the dialog, so its name, "@Gauge" and "#Dialog" all lead to one object,
    // and the messages give its full path whichever was typed.
    dialog->add_component<Gauge>();
    struct Case {
        const char* line;
        int status;
        const char* message;  // the start of it
    };
    // A false comparison gives 1, while a line that makes no sense for the field's type gives 2.
    // Whole numbers are compared as numbers too: laps is 3, so "> 2.5" holds.
    const Case cases[] = {
        // Numbers as numbers: a decimal field, a whole one, either way of each.
        {"expect field objective_dailoug Gauge._engineForce > 20", 0, ""},
        {"expect field objective_dailoug Gauge._engineForce < 21.6", 0, ""},
        {"expect field objective_dailoug Gauge._engineForce = 21.5", 0, ""},
        {"expect field objective_dailoug Gauge._engineForce > 22", 1,
         "expected Gauge._engineForce of 'Canvas/objective_dailoug' > 22, found 21.5"},
        {"expect field objective_dailoug Gauge._engineForce = 21", 1,
         "expected Gauge._engineForce of 'Canvas/objective_dailoug' = 21, found 21.5"},
        {"expect field @Gauge Gauge.laps = 3", 0, ""},
        {"expect field @Gauge Gauge.laps < 3", 1,
         "expected Gauge.laps of 'Canvas/objective_dailoug' < 3, found 3"},
        {"expect field @Gauge Gauge.laps > 2.5", 0, ""},
        // Booleans as true/false, text as it is; both with = only.
        {"expect field #Dialog Gauge.fly = true", 0, ""},
        {"expect field #Dialog Gauge.fly = false", 1,
         "expected Gauge.fly of 'Canvas/objective_dailoug' = false, found true"},
        {"expect field #Dialog Gauge.fly = 1", 2,
         "Gauge.fly of 'Canvas/objective_dailoug' is true or false, not '1'"},
        {"expect field #Dialog Gauge.fly > false", 2, "Gauge.fly of"},
        {"expect field #Dialog Gauge.label = \"fast lane\"", 0, ""},
        {"expect field #Dialog Gauge.label = slow", 1,
         "expected Gauge.label of 'Canvas/objective_dailoug' = slow, found 'fast lane'"},
        // Bad lines: what cannot be read or compared.
        {"expect field objective_dailoug Gauge._engineForce > fast", 2,
         "VALUE must be a number, not 'fast'"},
        {"expect field objective_dailoug Gauge.torque > 1", 2, "Gauge has no field 'torque'"},
        {"expect field objective_dailoug Gauge.offset = 1", 2,
         "Gauge.offset of 'Canvas/objective_dailoug' is not a number"},
        {"expect field Canvas Gauge.laps = 3", 2, "'Canvas' has no Gauge"},
        {"expect field objective_dailoug Engine.laps = 3", 2, "no component type 'Engine'"},
        {"expect field objective_dailoug Gauge.laps >= 3", 2, "OP must be =, < or >, not '>='"},
        {"expect field objective_dailoug laps = 3", 2,
         "COMPONENT.FIELD must name a component type and its field, not 'laps'"},
        {"expect field Nowhere Gauge.laps = 3", 2, "no active object named 'Nowhere'"},
        {"expect field objective_dailoug Gauge.laps =", 2, "usage: expect field"},
    };
    for (const Case& c : cases) {
        // A single line run through execute has no script name or line number in front of its
        // message; the run_script check after the loop covers that form.
        const auto r = console.execute(c.line);
        EXPECT_EQ(r.status, c.status) << c.line << ": " << r.message;
        EXPECT_EQ(r.message.substr(0, std::string(c.message).size()), c.message) << c.line;
    }
    // In a script the failing line is named.
    const auto r = console.run_script("wait 0.1\nexpect field @Gauge Gauge.laps = 4\n", "f.rw");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.message, "f.rw:2: expected Gauge.laps of 'Canvas/objective_dailoug' = 4, found 3");
}

TEST_F(ConsoleTest, WaitRunsFramesOfTheFrameTime) {
    EXPECT_EQ(console.execute("wait 2").status, 0);
    // 2 s at 1/60 s a frame are 120 frames. The counter is not reset, so the 3 frames of the next
    // command bring it to 123.
    EXPECT_EQ(frames_run, 120);
    EXPECT_EQ(console.execute("frames 3").status, 0);
    EXPECT_EQ(frames_run, 123);
}

// A window's frames are as long as they take to draw: waiting 1 second there
// is 1 second of the clock, however many frames that is.
TEST(ConsoleClock, WaitByTheClockRunsFramesUntilTheSecondsHavePassed) {
    testing_support::EngineFixture f;
    engine::Input input{f.eng};
    // The callback captures this by reference, so the test can change the frame length between
    // waits without building another console.
    double frame_seconds = 0.05;  // a slow frame, 20 a second
    int frames = 0;
    engine::Console console{f.eng, input,
                            [&](int n) {
                                for (int i = 0; i < n; ++i) {
                                    // The clock moves before the frame runs, and this is the only
                                    // thing that moves it, so the time a wait sees is exactly
                                    // frame_seconds for each frame.
                                    f.clock.advance(frame_seconds);
                                    f.eng.frame();
                                    ++frames;
                                }
                            },
                            1.0 / 60.0};
    // With this set, a wait goes by the engine's clock instead of dividing by the 1/60 given
    // above, which would make "wait 1" 60 frames rather than 20.
    console.waits_by_clock = true;
    ASSERT_EQ(console.execute("wait 1").status, 0);
    EXPECT_EQ(frames, 20);
    frames = 0;
    frame_seconds = 0.01;
    ASSERT_EQ(console.execute("wait 0.5").status, 0);
    EXPECT_EQ(frames, 50);
    // A runner that runs no frame (the game has quit) ends the wait at once.
    frames = 0;
    // The clock now stands still, as it does when no frame is run. The wait has to notice after
    // one call that no time has passed, or it would never return.
    frame_seconds = 0.0;
    ASSERT_EQ(console.execute("wait 3").status, 0);
    EXPECT_EQ(frames, 1);
}

TEST_F(ConsoleTest, TeleportMovesThePlayersRootAndCallsTheHook) {
    engine::GameObject* moved = nullptr;
    console.after_teleport = [&](engine::GameObject& root) { moved = &root; };
    // The player is found by the tag on Collider, two levels below Taxi. The hook must receive
    // Taxi, the root, and the root must end up at the position of Stop.
    ASSERT_EQ(console.execute("teleport Stop").status, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->name, "Taxi");
    EXPECT_EQ(moved->transform().position(), engine::Vec3(30, 0, 40));
}

TEST_F(ConsoleTest, KeysAndAxesReachInputOnTheNextFrame) {
    ASSERT_EQ(console.execute("key back").status, 0);
    ASSERT_EQ(console.execute("axis Vertical 0.75").status, 0);
    // The commands only queue their input. Until the next frame begins the key must not count as
    // down.
    EXPECT_FALSE(input.key_down("back"));
    f.step(1);
    EXPECT_TRUE(input.key_down("back"));
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.75f);
    f.step(1);
    EXPECT_FALSE(input.key_down("back"));            // pressed for one frame
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.75f);  // axes are held
}

TEST_F(ConsoleTest, NamedKeysAndAxesRefuseOthersAndPressNothing) {
    // A list of names limits what the command accepts; the test before this one leaves the lists
    // alone and "back" is taken as it is. Names are compared with case, so "vertical" is refused
    // although "Vertical" is known.
    console.key_names = {"back", "horn"};
    console.axis_names = {"Vertical"};
    const auto key = console.execute("key Escape");
    EXPECT_EQ(key.status, 2);
    EXPECT_EQ(key.message, "unknown key 'Escape' (known: back, horn)");
    const auto axis = console.execute("axis vertical 1");
    EXPECT_EQ(axis.status, 2);
    EXPECT_EQ(axis.message, "unknown axis 'vertical' (known: Vertical)");
    ASSERT_EQ(console.execute("key horn").status, 0);
    // Without a frame, a refused key that had been queued all the same would go unnoticed by the
    // checks below.
    f.step(1);
    EXPECT_TRUE(input.key_down("horn"));
    EXPECT_FALSE(input.key_down("Escape"));
    EXPECT_FLOAT_EQ(input.axis("vertical"), 0.0f);
}

TEST_F(ConsoleTest, QuitEndsTheScriptAndIsLogged) {
    // The second line would fail with status 1 if it ran, so a status of 0 shows that nothing
    // after quit is carried out.
    const auto r = console.run_script("quit\nexpect scene Nowhere\n", "t.rw");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.quit);
    EXPECT_EQ(f.eng.events().of_kind("quit").size(), 1u);
}

}  // namespace
