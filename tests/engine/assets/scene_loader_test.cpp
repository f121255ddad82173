// Scene and template files: what loads, what a broken file says, dump round trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/scene_loader.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Stands in for a game component. fields() gives the names a scene file uses, and loading and
// dumping both go through it. The default radius of 5 differs from the 6 in the Stop template, so
// a test can tell whether the template's value was applied.
struct Stop : engine::Component {
    bool isPick = false;
    float radius = 5;
    engine::Ref<engine::GameObject> dropOff;
    engine::Ref<engine::GameObject> seat;
    engine::ClipName call;
    void fields(engine::Fields& f) override {
        f("isPick", isPick);
        f("radius", radius);
        f("dropOff", dropOff);
        f("seat", seat);
        f("call", call);
    }
};

// Covers the other kinds of reference: an object that may be a template, a component found through
// its object's path, and a list whose entries may be null.
struct Spawner : engine::Component {
    engine::Ref<engine::GameObject> hornTemplate;
    engine::Ref<Stop> stop;
    std::vector<engine::Ref<engine::GameObject>> levels;
    void fields(engine::Fields& f) override {
        f("hornTemplate", hornTemplate);
        f("stop", stop);
        f("levels", levels);
    }
};

class SceneFiles : public ::testing::Test {
protected:
    fs::path root;
    testing_support::EngineFixture f;
    std::unique_ptr<engine::SceneLoader> loader;

    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        root = fs::temp_directory_path() /
               ("roadwing-assets-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // write() opens files with ofstream, which creates no directories, so these two must exist
        // first.
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        // These strings are what "type" in the scene texts refers to.
        f.eng.registry().add<Stop>("Stop");
        f.eng.registry().add<Spawner>("Spawner");
        loader = std::make_unique<engine::SceneLoader>(f.eng, root);
        // "./Shelter/Seat" starts at the instance's own root, so each instance gets its own seat
        // whatever it is called.
        write("templates/Stop.json", R"({
            "name": "Stop", "tag": "start",
            "components": [{"type": "Stop", "fields": {"radius": 6, "seat": "./Shelter/Seat"}}],
            "children": [{"name": "Shelter", "children": [{"name": "Seat", "position": [0, 0.5, 0]}]}]
        })");
        write("templates/Horn.json", R"({"name": "Horn"})");
    }
    void TearDown() override { fs::remove_all(root); }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
    // Loads scene text as build index 1; returns the error (empty on success).
    std::string load(const std::string& text) {
        // The file is always Test.json, and the expected messages below contain that name.
        write("scenes/Test.json", text);
        // Keeps entry 0, the "Empty" scene that the broken-file test returns to, and drops the
        // scene of an earlier load().
        f.eng.build_list().resize(1);
        f.eng.build_list().push_back({"Test", [this](engine::Scene& s, std::string& e) {
                                          return loader->build_scene_file(
                                              s, root / "scenes/Test.json", e);
                                      }});
        if (f.eng.load_scene_now(1)) return "";
        return *f.eng.load_error();
    }
};

TEST_F(SceneFiles, TemplatesOverridesAndReferences) {
    // Level1 refers to objects that come later in the file, and PickUp to a later sibling, so
    // references can only be resolved once the objects exist. Naming "Stop" again on PickUp sets
    // fields on the template's component instead of adding a second one.
    const std::string error = load(R"({"objects": [
        {"name": "Level1", "components": [{"type": "Spawner", "fields": {
            "hornTemplate": {"template": "Horn"},
            "stop": "Stops/PickUp",
            "levels": ["Stops/PickUp", "Stops/DropOff", null]}}]},
        {"name": "Stops", "children": [
            {"template": "Stop", "name": "PickUp", "position": [10, 0, 20],
             "components": [{"type": "Stop", "fields": {"isPick": true, "dropOff": "Stops/DropOff"}}]},
            {"template": "Stop", "name": "DropOff", "active": false, "rotation": [0, 90, 0],
             "override": {"Shelter/Seat": {"position": [1, 2, 3]}}}
        ]}
    ]})");
    ASSERT_EQ(error, "");
    auto* pick = f.eng.find("Stops/PickUp");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->tag, "start");
    auto* stop = pick->get_component<Stop>();
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->isPick);         // instance field
    EXPECT_FLOAT_EQ(stop->radius, 6);  // template field kept
    ASSERT_TRUE(stop->seat);
    EXPECT_EQ(stop->seat->path(), "Stops/PickUp/Shelter/Seat");  // "./" is relative to the instance
    EXPECT_EQ(stop->dropOff->name, "DropOff");
    // An inactive object can still be the target of a reference.
    EXPECT_FALSE(stop->dropOff->active_self());
    // The override replaces the template's seat position of (0, 0.5, 0) on this instance only.
    EXPECT_EQ(stop->dropOff->transform().find("Shelter/Seat")->local_position(),
              engine::Vec3(1, 2, 3));
    EXPECT_EQ(pick->transform().position(), engine::Vec3(10, 0, 20));

    auto* spawner = f.eng.find("Level1")->get_component<Spawner>();
    ASSERT_TRUE(spawner->hornTemplate);
    EXPECT_FALSE(spawner->hornTemplate->active_in_hierarchy());  // the inert template itself
    // The file names an object, but the field is a Ref<Stop>, so it resolves to that object's Stop
    // component.
    EXPECT_EQ(spawner->stop.get(), stop);
    ASSERT_EQ(spawner->levels.size(), 3u);
    // A null entry keeps its place in the list as an empty reference.
    EXPECT_FALSE(spawner->levels[2]);
    // A copy of the template is a live object.
    auto& horn = f.eng.instantiate(*spawner->hornTemplate);
    EXPECT_TRUE(horn.active_in_hierarchy());
}

// A template is read and parsed once per loader: every later instance, in this
// scene or the next, and its prototype are made from that first reading.
TEST_F(SceneFiles, ATemplateFileIsReadOnceAndInstancedFromWhatWasRead) {
    // Uses the template both ways, as two instances and as a prototype behind a reference, because
    // both must come from the same reading.
    const std::string scene = R"({"objects": [
        {"template": "Stop", "name": "A"}, {"template": "Stop", "name": "B"},
        {"name": "Level1", "components": [{"type": "Spawner", "fields": {
            "hornTemplate": {"template": "Stop"}}}]}]})";
    ASSERT_EQ(load(scene), "");
    // The file changes (or goes) after the first reading: nothing built from
    // the template sees it.
    write("templates/Stop.json", R"({"name": "Changed"})");
    ASSERT_EQ(load(scene), "");
    fs::remove(root / "templates/Stop.json");
    ASSERT_EQ(load(scene), "");
    for (const char* name : {"A", "B"}) {
        SCOPED_TRACE(name);
        auto* o = f.eng.find(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->tag, "start");
        ASSERT_NE(o->get_component<Stop>(), nullptr);
        EXPECT_FLOAT_EQ(o->get_component<Stop>()->radius, 6);
        // The parse is shared but the references are not: "./" is resolved again for each
        // instance.
        EXPECT_EQ(o->get_component<Stop>()->seat->path(), std::string(name) + "/Shelter/Seat");
    }
    EXPECT_EQ(f.eng.find("Level1")->get_component<Spawner>()->hornTemplate->name, "Stop");
    // Another loader (another run) reads the files as they are now.
    engine::SceneLoader fresh(f.eng, root);
    engine::Scene staging(f.eng, "Staging", -1, true);
    std::string error;
    // This loader has read nothing yet and the file was removed above, so the text that loaded
    // three times before now fails.
    EXPECT_FALSE(fresh.build_scene_text(staging, scene, "Again.json", error));
    EXPECT_NE(error.find("template 'Stop': "), std::string::npos) << error;
}

TEST_F(SceneFiles, BrokenFilesNameFileObjectAndFieldAndLoadNothing) {
    struct Case {
        const char* text;
        const char* message;  // a fragment of the one error line
    };
    const Case cases[] = {
        {"{\"objects\": [\n  {\"name\": \"a\",}\n]}", "Test.json:2:16: malformed JSON"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "object 'a' (objects[0]): components[0]: unknown component type 'Nope'"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Stop", "fields": {"radus": 1}}]}]})",
         "object 'a', component 'Stop', field radus: no such field"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Stop", "fields": {"radius": "big"}}]}]})",
         "object 'a', component 'Stop', field radius: expected a number"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Stop", "fields": {"dropOff": "b/c"}}]}]})",
         "object 'a', component 'Stop', field dropOff: no object 'b/c' in the scene"},
        {R"({"objects": [{"name": "b"}, {"name": "b"},
             {"name": "a", "components": [{"type": "Stop", "fields": {"dropOff": "b"}}]}]})",
         "field dropOff: 'b' names 2 objects; a reference needs exactly one"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Spawner", "fields": {"stop": "b"}}]},
             {"name": "b"}]})",
         "field stop: 'b' has no"},
        {R"({"objects": [{"template": "Missing"}]})", "template 'Missing':"},
        {R"({"objects": [{"name": "a", "positon": [0, 0, 0]}]})", "unknown key 'positon'"},
        {R"({"objects": [{"name": "a", "position": [0, 0]}]})",
         "position: expected an array of 3 numbers"},
        {R"({"objects": [{"name": "a", "children": [{"tag": "x"}]}]})",
         "objects[0].children[0]: an object needs a \"name\""},
        {R"({"objects": [{"template": "Stop", "override": {"Nowhere": {}}}]})",
         "override: no child 'Nowhere'"},
        // Where an object stands, however it was reached.
        {R"({"objects": [{"name": "x"}, {"name": "a", "children": [{"name": "b", "children": [{"name": "c"}, {"tag": "x"}]}]}]})",
         "Test.json: objects[1].children[0].children[1]: an object needs a \"name\""},
        {R"({"objects": [{"template": "Stop", "override": {"Shelter/Seat": {"positon": [0, 0, 0]}}}]})",
         "(objects[0].override[Shelter/Seat]): unknown key 'positon'"},
        {R"({"objectz": []})", "expected an object with an \"objects\" array"},
        {R"({"objects": [], "lights": []})", "Test.json: unknown key 'lights'"},
        // What the JSON library refuses beyond syntax, and what would exhaust the stack.
        {R"({"objects": [{"name": "a", "position": [1e999, 0, 0]}]})",
         "Test.json: malformed JSON: number overflow"},
        {R"({"objects": [{"name": "a", "position": [1e300, 0, 0]}]})",
         "position: expected an array of 3 numbers (within a float's range)"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Stop", "fields": {"radius": -1e300}}]}]})",
         "field radius: the number is beyond a float's range"},
        {R"({"objects": [{"template": "Huge"}]})", "template 'Huge': "},
        {R"({"objects": [{"template": "Deep"}]})",
         "Deep.json:1:122: nested deeper than 100 arrays and objects"},
        {R"({"objects": [{"template": "Chain0"}]})",
         "objects nested deeper than 64 levels (children and templates)"},
        {R"({"objects": [{"template": "Stop", "override": {"Shelter": {"name": 1}}}]})",
         "name: expected a non-empty string"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Spawner", "fields": {"hornTemplate": {"template": "Stop", "path": [[[1]]]}}}]}]})",
         "template 'Stop' has no child an array of 1"},
    };
    write("templates/Huge.json", R"({"name": "Huge", "scale": [1, 1, 1e999]})");
    // The text before the brackets is 22 characters long and the outer object is already one
    // level, so the 100th bracket is level 101, at column 122.
    write("templates/Deep.json",
          "{\"name\": \"Deep\", \"x\": " + std::string(100, '[') + std::string(100, ']') + "}");
    // 70 templates, each a child of the one before: every file is shallow, the
    // object tree is not.
    for (int i = 0; i < 70; ++i) {
        write("templates/Chain" + std::to_string(i) + ".json",
              "{\"name\": \"C\", \"children\": [{\"template\": \"Chain" + std::to_string(i + 1) +
                  "\"}]}");
    }
    // Ends the chain with a real file, so that the error comes from the depth and not from a
    // missing template.
    write("templates/Chain70.json", R"({"name": "End"})");
    for (const Case& c : cases) {
        // Starts each case from the empty scene with a marker object in it; the marker is still
        // there afterwards only if the failed load left that scene in place.
        f.eng.load_scene_now(0);
        f.eng.create_object("before");
        const std::string error = load(c.text);
        // Had the case loaded, load() would return an empty string, which contains none of the
        // fragments.
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        // Holds even when the fault lies in a template file: the message must still lead back to
        // the scene that asked for it.
        EXPECT_NE(error.find("Test.json"), std::string::npos) << error;
        // Keeps messages readable in the deep cases too, where a path through the nested objects
        // could grow very long.
        EXPECT_LT(error.size(), 400u) << error;
        // The old scene stays and nothing of the broken one exists.
        EXPECT_EQ(f.eng.active_scene()->name(), "Empty") << error;
        EXPECT_NE(f.eng.find("before"), nullptr) << error;
        EXPECT_EQ(f.eng.find("a"), nullptr) << error;
    }
}

TEST_F(SceneFiles, TheParseOfASceneFileIsKeptUntilTheSceneHasRunOrTheNextOneIsRead) {
    EXPECT_FALSE(loader->keeps_scene_file());
    ASSERT_EQ(load(R"({"objects": [{"template": "Stop", "name": "PickUp"}]})"), "");
    EXPECT_TRUE(loader->keeps_scene_file());
    f.run_for(0.5);
    // Asking is not enough to release the parse: after 0.5 s the limit of 1 s has not passed and
    // the call changes nothing. The call after 0.6 s more, at 1.1 s in all, is the one that lets
    // it go.
    loader->release_scene_file_after(1.0);
    EXPECT_TRUE(loader->keeps_scene_file());
    f.run_for(0.6);
    loader->release_scene_file_after(1.0);
    EXPECT_FALSE(loader->keeps_scene_file());
    // What was built from it stands, references resolved.
    const engine::GameObject* pick = f.eng.find("PickUp");
    ASSERT_NE(pick, nullptr);
    // The seat is held as a resolved object, so it does not need the parse that was just released.
    EXPECT_EQ(pick->get_component<Stop>()->seat.get(), f.eng.find("PickUp/Shelter/Seat"));

    // A failed load keeps its own parse in place of the last one.
    EXPECT_NE(load("{\"objects\": [{\"name\": \"a\", \"positon\": [0, 0, 0]}]}"), "");
    EXPECT_TRUE(loader->keeps_scene_file());
}

TEST_F(SceneFiles, AnErrorInATemplateNamesTheTemplateFileAndItsRoot) {
    write("templates/Odd.json", R"({"name": "Odd", "colour": 1})");
    const std::string error =
        load(R"({"objects": [{"name": "a", "children": [{"template": "Odd"}]}]})");
    // The file and the place in it are the template's, with "(root)" for its outermost object,
    // while 'a/Odd' is the object's path in the scene being built.
    EXPECT_NE(error.find("Odd.json: object 'a/Odd' ((root)): unknown key 'colour'"),
              std::string::npos)
        << error;
}

TEST_F(SceneFiles, TemplateThatContainsItselfIsAnError) {
    // The loop is recognised as such and gets its own message, rather than running on to the limit
    // of 64 levels.
    write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    const std::string error = load(R"({"objects": [{"template": "Loop"}]})");
    EXPECT_NE(error.find("template 'Loop' contains itself"), std::string::npos) << error;
}

TEST_F(SceneFiles, TemplatesReachedThroughEachOthersFieldsChainOnlySoDeep) {
    // Each template's field spawns the next: loading one loads them all, and a
    // chain longer than the limit is refused with a message, not a crash.
    for (int i = 0; i < 40; ++i) {
        write(
            "templates/Link" + std::to_string(i) + ".json",
            R"({"name": "L", "components": [{"type": "Spawner", "fields": {"hornTemplate": {"template": "Link)" +
                std::to_string(i + 1) + R"("}}}]})");
    }
    // Link0 to Link40 make 41 templates, over the limit of 32, and the last one ends the chain.
    write("templates/Link40.json", R"({"name": "End"})");
    const std::string error = load(
        R"({"objects": [{"name": "a", "components": [{"type": "Spawner", "fields": {"hornTemplate": {"template": "Link0"}}}]}]})");
    EXPECT_NE(error.find("through more than 32 templates"), std::string::npos) << error;
    // Starting at Link20 leaves 21 templates, within the limit. It uses the same loader, so the
    // refused chain must not have left anything behind that spoils a later load.
    EXPECT_EQ(
        load(
            R"({"objects": [{"name": "a", "components": [{"type": "Spawner", "fields": {"hornTemplate": {"template": "Link20"}}}]}]})"),
        "");
}

TEST_F(SceneFiles, DumpLoadsBackToTheSameScene) {
    ASSERT_EQ(load(R"({"objects": [
        {"name": "Level1", "components": [{"type": "Spawner", "fields": {
            "hornTemplate": {"template": "Horn"}, "stop": "Stops/PickUp", "levels": ["Stops/PickUp"]}}]},
        {"name": "Stops", "children": [
            {"template": "Stop", "name": "PickUp", "position": [10, 0, 20], "rotation": [0, 45, 0]}]}
    ]})"),
              "");
    // Dumped before the next load, which replaces the active scene.
    const json first = engine::dump_scene(*f.eng.active_scene(), f.eng);
    // Goes through text and a file rather than handing over the json, so the dump has to be a
    // scene file the loader accepts.
    const std::string error = load(first.dump(2));
    ASSERT_EQ(error, "");
    const json second = engine::dump_scene(*f.eng.active_scene(), f.eng);
    // Comparing two dumps covers names, order, transforms and fields at once, without listing them
    // here.
    EXPECT_EQ(first, second);
    // The template's "./Shelter/Seat" comes out as a full path from the scene root, because the
    // dump holds the instance's own components and fields.
    EXPECT_EQ(first["objects"][1]["children"][0]["components"][0]["fields"]["seat"],
              "Stops/PickUp/Shelter/Seat");
    // A prototype is not an object of the scene and has no path there, so the dump must write it
    // as a template reference again.
    EXPECT_EQ(first["objects"][0]["components"][0]["fields"]["hornTemplate"],
              json({{"template", "Horn"}}));
}

TEST_F(SceneFiles, BuildListComesFromTheAssets) {
    // The order in the file gives the build index. No scene files with these names exist here, so
    // loading the list does not require them.
    write("scenes/build.json", R"(["First", "Menu", "Level1"])");
    std::string error;
    ASSERT_TRUE(loader->load_build_list(error)) << error;
    ASSERT_EQ(f.eng.build_list().size(), 3u);
    EXPECT_EQ(f.eng.build_list()[2].name, "Level1");
    // build.json is read again on each call, unlike a template. The number stands at index 1,
    // which is what "[1]" in the message refers to.
    write("scenes/build.json", R"(["First", 3])");
    EXPECT_FALSE(loader->load_build_list(error));
    EXPECT_NE(error.find("build.json: [1]: expected a scene name"), std::string::npos) << error;
}

}  // namespace
