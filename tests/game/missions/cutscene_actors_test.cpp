// The cutscene's actors: the chosen vehicle's copy under the object the
// cutscene moves (its wheels turning on a path, its animation in the stunt
// chapters), the straight-ahead mover under the time scale, and the driver
// figure of a vehicle model that shows only where the level has a driver.
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/anim/path_mover.hpp"
#include "game/missions/CutsceneAnim.hpp"
#include "game/missions/CutsceneCarMatcher.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/vehicles/DriverHandler.hpp"
#include "game/vehicles/TyreRotator.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

struct CutsceneActors : missions_test::MissionScene {
    // A cutscene model per vehicle number, as the content writes them: a
    // TyreRotator on the root turning the two wheels, and an animator
    // switched off that only the stunt chapters play.
    std::vector<GameObject*> models;

    CutsceneActors() {
        for (const char* name : {"TaxiCutscene", "SedanCutscene", "VanCutscene"}) {
            GameObject& m = eng.templates().create_object(name);
            auto& rotator = m.add_component<game::TyreRotator>();
            for (const char* wheel : {"Front", "Rear"}) {
                GameObject& w = eng.templates().create_object(wheel);
                w.transform().set_parent(&m.transform(), false);
                rotator.tyres.emplace_back(&w);
            }
            GameObject& bodywork = eng.templates().create_object("Bodywork");
            bodywork.transform().set_parent(&m.transform(), false);
            bodywork.add_component<engine::Animator>().set_enabled(false);
            models.push_back(&m);
        }
    }

    // A cutscene part (inactive) holding the moved object, with or without a
    // path mover, and the matcher on the part.
    struct Part {
        GameObject* part = nullptr;
        GameObject* spline = nullptr;
        game::CutsceneCarMatcher* matcher = nullptr;
    };
    Part part(bool path_mover) {
        Part p;
        p.part = &object("LimoPart", false);
        p.spline = &object("CarPath", true, p.part);
        if (path_mover) {
            auto& mover = p.spline->add_component<engine::PathMover>();
            mover.points = {Vec3(0, 0, 0), Vec3(0, 0, 40)};
            mover.speed = 4.0f;
        }
        p.matcher = &p.part->add_component<game::CutsceneCarMatcher>();
        p.matcher->splineObject.reset(p.spline);
        for (GameObject* m : models)
            p.matcher->carTemplates.emplace_back(m);
        return p;
    }

    static float turned(const GameObject& tyre, const engine::Quat& from) {
        return engine::angle_between(tyre.transform().local_rotation(), from);
    }
};

TEST_F(CutsceneActors, TheChosenVehicleAppearsUnderTheMovedObject) {
    struct Case {
        int chapter;
        int car;
        bool path_mover;
        const char* shown;
        bool wheels_turn;
        bool animates;  // only the stunt chapters switch the copy's animator on
    } cases[] = {
        {0, 1, true, "SedanCutscene", true, false},
        {1, 2, true, "VanCutscene", true, false},
        {3, 0, true, "TaxiCutscene", true, true},
        {5, 2, false, "VanCutscene", false, true},
        {2, 1, false, "SedanCutscene", false, false},
        // A vehicle number without a model shows the first one, as the level
        // set-up then spawns the first vehicle.
        {0, 7, true, "TaxiCutscene", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("chapter ") + std::to_string(k.chapter) + ", vehicle " +
                     std::to_string(k.car));
        game::GameConstants::currentChapter = k.chapter;
        game::GameConstants::carNumber = k.car;
        Part p = part(k.path_mover);
        EXPECT_EQ(p.matcher->last_copy(), nullptr);
        p.part->set_active(true);
        GameObject* copy = p.matcher->last_copy();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(p.matcher->carNumber, k.car);
        EXPECT_EQ(copy->name, k.shown);
        EXPECT_EQ(copy->parent(), p.spline);
        EXPECT_TRUE(copy->active_in_hierarchy());
        EXPECT_EQ(copy->get_component<game::TyreRotator>()->isRotating, k.wheels_turn);
        EXPECT_EQ(copy->child(2)->get_component<engine::Animator>()->enabled(), k.animates);
        // The model itself is left as authored.
        EXPECT_FALSE(models[0]->get_component<game::TyreRotator>()->isRotating);
        EXPECT_FALSE(models[0]->child(2)->get_component<engine::Animator>()->enabled());
        p.part->set_active(false);
    }
}

TEST_F(CutsceneActors, WheelsSpinAPhysicsStepWhileAPathMoverCarriesTheCopy) {
    game::GameConstants::currentChapter = 0;
    game::GameConstants::carNumber = 1;
    struct Case {
        bool path_mover;
        float degrees_a_step;
    } cases[] = {{true, game::TyreRotator::kDegreesPerStep}, {false, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path_mover ? "on a path mover" : "without a path mover");
        Part p = part(k.path_mover);
        p.part->set_active(true);
        GameObject& copy = *p.matcher->last_copy();
        const Vec3 start = copy.transform().position();
        GameObject& front = *copy.child(0);
        step();  // the copy's components start; physics steps reach them from the next frame
        const engine::Quat before = front.transform().local_rotation();
        step();  // dt is one physics step
        EXPECT_NEAR(turned(front, before), k.degrees_a_step, 0.01f);
        const engine::Quat after_one = front.transform().local_rotation();
        step();
        EXPECT_NEAR(turned(front, after_one), k.degrees_a_step, 0.01f);
        // The path carries the copy along; without a mover it stands.
        run_real(1.0);
        EXPECT_EQ(glm::length(copy.transform().position() - start) > 1.0f, k.path_mover);
        p.part->set_active(false);
    }
}

TEST_F(CutsceneActors, EachEnablingSpawnsOneMoreCopy) {
    game::GameConstants::currentChapter = 1;
    game::GameConstants::carNumber = 0;
    Part p = part(true);
    p.part->set_active(true);
    p.part->set_active(false);
    p.part->set_active(true);
    EXPECT_EQ(p.spline->children().size(), 2u);
}

TEST_F(CutsceneActors, WithNoModelOrNoMovedObjectNothingIsSpawned) {
    game::GameConstants::carNumber = 0;
    Part no_models = part(true);
    no_models.matcher->carTemplates.clear();
    no_models.part->set_active(true);
    EXPECT_EQ(no_models.matcher->last_copy(), nullptr);
    EXPECT_TRUE(no_models.spline->children().empty());

    Part no_spline = part(true);
    no_spline.matcher->splineObject.reset();
    no_spline.part->set_active(true);
    EXPECT_EQ(no_spline.matcher->last_copy(), nullptr);
    EXPECT_TRUE(no_spline.part->children().front()->children().empty());
}

TEST_F(CutsceneActors, CutsceneAnimMovesAlongItsOwnForwardWithTheTimeScale) {
    struct Case {
        float time_scale;
        float speed;  // AnimSpeed; 0 keeps the default
        float yaw;    // the actor's heading
        Vec3 per_second;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, Vec3(0, 0, 2)},     // the default: 2 units a second ahead
        {0.5f, 0.0f, 0.0f, Vec3(0, 0, 1)},     // slow motion halves it
        {0.0f, 0.0f, 0.0f, Vec3(0, 0, 0)},     // a paused game holds it
        {1.0f, 6.0f, 90.0f, Vec3(6, 0, 0)},    // turned right, it goes along +X
        {2.0f, 3.0f, 180.0f, Vec3(0, 0, -6)},  // time scale 2, turned round
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("time scale " + std::to_string(k.time_scale) + ", yaw " +
                     std::to_string(k.yaw));
        GameObject& actor = object("Walker", false);
        actor.transform().set_position(Vec3(10, 0, 10));
        actor.transform().set_euler_angles(Vec3(0, k.yaw, 0));
        auto& anim = actor.add_component<game::CutsceneAnim>();
        EXPECT_FLOAT_EQ(anim.AnimSpeed, 2.0f);
        if (k.speed > 0) anim.AnimSpeed = k.speed;
        actor.set_active(true);
        eng.set_time_scale(k.time_scale);
        const Vec3 from = actor.transform().position();
        run_real(2.0);
        const Vec3 moved = actor.transform().position() - from;
        EXPECT_NEAR(moved.x, 2.0f * k.per_second.x, 0.01f);
        EXPECT_NEAR(moved.y, 0.0f, 0.01f);
        EXPECT_NEAR(moved.z, 2.0f * k.per_second.z, 0.01f);
        actor.set_active(false);
    }
    eng.set_time_scale(1.0f);
}

// The driver figure's rule: a driver only in chapter 0 with one of the first
// four vehicles (the level's isDriver, worked out as the level starts); in
// every other case the figure hides whenever it becomes enabled.
TEST_F(CutsceneActors, TheDriverFigureShowsOnlyInChapterZeroWithTheFirstFourVehicles) {
    struct Case {
        int chapter;
        int car;
        bool shown;
    } cases[] = {{0, 0, true},  {0, 3, true},  {0, 4, false}, {0, 5, false},
                 {1, 0, false}, {2, 1, false}, {3, 2, false}, {5, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("chapter ") + std::to_string(k.chapter) + ", vehicle " +
                     std::to_string(k.car));
        game::GameConstants::carNumber = k.car;
        missions_test::Controller c = controller(k.chapter);
        step();  // the level handler starts and works out isDriver
        EXPECT_EQ(c.level_handler->isDriver, k.shown);
        GameObject& car = object("PlayerCar");
        GameObject& driver = object("Driver", false, &car);
        driver.add_component<game::DriverHandler>();
        driver.set_active(true);
        EXPECT_EQ(driver.active_self(), k.shown);
        // Shown again by hand, it hides again as it is enabled.
        car.set_active(false);
        driver.set_active(true);
        car.set_active(true);
        EXPECT_EQ(driver.active_self(), k.shown);
        c.level->set_active(false);
    }
}

}  // namespace
