// A rig's lens kept out of walls: in at once short of a wall between the pivot
// and where the lens wants to be, never nearer than its minimum, back out once
// the way is clear, and never shortened by the followed vehicle's own body.
#include <gtest/gtest.h>

#include "engine/vehicle/lens_clearance.hpp"
#include "tests/engine/vehicle/car_fixture.hpp"

namespace {

using engine::Vec3;
using vehicle_test::CarFixture;

// A rig on the car (as the flying camera rides on its helicopter) and its lens
// 12 m behind and 4 m above, looking on; the pivot is 2 m above the car.
struct LensFixture : CarFixture {
    engine::GameObject& rig = eng.create_object("Rig");
    engine::GameObject& lens = eng.create_object("Lens");
    engine::LensClearance* clearance = nullptr;
    const Vec3 authored{0.0f, 4.0f, -12.0f};

    LensFixture() {
        rig.transform().set_position(car->transform().position());
        lens.transform().set_parent(&rig.transform(), false);
        lens.transform().set_local_position(authored);
        clearance = &lens.add_component<engine::LensClearance>();
        clearance->ignore.reset(car);
        step();
    }
    Vec3 pivot() const { return rig.transform().position() + Vec3(0.0f, 2.0f, 0.0f); }
    float distance() const { return glm::length(lens.transform().position() - pivot()); }
    float wanted() const { return glm::length(authored - Vec3(0.0f, 2.0f, 0.0f)); }
    engine::GameObject& wall_at(float z) {
        engine::GameObject& wall = eng.create_object("Wall");
        wall.transform().set_position(Vec3(0.0f, 5.0f, z));
        wall.add_component<engine::BoxCollider>().size = Vec3(30.0f, 10.0f, 0.4f);
        return wall;
    }
};

TEST(LensClearance, StaysWhereAuthoredWithNothingInTheWay) {
    LensFixture f;
    f.step(5);
    EXPECT_NEAR(glm::length(f.lens.transform().local_position() - f.authored), 0.0f, 1e-4f);
}

TEST(LensClearance, AWallBetweenComesInAtOnceAndEasesBackOutOnceGone) {
    LensFixture f;
    engine::GameObject& wall = f.wall_at(-6.0f);
    f.step();
    // The wall's near face is at z = -5.8: the lens is in front of it.
    EXPECT_GT(f.lens.transform().position().z, -5.8f);
    EXPECT_LT(f.distance(), f.wanted() - 3.0f);
    wall.set_active(false);
    f.step();
    const float first = f.distance();
    EXPECT_LT(first, f.wanted() - 0.5f) << "eases out, does not jump";
    f.run_for(3.0);
    EXPECT_NEAR(glm::length(f.lens.transform().local_position() - f.authored), 0.0f, 1e-3f);
}

TEST(LensClearance, NeverNearerThanItsMinimumAndTheVehicleItselfIsNoWall) {
    LensFixture f;
    f.wall_at(-1.5f);  // right behind the car
    f.step();
    EXPECT_NEAR(f.distance(), f.clearance->min_distance, 0.05f);

    // A rig 6 m ahead of the car with its lens 12 m back at the rig's height:
    // the sweep from the pivot passes through the car's own box, which only
    // shortens it when the car is not the one ignored.
    LensFixture g;
    g.rig.transform().set_position(g.car->transform().position() + Vec3(0.0f, 0.0f, 6.0f));
    g.lens.transform().set_local_position(Vec3(0.0f, 0.0f, -12.0f));
    g.clearance->on_start();  // authored anew
    g.step();
    EXPECT_NEAR(g.lens.transform().position().z, g.car->transform().position().z - 6.0f, 1e-3f)
        << "the car it follows is no wall";
    g.clearance->ignore.reset(nullptr);
    g.step();
    // Any other body in the way is one: the lens stops on the car's roof, short
    // of the car's middle.
    EXPECT_GT(g.lens.transform().position().z, g.car->transform().position().z + 1.0f);
}

}  // namespace
