// The vehicle models' helpers: wheels that spin on a cutscene's path and the
// driver figure that shows only where the level has a driver.
#include <gtest/gtest.h>

#include "game/vehicles/DriverHandler.hpp"
#include "game/vehicles/TyreRotator.hpp"
#include "tests/game/missions/mission_scene.hpp"

namespace {

using engine::GameObject;
using engine::Vec3;

using ModelParts = missions_test::MissionScene;

// Puts each helper on newly made scene objects and reads the outcome from their rotations and
// active flags. The tyre test uses the same car standing and then rotating. The driver tests add
// the component while the figure is inactive, so that activating it is what sets the component
// going.
TEST_F(ModelParts, TyresTurnTwentyFiveDegreesAPhysicsStepOnlyWhileRotating) {
    GameObject& car = object("CutsceneCar");
    GameObject& front = object("Front", true, &car);
    GameObject& rear = object("Rear", true, &car);
    rear.transform().set_local_euler_angles(Vec3(0, 0, 90));  // a tyre lying on its side
    auto& rotator = car.add_component<game::TyreRotator>();
    rotator.tyres = {engine::Ref<GameObject>(&front), engine::Ref<GameObject>(&rear)};
    const engine::Quat front0 = front.transform().local_rotation();
    const engine::Quat rear0 = rear.transform().local_rotation();

    // isRotating has not been set yet, so its default must keep the tyres still.
    run_real(0.5);  // standing: nothing turns
    EXPECT_LT(engine::angle_between(front.transform().local_rotation(), front0), 1e-3f);

    rotator.isRotating = true;
    const std::int64_t steps0 = eng.time().frame;
    step();
    // A frame may fall short of a whole physics step, so this goes on until the front tyre has
    // moved, for three frames at most. Stopping at the first turn matters: a second one would make
    // 50 degrees.
    while (engine::angle_between(front.transform().local_rotation(), front0) < 1.0f &&
           eng.time().frame - steps0 < 3)
        step();
    // One step: each tyre turned 25 degrees about its own x axis.
    EXPECT_NEAR(engine::angle_between(front.transform().local_rotation(), front0), 25.0f, 0.01f);
    EXPECT_NEAR(engine::angle_between(rear.transform().local_rotation(), rear0), 25.0f, 0.01f);
    // Multiplying on the right turns the tyre about its own x axis; the other order would use the
    // car's, which differs for a tyre on its side.
    const engine::Quat want_rear = rear0 * engine::euler(25.0f, 0.0f, 0.0f);
    EXPECT_LT(engine::angle_between(rear.transform().local_rotation(), want_rear), 0.01f);
}

TEST_F(ModelParts, TheDriverFigureHidesWhereTheLevelHasNoDriver) {
    struct Case {
        bool isDriver;
        bool shown;
    } cases[] = {{true, true}, {false, false}};
    missions_test::Controller c = controller(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.isDriver);
        c.level_handler->isDriver = k.isDriver;
        GameObject& driver = object("Driver", false);
        driver.add_component<game::DriverHandler>();
        driver.set_active(true);
        // No frame runs after set_active(true), so the hiding has to happen within that call.
        EXPECT_EQ(driver.active_self(), k.shown);
    }
}

// No controller is made here, so the component finds no level to ask and must leave the figure
// showing.
TEST_F(ModelParts, OutsideALevelTheDriverFigureIsLeftAsItIs) {
    GameObject& driver = object("Driver", false);
    driver.add_component<game::DriverHandler>();
    driver.set_active(true);
    EXPECT_TRUE(driver.active_self());
}

}  // namespace
