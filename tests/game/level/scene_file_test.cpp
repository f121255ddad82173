// The level controller authored in a scene file: every field is read by its
// name, the chapter list and level objects resolve, and a broken reference
// fails the load with a message naming where it is.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/scene_loader.hpp"
#include "tests/game/level/level_scene.hpp"

namespace {

using testing_support::GameFixture;

// References are paths of object names from the root, so renaming or moving an object breaks the
// fields that point to it. The order of the top-level objects matters as well: the controller is
// at index 4, which the broken-reference test uses to edit its chapter list.
const char* kScene = R"({ "objects": [
  { "name": "Canvas", "children": [
      { "name": "Objective", "active": false, "children": [
          { "name": "Cancel" }, { "name": "Extra" },
          { "name": "Box", "children": [
              { "name": "Label", "components": [ { "type": "Text" } ] } ] } ] },
      { "name": "Loading", "active": false } ] },
  { "name": "Chapters", "children": [
      { "name": "C0", "components": [ { "type": "ChapterScript", "fields": { "levelArray": [] } } ] },
      { "name": "C1", "components": [ { "type": "ChapterScript",
          "fields": { "levelArray": [ "Levels/L0" ], "minimapHeight": 140 } } ] } ] },
  { "name": "Levels", "children": [
      { "name": "L0", "active": false, "components": [
          { "type": "LevelHandler", "fields": { "mainObjective": "Pick up the mayor",
                                                "PlayerPos": "Levels/L0/Start" } } ],
        "children": [ { "name": "Start", "position": [1, 0, 2] } ] } ] },
  { "name": "Map", "children": [ { "name": "Cam", "components": [ { "type": "Minimap" } ] } ] },
  { "name": "Controller", "components": [ { "type": "Gameplay_Script_Handler", "fields": {
      "objective_dailoug": "Canvas/Objective",
      "loadingScreenObject": "Canvas/Loading",
      "minimap": "Map/Cam",
      "chapters": [ "Chapters/C0", "Chapters/C1" ],
      "skybox": [ "sky_day", "sky_dusk" ] } } ] }
] })";

// Each test gets its own engine and its own parsed copy of the scene, so one test can damage the
// JSON without affecting the others. The loader is built from the fixture's engine and therefore
// has to be declared after it.
struct SceneFile : ::testing::Test {
    GameFixture f;
    engine::SceneLoader loader{f.eng, ROADWING_SOURCE_DIR "/assets"};
    nlohmann::json scene = nlohmann::json::parse(kScene);

    void use_scene() {
        // Build entry 2 is replaced, so load_scene(2) builds from the JSON. The lambda keeps a
        // pointer to the fixture and reads the scene when the load runs, which means that edits
        // count as long as they are made before that.
        f.eng.build_list()[2].build = [this](engine::Scene& s, std::string& error) {
            return loader.build_scene_json(s, scene, "Level1.json", error);
        };
    }
};

TEST_F(SceneFile, AuthoredControllerStartsTheChosenLevel) {
    use_scene();
    // The chapter comes from a static and the level from the store, and both must be set before
    // the load because the controller reads them as it starts. The map height of 140 checked below
    // is authored on C1 alone, so it also proves which chapter was picked.
    game::GameConstants::currentChapter = 1;
    f.store.set_int("Selected_level", 0);
    f.eng.load_scene(2);
    f.step();
    auto* ctl = game::Gameplay_Script_Handler::_instance.get();
    ASSERT_NE(ctl, nullptr);
    ASSERT_EQ(ctl->chapters.size(), 2u);
    EXPECT_FLOAT_EQ(ctl->minimap->height, 140.0f);
    ASSERT_NE(ctl->levelHandler.get(), nullptr);
    EXPECT_TRUE(f.eng.find("Levels/L0") != nullptr);
    f.run_real(1.1);
    auto* label = f.eng.find("Canvas/Objective/Box/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_component<engine::Text>()->text, "Pick up the mayor");
}

TEST_F(SceneFile, ReloadMakesANewControllerThatRereadsTheStore) {
    use_scene();
    game::GameConstants::currentChapter = 1;
    f.store.set_int("Selected_level", 0);
    f.eng.load_scene(2);
    f.step();
    auto* first = game::Gameplay_Script_Handler::_instance.get();
    ASSERT_NE(first, nullptr);
    first->civilainCasualityCount = 2;
    first->hurdleCount = 1;
    // The stored level is changed after the first controller has read it, so a 7 in the second one
    // can only come from reading the store again.
    f.store.set_int("Selected_level", 7);  // outside this scene's one level
    first->restart_game_play();
    f.step();
    // The controller is fetched again because the restart replaces the scene; the first pointer
    // must not be used from here on. The new one is inspected after one frame, since the next
    // frame already leads to the menu.
    auto* second = game::Gameplay_Script_Handler::_instance.get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->civilainCasualityCount, 0);
    EXPECT_EQ(second->hurdleCount, 0);
    EXPECT_EQ(second->selectedLevel_Prefs, 7);
    f.step();
    EXPECT_EQ(f.scene_name(), "MainMenu");  // level 7 does not exist here
}

// The bad path is the second entry of the chapter list. The load has to fail as a whole: the error
// names the field and the file, the object made beforehand survives, and no half-built controller
// is left behind as the instance.
TEST_F(SceneFile, BrokenChapterReferenceNamesTheFieldAndKeepsTheOldScene) {
    scene["objects"][4]["components"][0]["fields"]["chapters"][1] = "Chapters/Missing";
    use_scene();
    engine::Ref<engine::GameObject> marker(&f.eng.create_object("StillHere"));
    f.eng.load_scene(2);
    f.step();
    ASSERT_TRUE(f.eng.load_error().has_value());
    EXPECT_NE(f.eng.load_error()->find("chapters"), std::string::npos) << *f.eng.load_error();
    EXPECT_NE(f.eng.load_error()->find("Level1.json"), std::string::npos);
    EXPECT_TRUE(marker);
    EXPECT_EQ(game::Gameplay_Script_Handler::_instance.get(), nullptr);
}

}  // namespace
