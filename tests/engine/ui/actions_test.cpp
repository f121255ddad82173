// Bound actions: scene-file form, calls through the registry, clear failures,
// and the console's lookup by operation.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace {

using nlohmann::json;
using ui_test::UiFixture;

// A registered component whose operations record what they were given.
struct Door : engine::Component {
    // Every operation except Explode appends one string here in call order, so a test that
    // compares the whole vector checks the number of calls, their order and the converted
    // arguments at once.
    std::vector<std::string> calls;
    void Open() { calls.push_back("Open"); }
    void SetFloor(int n) { calls.push_back("SetFloor " + std::to_string(n)); }
    // std::to_string prints a float with six decimals, which is why a binding of 0.25 is expected
    // as "SetSpeed 0.250000".
    void SetSpeed(float v) { calls.push_back("SetSpeed " + std::to_string(v)); }
    void SetLocked(bool b) { calls.push_back(std::string("SetLocked ") + (b ? "true" : "false")); }
    void SetLabel(std::string s) { calls.push_back("SetLabel " + s); }
    // A binding without an object argument would be recorded as "Close none", so a lost reference
    // shows up in a comparison instead of crashing.
    void Close(engine::GameObject* o) { calls.push_back("Close " + (o ? o->name : "none")); }
    // Throws before recording anything. The click has to catch the exception and put its text,
    // "boom", in the log.
    void Explode() { throw std::runtime_error("boom"); }
};

// Registers Door in the constructor, before a test can load a scene, because the scene file names
// the component by the string given to add. The same string is the prefix in operations such as
// "Door.Open".
struct ActionsFixture : UiFixture {
    ActionsFixture() {
        eng.registry()
            .add<Door>("Door")
            .op("Open", &Door::Open)
            .op("SetFloor", &Door::SetFloor)
            .op("SetSpeed", &Door::SetSpeed)
            .op("SetLocked", &Door::SetLocked)
            .op("SetLabel", &Door::SetLabel)
            .op("Close", &Door::Close)
            .op("Explode", &Door::Explode);
    }

    // A scene with a door object, a dialog and one button whose on_click is `actions`.
    void load_button(const json& actions) {
        // The button is 200 x 100 and sits in the middle of the 1280 x 720 screen, so it covers x
        // 540 to 740 and y 310 to 410. Tests press it at (640, 360) and miss it at (10, 10);
        // changing the size or adding a position here moves those hits.
        json scene = {
            {"objects",
             json::array(
                 {{{"name", "Door"}, {"components", json::array({{{"type", "Door"}}})}},
                  {{"name", "Dialog"}},
                  {{"name", "Canvas"},
                   {"components", json::array({{{"type", "Canvas"}}})},
                   {"children",
                    json::array({{{"name", "Ok"},
                                  {"components",
                                   json::array({{{"type", "RectTransform"},
                                                 {"fields", {{"size_delta", {200, 100}}}}},
                                                {{"type", "Image"}},
                                                {{"type", "Button"},
                                                 {"fields", {{"on_click", actions}}}}})}}})}}})}};
        std::string error;
        // An ASSERT in a helper returns from the helper only, and the test goes on with `door` and
        // `ok` still null. Tests that load in a loop therefore check HasFatalFailure before they
        // use either pointer.
        ASSERT_TRUE(load(scene, error)) << error;
        door = eng.find("Door")->get_component<Door>();
        ok = eng.find("Canvas/Ok")->get_component<engine::Button>();
        ASSERT_NE(door, nullptr);
        ASSERT_NE(ok, nullptr);
    }
    // Both pointers are borrowed from the loaded scene and are null until load_button succeeds.
    // Once a test destroys the Door object, `door` must not be read again.
    Door* door = nullptr;
    engine::Button* ok = nullptr;
};

TEST(ButtonActions, CallTheBoundOperationWithItsArgument) {
    struct Case {
        json action;
        std::string expected;
    };
    // The parameter type of the operation decides which key is read: SetFloor takes "int",
    // SetSpeed "float", Close "object". The case with a plain "SetFloor" has no type prefix, so
    // the operation is looked up among the components of the target.
    const Case cases[] = {
        {{{"target", "Door"}, {"operation", "Door.SetFloor"}, {"int", 2}}, "SetFloor 2"},
        {{{"target", "Door"}, {"operation", "Door.Open"}}, "Open"},
        {{{"target", "Door"}, {"operation", "Door.SetSpeed"}, {"float", 0.25}},
         "SetSpeed 0.250000"},
        {{{"target", "Door"}, {"operation", "Door.SetLocked"}, {"bool", true}}, "SetLocked true"},
        {{{"target", "Door"}, {"operation", "Door.SetLabel"}, {"string", "Exit"}}, "SetLabel Exit"},
        {{{"target", "Door"}, {"operation", "Door.Close"}, {"object", "Dialog"}}, "Close Dialog"},
        {{{"target", "Door"}, {"operation", "SetFloor"}, {"int", 7}}, "SetFloor 7"},
        // Keys for other argument types are ignored.
        {{{"target", "Door"}, {"operation", "Door.SetFloor"}, {"int", 3}, {"float", 9.5}},
         "SetFloor 3"},
    };
    // A new fixture for each case keeps `calls` empty at the start, so the expected vector holds
    // exactly one entry.
    for (const Case& c : cases) {
        ActionsFixture f;
        f.load_button(json::array({c.action}));
        if (::testing::Test::HasFatalFailure()) return;
        f.ok->click();
        EXPECT_EQ(f.door->calls, std::vector<std::string>{c.expected}) << c.action.dump();
    }
}

TEST(ButtonActions, SetActiveShowsAndHidesTheTargetObject) {
    ActionsFixture f;
    // "GameObject.SetActive" acts on the target object itself and needs no component for it:
    // Dialog has none at all.
    f.load_button(
        json::array({{{"target", "Dialog"}, {"operation", "GameObject.SetActive"}, {"bool", false}},
                     {{"target", "Door"}, {"operation", "GameObject.SetActive"}, {"bool", true}}}));
    auto* dialog = f.eng.find("Dialog");
    auto* door = f.eng.find("Door");
    ASSERT_TRUE(dialog && door);
    // Each object has to start in the opposite state for the click to prove anything. Dialog is
    // loaded active, so only Door needs switching. It also shows that an inactive object can still
    // be the target of an action.
    door->set_active(false);
    f.ok->click();
    EXPECT_FALSE(dialog->active_self());
    EXPECT_TRUE(door->active_self());
}

TEST(ButtonActions, BindingsDumpAndReadBack) {
    ActionsFixture f;
    f.load_button(
        json::array({{{"target", "Door"}, {"operation", "Door.SetFloor"}, {"int", 4}},
                     {{"target", "Door"}, {"operation", "Door.Close"}, {"object", "Dialog"}}}));
    // The fields hold object pointers, which JSON can't, so the caller supplies the conversion: a
    // path when writing, or JSON null for no object.
    engine::RefWriter write = [](engine::GameObject* o) -> json {
        return o ? json(o->path()) : json();
    };
    // The reverse of `write`: looks the path up and reports failure through both the return value
    // and `err`. Anything but a string, null included, counts as a failure here.
    engine::RefReader read = [&](const json& j, engine::GameObject*& out, std::string& err) {
        out = j.is_string() ? f.eng.find(j.get<std::string>()) : nullptr;
        if (!out) err = "no object " + j.dump();
        return out != nullptr;
    };
    const json dumped = engine::write_fields(*f.ok, write);
    ASSERT_EQ(dumped["on_click"].size(), 2u);
    EXPECT_EQ(dumped["on_click"][0]["target"], "Door");
    EXPECT_EQ(dumped["on_click"][0]["operation"], "Door.SetFloor");
    EXPECT_EQ(dumped["on_click"][0]["int"], 4);
    EXPECT_EQ(dumped["on_click"][1]["object"], "Dialog");

    // The second button has no canvas above it, as click() runs the actions directly without any
    // hit test. The first button is never clicked, so whatever is in `calls` came from the
    // bindings that were read back.
    auto& other = f.eng.create_object("Other").add_component<engine::Button>();
    std::string error;
    ASSERT_TRUE(engine::read_fields(other, dumped, read, error)) << error;
    other.click();
    EXPECT_EQ(f.door->calls, (std::vector<std::string>{"SetFloor 4", "Close Dialog"}));
}

TEST(ButtonActions, PressingOnScreenRunsActionsInOrderAndRaisesTheEvent) {
    ActionsFixture f;
    f.load_button(json::array({{{"target", "Door"}, {"operation", "Door.SetFloor"}, {"int", 1}},
                               {{"target", "Door"}, {"operation", "Door.Open"}}}));
    int raised = 0;
    // The subscriber runs inside step(), while the click is being handled, so the size it sees
    // tells whether both bound actions have already finished.
    f.ok->clicked.subscribe([&] {
        // Code subscribers run after the bound actions.
        EXPECT_EQ(f.door->calls.size(), 2u);
        ++raised;
    });
    // Setting and pressing the pointer only feeds the input; the click happens in step(). The
    // position must be set first, since it decides which button is hit.
    f.input.set_pointer({640, 360});
    f.input.press_pointer();
    f.step();
    EXPECT_EQ(f.door->calls, (std::vector<std::string>{"SetFloor 1", "Open"}));
    EXPECT_EQ(raised, 1);
    auto events = f.eng.events().of_kind("ui");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["op"], "click");
    EXPECT_EQ(events[0]["object"], "Canvas/Ok");

    // A press elsewhere, or on a button made non-interactable, does nothing.
    f.input.set_pointer({10, 10});
    // Neither of the two presses below may add a call or raise the event, so the totals from the
    // first press, 2 and 1, must still hold at the end.
    f.input.press_pointer();
    f.step();
    f.ok->interactable = false;
    f.input.set_pointer({640, 360});
    f.input.press_pointer();
    f.step();
    EXPECT_EQ(f.door->calls.size(), 2u);
    EXPECT_EQ(raised, 1);
}

TEST(ButtonActions, TouchClicksOnReleaseOverTheSameButton) {
    ActionsFixture f;
    f.load_button(json::array({{{"target", "Door"}, {"operation", "Door.Open"}}}));
    // Steps one frame for each phase, so that the press and the lift are handled in separate
    // frames. The finger id stays 0, which ties an Ended to its Began.
    auto touch = [&](engine::TouchPhase phase, engine::Vec2 at) {
        f.input.feed_touch({0, phase, at, {0, 0}});
        f.step();
    };
    touch(engine::TouchPhase::Began, {640, 360});
    EXPECT_TRUE(f.door->calls.empty()) << "no click until the finger lifts";
    // The finger has moved by (5, 2) but is still inside the button, and that is enough for a
    // click: the lift needn't be at the point of the press.
    touch(engine::TouchPhase::Ended, {645, 362});
    EXPECT_EQ(f.door->calls.size(), 1u);

    touch(engine::TouchPhase::Began, {640, 360});
    // This lift ends the press without a click. If the press were kept, the next lift, over the
    // button again, would wrongly count as its end.
    touch(engine::TouchPhase::Ended, {10, 10});    // slid off the button
    touch(engine::TouchPhase::Ended, {640, 360});  // a lift with no press
    EXPECT_EQ(f.door->calls.size(), 1u);
}

TEST(ButtonActions, PointerPressWithATouchClicksOnce) {
    // A window reports a mouse or finger press both ways at once.
    ActionsFixture f;
    f.load_button(json::array({{{"target", "Door"}, {"operation", "Door.Open"}}}));
    f.input.set_pointer({640, 360});
    f.input.press_pointer();
    // Fed in the same frame as the pointer press, so that one step sees both. Began and Ended must
    // carry the same id to form one tap. If the pointer press clicked as well, "Open" would be
    // recorded already after the first step.
    f.input.feed_touch({-1, engine::TouchPhase::Began, {640, 360}, {0, 0}});
    f.step();
    EXPECT_TRUE(f.door->calls.empty()) << "the touch clicks when it ends";
    f.input.feed_touch({-1, engine::TouchPhase::Ended, {640, 360}, {0, 0}});
    f.step();
    EXPECT_EQ(f.door->calls, std::vector<std::string>{"Open"});
}

TEST(ButtonActions, BrokenBindingsLogAClearLineAndRunTheRest) {
    struct Case {
        json action;
        const char* logged;
    };
    // Each case breaks at a different stage: unknown type, unknown operation, type missing on the
    // target, no match for a plain name, null target, empty operation, and an exception from the
    // call. All of them load without error and fail only when clicked.
    const Case cases[] = {
        {{{"target", "Door"}, {"operation", "Window.Open"}},
         "Button 'Canvas/Ok' on_click[0]: no component type 'Window' is registered"},
        {{{"target", "Door"}, {"operation", "Door.Slam"}},
         "Button 'Canvas/Ok' on_click[0]: 'Door' has no operation 'Slam'"},
        {{{"target", "Dialog"}, {"operation", "Door.Open"}},
         "Button 'Canvas/Ok' on_click[0]: 'Dialog' has no 'Door' component"},
        {{{"target", "Dialog"}, {"operation", "Open"}},
         "Button 'Canvas/Ok' on_click[0]: no component of 'Dialog' has an operation 'Open'"},
        {{{"target", nullptr}, {"operation", "Door.Open"}},
         "Button 'Canvas/Ok' on_click[0]: no target object"},
        {{{"target", "Door"}, {"operation", ""}},
         "Button 'Canvas/Ok' on_click[0]: no operation given"},
        {{{"target", "Door"}, {"operation", "Door.Explode"}},
         "Button 'Canvas/Ok' on_click[0]: 'Door.Explode' failed: boom"},
    };
    for (const Case& c : cases) {
        ActionsFixture f;
        // The broken action comes first, which is why the messages say on_click[0], and a working
        // one follows to show that the failure doesn't stop the list.
        f.load_button(json::array({c.action, {{"target", "Door"}, {"operation", "Door.Open"}}}));
        if (::testing::Test::HasFatalFailure()) return;
        // Created after loading, so it holds only lines logged by the click.
        engine::LogCapture log;
        f.ok->click();
        EXPECT_TRUE(log.contains(c.logged))
            << c.action.dump() << "\nlogged: " << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_EQ(f.door->calls, std::vector<std::string>{"Open"}) << "the next action still runs";
    }
}

TEST(ButtonActions, DestroyedTargetIsReported) {
    ActionsFixture f;
    f.load_button(json::array({{{"target", "Door"}, {"operation", "Door.Open"}}}));
    // Destroying the target after loading leaves a binding that did have an object once. The log
    // must tell this apart from a target that was null from the start, which reads "no target
    // object".
    f.eng.destroy(*f.eng.find("Door"));
    f.step();
    engine::LogCapture log;
    f.ok->click();
    EXPECT_TRUE(log.contains("on_click[0]: the target object was destroyed for 'Door.Open'"));
}

TEST(ButtonActions, BadBindingInAFileNamesTheField) {
    struct Case {
        json action;
        const char* error;
    };
    // Unlike the failures at click time, these make the whole scene fail to load. The error gives
    // the index and the key, such as on_click[0].int, and the first case checks that path alone,
    // not the wording after it.
    const Case cases[] = {
        {{{"target", "Nowhere"}, {"operation", "Door.Open"}}, "on_click[0].target"},
        {{{"target", "Door"}, {"operation", "Door.SetFloor"}, {"int", "two"}},
         "on_click[0].int: expected a whole number"},
        {{{"target", "Door"}, {"operation", "Door.Open"}, {"argument", 1}},
         "on_click[0].argument: no such field"},
    };
    for (const Case& c : cases) {
        ActionsFixture f;
        json scene = {
            {"objects",
             json::array(
                 {{{"name", "Door"}, {"components", json::array({{{"type", "Door"}}})}},
                  {{"name", "Ok"},
                   {"components", json::array({{{"type", "Button"},
                                                {"fields", {{"on_click", {c.action}}}}}})}}})}};
        std::string error;
        EXPECT_FALSE(f.load(scene, error)) << c.action.dump();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The path inside the field isn't enough to find the mistake in a large scene, so the
        // error must name the object too.
        EXPECT_NE(error.find("Ok"), std::string::npos) << error;
    }
}

TEST(FindButtons, ByOperationWithOrWithoutTheTypePrefix) {
    UiFixture f;
    auto& root = f.canvas("Canvas");
    // The target is the canvas object and this test registers none of the named types, so the
    // lookup can only go by the text of the operation.
    auto bind = [&](const std::string& name, const std::string& op) -> engine::Button& {
        auto& b = f.button(root.game_object(), name, {10, 10});
        engine::UiAction a;
        a.target.reset(&root.game_object());
        a.operation = op;
        b.on_click.push_back(a);
        return b;
    };
    auto& ok = bind("Ok", "Gameplay_Script_Handler.Ok_dailoug_pressed");
    auto& bare = bind("Bare", "Ok_dailoug_pressed");
    auto& greyed = bind("Greyed", "Gameplay_Script_Handler.Ok_dailoug_pressed");
    // A greyed or hidden button has a matching operation but is left out of the results, since a
    // player couldn't press it.
    greyed.interactable = false;
    auto& hidden = bind("Hidden", "Gameplay_Script_Handler.Ok_dailoug_pressed");
    hidden.game_object().set_active(false);
    bind("Other", "Gameplay_Script_Handler.Cancel_dailoug_pressed");
    bind("OtherType", "Menus_Script_Handler.Ok_dailoug_pressed");
    bind("Prefix", "Gameplay_Script_Handler.Ok_dailoug_pressed_twice");

    auto names = [&](std::string_view op) {
        std::vector<std::string> out;
        for (auto* b : engine::UiSystem::find_buttons_bound_to(f.eng, op))
            out.push_back(b->game_object().name);
        return out;
    };
    // A query without a type matches the operation name under any type, so OtherType is included.
    // A query with a type drops OtherType but keeps Bare, whose binding names no type. The name
    // must match in full, which rules out Prefix, and results come in creation order.
    EXPECT_EQ(names("Ok_dailoug_pressed"), (std::vector<std::string>{"Ok", "Bare", "OtherType"}));
    EXPECT_EQ(names("Gameplay_Script_Handler.Ok_dailoug_pressed"),
              (std::vector<std::string>{"Ok", "Bare"}));
    EXPECT_TRUE(names("Nothing_pressed").empty());
    EXPECT_TRUE(names("").empty());

    // The console presses what it found, as the player would.
    int clicks = 0;
    ok.clicked.subscribe([&] { ++clicks; });
    // press() returns whether the click went through. For the greyed button it returns false,
    // raises no event and logs the path of the button, so `clicks` stays at 1.
    EXPECT_TRUE(f.ui.press(ok));
    EXPECT_EQ(clicks, 1);
    engine::LogCapture log;
    greyed.clicked.subscribe([&] { ++clicks; });
    EXPECT_FALSE(f.ui.press(greyed));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.contains("Button 'Canvas/Greyed' is not interactable"));
    (void)bare;
}

}  // namespace
