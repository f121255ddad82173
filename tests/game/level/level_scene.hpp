/*
 * Assembles a playable level without a scene file, so that the outcome, camera and feedback tests
 * can drive the real controller. The constructor creates the parts first, then the chapters with
 * their levels, and last an inactive controller whose fields are pointed at those parts. Nothing
 * in the controller runs until start() has stored the choice of chapter, level and vehicle and
 * activates it, so changes to the scene belong between construction and start(). The tests then
 * read results straight from the parts. The sound manager is built separately, for tests that need
 * it, in the same inactive-first way.
 */
#pragma once
// A small gameplay scene built in code: the level controller with its HUD,
// dialogs, cameras and result panels, six chapters of inactive level objects
// and a ground-vehicle template. Tests set what they need on the parts (the
// chosen chapter and level, the cutscene) and then call start().
#include <string>
#include <vector>

#include "engine/anim/minimap.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/level/ChapterScript.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LetterTyping.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/starFxController.hpp"
#include "game/progress/GameConstants.hpp"
#include "tests/support/game_fixture.hpp"

namespace level_test {

using engine::GameObject;
using game::Gameplay_Script_Handler;

// Makes the object at the top level and then hangs it under the parent. The engine keeps it; the
// caller only gets a reference.
inline GameObject& child(engine::Engine& eng, GameObject& parent, const std::string& name) {
    GameObject& o = eng.create_object(name);
    o.transform().set_parent(&parent.transform(), false);
    return o;
}

// Borrows the fixture and points into its engine, so the fixture must be declared before the scene
// and outlive it.
struct LevelScene {
    testing_support::GameFixture& f;
    engine::Engine& eng;

    GameObject* root = nullptr;  // the controller's object
    Gameplay_Script_Handler* ctl = nullptr;
    // The pointers from here to sky have no initial value and rely on the constructor to set each
    // one; a part added here has to be created there too.
    GameObject *gp1, *gp2, *gp3, *groundControls, *flyControls;
    GameObject *damagePanel, *mapObject, *mapPanel, *objective, *cancelOption, *extraOption;
    engine::Text* objectiveLabel;
    GameObject *loading, *pause, *fail, *complete, *completeCanvas, *stars, *carCamera, *flyCamera;
    GameObject *fade, *mapArrow, *env, *balloons, *water, *cancelBtn, *rateUs, *nextButton;
    GameObject *doubleReward, *scoreAnim, *hornTemplate;
    engine::Image *damage, *parking;
    engine::Minimap* minimap;
    engine::AudioSource* ring;
    engine::Text *levelNo, *coinsLabel, *notNowLabel, *hudCoins;
    game::LetterTyping *coins, *notNowCoins;
    game::starFxController* starFx;
    engine::RenderSettings* sky;
    // In chapter order, so the position is the chapter number that start() and handler() take.
    std::vector<game::ChapterScript*> chapters;
    GameObject* carTemplate = nullptr;

    // Chapters 0..5 with `levels` level objects each (chapter 4 has none).
    explicit LevelScene(testing_support::GameFixture& fixture, int levels = 10,
                        int chapter_count = 6)
        : f(fixture), eng(fixture.eng) {
        // The names given to the audio sources below must match clips registered here.
        f.add_clip("ring");
        f.add_clip("call");
        f.add_clip("star");
        f.add_clip("engine");

        gp1 = &eng.create_object("gp_1");
        gp2 = &eng.create_object("gp_2");
        gp3 = &eng.create_object("gp_3");
        groundControls = &child(eng, *gp3, "Ground");
        flyControls = &child(eng, *gp3, "Flying");
        damagePanel = &eng.create_object("DamagePanel");
        damage = &child(eng, *damagePanel, "Damage").add_component<engine::Image>();
        mapObject = &eng.create_object("MapObject");
        mapPanel = &eng.create_object("MapPanel");
        minimap = &child(eng, *mapPanel, "Minimap").add_component<engine::Minimap>();
        // The controller is handed only this object and gets no field for the options or the
        // label, so their names, order and nesting are part of what the scene imitates.
        objective = &eng.create_object("Objective");
        cancelOption = &child(eng, *objective, "CancelOption");
        extraOption = &child(eng, *objective, "Extra");
        GameObject& box = child(eng, *objective, "Box");
        objectiveLabel = &child(eng, box, "Label").add_component<engine::Text>();
        objective->set_active(false);
        loading = &eng.create_object("Loading");
        loading->set_active(false);
        pause = &eng.create_object("Pause");
        pause->set_active(false);
        fail = &eng.create_object("Fail");
        fail->set_active(false);
        // As with the objective, only the outer object goes to the controller. The typing label
        // under Panel has no field of its own, yet the "not now" path counts the reward on it, so
        // keep this nesting.
        complete = &eng.create_object("Complete");
        GameObject& panel = child(eng, *complete, "Panel");
        child(eng, panel, "Title");
        GameObject& nn = child(eng, panel, "Coins");
        notNowLabel = &nn.add_component<engine::Text>();
        notNowCoins = &nn.add_component<game::LetterTyping>();
        // The typing component writes into the text it is pointed at, here the one on its own
        // object.
        notNowCoins->MyText = notNowLabel;
        complete->set_active(false);
        completeCanvas = &eng.create_object("LevelCompleteCanvas");
        GameObject& cl = child(eng, *completeCanvas, "CoinsLabel");
        coinsLabel = &cl.add_component<engine::Text>();
        coins = &cl.add_component<game::LetterTyping>();
        coins->MyText = coinsLabel;
        levelNo = &child(eng, *completeCanvas, "LevelNo").add_component<engine::Text>();
        nextButton = &child(eng, *completeCanvas, "Next");
        doubleReward = &child(eng, *completeCanvas, "DoubleReward");
        completeCanvas->set_active(false);
        stars = &eng.create_object("Stars");
        stars->set_active(false);
        starFx = &stars->add_component<game::starFxController>();
        for (int i = 0; i < 3; ++i)
            starFx->starFX.emplace_back(&child(eng, *stars, "Star" + std::to_string(i)));
        // Three stars at half a second each; the completion test relies on all of them being on by
        // about 3.1 s.
        starFx->delay = 0.5f;
        carCamera = &eng.create_object("CarCamera");
        carCamera->add_component<engine::CarCamera>();
        flyCamera = &eng.create_object("FlyingCamera");
        flyCamera->set_active(false);
        ring = &eng.create_object("Ring").add_component<engine::AudioSource>();
        ring->clip.name = "ring";
        fade = &eng.create_object("Fade");
        fade->set_active(false);
        mapArrow = &eng.create_object("MapArrow");
        env = &eng.create_object("Env");
        env->set_active(false);
        balloons = &eng.create_object("Balloons");
        balloons->set_active(false);
        water = &eng.create_object("Water");
        cancelBtn = &eng.create_object("CancelRide");
        rateUs = &eng.create_object("RateUs");
        scoreAnim = &eng.create_object("ScoreAnim");
        scoreAnim->set_active(false);
        parking = &eng.create_object("Parking").add_component<engine::Image>();
        sky = &eng.create_object("Sky").add_component<engine::RenderSettings>();
        hudCoins =
            &child(eng, eng.create_object("CoinsPanel"), "CoinsText").add_component<engine::Text>();
        // A starting text that differs from a stored balance such as 1234, so a test can see the
        // panel being filled at level start.
        hudCoins->text = "0";

        // Templates are kept apart from the scene's own objects and serve as patterns for what the
        // level places.
        hornTemplate = &eng.templates().create_object("Horn");
        carTemplate = &eng.templates().create_object("Car");
        // The tag is how player() finds the vehicle once it has been placed.
        carTemplate->tag = "Player";
        carTemplate->add_component<engine::CarController>();
        make_car_sounds(*carTemplate);

        for (int c = 0; c < chapter_count; ++c) {
            GameObject& co = eng.create_object("Chapter" + std::to_string(c));
            auto& ch = co.add_component<game::ChapterScript>();
            // A different height for each chapter, 103 for chapter 3, shows whose setting reached
            // the minimap.
            ch.minimapHeight = 100 + c;
            // Chapter 4 is free roam and gets an empty level list, so handler(4, 0) has nothing to
            // return.
            const int n = c == 4 ? 0 : levels;
            for (int l = 0; l < n; ++l) {
                GameObject& lo =
                    eng.create_object("Level" + std::to_string(c) + "_" + std::to_string(l));
                // Switched off before its components are added, so that a level does not start by
                // itself while the scene is being built.
                lo.set_active(false);
                auto& lh = lo.add_component<game::LevelHandler>();
                // Chapter and level are both part of the text, as in "Objective 1.0", so a wrong
                // level shows up in the label.
                lh.mainObjective = "Objective " + std::to_string(c) + "." + std::to_string(l);
                lh.Cars.emplace_back(carTemplate);
                GameObject& start = child(eng, lo, "Start");
                // Each level starts one metre further along z, level 3 at z = 23, so the vehicle's
                // place tells which level was used.
                start.transform().set_position({10.0f, 0.0f, 20.0f + l});
                lh.PlayerPos = &start;
                lh.picDropTarget = &child(eng, lo, "Target");
                // The target, checkpoints and parking spot begin hidden, so a test can see which
                // of them the level turns on.
                lh.picDropTarget->set_active(false);
                lh.checkpointObject = &child(eng, lo, "Checkpoints");
                lh.checkpointObject->set_active(false);
                lh.parkingSpot = &child(eng, lo, "Parking");
                lh.parkingSpot->set_active(false);
                auto& call = lo.add_component<engine::AudioSource>();
                call.clip.name = "call";
                ch.levelArray.emplace_back(&lo);
            }
            chapters.push_back(&ch);
        }

        root = &eng.create_object("Controller");
        // The controller must stay inactive while its fields are filled in; if it woke here, it
        // would start with empty references and no chosen level.
        root->set_active(false);
        ctl = &root->add_component<Gameplay_Script_Handler>();
        ctl->gp_1 = gp1;
        ctl->gp_2 = gp2;
        ctl->gp_3 = gp3;
        ctl->hitDamageimg = damage;
        ctl->mapObject = mapObject;
        ctl->minimap = minimap;
        ctl->objective_dailoug = objective;
        ctl->loadingScreenObject = loading;
        ctl->pause_dailoug = pause;
        ctl->level_fail = fail;
        ctl->level_complete = complete;
        ctl->LevelCompleteCanvas = completeCanvas;
        ctl->starsController = stars;
        ctl->carCamera = carCamera;
        ctl->flyingCamera = flyCamera;
        ctl->ring = ring;
        ctl->fade_Image = fade;
        ctl->maparrow = mapArrow;
        ctl->Env = env;
        ctl->hotballoons = balloons;
        ctl->waterobj = water;
        ctl->CancelRidebtn = cancelBtn;
        ctl->rate_us_dialoug = rateUs;
        ctl->LetterTyping_Coins = coins;
        ctl->LevelNo = levelNo;
        ctl->nextLevelButton = nextButton;
        ctl->coinsText = hudCoins;
        ctl->doubleRewardButton = doubleReward;
        ctl->scoredeductionAnim = scoreAnim;
        ctl->parkingImage = parking;
        ctl->hornTemplate = hornTemplate;
        ctl->skybox = {engine::MaterialName{"sky_day"}, engine::MaterialName{"sky_dusk"}};
        // Added in the same order as the list above, so that a chapter number means the same
        // chapter to the controller and to the tests.
        for (auto* ch : chapters)
            ctl->chapters.emplace_back(ch);
    }

    // Builds the sounds among the templates too, so they belong to the vehicle pattern and not to
    // the running scene.
    static void make_car_sounds(GameObject& car) {
        // The sounds sit under one common parent, as authored vehicles have them.
        GameObject& sounds = car.engine().templates().create_object("Sounds");
        sounds.transform().set_parent(&car.transform(), false);
        GameObject& motor = car.engine().templates().create_object("Engine");
        motor.transform().set_parent(&sounds.transform(), false);
        auto& s = motor.add_component<engine::AudioSource>();
        s.clip.name = "engine";
    }

    // Chooses the chapter, level and vehicle, then opens the gameplay scene.
    void start(int chapter, int level, int car = 0) {
        // Chapter and vehicle are static and survive from one test to the next, so both are set on
        // each start; the level goes through the store instead.
        game::GameConstants::currentChapter = chapter;
        game::GameConstants::carNumber = car;
        f.store.set_int("Selected_level", level);
        // Has to come last: activation starts the controller, which needs the choices above to be
        // in place.
        root->set_active(true);
    }

    // No range check: the chapter must exist and have that level. It returns the handler of any
    // level, whether active or not.
    game::LevelHandler* handler(int chapter, int level) const {
        return chapters[static_cast<std::size_t>(chapter)]
            ->levelArray[static_cast<std::size_t>(level)]
            ->get_component<game::LevelHandler>();
    }
    // Looked up by tag on each call, so it follows what is in the scene at that moment; tests
    // check it for null before use.
    GameObject* player() const { return eng.find_with_tag("Player"); }
    float time_scale() const { return eng.time().time_scale; }
};

}  // namespace level_test

namespace level_test {

// The surviving sound manager with its four child sources (music, unused,
// effects, applause) and clips that the tests can count.
inline game::SoundManager_Script& make_sound_manager(testing_support::GameFixture& f) {
    for (const char* c : {"gp", "click", "coins", "complete", "fail"})
        f.add_clip(c);
    GameObject& o = f.eng.create_object("SoundManager");
    // Kept inactive until the sources and clips below are in place, so the manager does not start
    // half built.
    o.set_active(false);
    // The order of the children gives each source its role, so a new source must not be put
    // between them.
    for (int i = 0; i < 4; ++i)
        child(f.eng, o, "Source" + std::to_string(i)).add_component<engine::AudioSource>();
    auto& sm = o.add_component<game::SoundManager_Script>();
    sm.gpSound.name = "gp";
    sm.buttonClick.name = "click";
    sm.CoinsAdded.name = "coins";
    sm.levelComplete.name = "complete";
    sm.levelFail.name = "fail";
    // Only now may the manager start, with its four sources and five clip names set.
    o.set_active(true);
    return sm;
}

}  // namespace level_test
