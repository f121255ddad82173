// The mission triggers as scene files author them: every field by its name,
// references by path, and a broken field reported with file, object and field.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/scene_loader.hpp"
#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "game/missions/CheckTrigger.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;
using nlohmann::json;

// Object order matters here: the parameter list at the end reaches fields by index, with "Stops"
// as object 8 and "Checkpoints" as object 9. Inserting or reordering objects, children or
// components shifts those pointers, so new top-level objects belong after the last one.
const char* kRide = R"({"objects": [
  {"name": "Cutscene", "active": false},
  {"name": "GroundCamera"},
  {"name": "Passenger", "active": false},
  {"name": "Fire", "active": false},
  {"name": "Filler", "active": false},
  {"name": "Cheer", "components": [{"type": "AudioSource", "fields": {"clip": "cheer"}}]},
  {"name": "SlowCam", "components": [{"type": "Camera", "fields": {"field_of_view": 70}}]},
  {"name": "Burst", "active": false},
  {"name": "Stops", "children": [
    {"name": "PickUp", "position": [10, 0, 0], "components": [
      {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [4, 4, 4]}},
      {"type": "PickDropTrigger", "fields": {"Cutscene": "Cutscene",
        "GroundCamera": "GroundCamera", "type": 0, "DropTarget": "Stops/Drop",
        "Driver": "Passenger"}}]},
    {"name": "Drop", "active": false, "position": [40, 0, 0], "components": [
      {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [4, 4, 4]}},
      {"type": "PickDropTrigger", "fields": {"type": 1, "Driver": "Passenger"}}]}]},
  {"name": "Checkpoints", "children": [
    {"name": "Finish", "tag": "finish", "components": [
      {"type": "CheckPoints", "fields": {"fireparticlesobject": "Fire",
        "cheeringsource": "Cheer", "ParkingFiller": "Filler", "rand": 2}}]},
    {"name": "Simple", "components": [{"type": "CheckPointHandler"}]},
    {"name": "SlowMo", "components": [{"type": "CheckTrigger", "fields": {
      "cinematicCam": "GroundCamera", "particle": "Burst", "cam": "SlowCam"}}]}]}
]})";

struct RideFile : missions_test::MissionScene {
    std::unique_ptr<engine::SceneLoader> loader =
        std::make_unique<engine::SceneLoader>(eng, ROADWING_SOURCE_DIR "/assets");
    json scene;

    // Returns an empty string when the scene loads and the engine's error text otherwise, so a
    // failed ASSERT_EQ against "" prints the reason.
    std::string load(const json& data) {
        // Kept in a member because the builder below captures only `this` and reads the data when
        // the engine calls it.
        scene = data;
        // Fixes the list at three entries, cutting or padding it, so the entry pushed next has
        // index 3, the one loaded below. A repeated call replaces the earlier "Ride" entry.
        eng.build_list().resize(3);
        eng.build_list().push_back({"Ride", [this](engine::Scene& s, std::string& e) {
                                        return loader->build_scene_json(s, scene, "ride.json", e);
                                    }});
        return eng.load_scene_now(3) ? "" : *eng.load_error();
    }
};

TEST_F(RideFile, EveryAuthoredFieldArrives) {
    ASSERT_EQ(load(json::parse(kRide)), "");
    auto* pick = eng.find("Stops/PickUp")->get_component<game::PickDropTrigger>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->type, game::PickDropTrigger::Type::PickUp);
    ASSERT_TRUE(pick->Cutscene);  // inactive objects are not found by name, so by field
    EXPECT_EQ(pick->Cutscene->name, "Cutscene");
    EXPECT_EQ(pick->GroundCamera.get(), eng.find("GroundCamera"));
    ASSERT_TRUE(pick->DropTarget);
    EXPECT_EQ(pick->DropTarget->name, "Drop");
    EXPECT_EQ(pick->type_name(), "PickDropTrigger");

    auto* finish = eng.find("Checkpoints/Finish")->get_component<game::CheckPoints>();
    ASSERT_NE(finish, nullptr);
    // The file names only the object "Cheer"; the loader must turn that into the AudioSource
    // component on it.
    EXPECT_EQ(finish->cheeringsource.get(),
              eng.find("Cheer")->get_component<engine::AudioSource>());
    EXPECT_TRUE(finish->fireparticlesobject);
    EXPECT_TRUE(finish->ParkingFiller);
    EXPECT_EQ(finish->rand, 2);
    EXPECT_NE(eng.find("Checkpoints/Simple")->get_component<game::CheckPointHandler>(), nullptr);
}

TEST_F(RideFile, APickUpFromTheFileRevealsItsDropOff) {
    ASSERT_EQ(load(json::parse(kRide)), "");
    missions_test::Controller c = controller(1);
    missions_test::Vehicle car = vehicle(&c);
    step();
    // x = 10 is where the file puts PickUp, and x = 40 further down is where it puts Drop.
    move(*car.root, Vec3(10, 0, 0));
    run_scaled(4.0);
    // Drop is authored inactive and find skips inactive objects, so a non-null result means the
    // pick-up has activated it. The null result for PickUp below is the reverse check.
    GameObject* drop = eng.find("Stops/Drop");
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(eng.find("Stops/PickUp"), nullptr);
    move(*car.root, Vec3(40, 0, 0));
    EXPECT_TRUE(eng.find("Passenger") != nullptr);
    run_scaled(4.4);
    EXPECT_TRUE(c.completed());
}

struct BrokenField {
    const char* pointer;  // JSON pointer to the field in kRide
    json value;
    const char* expected;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenField; failures then show the pointer instead of raw bytes.
void PrintTo(const BrokenField& k, std::ostream* os) {
    *os << k.pointer;
}

class RideFileBroken : public RideFile, public ::testing::WithParamInterface<BrokenField> {};

TEST_P(RideFileBroken, IsReportedWithFileObjectAndField) {
    const BrokenField& k = GetParam();
    json data = json::parse(kRide);
    // Indexing a non-const json by pointer creates a missing key instead of failing, so a
    // misspelled field name would add a new field and leave the authored one intact.
    data[json::json_pointer(k.pointer)] = k.value;
    const std::string error = load(data);
    EXPECT_NE(error.find("ride.json"), std::string::npos) << error;
    EXPECT_NE(error.find(k.expected), std::string::npos) << error;
    EXPECT_EQ(eng.find("Stops"), nullptr);  // the broken file did not half-load
}

// One case each for a string where a number belongs and a path that matches no object, then two
// where the object exists but lacks the needed component: "Fire" has no AudioSource and "Cutscene"
// no Camera.
INSTANTIATE_TEST_SUITE_P(
    Fields, RideFileBroken,
    ::testing::Values(
        BrokenField{"/objects/8/children/0/components/1/fields/type", "PickUp", "type"},
        BrokenField{"/objects/8/children/0/components/1/fields/DropTarget", "Stops/Nowhere",
                    "DropTarget"},
        BrokenField{"/objects/9/children/0/components/0/fields/cheeringsource", "Fire",
                    "cheeringsource"},
        BrokenField{"/objects/9/children/2/components/0/fields/cam", "Cutscene", "cam"}));

}  // namespace
