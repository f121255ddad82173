// Cloning objects from templates: children, components, fields and refs.
#include <gtest/gtest.h>

#include "tests/support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

// Door and Car give a clone its work: plain values to copy, and references that must either follow
// the copy or stay put. Door's angle is listed in fields() and is expected in the copy, while
// created_seen is left out of it and only tells whether on_create has run on this one instance.
struct Door : engine::Component {
    float angle = 0;
    bool created_seen = false;
    void on_create() override { created_seen = true; }
    void fields(engine::Fields& f) override { f("angle", angle); }
};

// Holds references of each sort: to an object and to a component within the template, to an object
// outside it, and a list that mixes the two.
struct Car : engine::Component {
    int speed = 0;
    engine::Ref<engine::GameObject> seat;   // inside the template
    engine::Ref<Door> door;                 // inside the template
    engine::Ref<engine::GameObject> world;  // outside it
    std::vector<engine::Ref<engine::GameObject>> wheels;
    void fields(engine::Fields& f) override {
        f("speed", speed);
        f("seat", seat);
        f("door", door);
        f("world", world);
        f("wheels", wheels);
    }
};

struct CloneTest : ::testing::Test {
    EngineFixture f;
    engine::GameObject* proto = nullptr;
    engine::GameObject* world = nullptr;

    // Builds Taxi > Body > {Seat, Door} among the templates, with Car on Taxi and World in the
    // ordinary scene. Seat and Door sit two levels down, so a clone that copied only direct
    // children would fail.
    void SetUp() override {
        f.eng.registry().add<Car>("Car");
        f.eng.registry().add<Door>("Door");
        world = &f.eng.create_object("World");
        proto = &f.eng.templates().create_object("Taxi");
        proto->tag = "Player";
        auto& body = f.eng.templates().create_object("Body");
        body.transform().set_parent(&proto->transform());
        auto& seat = f.eng.templates().create_object("Seat");
        seat.transform().set_parent(&body.transform());
        seat.transform().set_local_position({0.5f, 1, 0});
        auto& door = f.eng.templates().create_object("Door");
        door.transform().set_parent(&body.transform());
        // Sets the object's own flag, which is separate from the whole template being inactive in
        // the hierarchy.
        door.set_active(false);
        door.add_component<Door>().angle = 70;
        auto& car = proto->add_component<Car>();
        car.speed = 90;
        car.seat = &seat;
        car.door = door.get_component<Door>();
        car.world = world;
        car.wheels = {&seat, world};
    }
};

TEST_F(CloneTest, TemplatesAreInertUntilCloned) {
    // Nothing switched Taxi off: living among the templates is enough to make it inactive.
    EXPECT_FALSE(proto->active_in_hierarchy());
    EXPECT_EQ(f.eng.find("Taxi"), nullptr);
    EXPECT_FALSE(proto->get_component<Car>()->door->created_seen);
}

TEST_F(CloneTest, CopyHasChildrenComponentsAndFieldsWithRefsIntoTheCopy) {
    auto& copy = f.eng.instantiate(*proto, {5, 0, 7}, engine::euler(0, 90, 0));
    EXPECT_EQ(copy.name, "Taxi");
    EXPECT_EQ(copy.tag, "Player");
    EXPECT_TRUE(copy.active_in_hierarchy());
    EXPECT_EQ(copy.transform().position(), engine::Vec3(5, 0, 7));

    auto* car = copy.get_component<Car>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->speed, 90);
    ASSERT_TRUE(car->seat);
    // Seat is a grandchild of the copy's root, so this accepts any depth. A reference still aimed
    // at the template's Seat would fail, since that one hangs under proto.
    EXPECT_TRUE(car->seat->transform().is_child_of(copy.transform()));
    // The position and the 90 degree turn given to instantiate apply to the root alone; local
    // offsets below it stay as authored.
    EXPECT_EQ(car->seat->transform().local_position(), engine::Vec3(0.5f, 1, 0));
    ASSERT_TRUE(car->door);
    EXPECT_TRUE(car->door->game_object().transform().is_child_of(copy.transform()));
    EXPECT_FLOAT_EQ(car->door->angle, 70);
    EXPECT_FALSE(car->door->game_object().active_self());  // inactive flag copied
    EXPECT_EQ(car->world.get(), world);                    // outside refs stay
    ASSERT_EQ(car->wheels.size(), 2u);
    // Two references to one template object must meet again in one copied object, including when
    // one of them sits in a list.
    EXPECT_EQ(car->wheels[0].get(), car->seat.get());
    EXPECT_EQ(car->wheels[1].get(), world);
    // The template is untouched.
    EXPECT_EQ(proto->get_component<Car>()->seat->transform().root().game_object().name, "Taxi");
    EXPECT_FALSE(proto->active_in_hierarchy());
}

TEST_F(CloneTest, CopyUnderAParentJoinsItsScene) {
    auto& copy = f.eng.instantiate(*proto, &world->transform());
    EXPECT_EQ(copy.parent(), world);
    // No scene is passed in: the copy leaves the templates and takes the scene of its new parent.
    EXPECT_EQ(&copy.scene(), f.eng.active_scene());
    EXPECT_NE(f.eng.find("World/Taxi/Body/Seat"), nullptr);
}

}  // namespace
