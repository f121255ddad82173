// The presets authored in a scene file: fields read by their names (shot
// records and pose lists included), the coin request bound to a button, and
// broken values reported with where they are.
#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/scene_loader.hpp"
#include "engine/core/log.hpp"
#include "game/uianim/CurrencyTweener.hpp"
#include "game/uianim/CutsceneTweener.hpp"
#include "game/uianim/PathTweener.hpp"
#include "game/uianim/TweenManager.hpp"
#include "tests/game/uianim/uianim_scene.hpp"

namespace {

using uianim_test::GameObject;
using uianim_test::Vec3;

// Loads a small scene from JSON text through the real scene loader and checks that the presets
// come out configured, linked and running. The scene holds the panel, counter, reward, button and
// fader under a canvas, and the camera, shots, cutscene and path mover beside it. References are
// written as object paths and resolved during the load, so an object's name is part of the data. A
// test may edit its parsed copy before calling load(), then looks objects up by path and advances
// the clock.
const char* kScene = R"({ "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" }, { "type": "RectTransform" } ],
    "children": [
      { "name": "Panel", "components": [
          { "type": "RectTransform", "fields": { "anchored_position": [12, 0] } },
          { "type": "TweenManager", "fields": { "startY": -800, "endY": 0, "ease": 1,
                                               "isScale": true, "scaleLoopType": 0,
                                               "duration": 0.5 } } ] },
      { "name": "Counter", "components": [
          { "type": "RectTransform", "fields": { "anchored_position": [300, 200] } } ] },
      { "name": "Reward", "components": [
          { "type": "RectTransform" },
          { "type": "CurrencyTweener", "fields": { "targetTransform": "Canvas/Counter",
                                                  "currencyTemplate": "Coin",
                                                  "currencyAmount": 4 } } ] },
      { "name": "Claim", "components": [
          { "type": "RectTransform" }, { "type": "Image" },
          { "type": "Button", "fields": { "on_click": [
              { "target": "Canvas/Reward", "operation": "CurrencyTweener.AddCurrency" } ] } } ] },
      { "name": "Fader", "active": false, "components": [
          { "type": "RectTransform" }, { "type": "Image" },
          { "type": "TweenManager", "fields": { "isPosition": false, "isFade": true,
                                               "startFadeVal": 0, "endFadeVal": 1,
                                               "duration": 2 } } ] } ] },
  { "name": "Coin", "components": [ { "type": "RectTransform" } ] },
  { "name": "Camera" },
  { "name": "Shots", "children": [
      { "name": "A", "position": [0, 1, 0] }, { "name": "B", "position": [5, 1, 0] } ] },
  { "name": "Cutscene", "components": [ { "type": "CutsceneTweener", "fields": {
      "cameraObject": "Camera",
      "CameraTransform": [ { "startingTransform": "Shots/A", "endingTransform": "Shots/B",
                             "tweenDuration": 4 } ],
      "fader": "Canvas/Fader", "faderTweenManager": "Canvas/Fader" } } ] },
  { "name": "Mover", "components": [ { "type": "PathTweener", "fields": {
      "tweenDuration": 0.5, "pathTransforms": [ "Shots/B", "Shots/A" ] } } ] }
] })";

struct SceneFileTest : ::testing::Test, uianim_test::Scene {
    engine::SceneLoader loader{eng, ROADWING_SOURCE_DIR "/assets"};
    // Parsed anew for each test, so an edit made by one cannot reach another.
    nlohmann::json scene = nlohmann::json::parse(kScene);

    // Puts the loader behind entry 2 of the build list and loads that entry, so failures travel
    // the engine's own way and end up in load_error(). The callback reads the scene member when it
    // runs, which is why edits have to come before this call.
    bool load() {
        eng.build_list()[2].build = [this](engine::Scene& s, std::string& error) {
            return loader.build_scene_json(s, scene, "Level1.json", error);
        };
        return eng.load_scene_now(2);
    }
};

TEST_F(SceneFileTest, AuthoredPresetsReadTheirFieldsAndRun) {
    ASSERT_TRUE(load()) << eng.load_error().value_or("");
    GameObject* panel = eng.find("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    auto* tm = panel->get_component<game::TweenManager>();
    // The file says 0, which is Restart. The preset's own default is Yoyo, so this value can only
    // have come from the file.
    EXPECT_EQ(tm->scaleLoopType, engine::LoopType::Restart);
    EXPECT_EQ(tm->rect.get(), panel->get_component<engine::RectTransform>());
    run_real(0.25);
    // Half of the authored 0.5 s duration, so y is half way from -800 to 0. With the default of
    // one second it would be at -600.
    EXPECT_NEAR(anchored(*panel).y, -400.0f, 0.5f);
    EXPECT_FLOAT_EQ(anchored(*panel).x, 12.0f);

    auto* cut = eng.find("Cutscene")->get_component<game::CutsceneTweener>();
    ASSERT_EQ(cut->CameraTransform.size(), 1u);
    EXPECT_FLOAT_EQ(cut->CameraTransform[0].tweenDuration, 4.0f);
    // The fader is authored inactive, so it is reached through the canvas's transform and not with
    // eng.find.
    EXPECT_EQ(cut->faderTweenManager.get(), eng.find("Canvas")
                                                ->transform()
                                                .find("Fader")
                                                ->game_object()
                                                .get_component<game::TweenManager>());
    // The shot glides from x 0 to x 5 over 4 s. After 0.25 s the test asks for the direction
    // alone, which leaves the ease of the shot open.
    EXPECT_GT(eng.find("Camera")->transform().position().x, 0.0f);  // gliding towards B

    auto* path = eng.find("Mover")->get_component<game::PathTweener>();
    ASSERT_EQ(path->pathTransforms.size(), 2u);
    // The list names B before A, against their order in the scene, so finding A second shows that
    // the authored order is kept.
    EXPECT_EQ(path->pathTransforms[1].get(), eng.find("Shots/A"));
}

// Follows the whole chain: the press runs the button's on_click entry, which finds Canvas/Reward
// by path and AddCurrency by name, and that fills the pool with the authored 4 coins.
TEST_F(SceneFileTest, TheClaimButtonSendsCoinsToTheCounter) {
    ASSERT_TRUE(load()) << eng.load_error().value_or("");
    auto* button = eng.find("Canvas/Claim")->get_component<engine::Button>();
    ASSERT_TRUE(ui.press(*button));
    auto* reward = eng.find("Canvas/Reward")->get_component<game::CurrencyTweener>();
    EXPECT_EQ(reward->pool().size(), 4u);
    // Long enough for the last of the four coins to land; the loop then checks each coin against
    // the counter's place at (300, 200).
    run_real(1.7);
    for (const auto& coin : reward->pool())
        EXPECT_LT(glm::length(coin->transform().position() - Vec3(300.0f, 200.0f, 0.0f)), 0.01f);
}

TEST_F(SceneFileTest, AShotNamingNoObjectFailsTheLoadNamingTheField) {
    // Index 4 is the Cutscene among the root objects, so inserting a root before it in the scene
    // text would move this edit to another object.
    scene["objects"][4]["components"][0]["fields"]["CameraTransform"][0]["endingTransform"] =
        "Shots/Nowhere";
    EXPECT_FALSE(load());
    const std::string error = eng.load_error().value_or("");
    // The message has to lead an author to the spot: the file, then the object, then the field
    // inside the shot record.
    EXPECT_NE(error.find("Level1.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Cutscene"), std::string::npos) << error;
    EXPECT_NE(error.find("endingTransform"), std::string::npos) << error;
}

// A bad number is treated more mildly than a bad reference: the load succeeds, and the report
// comes when the panel is enabled.
TEST_F(SceneFileTest, AnAuthoredEaseOutOfRangeIsReportedWhenThePanelShows) {
    engine::LogCapture log;
    scene["objects"][0]["children"][0]["components"][1]["fields"]["ease"] = 99;
    ASSERT_TRUE(load()) << eng.load_error().value_or("");
    EXPECT_TRUE(log.contains("TweenManager on 'Canvas/Panel': ease is 99"));
    run_real(0.25);
    // Half way in a straight line from -800; out-quad would give -200, so the fallback is linear
    // and not the preset's usual ease.
    EXPECT_NEAR(anchored(*eng.find("Canvas/Panel")).y, -400.0f, 0.5f);  // linear instead
}

}  // namespace
