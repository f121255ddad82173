// The anim components as scene files author them: fields, references, clones.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/anim.hpp"
#include "engine/assets/scene_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;
using nlohmann::json;

// The first three tests share this scene and depend on its exact numbers. Route's two children
// give the taxi waypoints 20 m apart at z = 100, and the bus names the same two in reverse. The
// door tracks target "Body/Door", a path below the taxi, and start from the current angle, so a
// swing can begin from wherever the door stands. Rain and shake are authored disabled, so a test
// decides when they come on.
const char* kStreet = R"({"objects": [
  {"name": "Route", "position": [0, 0, 100], "children": [
     {"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [20, 0, 0]}]},
  {"name": "Taxi",
   "components": [
     {"type": "PathMover", "fields": {"path": "Route", "speed": 4, "loop": true}},
     {"type": "Animator", "fields": {
        "states": [
          {"name": "Closed", "tracks": [{"target": "Body/Door", "turn": true,
             "to_rotation": [0, 0, 0], "from_current": true, "duration": 0.5}]},
          {"name": "Open", "tracks": [{"target": "Body/Door", "turn": true,
             "to_rotation": [0, 80, 0], "from_current": true, "duration": 0.5}]}],
        "transitions": [
          {"from": "Closed", "bool": "Open", "value": true, "to": "Open"},
          {"from": "Open", "bool": "Open", "value": false, "to": "Closed"}]}}],
   "children": [{"name": "Body", "children": [
      {"name": "Door", "position": [1, 0, 0]},
      {"name": "Exhaust", "components": [{"type": "ParticleEffect", "fields": {
         "rate": 30, "lifetime": 0.5, "colour": [0.3, 0.3, 0.3, 0.8], "seed": 9}}]}]}]},
  {"name": "Bus", "components": [{"type": "PathMover", "fields": {
     "waypoints": ["Route/B", "Route/A"], "speed": 2, "loop": true, "keep_level": true}}]},
  {"name": "MinimapCamera", "components": [{"type": "Minimap", "fields": {
     "height": 40, "target": "Taxi", "orthographic_size": 25, "rotate_with_target": true}}]},
  {"name": "Main Camera", "components": [
     {"type": "CameraRain", "enabled": false, "fields": {"intensity": 0.4, "max_streaks": 50}},
     {"type": "CameraShake", "enabled": false, "fields": {"strength": 0.1, "frequency": 8}}]},
  {"name": "Ped", "components": [{"type": "LegacyAnimation", "fields": {
     "clip": "death", "clips": [{"name": "death", "tracks": [{"turn": true,
        "to_rotation": [90, 0, 0], "from_current": true, "duration": 1, "ease": "linear"}]}]}}]}
]})";

// f is declared first because loader is built on its engine, and members are destroyed in reverse
// order. scene is a member rather than a local of load() because the build callback reads it when
// the engine runs the load, and the dump test walks it again afterwards.
struct AnimScene : ::testing::Test {
    testing_support::EngineFixture f;
    std::unique_ptr<engine::SceneLoader> loader;
    json scene;

    // The anim types must be registered before a load, since a scene names its components by type
    // string. No scene in these tests uses a template.
    void SetUp() override {
        engine::register_anim_components(f.eng.registry());
        loader = std::make_unique<engine::SceneLoader>(f.eng, ROADWING_SOURCE_DIR "/assets");
    }
    // Returns an empty string on success and the engine's load error otherwise. Text that is not
    // JSON does not get that far, because json::parse throws; a scene meant to fail here has to be
    // valid JSON with wrong contents.
    std::string load(const std::string& text) {
        scene = json::parse(text);
        // Cutting the list back to entry 0 puts the new scene at index 1 on each call, which is
        // the index loaded below.
        f.eng.build_list().resize(1);
        f.eng.build_list().push_back({"Street", [this](engine::Scene& s, std::string& e) {
                                          return loader->build_scene_json(s, scene, "street.json",
                                                                          e);
                                      }});
        return f.eng.load_scene_now(1) ? "" : *f.eng.load_error();
    }
};

TEST_F(AnimScene, AuthoredComponentsRunFromTheFile) {
    ASSERT_EQ(load(kStreet), "");
    f.dt = 0.02;
    auto* taxi = f.eng.find("Taxi");
    ASSERT_NE(taxi, nullptr);
    auto* mover = taxi->get_component<engine::PathMover>();
    auto* anim = taxi->get_component<engine::Animator>();
    // At 30 particles a second, each living 0.5 s, about 15 are alive once the effect has settled.
    // The check for more than 10 further down leaves room for how births fall on the steps.
    auto* exhaust = f.eng.find("Taxi/Body/Exhaust")->get_component<engine::ParticleEffect>();
    auto* map = f.eng.find("MinimapCamera")->get_component<engine::Minimap>();
    auto* shake = f.eng.find("Main Camera")->get_component<engine::CameraShake>();
    auto* ped = f.eng.find("Ped")->get_component<engine::LegacyAnimation>();
    ASSERT_TRUE(mover && anim && exhaust && map && shake && ped);
    EXPECT_EQ(ped->type_name(), "LegacyAnimation");

    // The file gives the target as the string "Taxi"; after loading it must be the very object
    // that find() returns.
    EXPECT_EQ(map->target.get(), taxi);
    EXPECT_FLOAT_EQ(map->orthographic_size, 25.0f);
    EXPECT_FALSE(shake->enabled());

    // One step of 0.02 s plus 0.98 s makes 1 s in all. The taxi at 4 m/s goes from A at x = 0 to x
    // = 4, and the bus at 2 m/s goes from B at x = 20 to x = 18.
    f.step(1);
    f.run_for(0.98);  // 4 m/s for 1 s along the route
    const Vec3 p = taxi->transform().position();
    EXPECT_NEAR(p.x, 4.0f, 1e-3f);
    EXPECT_NEAR(p.z, 100.0f, 1e-3f);
    // The taxi stays at y = 0, so the camera's height is the authored 40 alone.
    EXPECT_NEAR(f.eng.find("MinimapCamera")->transform().position().y, 40.0f, 1e-4f);
    // The bus runs its waypoint list from B back towards A, facing -X.
    const auto& bus = f.eng.find("Bus")->transform();
    EXPECT_NEAR(bus.position().x, 18.0f, 1e-3f);
    EXPECT_NEAR(bus.position().z, 100.0f, 1e-3f);
    EXPECT_NEAR(bus.forward().x, -1.0f, 1e-4f);
    EXPECT_GT(exhaust->particles().size(), 10u);
    EXPECT_NEAR(exhaust->particles().front().colour.r, 0.3f, 1e-6f);

    // "Open" is both the name of the bool and the name of the state it leads to. The door swing
    // takes 0.5 s and the ped's clip 1 s, so 1.2 s lets both finish.
    anim->set_bool("Open", true);
    // play() without a name runs the clip named by the "clip" field, here "death".
    ped->play();
    f.run_for(1.2);
    const auto* door = f.eng.find("Taxi/Body/Door");
    EXPECT_NEAR(door->transform().local_euler_angles().y, 80.0f, 1e-2f);
    EXPECT_FALSE(ped->is_playing());
    // A turn of 90 degrees about X tips the forward axis from +Z to -Y, so the ped ends face down.
    EXPECT_NEAR(f.eng.find("Ped")->transform().forward().y, -1.0f, 1e-3f);
}

TEST_F(AnimScene, TheEventLogTellsWhatWasSeen) {
    ASSERT_EQ(load(kStreet), "");
    // Loading enabled the animator: it entered its first state.
    const auto at_load = f.eng.events().of_kind("anim");
    ASSERT_EQ(at_load.size(), 1u);
    // The taxi's animator authors no default_state, so it starts in the first state of its list.
    EXPECT_EQ(at_load[0]["state"], "Closed");
    f.eng.events().clear_records();
    auto* cam = f.eng.find("Main Camera");
    auto* ped = f.eng.find("Ped");
    auto* anim = f.eng.find("Taxi")->get_component<engine::Animator>();
    auto* mover = f.eng.find("Taxi")->get_component<engine::PathMover>();
    // Without the loop the taxi reaches B after 20 m / 4 m/s = 5 s, inside the 6 s run, and logs
    // its path_end. The bus still loops and must log nothing.
    mover->loop = false;
    anim->set_bool("Open", true);
    cam->get_component<engine::CameraShake>()->set_enabled(true);
    cam->get_component<engine::CameraRain>()->set_enabled(true);
    ped->get_component<engine::LegacyAnimation>()->play("death");
    f.run_for(6.0);
    cam->get_component<engine::CameraShake>()->set_enabled(false);
    // Reduces the records to the keys compared below, so other keys in a record do not matter. The
    // contains() checks are needed because operator[] on a non-const json adds a missing key as
    // null, which would break the comparison.
    std::vector<json> seen;
    for (json r : f.eng.events().of_kind("anim")) {
        seen.push_back(json{{"op", r["op"]}, {"object", r["object"]}});
        if (r.contains("state")) seen.back()["state"] = r["state"];
        if (r.contains("on")) seen.back()["on"] = r["on"];
    }
    // Order matters. Shake, rain and clip are logged by the calls themselves, while the animator
    // logs "Open" only once the run begins, although set_bool was called first.
    const std::vector<json> expected = {
        {{"op", "shake"}, {"object", "Main Camera"}, {"on", true}},
        {{"op", "rain"}, {"object", "Main Camera"}, {"on", true}},
        {{"op", "clip"}, {"object", "Ped"}},
        {{"op", "state"}, {"object", "Taxi"}, {"state", "Open"}},
        {{"op", "path_end"}, {"object", "Taxi"}},
        {{"op", "shake"}, {"object", "Main Camera"}, {"on", false}}};
    EXPECT_EQ(seen, expected);
}

TEST_F(AnimScene, EveryFieldSurvivesADumpAndACopy) {
    ASSERT_EQ(load(kStreet), "");
    // References are dumped as full object paths and an empty one as null; the reader below turns
    // a path back into the object by looking it up in the loaded scene.
    const engine::RefWriter write = [](engine::GameObject* o) -> json {
        return o ? json(o->path()) : json();
    };
    const engine::RefReader read = [this](const json& j, engine::GameObject*& out,
                                          std::string& err) {
        out = f.eng.find(j.get<std::string>());
        if (!out) err = "no object " + j.dump();
        return out != nullptr;
    };
    // These are the six objects in kStreet that carry components; a new one there has to be added
    // here by hand.
    for (const char* path :
         {"Taxi", "Taxi/Body/Exhaust", "Bus", "MinimapCamera", "Main Camera", "Ped"}) {
        for (const auto& c : f.eng.find(path)->components()) {
            const json dumped = engine::write_fields(*c, write);
            // Reads the dump into a fresh component and dumps that again. A field written but not
            // read back would return to its default and show as a difference.
            auto blank = f.eng.registry().find(c->type_name())->make();
            std::string error;
            ASSERT_TRUE(engine::read_fields(*blank, dumped, read, error)) << path << ": " << error;
            EXPECT_EQ(engine::write_fields(*blank, write), dumped) << path;
        }
    }
    // Every field the file authored is one the component dumps (none is
    // read but left out of the visitor).
    int authored = 0;
    // A std::function because the lambda calls itself for children. It returns void, as ASSERT_NE
    // requires, and a failed assertion leaves only the current call, not the test. Only top-level
    // field names are compared, not the keys inside states or clips.
    std::function<void(const json&, const std::string&)> walk = [&](const json& obj,
                                                                    const std::string& parent) {
        const std::string path = parent.empty() ? obj["name"].get<std::string>()
                                                : parent + "/" + obj["name"].get<std::string>();
        for (const json& c : obj.value("components", json::array())) {
            engine::Component* comp = f.eng.find(path)->get_component(c["type"].get<std::string>());
            ASSERT_NE(comp, nullptr) << path;
            const json dumped = engine::write_fields(*comp, write);
            for (const auto& [key, value] : c["fields"].items()) {
                EXPECT_TRUE(dumped.contains(key)) << path << " " << c["type"] << "." << key;
                ++authored;
            }
        }
        for (const json& child : obj.value("children", json::array()))
            walk(child, path);
    };
    for (const json& obj : scene["objects"])
        walk(obj, "");
    // Guards against a walk that visits nothing and so passes; kStreet authors 23 fields at
    // present.
    EXPECT_GE(authored, 20);

    // A copy of the taxi drives its own route and swings its own door.
    auto& copy = f.eng.instantiate(*f.eng.find("Taxi"));
    auto* copy_anim = copy.get_component<engine::Animator>();
    ASSERT_NE(copy_anim, nullptr);
    EXPECT_EQ(copy_anim->states.size(), 2u);
    copy_anim->set_bool("Open", true);
    f.run_for(1.0);
    // Looked up below the copy's own transform, so the two doors cannot be confused. The original
    // was never told to open and must stay at 0, which shows that the copy's tracks and bools are
    // its own.
    EXPECT_NEAR(copy.transform().find("Body/Door")->local_euler_angles().y, 80.0f, 1e-2f);
    EXPECT_NEAR(f.eng.find("Taxi/Body/Door")->transform().local_euler_angles().y, 0.0f, 1e-3f);
}

// "next" leaves a state when its tracks end, with no trigger: TakingOff goes on to Flying and
// Settling to Landed. Flying loops, so only the Landing trigger ends it.
TEST_F(AnimScene, HelicopterTakesOffHoversAndLands) {
    ASSERT_EQ(load(R"({"objects": [{"name": "Heli", "children": [{"name": "Body"}],
      "components": [{"type": "Animator", "fields": {
        "default_state": "Landed",
        "states": [
          {"name": "Landed", "tracks": []},
          {"name": "TakingOff", "next": "Flying", "tracks": [
            {"target": "Body", "move": true, "from_position": [0, 0, 0],
             "to_position": [0, 0.4, 0], "duration": 1.2}]},
          {"name": "Flying", "loop": true, "tracks": [
            {"target": "Body", "move": true, "from_position": [0, 0.4, 0],
             "to_position": [0, 0.45, 0], "duration": 1.5}]},
          {"name": "Settling", "next": "Landed", "tracks": [
            {"target": "Body", "move": true, "from_current": true,
             "to_position": [0, 0, 0], "duration": 1.0}]}],
        "transitions": [
          {"from": "Landed", "trigger": "TakeOff", "to": "TakingOff"},
          {"from": "Flying", "trigger": "Landing", "to": "Settling"},
          {"from": "TakingOff", "trigger": "Landing", "to": "Settling"}]}}]}]})"),
              "");
    f.dt = 0.02;
    auto* anim = f.eng.find("Heli")->get_component<engine::Animator>();
    const auto& body = f.eng.find("Heli/Body")->transform();
    ASSERT_EQ(anim->check(), "");
    f.step(5);
    EXPECT_EQ(anim->current_state(), "Landed");
    anim->set_trigger("TakeOff");
    // Longer than the 1.2 s climb, so "next" has already moved on to Flying.
    f.run_for(1.5);
    EXPECT_EQ(anim->current_state(), "Flying");
    f.run_for(4.0);  // hovers between 0.4 and 0.45 m
    EXPECT_EQ(anim->current_state(), "Flying");
    EXPECT_GE(body.local_position().y, 0.4f - 1e-4f);
    EXPECT_LE(body.local_position().y, 0.45f + 1e-4f);
    anim->set_trigger("Landing");
    // Settling takes 1 s and starts from whatever height the hover had reached, so 1.2 s is enough
    // from any point of the loop.
    f.run_for(1.2);
    EXPECT_EQ(anim->current_state(), "Landed");
    EXPECT_NEAR(body.local_position().y, 0.0f, 1e-5f);
}

TEST_F(AnimScene, BrokenFieldsFailTheLoadNamingTheField) {
    const std::string error = load(R"({"objects": [{"name": "Heli", "components": [
        {"type": "Animator", "fields": {"states": [{"name": "Up", "tracks": [
           {"move": true, "duration": "long"}]}]}}]}]})");
    // Two separate fragments, so the wording between them may change. The second shows that the
    // path goes down through the arrays to the bad value.
    EXPECT_NE(error.find("object 'Heli', component 'Animator'"), std::string::npos) << error;
    EXPECT_NE(error.find("states[0].tracks[0].duration"), std::string::npos) << error;
}

TEST_F(AnimScene, AuthoredNonsenseIsLoggedNamingObjectAndField) {
    // Declared before the load so that it catches messages from loading as well as from the first
    // steps. Unlike a wrong type, an unknown word in a string field does not fail the load.
    engine::LogCapture log;
    ASSERT_EQ(load(R"({"objects": [{"name": "Heli", "components": [
        {"type": "Animator", "fields": {"states": [{"name": "Up", "tracks": [
           {"move": true, "to_position": [0, 3, 0], "ease": "bounce"}]}]}}]},
      {"name": "Rock", "position": [7, 7, 7], "components": [
        {"type": "PathMover", "fields": {"points": [[0, 0, 0], [0, 5, 0]], "space": "orbit"}}]}]})"),
              "");
    f.dt = 0.01;
    f.step(2);
    EXPECT_TRUE(
        log.contains("Animator on 'Heli': states[0].tracks[0].ease: unknown ease 'bounce'"));
    EXPECT_TRUE(log.contains("PathMover on 'Rock': space: unknown space 'orbit'"));
    // With its space unknown the mover leaves the rock alone, rather than putting it on the path
    // near the origin.
    EXPECT_EQ(f.eng.find("Rock")->transform().position(), Vec3(7, 7, 7));
    // The rest of the animator still plays: the lift runs, linear (a smooth
    // lift would be at 0.47 m a quarter of the way through).
    f.step(23);
    // 25 steps of 0.01 s are a quarter of the 1 s the lift takes when no duration is authored, so
    // 3 m x 0.25 = 0.75 m. The tolerance is less than the 0.03 m of one step.
    EXPECT_NEAR(f.eng.find("Heli")->transform().local_position().y, 0.75f, 0.02f);
    f.run_for(1.5);
    EXPECT_NEAR(f.eng.find("Heli")->transform().local_position().y, 3.0f, 1e-3f);
}

}  // namespace
