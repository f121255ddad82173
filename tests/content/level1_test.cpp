// The gameplay scene as the game ships it: assets/scenes/Level1.json built by
// the real scene loader with every component registered, started for each
// chapter that has levels, and checked for what the level controller, the level
// set-up and the mission triggers rely on: ten levels a chapter, the named HUD
// objects, the vehicle layout, markers, and a level that really starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/game_app.hpp"
#include "app/window/input_mapper.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/path_mover.hpp"
#include "engine/assets/scene_loader.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/key_shortcuts.hpp"
#include "engine/ui/touch_only.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/ads/BigBannerShowHide.hpp"
#include "game/ads/CrossPromoCards.hpp"
#include "game/guide/MinimapGuide.hpp"
#include "game/guide/ObjectiveHud.hpp"
#include "game/guide/TargetBeacon.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/Hint_Populate_Data.hpp"
#include "game/level/LetterTyping.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/starFxController.hpp"
#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "game/missions/CheckTrigger.hpp"
#include "game/missions/LandingManager.hpp"
#include "game/missions/MissionTarget.hpp"
#include "game/missions/PickDropTrigger.hpp"
#include "game/missions/PlaceName.hpp"
#include "game/missions/register.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HeliRotorController.hpp"
#include "game/vehicles/HelicopterController.hpp"
// The cutscenes' vehicles and the driver figures.
#include "game/missions/CutsceneAnim.hpp"
#include "game/missions/CutsceneCarMatcher.hpp"
#include "game/uianim/CutsceneTweener.hpp"
#include "game/vehicles/DriverHandler.hpp"
#include "game/vehicles/TyreRotator.hpp"
#include "tests/content/scene_walk.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using game::Gameplay_Script_Handler;
using game::LevelHandler;
using game::PickDropTrigger;

fs::path assets() {
    return fs::path(ROADWING_SOURCE_DIR) / "assets";
}

// The first object of `scene` named `name`, depth first, inactive ones included.
GameObject* find_named(const engine::Scene& scene, const std::string& name) {
    std::function<GameObject*(GameObject&)> walk = [&](GameObject& o) -> GameObject* {
        if (o.name == name) return &o;
        for (const auto& c : o.children()) {
            if (GameObject* g = walk(*c)) return g;
        }
        return nullptr;
    };
    for (const auto& root : scene.roots()) {
        if (GameObject* g = walk(*root)) return g;
    }
    return nullptr;
}

struct Level1 : testing_support::GameFixture {
    engine::SceneLoader loader{eng, assets()};
    engine::MaterialLibrary materials;
    std::string error;

    Level1() {
        auto& reg = eng.registry();
        if (!reg.find("PickDropTrigger")) game::register_mission_components(reg);
        eng.provide<engine::SceneLoader>(&loader);
        std::string why;
        EXPECT_TRUE(materials.load_file(assets() / "materials.json", why)) << why;
        eng.provide<engine::MaterialLibrary>(&materials);
    }

    // Loads the gameplay scene with `chapter` chosen and level `level` selected.
    bool start(int chapter, int level) {
        game::GameConstants::currentChapter = chapter;
        store.set_int("Selected_level", level);
        store.set_int("unlockLevel" + std::to_string(chapter), 10);
        if (!loader.load_build_list(error)) return false;
        if (!eng.load_scene_now(2)) {
            error = eng.load_error().value_or("load failed without a message");
            return false;
        }
        return true;
    }

    // The object at `path` from a root of the scene, active or not.
    GameObject* at(const std::string& path) const {
        return content_test::object_at(*eng.active_scene(), path);
    }

    // Every object of the scene, depth first, inactive ones included.
    void each(const std::function<void(GameObject&)>& fn) const {
        content_test::each_object(*eng.active_scene(), fn);
    }

    GameObject* named(const std::string& name) const {
        return find_named(*eng.active_scene(), name);
    }

    Gameplay_Script_Handler& gp() {
        Gameplay_Script_Handler* c = Gameplay_Script_Handler::_instance.get();
        if (!c) throw std::runtime_error("no level controller in the scene");
        return *c;
    }

    LevelHandler& level(int chapter, int index) {
        GameObject* o = gp().level_object(chapter, index);
        LevelHandler* h = o ? o->get_component<LevelHandler>() : nullptr;
        if (!h)
            throw std::runtime_error("no level " + std::to_string(index) + " in chapter " +
                                     std::to_string(chapter));
        return *h;
    }
};

float flat_distance(engine::Vec3 a, engine::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// True when a stop's 8 m volume centred at `p` stays out of every junction
// (14 m squares every 80 m from -280 to 280) so the car is caught on the street.
bool clear_of_junctions(engine::Vec3 p) {
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const float x = -280.0f + 80.0f * static_cast<float>(i);
            const float z = -280.0f + 80.0f * static_cast<float>(j);
            if (std::abs(p.x - x) < 11.0f && std::abs(p.z - z) < 11.0f) return false;
        }
    }
    return true;
}

// The vehicle layout the controller, the level set-up and the stops rely on.
void expect_vehicle_layout(const GameObject& car) {
    SCOPED_TRACE("vehicle template " + car.name);
    EXPECT_EQ(car.tag, "Player");
    EXPECT_NE(car.get_component<engine::Rigidbody>(), nullptr);
    auto* cc = car.get_component<engine::CarController>();
    ASSERT_NE(cc, nullptr);
    ASSERT_TRUE(cc->engine_sound);
    EXPECT_EQ(cc->engine_sound->clip.name, "car_engine");
    EXPECT_TRUE(cc->engine_sound->loop);
    // The sounds sit under one parent below the root, which the HUD switches.
    GameObject* sounds = cc->engine_sound->game_object().parent();
    ASSERT_NE(sounds, nullptr);
    EXPECT_NE(sounds, &car);
    EXPECT_TRUE(cc->wheel_front_left && cc->wheel_front_right && cc->wheel_rear_left &&
                cc->wheel_rear_right);
    // Tagged colliders two levels below the root.
    int park = 0, player = 0;
    for (const auto& child : car.children()) {
        for (const auto& grand : child->children()) {
            if (!grand->get_component<engine::Collider>()) continue;
            park += grand->compare_tag("Park");
            player += grand->compare_tag("Player");
        }
    }
    EXPECT_EQ(park, 1);
    EXPECT_EQ(player, 1);
    // One painted shell tagged "body", which the level set-up may widen.
    int shells = 0;
    std::function<void(const GameObject&)> count_shells = [&](const GameObject& o) {
        shells += o.compare_tag("body") && o.get_component<engine::MeshRenderer>() ? 1 : 0;
        for (const auto& c : o.children())
            count_shells(*c);
    };
    count_shells(car);
    EXPECT_EQ(shells, 1);
    // Door animator on the first child of the first child of the last child, with
    // the "Open" flag moving it; the seat as that first child's second child.
    ASSERT_FALSE(car.children().empty());
    GameObject* c = car.children().back()->child(0);
    ASSERT_NE(c, nullptr);
    GameObject* hinge = c->child(0);
    ASSERT_NE(hinge, nullptr);
    auto* door = hinge->get_component<engine::Animator>();
    ASSERT_NE(door, nullptr);
    bool opens = false;
    for (const auto& t : door->transitions)
        opens = opens || (t.boolean == "Open" && t.value && t.to == "Open");
    EXPECT_TRUE(opens);
    EXPECT_NE(c->child(1), nullptr);
}

TEST(Level1Scene, LoadsForEveryChapterWithTenLevels) {
    for (int chapter : {0, 1, 3, 5}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        Level1 f;
        ASSERT_TRUE(f.start(chapter, 0)) << f.error;
        auto& gp = f.gp();
        ASSERT_GE(gp.chapters.size(), 6u);
        for (int c = 0; c < 6; ++c)
            EXPECT_NE(gp.chapter(c), nullptr) << "chapter entry " << c;
        const auto& levels = gp.chapter(chapter)->levelArray;
        ASSERT_EQ(levels.size(), 10u);
        std::set<std::string> objectives;
        for (int i = 0; i < 10; ++i) {
            LevelHandler& lh = f.level(chapter, i);
            SCOPED_TRACE(lh.game_object().path());
            EXPECT_FALSE(lh.mainObjective.empty());
            objectives.insert(lh.mainObjective);
            EXPECT_TRUE(lh.PlayerPos);
            EXPECT_TRUE(lh.environment);
            EXPECT_NE(lh.game_object().get_component<engine::AudioSource>(), nullptr);
            ASSERT_GE(lh.Cars.size(), 6u);
            for (const auto& car : lh.Cars) {
                ASSERT_TRUE(car);
                if (i == 0) expect_vehicle_layout(*car);
            }
        }
        // Objective texts name places; they are not one text copied ten times.
        EXPECT_GE(objectives.size(), 6u);
        // Only the selected level is active.
        EXPECT_TRUE(levels[0]->active_self());
        for (std::size_t i = 1; i < levels.size(); ++i)
            EXPECT_FALSE(levels[i]->active_self());
    }
}

TEST(Level1Scene, HudHoldsEveryControllerObject) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    auto& gp = f.gp();
    // Every scene reference of the controller is filled, except the free-roam
    // environment, which this scene does not have yet.
    EXPECT_TRUE(gp.next_dialogue && gp.levelCompleteCanvAlt && gp.TextCheckPoint &&
                gp.hornTemplate && gp.rain && gp.lightening && gp.minimap && gp.mapObject &&
                gp.objective_dailoug && gp.gp_1 && gp.gp_2 && gp.gp_3 && gp.loadingScreenObject &&
                gp.pause_dailoug && gp.level_fail && gp.level_complete && gp.parkingImage &&
                gp.rate_us_dialoug && gp.CancelRidebtn && gp.waterobj && gp.carCamera &&
                gp.flyingCamera && gp.starsController && gp.LevelCompleteCanvas &&
                gp.LetterTyping_Coins && gp.LevelNo && gp.hitDamageimg && gp.scoredeductionAnim &&
                gp.ring && gp.fade_Image && gp.flyingSlider && gp.maparrow && gp.hotballoons &&
                gp._AdsAreLoading && gp.CheckPoint && gp.doubleRewardButton);
    // Objects named after their fields.
    for (const char* name : {"objective_dailoug",
                             "loadingScreenObject",
                             "pause_dailoug",
                             "level_fail",
                             "level_complete",
                             "LevelCompleteCanvas",
                             "gp_1",
                             "gp_2",
                             "gp_3",
                             "hitDamageimg",
                             "mapObject",
                             "parkingImage",
                             "rate_us_dialoug",
                             "next_dialogue",
                             "doubleRewardButton",
                             "scoredeductionAnim",
                             "TextCheckPoint",
                             "fade_Image",
                             "carCamera",
                             "flyingCamera",
                             "starFxController",
                             "LetterTyping_Coins",
                             "CancelRidebtn",
                             "maparrow",
                             "hotballoons"}) {
        EXPECT_NE(f.named(name), nullptr) << name;
    }
    EXPECT_EQ(gp.gp_3->children().size(), 2u);
    EXPECT_EQ(gp.hitDamageimg->game_object().parent()->name, "DamageBar");
    GameObject* text_holder = gp.objective_dailoug->child(2)->child(0);
    ASSERT_NE(text_holder, nullptr);
    EXPECT_NE(text_holder->get_component<engine::Text>(), nullptr);
    EXPECT_EQ(gp.objective_dailoug->child(0), gp.CancelRidebtn.get());
    auto* stars = gp.starsController->get_component<game::starFxController>();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->starFX.size(), 3u);
    EXPECT_GT(stars->delay, 0.0f);
    GameObject* coin_label = gp.level_complete->child(0)->child(1);
    ASSERT_NE(coin_label, nullptr);
    EXPECT_NE(coin_label->get_component<game::LetterTyping>(), nullptr);
    EXPECT_EQ(gp.skybox.size(), 2u);
    EXPECT_NE(f.named("Hint")->get_component<game::Hint_Populate_Data>(), nullptr);
    // The minimap's camera sits under a rig of its own (its parent), shown in every chapter.
    EXPECT_NE(gp.minimap->game_object().parent(), nullptr);
}

TEST(Level1Scene, ButtonsCallOperationsThatExist) {
    Level1 f;
    ASSERT_TRUE(f.start(1, 0)) << f.error;
    const auto& reg = f.eng.registry();
    std::set<std::string> bound;
    int buttons = 0;
    f.each([&](GameObject& o) {
        auto* b = o.get_component<engine::Button>();
        if (!b) return;
        ++buttons;
        for (const auto& a : b->on_click) {
            SCOPED_TRACE(o.path() + " -> " + a.operation);
            ASSERT_TRUE(a.target);
            const auto dot = a.operation.find('.');
            ASSERT_NE(dot, std::string::npos);
            const engine::ComponentType* type = reg.find(a.operation.substr(0, dot));
            ASSERT_NE(type, nullptr);
            EXPECT_NE(type->find_operation(a.operation.substr(dot + 1)), nullptr);
            EXPECT_NE(a.target->get_component(type->name), nullptr);
            bound.insert(a.operation.substr(dot + 1));
        }
    });
    EXPECT_GT(buttons, 15);
    for (const char* op : {"Ok_dailoug_pressed", "Cancel_dailoug_pressed", "pause_game_play",
                           "resume_game_play", "ChangeCamera", "HonkHorn", "next_button_pressed",
                           "restart_game_play", "home", "showRewardedVideo", "rateUSButton",
                           "not_now_rate", "NextForRandomCar", "next_dialogue_fun"}) {
        EXPECT_TRUE(bound.count(op)) << op;
    }
}

// A shortcut on a name no binding presses never fires.
TEST(Level1Scene, KeyShortcutsListenForBoundActions) {
    Level1 f;
    ASSERT_TRUE(f.start(1, 0)) << f.error;
    const std::set<std::string> actions = window::Bindings::defaults().action_names();
    int shortcuts = 0;
    f.each([&](GameObject& o) {
        auto* k = o.get_component<engine::KeyShortcuts>();
        if (!k) return;
        for (const engine::KeyShortcut& s : k->shortcuts) {
            ++shortcuts;
            EXPECT_TRUE(actions.count(s.key)) << o.path() << ": " << s.key;
        }
    });
    EXPECT_GT(shortcuts, 0);
}

TEST(Level1Scene, EveryMaterialNamedExists) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    std::vector<std::string> used;
    auto check = [&](GameObject& o) {
        if (auto* m = o.get_component<engine::MeshRenderer>()) {
            EXPECT_TRUE(m->primitive().has_value()) << o.path() << " shape " << m->shape;
            if (!m->material.name.empty()) {
                EXPECT_NE(f.materials.find(m->material.name), nullptr)
                    << o.path() << " material " << m->material.name;
                used.push_back(m->material.name);
            }
        }
    };
    f.each(check);
    for (auto& o : f.eng.templates().roots()) {
        std::function<void(GameObject&)> walk = [&](GameObject& g) {
            check(g);
            for (auto& c : g.children())
                walk(*c);
        };
        walk(*o);
    }
    EXPECT_GT(used.size(), 500u);
    for (const auto& sky : f.gp().skybox)
        EXPECT_NE(f.materials.find(sky.name), nullptr) << sky.name;
}

TEST(Level1Scene, RideLevelsChainPickUpToDropOff) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    int parking = 0, cutscenes = 0;
    for (int chapter : {0, 1}) {
        for (int i = 0; i < 10; ++i) {
            LevelHandler& lh = f.level(chapter, i);
            SCOPED_TRACE(lh.game_object().path());
            const engine::Vec3 start = lh.PlayerPos->transform().position();
            ASSERT_TRUE(lh.picDropTarget);
            auto* first = lh.picDropTarget->get_component<PickDropTrigger>();
            ASSERT_NE(first, nullptr);
            EXPECT_TRUE(clear_of_junctions(lh.picDropTarget->transform().position()));
            EXPECT_FALSE(lh.picDropTarget->active_self());  // armed by the level set-up
            if (lh.isParking) {
                ++parking;
                EXPECT_EQ(first->type, PickDropTrigger::Type::Drop);
                const float d = flat_distance(start, lh.picDropTarget->transform().position());
                EXPECT_GT(d, 80.0f);
                EXPECT_LT(d, 600.0f);
            } else {
                EXPECT_EQ(first->type, PickDropTrigger::Type::PickUp);
                // Within sight or one turn of the start.
                EXPECT_LT(flat_distance(start, lh.picDropTarget->transform().position()), 130.0f);
                ASSERT_TRUE(first->DropTarget);
                auto* drop = first->DropTarget->get_component<PickDropTrigger>();
                ASSERT_NE(drop, nullptr);
                EXPECT_EQ(first->DropTarget->name, "Drop");
                EXPECT_TRUE(clear_of_junctions(first->DropTarget->transform().position()));
                EXPECT_TRUE(drop->type == PickDropTrigger::Type::Drop ||
                            drop->type == PickDropTrigger::Type::firstLevelCutScene);
                // 200 to 600 m of road: the straight line is shorter, the blocks'
                // corners make it at least the road length over the diagonal.
                const float d = flat_distance(lh.picDropTarget->transform().position(),
                                              first->DropTarget->transform().position());
                EXPECT_GT(d, 60.0f);
                EXPECT_LT(d, 600.0f);
                EXPECT_TRUE(first->Cutscene && first->GroundCamera && first->Driver);
            }
            ASSERT_TRUE(lh.checkpointObject);
            for (const auto& cp : lh.checkpointObject->children())
                EXPECT_TRUE(clear_of_junctions(cp->transform().position())) << cp->path();
            const auto n = lh.checkpointObject->children().size();
            EXPECT_GE(n, 2u);
            EXPECT_LE(n, 4u);
            if (lh.hasCutScene) {
                ++cutscenes;
                EXPECT_TRUE(lh.cutscene);
                const int parts =
                    (lh.limoPart ? 1 : 0) + (lh.girlPart ? 1 : 0) + (lh.sittingPart ? 1 : 0);
                EXPECT_GE(parts, 1);
            }
        }
    }
    EXPECT_GE(parking, 2);
    EXPECT_GE(cutscenes, 2);
}

// Routes and guidance follow the street network: every level's start and
// every trigger it asks a car to reach lie on a street of it, and a drive along
// the streets joins the start to each of them.
TEST(Level1Scene, StreetNetworkReachesEveryLevelsTargets) {
    Level1 f;
    ASSERT_TRUE(f.start(1, 0)) << f.error;
    const engine::StreetGraph* streets = engine::StreetGraph::find(f.eng);
    ASSERT_NE(streets, nullptr);
    EXPECT_EQ(streets->check(), "");
    EXPECT_EQ(streets->game_object().path(), "World/Streets");
    const auto on_a_street = [&](engine::Vec3 p, const std::string& what) {
        const auto near = streets->nearest(p);
        ASSERT_TRUE(near.has_value()) << what;
        const float half = streets->edges[static_cast<std::size_t>(near->edge)].half_width;
        EXPECT_LE(near->distance, half) << what << " is off the streets";
    };
    for (int chapter : {0, 1, 3, 5}) {
        for (int i = 0; i < 10; ++i) {
            LevelHandler& lh = f.level(chapter, i);
            const engine::Vec3 start = lh.PlayerPos->transform().position();
            on_a_street(start, lh.game_object().path() + " start");
            std::vector<GameObject*> targets;
            f.each([&](GameObject& o) {
                const bool below = o.path().rfind(lh.game_object().path() + "/", 0) == 0;
                if (below && (o.get_component<PickDropTrigger>() ||
                              o.get_component<game::CheckPointHandler>() ||
                              o.get_component<game::CheckPoints>()))
                    targets.push_back(&o);
            });
            EXPECT_GE(targets.size(), 2u) << lh.game_object().path();
            for (GameObject* t : targets) {
                const engine::Vec3 at = t->transform().position();
                on_a_street(at, t->path());
                EXPECT_GE(streets->route(start, at).size(), 2u) << t->path() << " unreachable";
            }
        }
    }
}

// Every ground level is its own: no two of the forty share a start, a checkpoint
// arch or an objective text (5 m apart at least, so one never stands in another).
TEST(Level1Scene, NoTwoGroundLevelsShareAStartACheckpointOrAText) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    struct Seen {
        std::string level;
        engine::Vec3 at;
    };
    std::vector<Seen> starts, arches;
    std::set<std::string> texts;
    auto clash = [](const std::vector<Seen>& seen, engine::Vec3 p) -> const Seen* {
        for (const Seen& s : seen)
            if (flat_distance(s.at, p) < 5.0f) return &s;
        return nullptr;
    };
    for (int chapter : {0, 1, 3, 5}) {
        for (int i = 0; i < 10; ++i) {
            LevelHandler& lh = f.level(chapter, i);
            const std::string name = lh.game_object().path();
            const engine::Vec3 start = lh.PlayerPos->transform().position();
            if (const Seen* s = clash(starts, start))
                ADD_FAILURE() << name << " starts where " << s->level << " does";
            starts.push_back({name, start});
            ASSERT_TRUE(lh.checkpointObject) << name;
            for (const auto& cp : lh.checkpointObject->children()) {
                const engine::Vec3 at = cp->transform().position();
                if (const Seen* s = clash(arches, at))
                    ADD_FAILURE() << cp->path() << " stands on an arch of " << s->level;
                arches.push_back({name, at});
            }
            EXPECT_FALSE(lh.mainObjective.empty()) << name;
            EXPECT_TRUE(texts.insert(lh.mainObjective).second)
                << name << " repeats the objective \"" << lh.mainObjective << "\"";
        }
    }
    EXPECT_EQ(starts.size(), 40u);
}

// The dialogs move in: the objective panel slides up from below while the game
// stands nearly still behind it, the pause panel pops from small to full size,
// and each ends exactly where the layout puts it.
TEST(Level1Scene, DialogsSlideAndPopIntoTheirPlaceWhileTheGameIsPaused) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 1)) << f.error;
    auto& gp = f.gp();
    auto* panel = f.at("Canvas/objective_dailoug/ObjectivePanel");
    ASSERT_NE(panel, nullptr);
    auto* rect = panel->get_component<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    const float resting_y = 10.0f;
    int frames = 0;
    while (!gp.objective_dailoug->active_self() && frames++ < 200)
        f.step();
    ASSERT_TRUE(gp.objective_dailoug->active_self());
    f.step();
    EXPECT_LT(f.eng.time().time_scale, 0.05f);
    EXPECT_LT(rect->anchored_position.y, resting_y - 100.0f) << "still below its place";
    f.run_real(0.6);
    EXPECT_NEAR(rect->anchored_position.y, resting_y, 0.5f);
    EXPECT_FLOAT_EQ(rect->anchored_position.x, 0.0f);
    gp.Ok_dailoug_pressed();
    f.run_real(2.5);
    gp.pause_game_play();
    auto* pause = f.at("Canvas/pause_dailoug/Panel");
    ASSERT_NE(pause, nullptr);
    f.step();
    EXPECT_LT(pause->transform().local_scale().x, 0.95f) << "pops from small";
    f.run_real(0.5);
    EXPECT_NEAR(pause->transform().local_scale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(pause->get_component<engine::RectTransform>()->anchored_position.y, 50.0f, 0.5f);
}

// The big banner goes with the panels that want it (pause, failure, result), and
// the cross-promotion card beside pause and failure opens its own store page.
TEST(Level1Scene, BigBannerPanelsAndCrossPromotionCardsAreWired) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    for (const char* path :
         {"Canvas/pause_dailoug", "Canvas/level_fail", "Canvas/LevelCompleteCanvas"}) {
        GameObject* o = f.at(path);
        ASSERT_NE(o, nullptr) << path;
        EXPECT_NE(o->get_component<game::BigBannerShowHide>(), nullptr) << path;
    }
    for (const char* path :
         {"Canvas/pause_dailoug/CrossPromoCard", "Canvas/level_fail/CrossPromoCard"}) {
        GameObject* card = f.at(path);
        ASSERT_NE(card, nullptr) << path;
        auto* promo = card->get_component<game::CrossPromoCards>();
        ASSERT_NE(promo, nullptr) << path;
        EXPECT_EQ(promo->URL.rfind("https://", 0), 0u) << promo->URL;
        auto* button = card->get_component<engine::Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->on_click.size(), 1u);
        EXPECT_EQ(button->on_click[0].target.get(), card);
        EXPECT_EQ(button->on_click[0].operation_name(), "CrosPromoSpecificButton");
    }
}

// A stunt zone holds the coins it collects: bodies tagged "start" in its own lane,
// asleep until a car runs into them (awake, the zone would take them at once).
TEST(Level1Scene, EveryStuntZoneHoldsSleepingCoinsInItsVolume) {
    Level1 f;
    ASSERT_TRUE(f.start(3, 0)) << f.error;
    for (int chapter : {3, 5}) {
        for (int i = 0; i < 10; ++i) {
            GameObject& root = f.level(chapter, i).game_object();
            SCOPED_TRACE(root.path());
            int zones = 0;
            f.each([&](GameObject& zone) {
                if (!zone.get_component<game::CheckTrigger>() ||
                    zone.path().rfind(root.path() + "/", 0) != 0)
                    return;
                ++zones;
                auto* volume = zone.get_component<engine::BoxCollider>();
                ASSERT_NE(volume, nullptr);
                ASSERT_TRUE(volume->is_trigger);
                int coins = 0;
                for (const auto& c : zone.children()) {
                    if (!c->compare_tag("start")) continue;
                    ++coins;
                    auto* body = c->get_component<engine::Rigidbody>();
                    ASSERT_NE(body, nullptr) << c->path();
                    EXPECT_TRUE(body->start_asleep) << c->path();
                    EXPECT_FALSE(body->is_kinematic) << c->path();
                    EXPECT_NE(c->get_component<engine::Collider>(), nullptr) << c->path();
                    EXPECT_NE(c->get_component<engine::AudioSource>(), nullptr) << c->path();
                    // Inside the volume, at car height.
                    const engine::Vec3 local = c->transform().local_position();
                    EXPECT_LT(std::abs(local.x), volume->size->x / 2) << c->path();
                    EXPECT_LT(std::abs(local.z), volume->size->z / 2) << c->path();
                    EXPECT_GT(local.y, 0.5f);
                    EXPECT_LT(local.y, 1.6f);
                }
                EXPECT_GE(coins, 1) << zone.path();
            });
            EXPECT_GE(zones, 1);
        }
    }
}

TEST(Level1Scene, EveryLandmarkOfTheObjectivesHasAPlaceName) {
    Level1 f;
    ASSERT_TRUE(f.start(1, 0)) << f.error;
    std::set<std::string> names;
    for (const game::PlaceName* p : f.eng.find_objects_of_type<game::PlaceName>()) {
        names.insert(p->text);
        // Labels stand in the city, not at the world's origin.
        if (p->text != "the tower") {
            EXPECT_GT(flat_distance(p->transform().position(), engine::Vec3(0.0f)), 50.0f)
                << p->text;
        }
    }
    const char* const landmarks[] = {
        "the tower",           "the stadium",  "the park",        "the harbour crane",
        "the railway station", "the hospital", "the market hall", "the river bridge",
        "the museum",          "the cinema",   "the school",      "the fire station"};
    for (const char* text : landmarks)
        EXPECT_EQ(names.count(text), 1u) << text;
}

TEST(Level1Scene, DuskLevelsEndAtTheirFinish) {
    Level1 f;
    ASSERT_TRUE(f.start(3, 0)) << f.error;
    for (int chapter : {3, 5}) {
        for (int i = 0; i < 10; ++i) {
            LevelHandler& lh = f.level(chapter, i);
            SCOPED_TRACE(lh.game_object().path());
            GameObject& root = lh.game_object();
            bool finish = false, zone = false;
            std::function<void(GameObject&)> walk = [&](GameObject& o) {
                if (auto* cp = o.get_component<game::CheckPoints>()) {
                    if (o.compare_tag("finish") || o.compare_tag("ParkingParticle")) {
                        finish = true;
                        EXPECT_TRUE(clear_of_junctions(o.transform().position()));
                        EXPECT_TRUE(cp->fireparticlesobject);
                        EXPECT_FALSE(cp->fireparticlesobject->active_self());
                        EXPECT_NE(o.parent()->get_component<engine::AudioSource>(), nullptr);
                        if (chapter == 5) {
                            EXPECT_TRUE(cp->ParkingFiller);
                        }
                    }
                }
                if (auto* ct = o.get_component<game::CheckTrigger>()) {
                    zone = true;
                    EXPECT_TRUE(ct->cam && ct->cinematicCam && ct->particle);
                }
                for (auto& c : o.children())
                    walk(*c);
            };
            walk(root);
            EXPECT_TRUE(finish);
            EXPECT_TRUE(zone);
            if (chapter == 5) {
                auto child = [&](const char* n) -> GameObject* {
                    for (auto& c : root.children())
                        if (c->name == n) return c.get();
                    return nullptr;
                };
                GameObject* glow = nullptr;
                std::function<void(GameObject&)> find_glow = [&](GameObject& o) {
                    if (o.name == "GlowZonePurple") glow = &o;
                    for (auto& c : o.children())
                        find_glow(*c);
                };
                find_glow(root);
                EXPECT_NE(glow, nullptr);
                ASSERT_NE(child("End_Camera"), nullptr);
                EXPECT_GE(child("End_Camera")->children().size(), 1u);
                ASSERT_NE(child("Weather Particles"), nullptr);
                EXPECT_EQ(child("Weather Particles")->children().size(), 2u);
            }
        }
    }
}

// Chapter 0: loading display, objective dialog with the level's text, OK, and the
// vehicle comes to rest on the road at its start with the chase camera on it.
TEST(Level1Scene, RideLevelStartsAndTheCarStandsOnTheRoad) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 1)) << f.error;
    auto& gp = f.gp();
    f.step();
    EXPECT_TRUE(gp.loadingScreenObject->active_self());
    f.run_real(1.2);
    ASSERT_TRUE(gp.objective_dailoug->active_self());
    LevelHandler& lh = f.level(0, 1);
    auto* label = gp.objective_dailoug->child(2)->child(0)->get_component<engine::Text>();
    EXPECT_EQ(label->text, lh.mainObjective);
    gp.Ok_dailoug_pressed();
    f.run_real(3.0);
    GameObject* car = lh.current_car();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(gp.carObject.get(), car);
    EXPECT_TRUE(gp.carCamera->active_self());
    EXPECT_TRUE(lh.picDropTarget->active_in_hierarchy());
    // On its wheels, on the road, where the level put it.
    const engine::Vec3 p = car->transform().position();
    EXPECT_LT(flat_distance(p, lh.PlayerPos->transform().position()), 1.5f);
    EXPECT_GT(p.y, 0.2f);
    EXPECT_LT(p.y, 1.2f);
    // Resting on its suspension, not sinking through the ground or bouncing.
    EXPECT_LT(glm::length(car->get_component<engine::Rigidbody>()->velocity()), 0.5f);
    EXPECT_TRUE(car->get_component<engine::CarController>()->has_vehicle());
    EXPECT_EQ(gp.carCamera->get_component<engine::CarCamera>()->target.get(), car);
}

// An opening cutscene shows its actors: while each part plays, every actor of it
// stands in front of that part's camera, near enough to be seen.
TEST(Level1Scene, CutscenePartsFrameTheirActors) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    auto& gp = f.gp();
    f.run_real(1.2);
    LevelHandler& lh = f.level(0, 0);
    ASSERT_TRUE(lh.hasCutScene && lh.limoPart && lh.girlPart && lh.sittingPart);
    gp.Ok_dailoug_pressed();
    // Parts: limo 0-3 s, fade, girl 4-6 s, fade, sitting 7-10 s (real time).
    const std::pair<double, GameObject*> moments[] = {
        {1.5, lh.limoPart.get()}, {3.5, lh.girlPart.get()}, {3.5, lh.sittingPart.get()}};
    for (const auto& [wait, part] : moments) {
        f.run_real(wait);
        SCOPED_TRACE(part->name);
        ASSERT_TRUE(part->active_in_hierarchy());
        auto* cam = part->get_component_in_children<engine::Camera>();
        ASSERT_NE(cam, nullptr);
        const engine::Transform& eye = cam->game_object().transform();
        int actors = 0;
        f.each([&](GameObject& o) {
            if (o.name.rfind("Actor", 0) != 0 || !o.active_in_hierarchy()) return;
            if (o.transform().root().game_object().name != "Levels") return;
            const engine::Vec3 to = o.transform().position() - eye.position();
            const float d = glm::length(to);
            const float facing = glm::dot(to / d, eye.forward());
            EXPECT_GT(d, 3.0f) << o.path();
            EXPECT_LT(d, 25.0f) << o.path();
            EXPECT_GT(facing, std::cos(glm::radians(25.0f))) << o.path();
            ++actors;
        });
        EXPECT_GE(actors, 1);
    }
}

// A car set down in the pick-up stop is caught there and the drop-off appears.
TEST(Level1Scene, PickUpStopHandsOverToTheDropOff) {
    Level1 f;
    ASSERT_TRUE(f.start(1, 1)) << f.error;
    auto& gp = f.gp();
    f.run_real(1.2);
    gp.Ok_dailoug_pressed();
    f.run_real(2.5);
    LevelHandler& lh = f.level(1, 1);
    ASSERT_FALSE(lh.isParking);
    GameObject* car = lh.current_car();
    ASSERT_NE(car, nullptr);
    GameObject* stop = lh.picDropTarget.get();
    GameObject* drop = stop->get_component<PickDropTrigger>()->DropTarget.get();
    ASSERT_TRUE(stop->active_in_hierarchy());
    f.add_clip("pickup");
    f.add_clip("dropoff");
    car->transform().set_position(stop->transform().position());
    // The stop's own scene: the HUD and the chase camera give way to its camera.
    f.run_real(1.0);
    auto* stop_trigger = stop->get_component<PickDropTrigger>();
    ASSERT_TRUE(stop_trigger->Cutscene);
    EXPECT_TRUE(stop_trigger->Cutscene->active_in_hierarchy());
    EXPECT_FALSE(gp.carCamera->active_self());
    EXPECT_FALSE(gp.gp_1->active_self());
    engine::Camera* view = engine::find_active_camera(f.eng);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->game_object().parent(), stop_trigger->Cutscene.get());
    // The pick-up's own sound as the car is caught, not the drop-off's.
    auto played = [&](const std::string& clip) {
        for (const auto& r : f.eng.events().of_kind("sound"))
            if (r.value("clip", "") == clip) return true;
        return false;
    };
    EXPECT_TRUE(played("pickup"));
    EXPECT_FALSE(played("dropoff"));
    ASSERT_NE(drop->get_component<engine::AudioSource>(), nullptr);
    EXPECT_EQ(drop->get_component<engine::AudioSource>()->clip.name, "dropoff");
    f.run_real(4.0);
    EXPECT_TRUE(gp.carCamera->active_self());
    EXPECT_TRUE(drop->active_in_hierarchy());
    EXPECT_TRUE(gp.gp_1->active_self());  // the HUD is back after the door scene
}

// Chapter 3 starts at once with the dusk sky, the balloons and no water.
TEST(Level1Scene, DuskChapterStartsAtOnce) {
    Level1 f;
    ASSERT_TRUE(f.start(3, 2)) << f.error;
    auto& gp = f.gp();
    f.run_real(2.5);
    EXPECT_FALSE(gp.objective_dailoug->active_self());
    EXPECT_TRUE(gp.hotballoons->active_self());
    EXPECT_FALSE(gp.waterobj->active_self());
    LevelHandler& lh = f.level(3, 2);
    ASSERT_NE(lh.current_car(), nullptr);
    auto* sky = engine::find_render_settings(f.eng);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->sky.name, gp.skybox[1].name);
}

// The guidance is wired to the scene's own objects, and the goal line sits at
// the top centre clear of the minimap, the coins and the top-right buttons.
TEST(Level1Scene, GuideIsWiredAndTheGoalLineKeepsClearOfTheHudsCorners) {
    Level1 f;
    ASSERT_TRUE(f.start(1, 0)) << f.error;
    auto& gp = f.gp();
    GameObject* line = f.at("Canvas/ObjectiveLine");
    ASSERT_NE(line, nullptr);
    auto* hud = line->get_component<game::ObjectiveHud>();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->panel && hud->label);
    EXPECT_TRUE(hud->label->game_object().transform().is_child_of(hud->panel->transform()));
    GameObject* rig = f.at("TargetBeacon");
    ASSERT_NE(rig, nullptr);
    auto* beacon = rig->get_component<game::TargetBeacon>();
    ASSERT_NE(beacon, nullptr);
    ASSERT_TRUE(beacon->beacon);
    EXPECT_NE(beacon->beacon.get(), rig) << "a beacon hidden with its own mover never returns";
    EXPECT_FALSE(beacon->beacon->get_components_in_children<engine::MeshRenderer>(true).empty());
    auto* guide = gp.minimap->game_object().get_component<game::MinimapGuide>();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->minimap.get(), gp.minimap.get());

    f.ui.set_screen_size(1280, 720);
    hud->panel->set_active(true);
    gp.mapObject->set_active(true);
    gp.gp_1->set_active(true);
    const auto panel = f.ui.screen_rect(*hud->panel);
    ASSERT_TRUE(panel.has_value());
    EXPECT_NEAR(panel->center().x, 640.0f, 1.0f);
    EXPECT_GE(panel->size().x, 600.0f) << "room for the longest goal";
    for (const char* other : {"Canvas/mapObject", "Canvas/CoinsPanel", "Canvas/gp_1/PauseButton",
                              "Canvas/gp_1/CameraButton", "Canvas/DamageBar"}) {
        SCOPED_TRACE(other);
        GameObject* o = f.at(other);
        ASSERT_NE(o, nullptr);
        const auto r = f.ui.screen_rect(*o);
        ASSERT_TRUE(r.has_value());
        const bool apart = panel->max.x <= r->min.x || r->max.x <= panel->min.x ||
                           panel->max.y <= r->min.y || r->max.y <= panel->min.y;
        EXPECT_TRUE(apart) << "panel " << panel->min.x << ".." << panel->max.x << " x "
                           << panel->min.y << ".." << panel->max.y;
    }
}

// The objective dialog and the goal line name the same place for the end of
// each ride: the dialog's text is written by the content script, the line from
// the target's nearest PlaceName.
TEST(Level1Scene, TheDialogAndTheGoalLineNameTheSameDropOff) {
    for (int chapter : {0, 1}) {
        for (int index = 0; index < 10; ++index) {
            SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(index));
            Level1 f;
            ASSERT_TRUE(f.start(chapter, index)) << f.error;
            const std::string said = f.level(chapter, index).mainObjective;
            const auto targets = game::remaining_mission_targets(f.eng);
            ASSERT_FALSE(targets.empty());
            const game::MissionTarget& end = targets.back();
            ASSERT_TRUE(end.kind == game::TargetKind::DropOff ||
                        end.kind == game::TargetKind::Parking);
            ASSERT_FALSE(end.place.empty());
            // The part of the dialog about where the ride ends.
            const auto to = said.rfind(" to ");
            ASSERT_NE(to, std::string::npos) << said;
            EXPECT_NE(said.find(end.place, to), std::string::npos)
                << "dialog: " << said << " / line: " << game::objective_line(end);
        }
    }
}

// The dusk chapters start without the objective dialog, but show the goal
// line, the beacon and a live minimap (not the panel's grey placeholder: the
// minimap's camera must be active for the renderer to draw into it).
TEST(Level1Scene, DuskChapterShowsTheGoalTheBeaconAndALiveMinimap) {
    Level1 f;
    ASSERT_TRUE(f.start(3, 2)) << f.error;
    auto& gp = f.gp();
    f.run_real(2.5);
    ASSERT_NE(f.level(3, 2).current_car(), nullptr);
    EXPECT_TRUE(gp.minimap->is_active_and_enabled());
    EXPECT_TRUE(gp.mapObject->active_in_hierarchy());
    ASSERT_TRUE(gp.minimap->view);
    EXPECT_TRUE(gp.minimap->view->active_in_hierarchy());
    auto* hud = f.at("Canvas/ObjectiveLine")->get_component<game::ObjectiveHud>();
    EXPECT_TRUE(hud->panel->active_in_hierarchy());
    EXPECT_EQ(hud->label->text, "Drive through the checkpoint");
    auto* beacon = f.at("TargetBeacon")->get_component<game::TargetBeacon>();
    EXPECT_TRUE(beacon->beacon->active_in_hierarchy());
    // The map shows the way: the car's arrow, the target and a route to it.
    EXPECT_FALSE(gp.minimap->marks.marks.empty());
    EXPECT_GE(gp.minimap->marks.route.size(), 2u);
}

// Every lane of every street, the ring road and the bridges is clear at car
// height from one end to the other: no building, lamp or landmark stands in it.
// Obstacles a level puts there on purpose (parked cars, cones) and the traffic
// driving in the lanes are skipped.
TEST(Level1Scene, StreetLanesAreClearToDrive) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    f.step(2);
    auto* world = engine::PhysicsWorld::of(f.eng);
    ASSERT_NE(world, nullptr);
    auto in_levels = [](const engine::Collider& c) {
        const std::string path = c.game_object().path();
        return path.rfind("Levels/", 0) == 0 || path.rfind("StreetTraffic/", 0) == 0;
    };
    int rays = 0;
    auto sweep = [&](engine::Vec3 from, engine::Vec3 to) {
        const engine::Vec3 dir = glm::normalize(to - from);
        float left = glm::length(to - from);
        engine::Vec3 at = from;
        while (left > 0.0f) {
            ++rays;
            auto hit = world->raycast(at, dir, left);
            if (!hit) return;
            if (!in_levels(*hit->collider)) {
                ADD_FAILURE() << hit->collider->game_object().path() << " blocks the lane at ("
                              << hit->point.x << ", " << hit->point.z << ")";
                return;
            }
            at = hit->point + dir * 6.0f;  // past the parked car or cone
            left -= hit->distance + 6.0f;
        }
    };
    const float lanes[] = {-5.25f, -1.75f, 1.75f, 5.25f};
    for (int i = 0; i < 8; ++i) {
        const float line = -280.0f + 80.0f * static_cast<float>(i);
        for (float lane : lanes) {
            sweep({-280.0f, 0.8f, line + lane}, {280.0f, 0.8f, line + lane});
            sweep({line + lane, 0.8f, -280.0f}, {line + lane, 0.8f, 280.0f});
        }
    }
    // Over the two bridges to the road on the north bank.
    for (float x : {-40.0f, -200.0f}) {
        for (float lane : lanes)
            sweep({x + lane, 0.8f, 288.0f}, {x + lane, 0.8f, 392.0f});
    }
    EXPECT_GE(rays, 72);
}

// Each kind of level can be finished in the shipped scene: the car set down in
// its targets one after the other ends the level as complete.
struct FinishCase {
    int chapter;
    int level;
    const char* what;
};

class Level1Finish : public ::testing::TestWithParam<FinishCase> {};

TEST_P(Level1Finish, CarInItsTargetsCompletesTheLevel) {
    const FinishCase c = GetParam();
    SCOPED_TRACE(std::string(c.what) + ", chapter " + std::to_string(c.chapter) + " level " +
                 std::to_string(c.level));
    Level1 f;
    f.dt = 1.0 / 30.0;
    ASSERT_TRUE(f.start(c.chapter, c.level)) << f.error;
    auto& gp = f.gp();
    const bool dusk = c.chapter == 3 || c.chapter == 5;
    if (!dusk) {
        f.run_real(1.2);
        ASSERT_TRUE(gp.objective_dailoug->active_self());
        gp.Ok_dailoug_pressed();
    }
    LevelHandler& lh = f.level(c.chapter, c.level);
    // The opening cutscene, if any, runs before the car is placed (at most 10 s).
    f.run_real(lh.hasCutScene ? 10.5 : 2.5);
    GameObject* car = lh.current_car();
    ASSERT_NE(car, nullptr);
    ASSERT_FALSE(gp.level_complete_or_fail_event);
    std::vector<GameObject*> targets;
    if (dusk) {
        GameObject* trigger = nullptr;
        f.each([&](GameObject& o) {
            if (!trigger && o.get_component<game::CheckPoints>() &&
                (o.compare_tag("finish") || o.compare_tag("ParkingParticle")) &&
                o.active_in_hierarchy())
                trigger = &o;
        });
        ASSERT_NE(trigger, nullptr);
        targets.push_back(trigger);
    } else {
        targets.push_back(lh.picDropTarget.get());
        if (!lh.isParking)
            targets.push_back(lh.picDropTarget->get_component<PickDropTrigger>()->DropTarget.get());
    }
    for (GameObject* t : targets) {
        ASSERT_TRUE(t->active_in_hierarchy()) << t->path();
        engine::Vec3 p = t->transform().position();
        p.y = 0.65f;
        car->transform().set_position(p);
        f.run_real(5.0);
    }
    EXPECT_TRUE(gp.level_complete_or_fail_event);
    EXPECT_TRUE(gp.LevelCompleteCanvas->active_self());
    if (c.chapter == 5) {
        GameObject* glow = f.named("GlowZonePurple");
        ASSERT_NE(glow, nullptr);
        EXPECT_FALSE(glow->active_in_hierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Level1Finish,
                         ::testing::Values(FinishCase{0, 0, "first ride, short drop-off"},
                                           FinishCase{0, 2, "ride"}, FinishCase{0, 4, "parking"},
                                           FinishCase{1, 5, "parking"},
                                           FinishCase{3, 1, "finish gate"},
                                           FinishCase{5, 3, "parking finish"}));

// Every vehicle template drives: set down on a street with the throttle held it
// gets going straight ahead and stays upright on its wheels.
TEST(Level1Scene, EveryVehicleDrivesAlongTheStreet) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    std::vector<GameObject*> templates;
    for (int chapter : {0, 3}) {
        for (const auto& car : f.level(chapter, 0).Cars)
            templates.push_back(car.get());
    }
    ASSERT_EQ(templates.size(), 12u);
    struct Run {
        GameObject* car;
        engine::Vec3 start;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // East along the east-west streets, one car a lane, clear of junctions.
        const float z = -280.0f + 80.0f * static_cast<float>(i / 2) - (i % 2 ? 5.25f : 1.75f);
        const engine::Vec3 at{-262.0f, 0.65f, z};
        GameObject& car = f.eng.instantiate(*templates[i], at, engine::euler(0.0f, 90.0f, 0.0f));
        car.tag = "Untagged";  // not the level's vehicle
        runs.push_back({&car, at});
    }
    // Past the objective dialog, whose near-stop would hold every car.
    f.run_real(1.2);
    f.gp().Ok_dailoug_pressed();
    f.step(5);
    ASSERT_FLOAT_EQ(f.eng.time().time_scale, 1.0f);
    for (const Run& r : runs) {
        auto* cc = r.car->get_component<engine::CarController>();
        cc->can_control = true;
        cc->pedal_throttle = 1.0f;
    }
    f.run_real(3.0);
    for (const Run& r : runs) {
        SCOPED_TRACE(r.car->name);
        const engine::Vec3 p = r.car->transform().position();
        EXPECT_GT(p.x - r.start.x, 8.0f) << "moved " << (p.x - r.start.x) << " m";
        EXPECT_LT(std::abs(p.z - r.start.z), 1.5f);
        EXPECT_GT(r.car->transform().up().y, 0.95f);
        EXPECT_GT(p.y, 0.2f);
        EXPECT_LT(p.y, 2.0f);
    }
}

// The same scene started the way the game starts it: a headless GameApp at the
// gameplay scene's build index with a chapter chosen.
TEST(Level1App, HeadlessGameStartsEveryChapter) {
    for (int chapter : {0, 1, 3, 5}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        const fs::path data = testing_support::detail::fresh_data_dir();
        app::GameOptions o;
        o.headless = true;
        o.scene = 2;
        o.chapter = chapter;
        o.data_dir = data;
        o.assets = assets();
        std::string error;
        {
            app::GameApp game(o);
            const int status = game.start(error);
            ASSERT_EQ(status, 0) << error;
            game.run_frames(150);
            Gameplay_Script_Handler* gp = Gameplay_Script_Handler::_instance.get();
            ASSERT_NE(gp, nullptr);
            ASSERT_NE(gp->chapter(chapter), nullptr);
            EXPECT_EQ(gp->chapter(chapter)->levelArray.size(), 10u);
            ASSERT_NE(gp->level_object(chapter, 0), nullptr);
            EXPECT_TRUE(gp->level_object(chapter, 0)->active_self());
            for (const char* name : {"objective_dailoug", "loadingScreenObject", "gp_1", "gp_3",
                                     "LevelCompleteCanvas", "fade_Image", "carCamera"}) {
                EXPECT_NE(find_named(*game.engine().active_scene(), name), nullptr) << name;
            }
        }
        std::error_code ec;
        fs::remove_all(data, ec);
    }
}

// The console scripts in tools/content play a ride, a finish gate and a parking
// finish through in the headless game; each ends expecting the result panel.
class Level1Smoke : public ::testing::TestWithParam<std::pair<int, const char*>> {};

TEST_P(Level1Smoke, ScriptFinishesItsLevel) {
    const auto [chapter, script] = GetParam();
    const fs::path data = testing_support::detail::fresh_data_dir();
    app::GameOptions o;
    o.headless = true;
    o.scene = 2;
    o.chapter = chapter;
    o.data_dir = data;
    o.assets = assets();
    o.script = (fs::path(ROADWING_SOURCE_DIR) / "tools" / "content" / script).string();
    int status = -1;
    std::string error;
    {
        app::GameApp game(o);
        status = game.start(error);
        if (status == 0) status = game.run_headless();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    EXPECT_EQ(status, 0) << error;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Level1Smoke,
                         ::testing::Values(std::make_pair(1, "smoke_ride.txt"),
                                           std::make_pair(3, "smoke_finish.txt"),
                                           std::make_pair(5, "smoke_parking.txt")));

// --- The opening cutscenes' vehicles and the driver figures ------------------------

// The copy CutsceneCarMatcher made under a cutscene part's CarPath (nullptr if none).
GameObject* cutscene_copy(GameObject& part) {
    engine::Transform* path = part.transform().find("CarPath");
    if (!path || path->game_object().children().empty()) return nullptr;
    return path->game_object().children().back().get();
}

float tyre_turn(GameObject& car, const engine::Quat& before) {
    engine::Transform* tyre = car.transform().find("Wheels/FrontLeft");
    return tyre ? engine::angle_between(tyre->local_rotation(), before) : -1.0f;
}

// A ride or dusk level's opening shows the vehicle the player chose: its cutscene model
// drives up to the start (wheels turning) in the first part while the part's camera
// glides, stands there in the later parts, revs in the stunt chapters, and carries a
// driver only where the level has one.
TEST(Level1Scene, OpeningCutscenesShowTheChosenVehicleWithTurningWheels) {
    struct Case {
        int chapter;
        int level;
        int car;
        const char* model;
        bool at_start;  // ride levels: the car pulls up at the start; dusk ones: the finish
    } cases[] = {{0, 0, 2, "VanCutscene", true},
                 {0, 0, 5, "BusCutscene", true},
                 {1, 0, 3, "SportsCarCutscene", true},
                 {3, 0, 4, "HatchbackCutscene", false},
                 {5, 5, 1, "MuscleCarCutscene", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("chapter " + std::to_string(k.chapter) + " level " +
                     std::to_string(k.level + 1) + ", vehicle " + std::to_string(k.car));
        Level1 f;  // resets the game's statics
        game::GameConstants::carNumber = k.car;
        ASSERT_TRUE(f.start(k.chapter, k.level)) << f.error;
        LevelHandler& lh = f.level(k.chapter, k.level);
        ASSERT_TRUE(lh.hasCutScene && lh.limoPart);
        // Ride levels open after the objective's OK; dusk levels at once.
        if (k.chapter <= 1) {
            f.run_real(1.2);
            f.gp().Ok_dailoug_pressed();
        }
        for (int i = 0; i < 300 && !lh.limoPart->active_in_hierarchy(); ++i)
            f.step();
        ASSERT_NE(cutscene_copy(*lh.limoPart), nullptr);
        const engine::Vec3 spawned = cutscene_copy(*lh.limoPart)->transform().position();
        f.run_real(0.2);
        GameObject& part = *lh.limoPart;
        ASSERT_TRUE(part.active_in_hierarchy());
        GameObject* copy = cutscene_copy(part);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name, k.model);
        EXPECT_TRUE(copy->active_in_hierarchy());
        EXPECT_FALSE(copy->compare_tag("Player"));
        // The wheels turn while the path carries the car along.
        auto* rotator = copy->get_component<game::TyreRotator>();
        ASSERT_NE(rotator, nullptr);
        EXPECT_TRUE(rotator->isRotating);
        EXPECT_EQ(rotator->tyres.size(), 4u);
        const engine::Quat tyre0 = copy->transform().find("Wheels/FrontLeft")->local_rotation();
        const engine::Vec3 at0 = copy->transform().position();
        auto* cam = part.transform().find("Camera");
        ASSERT_NE(cam, nullptr);
        const engine::Vec3 eye0 = cam->position();
        f.run_real(0.1);
        EXPECT_GT(tyre_turn(*copy, tyre0), 10.0f);
        f.run_real(1.0);
        EXPECT_GT(glm::length(copy->transform().position() - at0), 3.0f) << "the car drives in";
        EXPECT_GT(glm::length(cam->position() - eye0), 0.5f) << "the camera glides";
        // It rolls in until the part's fade is down and pulls up 27 m on (a ride level's
        // at the start), on its wheels.
        f.run_real(2.65);
        ASSERT_TRUE(part.active_in_hierarchy());
        auto* mover = copy->parent()->get_component<engine::PathMover>();
        ASSERT_NE(mover, nullptr);
        EXPECT_TRUE(mover->is_finished());
        const engine::Vec3 stopped = copy->transform().position();
        EXPECT_NEAR(flat_distance(stopped, spawned), 27.0f, 0.5f);
        const engine::Vec3 start = k.at_start ? lh.PlayerPos->transform().position() : stopped;
        EXPECT_LT(flat_distance(stopped, start), 1.0f);
        EXPECT_NEAR(copy->transform().position().y, 0.35f + 0.35f, 0.2f);
        // Revving (its animator on) only in the stunt chapters.
        auto* rev = copy->get_component<engine::Animator>();
        ASSERT_NE(rev, nullptr);
        EXPECT_EQ(rev->enabled(), k.chapter == 3 || k.chapter == 5);
        // A driver at the wheel only in chapter 0 with the first four vehicles.
        engine::Transform* driver = copy->transform().find("Body/Driver");
        if (k.chapter <= 1) {
            ASSERT_NE(driver, nullptr);
            EXPECT_EQ(driver->game_object().active_self(), k.chapter == 0 && k.car < 4);
        } else {
            EXPECT_EQ(driver, nullptr);
        }
        // A later part shows the car standing at the start: no path, no turning wheels.
        if (lh.girlPart) {
            f.run_real(0.5);
            ASSERT_TRUE(lh.girlPart->active_in_hierarchy());
            GameObject* standing = cutscene_copy(*lh.girlPart);
            ASSERT_NE(standing, nullptr);
            EXPECT_EQ(standing->name, k.model);
            EXPECT_FALSE(standing->get_component<game::TyreRotator>()->isRotating);
            EXPECT_LT(flat_distance(standing->transform().position(), start), 1.0f);
        }
    }
    game::GameConstants::carNumber = 0;
}

// The level's own vehicle: the city's cars carry a driver figure that shows only in
// chapter 0 with the first four vehicles.
TEST(Level1Scene, TheDriverSitsInTheCarOnlyWhereTheLevelHasOne) {
    struct Case {
        int chapter;
        int car;
        bool shown;
    } cases[] = {{0, 0, true}, {0, 3, true}, {0, 4, false}, {1, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE("chapter " + std::to_string(k.chapter) + ", vehicle " + std::to_string(k.car));
        Level1 f;  // resets the game's statics
        game::GameConstants::carNumber = k.car;
        ASSERT_TRUE(f.start(k.chapter, 1)) << f.error;
        f.run_real(1.2);
        f.gp().Ok_dailoug_pressed();
        f.run_real(1.0);
        GameObject* car = f.level(k.chapter, 1).current_car();
        ASSERT_NE(car, nullptr);
        engine::Transform* driver = car->transform().find("Body/Driver");
        ASSERT_NE(driver, nullptr);
        EXPECT_NE(driver->game_object().get_component<game::DriverHandler>(), nullptr);
        EXPECT_EQ(driver->game_object().active_self(), k.shown);
    }
    game::GameConstants::carNumber = 0;
}

// The helicopter levels' opening (tools/content/level1/cutscenes.py) on chapter 2's
// first level, swapped into the scene from its test-only file: the chosen helicopter
// waits at the start with its rotors turning, the street's cars drive by with their
// wheels turning, then the pick-up's tower; afterwards the real helicopter is there.
TEST(Level1Scene, HelicopterOpeningShowsTheChosenHelicopterAndTheTraffic) {
    Level1 f;  // resets the game's statics
    game::GameConstants::carNumber = 1;
    game::GameConstants::currentChapter = 2;
    f.store.set_int("Selected_level", 0);
    f.store.set_int("unlockLevel2", 10);
    ASSERT_TRUE(f.loader.load_build_list(f.error)) << f.error;
    f.eng.build_list()[2].build = [&f](engine::Scene& scene, std::string& error) {
        nlohmann::json level1, opening;
        if (!engine::SceneLoader::read_json(assets() / "scenes" / "Level1.json", level1, error) ||
            !engine::SceneLoader::read_json(
                fs::path(ROADWING_SOURCE_DIR) / "tests" / "content" / "heli_opening_level.json",
                opening, error))
            return false;
        for (auto& root : level1["objects"]) {
            if (root.value("name", "") != "Levels") continue;
            for (auto& chapter : root["children"]) {
                if (chapter.value("name", "") != "Chapter2") continue;
                for (auto& lv : chapter["children"])
                    if (lv.value("name", "") == "Level01") lv = opening;
            }
        }
        return f.loader.build_scene_json(scene, level1, "Level1.json with the opening", error);
    };
    ASSERT_TRUE(f.eng.load_scene_now(2)) << f.eng.load_error().value_or("");
    f.run_real(1.2);
    LevelHandler& lh = f.level(2, 0);
    ASSERT_TRUE(lh.hasCutScene && lh.limoPart && lh.girlPart);
    f.gp().Ok_dailoug_pressed();
    f.run_real(0.5);
    ASSERT_TRUE(lh.limoPart->active_in_hierarchy());
    GameObject* heli = cutscene_copy(*lh.limoPart);
    ASSERT_NE(heli, nullptr);
    EXPECT_EQ(heli->name, "HelicopterBlueCutscene");
    EXPECT_EQ(heli->get_component<game::HelicopterController>(), nullptr);
    EXPECT_LT(flat_distance(heli->transform().position(), lh.PlayerPos->transform().position()),
              0.5f);
    engine::Transform* rotor = heli->transform().find("MainRotor");
    ASSERT_NE(rotor, nullptr);
    const engine::Quat rotor0 = rotor->local_rotation();
    // Traffic: each car straight ahead along its heading, its wheels turning.
    engine::Transform* traffic = lh.limoPart->transform().find("Traffic");
    ASSERT_NE(traffic, nullptr);
    ASSERT_GE(traffic->game_object().children().size(), 2u);
    std::vector<std::pair<GameObject*, engine::Vec3>> cars;
    for (const auto& c : traffic->game_object().children()) {
        EXPECT_NE(c->get_component<game::CutsceneAnim>(), nullptr) << c->name;
        EXPECT_TRUE(c->get_component<game::TyreRotator>()->isRotating) << c->name;
        cars.emplace_back(c.get(), c->transform().position());
    }
    f.run_real(1.0);
    EXPECT_GT(engine::angle_between(rotor->local_rotation(), rotor0), 1.0f) << "rotor idles";
    for (const auto& [car, from] : cars) {
        const engine::Vec3 moved = car->transform().position() - from;
        EXPECT_NEAR(glm::length(moved), 9.0f, 0.5f) << car->name;
        EXPECT_GT(glm::dot(moved, car->transform().forward()), 8.5f) << car->name;
        // None drives into the helicopter in the part's 4 s.
        const engine::Vec3 end = from + car->transform().forward() * 36.0f;
        const engine::Vec3 h = heli->transform().position();
        const engine::Vec3 dir = glm::normalize(end - from);
        const float along = std::clamp(glm::dot(h - from, dir), 0.0f, 36.0f);
        EXPECT_GT(flat_distance(from + dir * along, h), 1.5f) << car->name;
    }
    // The second part looks at the pick-up's pad.
    f.run_real(3.0);
    ASSERT_TRUE(lh.girlPart->active_in_hierarchy());
    const engine::Transform& eye =
        lh.girlPart->transform().find("Camera")->game_object().transform();
    const engine::Vec3 pad = lh.picDropTarget->transform().position();
    EXPECT_GT(glm::dot(glm::normalize(pad - eye.position()), eye.forward()),
              std::cos(glm::radians(20.0f)));
    // Then the level goes on with the real helicopter at the start.
    f.run_real(5.0);
    EXPECT_FALSE(lh.cutscene->active_self());
    GameObject* real = lh.current_car();
    ASSERT_NE(real, nullptr);
    EXPECT_NE(real->get_component<game::HelicopterController>(), nullptr);
    EXPECT_EQ(real->name.rfind("HelicopterBlue", 0), 0u);
    game::GameConstants::carNumber = 0;
}

}  // namespace

// The level controller's test switches complete or fail a level at once: no
// shipped scene or template may set them, in the file or once loaded.
TEST(ShippedScenes, NoneSetsTheLevelTestSwitches) {
    namespace fs = std::filesystem;
    const fs::path root = assets();
    std::function<void(const nlohmann::json&, const std::string&)> scan =
        [&](const nlohmann::json& j, const std::string& file) {
            if (j.is_object()) {
                for (auto it = j.begin(); it != j.end(); ++it) {
                    if (it.key() == "level_complete_test" || it.key() == "level_fail_test")
                        ADD_FAILURE() << file << " sets " << it.key() << " = " << it->dump();
                    scan(*it, file);
                }
            } else if (j.is_array()) {
                for (const auto& e : j)
                    scan(e, file);
            }
        };
    int files = 0;
    for (const char* dir : {"scenes", "templates"}) {
        for (const auto& entry : fs::directory_iterator(root / dir)) {
            if (entry.path().extension() != ".json") continue;
            nlohmann::json j;
            std::string error;
            ASSERT_TRUE(engine::SceneLoader::read_json(entry.path(), j, error)) << error;
            scan(j, entry.path().filename().string());
            ++files;
        }
    }
    EXPECT_GT(files, 10);
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    EXPECT_FALSE(f.gp().level_complete_test);
    EXPECT_FALSE(f.gp().level_fail_test);
}

// The every-third full-screen advert counts requests over the whole run: the
// real gameplay scene, where the level controller and every level component
// run at each start, must not reset it.
TEST(Level1Scene, TheEveryThirdAdvertCountGoesOnAcrossLevelStarts) {
    Level1 f;
    ASSERT_TRUE(f.start(0, 0)) << f.error;
    f.step(5);
    auto interstitials = [&] {
        return std::count_if(f.ads.calls.begin(), f.ads.calls.end(), [](const std::string& c) {
            return c.rfind("show_interstitial", 0) == 0;
        });
    };
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("level start " + std::to_string(start));
        game::AdsUtility::showAd(game::PlaceholderName::Gameplay);
        const int counter = game::AdsUtility::ad_Counter;
        const auto shown_before = interstitials();
        ASSERT_TRUE(f.start(0, start + 1)) << f.error;  // another real level start
        f.step(5);
        // Requests the start made itself move the count on; nothing sets it back.
        const auto asked = interstitials() - shown_before;
        EXPECT_EQ(game::AdsUtility::ad_Counter, static_cast<int>((counter + asked) % 3));
    }
}

// The flying controls (gp_3's second child, shown for a helicopter): the
// throttle slider the controller and the flight model read, and the on-screen
// stick feeding the axes the flight model reads, with its knob inside it.
TEST(Level1Scene, FlyingControlsHoldTheThrottleAndTheStick) {
    Level1 f;
    ASSERT_TRUE(f.start(2, 0)) << f.error;
    auto& gp = f.gp();
    GameObject* flying = gp.gp_3->child(1);
    ASSERT_NE(flying, nullptr);
    ASSERT_TRUE(gp.flyingSlider);
    EXPECT_EQ(gp.flyingSlider->game_object().parent(), flying);
    engine::Joystick* stick = flying->get_component_in_children<engine::Joystick>(true);
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(stick->horizontal_axis, "Horizontal");
    EXPECT_EQ(stick->vertical_axis, "Vertical");
    EXPECT_EQ(stick->check(), "");
    ASSERT_TRUE(stick->handle);
    EXPECT_EQ(stick->handle->parent(), &stick->game_object());
    // Shown while a finger flies; the throttle stays in sight for the keys too.
    EXPECT_NE(stick->game_object().get_component<engine::TouchOnly>(), nullptr);
    EXPECT_EQ(gp.flyingSlider->game_object().get_component_in_parent<engine::TouchOnly>(), nullptr);
}

// The helicopter chapter: each flight's vehicles are helicopters with the layout
// the stops rely on, its stops stand on their pads (towers, roofs, the park, the
// quay), the drop-off has a landing pad, and its rings hang in the air, under
// the height where the lift runs out.
TEST(Level1Scene, HelicopterChapterFliesBetweenPads) {
    Level1 f;
    ASSERT_TRUE(f.start(2, 0)) << f.error;
    auto& gp = f.gp();
    ASSERT_TRUE(gp.flyingCamera);
    EXPECT_NE(gp.flyingCamera->get_component<game::FollowTargetCamera>(), nullptr);
    const auto& levels = gp.chapter(2)->levelArray;
    ASSERT_GE(levels.size(), 2u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        LevelHandler& lh = f.level(2, static_cast<int>(i));
        SCOPED_TRACE(lh.game_object().path());
        EXPECT_FALSE(lh.mainObjective.empty());
        ASSERT_TRUE(lh.PlayerPos);
        ASSERT_FALSE(lh.Cars.empty());
        for (const auto& car : lh.Cars) {
            ASSERT_TRUE(car);
            SCOPED_TRACE(car->name);
            auto* heli = car->get_component<game::HelicopterController>();
            ASSERT_NE(heli, nullptr);
            EXPECT_EQ(heli->HelicopterModel.get(), car->get_component<engine::Rigidbody>());
            EXPECT_TRUE(heli->HelicopterSound && heli->heliAnimator);
            EXPECT_EQ(heli->boosters.size(), 2u);
            EXPECT_EQ(car->get_component<engine::CarController>(), nullptr);
            int rotors = 0;
            for (const auto& child : car->children())
                rotors += child->get_component<game::HeliRotorController>() ? 1 : 0;
            EXPECT_EQ(rotors, 2);
            // The flying layout: the door animator on the last child's first child
            // itself, the seat as that child's second child, "Park" two levels down.
            GameObject* c = car->children().back()->child(0);
            ASSERT_NE(c, nullptr);
            EXPECT_NE(c->get_component<engine::Animator>(), nullptr);
            EXPECT_NE(c->child(1), nullptr);
            int park = 0;
            for (const auto& child : car->children())
                for (const auto& grand : child->children())
                    park += grand->compare_tag("Park") && grand->get_component<engine::Collider>();
            EXPECT_EQ(park, 1);
        }
        for (const char* stop : {"PickUp", "Drop"}) {
            SCOPED_TRACE(stop);
            engine::Transform* s = lh.transform().find(stop);
            // A pad is a tower's shaft or a slab laid on a roof, lawn or quay.
            engine::Transform* pad = lh.transform().find(std::string(stop) + "Pad/Shaft");
            if (!pad) pad = lh.transform().find(std::string(stop) + "Pad/Slab");
            ASSERT_TRUE(s && pad);
            const engine::Vec3 at = s->position();
            const engine::Vec3 top = pad->position() + engine::Vec3(0, pad->local_scale().y / 2, 0);
            EXPECT_NEAR(at.x, top.x, 0.1f);
            EXPECT_NEAR(at.z, top.z, 0.1f);
            EXPECT_GT(at.y, top.y);
            EXPECT_LT(at.y, top.y + 1.5f)
                << "the stop holds the helicopter on its skids on the pad";
            EXPECT_NE(s->game_object().get_component<game::PickDropTrigger>(), nullptr);
        }
        // The drop-off's landing pad glides the helicopter onto the stop's own pose.
        engine::Transform* landing = lh.transform().find("Drop/LandingPad");
        ASSERT_NE(landing, nullptr);
        auto* lm = landing->game_object().get_component<game::LandingManager>();
        ASSERT_NE(lm, nullptr);
        ASSERT_TRUE(lm->targetTransform);
        EXPECT_EQ(lm->targetTransform->transform().parent(), lh.transform().find("Drop"));
        auto* volume = landing->game_object().get_component<engine::Collider>();
        ASSERT_TRUE(volume && volume->is_trigger);
        ASSERT_FALSE(lh.checkpoints.empty());
        for (const auto& ring : lh.checkpoints) {
            ASSERT_TRUE(ring);
            const float y = ring->transform().position().y;
            EXPECT_GT(y, 15.0f);
            EXPECT_LT(y, 60.0f);
        }
    }
}
