// Rigid bodies: contacts, forces in the local frame, kinematic freeze and
// release, teleports, determinism, raycasts, bad authored values, registration.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using engine::BoxCollider;
using engine::ForceMode;
using engine::GameObject;
using engine::PlaneCollider;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vec3;
using physics_test::PhysicsFixture;

// Static, since it has no Rigidbody. Centred at y = -0.5 with a height of 1, so its top face lies
// at y = 0 and the heights tested below can be read straight from there.
GameObject& ground(PhysicsFixture& fx) {
    GameObject& g = fx.object("Ground", Vec3(0.0f, -0.5f, 0.0f));
    g.add_component<BoxCollider>().size = Vec3(50.0f, 1.0f, 50.0f);
    return g;
}

// A kinematic body whose collider sits on a child, as a car's chassis does:
// the queries' "ignore" must skip a body's colliders below it too.
struct KinematicCar {
    // Both members refer to objects created in the fixture's engine, so they must not be used
    // after that fixture is gone.
    Rigidbody& rb;
    GameObject& chassis;
};
KinematicCar kinematic_car(PhysicsFixture& fx, Vec3 at) {
    GameObject& car = fx.object("Car", at);
    auto& rb = car.add_component<Rigidbody>();
    rb.is_kinematic = true;
    GameObject& chassis = fx.eng.create_object("Chassis");
    // With false the child keeps its local pose, so the chassis takes up the car's own place and
    // its 1 m box is centred on `at`.
    chassis.transform().set_parent(&car.transform(), false);
    chassis.add_component<BoxCollider>();
    return {rb, chassis};
}

TEST(Contacts, StartOnLandingEndOnTakeOff) {
    PhysicsFixture fx;
    GameObject& g = ground(fx);
    fx.record(g);
    GameObject& ball = fx.object("Ball", Vec3(0.0f, 2.0f, 0.0f));
    auto& rb = ball.add_component<Rigidbody>();
    rb.mass = 2.0f;
    ball.add_component<SphereCollider>().radius = 0.5f;
    auto& rec = fx.record(ball);
    fx.step(10);
    EXPECT_TRUE(fx.events.empty());  // still falling
    fx.step(80);
    EXPECT_EQ(fx.count("start:Ball/Ground"), 1u);
    EXPECT_EQ(fx.count("start:Ground/Ball"), 1u);
    EXPECT_EQ(fx.count("end:Ball/Ground"), 0u);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    // What the ball heard: the ground, from below, hit while falling.
    EXPECT_EQ(rec.last_start.game_object, &g);
    // The ground has a collider but no Rigidbody, so the collision reports the object and no body.
    EXPECT_EQ(rec.last_start.rigidbody, nullptr);
    EXPECT_NEAR(rec.last_start.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(rec.last_start.point.y, 0.0f, 0.05f);
    // The sign shows whose velocity is told: the listener's relative to the other object. A 1.5 m
    // fall lands at about 5.4 m/s downward, well past the 3 m/s asked for.
    EXPECT_LT(rec.last_start.relative_velocity.y, -3.0f);

    // In ten steps the ball climbs about 1.4 m, to roughly y = 1.9. It is still rising then, so
    // the contact has ended once and cannot have started again.
    rb.set_velocity(Vec3(0.0f, 8.0f, 0.0f));
    fx.step(10);
    EXPECT_EQ(fx.count("end:Ball/Ground"), 1u);
    EXPECT_EQ(fx.count("end:Ground/Ball"), 1u);
    EXPECT_GT(ball.transform().position().y, 1.5f);
}

// A component that holds its body up with a force in the body's own frame.
class Hover : public engine::Component {
public:
    engine::Vec3 local_force{0.0f};
    void on_fixed_update() override {
        // A force lasts for one step only, so it has to be added again in every fixed update.
        // Without a Rigidbody this does nothing, which lets the test add the hover before the
        // body.
        if (auto* rb = get_component<Rigidbody>()) rb->add_relative_force(local_force);
    }
};

struct HoverCase {
    const char* name;
    float mass;
    float yaw;    // degrees; the body's up stays the world's up
    float pitch;  // degrees; tips the body's up away from the world's
    bool holds;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const HoverCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalForce : public ::testing::TestWithParam<HoverCase> {};

// The local force equals the weight, so a level body has no net force on it at 0.25 kg as at 1200
// kg. Yaw leaves the body's up axis alone and must change nothing, while the tipped case proves
// that the force really turns with the body.
TEST_P(LocalForce, UpwardLocalForceOfWeightHoldsLevelWhateverTheMass) {
    const HoverCase tc = GetParam();
    PhysicsFixture fx;
    GameObject& o = fx.object("Heli", Vec3(0.0f, 10.0f, 0.0f));
    o.transform().set_euler_angles(Vec3(tc.pitch, tc.yaw, 0.0f));
    o.add_component<Hover>().local_force = Vec3(0.0f, 9.81f * tc.mass, 0.0f);
    o.add_component<BoxCollider>();
    fx.step();  // the hover starts (physics-step callbacks begin after it)
    // The body comes only after the hover has started. Had it been there during that first step,
    // it would have fallen unsupported and picked up about 0.2 m/s, and with weight and force then
    // balanced it would have drifted some 0.4 m in two seconds, far outside the 1e-3 tolerance.
    auto& rb = o.add_component<Rigidbody>();
    rb.mass = tc.mass;
    rb.angular_drag = 0.0f;
    fx.step(100);  // two seconds
    const Vec3 p = o.transform().position();
    if (tc.holds) {
        EXPECT_NEAR(p.y, 10.0f, 1e-3f);
        EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 1e-3f);
    } else {
        // Tipped over: the force pushes sideways and gravity wins (~19.6 m in 2 s).
        EXPECT_LT(p.y, 9.0f);
        // A pitch of 90 degrees lays the body's up axis along the world's z, so the whole force
        // accelerates it that way at 9.81 m/s². The absolute value leaves open which of the two
        // directions it takes.
        EXPECT_GT(std::abs(p.z), 1.0f);
    }
}

// The generator turns each case's name into a part of the test name, so names must be unique
// within the suite and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Masses, LocalForce,
                         ::testing::Values(HoverCase{"Light", 0.25f, 0.0f, 0.0f, true},
                                           HoverCase{"One", 1.0f, 0.0f, 0.0f, true},
                                           HoverCase{"Car", 1200.0f, 0.0f, 0.0f, true},
                                           HoverCase{"Yawed", 80.0f, 135.0f, 0.0f, true},
                                           HoverCase{"Tipped", 80.0f, 0.0f, 90.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without gravity the velocities come from the added forces alone, so each one can be checked
// against its formula.
TEST(ForceModes, ImpulseAndVelocityChangeScaleWithMassAsNamed) {
    PhysicsFixture fx;
    fx.physics.set_gravity(Vec3(0.0f));
    GameObject& a = fx.object("A", Vec3(0.0f));
    auto& ra = a.add_component<Rigidbody>();
    ra.mass = 4.0f;
    ra.angular_drag = 0.0f;
    a.add_component<SphereCollider>();
    GameObject& b = fx.object("B", Vec3(10.0f, 0.0f, 0.0f));
    auto& rb = b.add_component<Rigidbody>();
    rb.mass = 4.0f;
    b.add_component<SphereCollider>();
    fx.step();
    ra.add_force(Vec3(8.0f, 0.0f, 0.0f), ForceMode::Impulse);         // 8 N s / 4 kg
    rb.add_force(Vec3(0.0f, 0.0f, 3.0f), ForceMode::VelocityChange);  // 3 m/s
    // Read with no step in between: an impulse and a velocity change act on the velocity at once,
    // whereas the continuous force added below shows only after a step. The mass divides the
    // impulse (8 / 4 = 2) but not the velocity change, which stays 3 on a body that is also 4 kg.
    EXPECT_NEAR(ra.velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().z, 3.0f, 1e-4f);
    // A continuous force of 40 N for one step of 0.02 s on 4 kg: + 0.2 m/s.
    ra.add_force(Vec3(40.0f, 0.0f, 0.0f));
    fx.step();
    EXPECT_NEAR(ra.velocity().x, 2.2f, 1e-4f);
    // Pending forces are spent by the step.
    fx.step();
    // Had the 40 N been kept for a second step, this would read 2.4.
    EXPECT_NEAR(ra.velocity().x, 2.2f, 1e-4f);
}

TEST(Kinematic, FreezesThenReleases) {
    PhysicsFixture fx;
    GameObject& o = fx.object("Car", Vec3(0.0f, 20.0f, 0.0f));
    auto& rb = o.add_component<Rigidbody>();
    o.add_component<BoxCollider>();
    // Half a second of free fall: about 1.3 m down and 4.9 m/s, so the body has a real speed to
    // lose when it is frozen.
    fx.step(25);
    const float falling_y = o.transform().position().y;
    EXPECT_LT(falling_y, 19.0f);
    EXPECT_LT(rb.velocity().y, -3.0f);

    // Freezing must drop the falling speed as well as stop the motion, hence the check for a
    // velocity of exactly zero below.
    rb.is_kinematic = true;
    fx.step(25);
    EXPECT_FLOAT_EQ(o.transform().position().y, falling_y);
    EXPECT_EQ(rb.velocity(), Vec3(0.0f));
    rb.add_force(Vec3(0.0f, 1000.0f, 0.0f), ForceMode::Impulse);  // ignored while frozen
    fx.step(5);
    EXPECT_FLOAT_EQ(o.transform().position().y, falling_y);
    // Moved by its transform only.
    o.transform().set_position(Vec3(5.0f, 30.0f, 0.0f));
    fx.step(5);
    EXPECT_EQ(o.transform().position(), Vec3(5.0f, 30.0f, 0.0f));

    // Half a second of falling from y = 30 ends near 28.7. Being below 29 also shows that the
    // impulse given while frozen was not stored up and let loose now, and the unchanged x shows
    // that the 5 m jump left no sideways speed behind.
    rb.is_kinematic = false;
    fx.step(25);
    EXPECT_LT(o.transform().position().y, 29.0f);
    EXPECT_NEAR(o.transform().position().x, 5.0f, 1e-4f);
}

// Gravity is off, so the box needs no floor and only the pusher can set it moving.
TEST(Kinematic, MovingBodyPushesADynamicOne) {
    PhysicsFixture fx;
    fx.physics.set_gravity(Vec3(0.0f));
    GameObject& pusher = fx.object("Pusher", Vec3(-2.0f, 0.0f, 0.0f));
    auto& pusher_body = pusher.add_component<Rigidbody>();
    pusher_body.is_kinematic = true;
    pusher.add_component<BoxCollider>();
    GameObject& box = fx.object("Box", Vec3(0.0f));
    box.add_component<Rigidbody>();
    box.add_component<BoxCollider>();
    fx.record(box);
    // The facing sides start 1 m apart (x = -1.5 and -0.5), so at 0.05 m a step they meet at about
    // k = 20. The first pass leaves the pusher where it already is, and the last puts it at x =
    // 0.45.
    for (int k = 0; k < 50; ++k) {
        pusher.transform().set_position(Vec3(-2.0f + 0.05f * static_cast<float>(k), 0.0f, 0.0f));
        fx.step();
    }
    EXPECT_EQ(fx.count("start:Box/Pusher"), 1u);
    // Moved 0.05 m per step: it reads (and pushes) at 2.5 m/s.
    EXPECT_NEAR(pusher_body.velocity().x, 2.5f, 0.01f);
    EXPECT_GT(box.transform().position().x, 0.3f);
}

TEST(Teleport, SettingTheTransformMovesADynamicBody) {
    PhysicsFixture fx;
    ground(fx);
    GameObject& o = fx.object("Crate", Vec3(0.0f, 0.5f, 0.0f));
    auto& rb = o.add_component<Rigidbody>();
    o.add_component<BoxCollider>();
    fx.step(20);
    // Written while the body is dynamic and awake, when the simulation moves the transform as
    // well. The outside write has to win over the simulated pose instead of being overwritten by
    // it.
    o.transform().set_position(Vec3(7.0f, 5.0f, -3.0f));
    fx.step();
    const Vec3 p = o.transform().position();
    EXPECT_NEAR(p.x, 7.0f, 1e-4f);
    EXPECT_NEAR(p.z, -3.0f, 1e-4f);
    EXPECT_LT(p.y, 5.0f);  // falling from the new place
    // One step of gravity from rest lowers the body by only 9.81 * 0.02 * 0.02, about 0.004 m, so
    // it must still be just under 5.
    EXPECT_GT(p.y, 4.9f);
    EXPECT_LT(rb.velocity().y, 0.0f);
}

// Every call builds its own fixture, so no state passes from one run to the next. The boxes differ
// in offset, angle and mass so that they topple and collide in an irregular way, where even a
// small difference between runs would tend to grow.
std::vector<Vec3> drop_stack() {
    PhysicsFixture fx;
    ground(fx);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 5; ++i) {
        // Centres are 1.1 m apart for 1 m boxes, each 0.1 m further along x, so the stack starts
        // almost touching and off balance. The top one, Box4, starts at y = 5.4.
        GameObject& o = fx.object("Box" + std::to_string(i),
                                  Vec3(0.1f * static_cast<float>(i), 1.0f + 1.1f * i, 0.0f));
        o.transform().set_euler_angles(Vec3(0.0f, 17.0f * static_cast<float>(i), 5.0f));
        auto& rb = o.add_component<Rigidbody>();
        rb.mass = 1.0f + static_cast<float>(i);
        o.add_component<BoxCollider>();
        boxes.push_back(&o);
    }
    boxes[0]->get_component<Rigidbody>()->set_angular_velocity(Vec3(0.0f, 3.0f, 1.0f));
    std::vector<Vec3> trail;
    for (int k = 0; k < 150; ++k) {
        fx.step();
        // Boxes are sampled in a fixed order, so sample i belongs to box i % 5 after step i / 5
        // (counted from zero), which helps in reading a reported mismatch. The last sample is
        // Box4's.
        for (GameObject* b : boxes)
            trail.push_back(b->transform().position());
    }
    return trail;
}

TEST(Determinism, SameInputsSameTrajectory) {
    const std::vector<Vec3> first = drop_stack();
    const std::vector<Vec3> second = drop_stack();
    // Must stop the test on a mismatch, because the loop indexes the second trail by the length of
    // the first.
    ASSERT_EQ(first.size(), second.size());
    // Compared exactly, with no tolerance: the promise is the same trajectory, not a similar one.
    // The check after the loop looks at Box4, which started at 5.4 and so must have come down to
    // be below 5.
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "differs at sample " << i;
    // And it really moved (a frozen world would pass the comparison too).
    EXPECT_LT(first.back().y, 5.0f);
}

TEST(Raycast, HitsSolidsSkipsTriggersUnlessAsked) {
    PhysicsFixture fx;
    GameObject& g = ground(fx);
    GameObject& vol = fx.object("Volume", Vec3(0.0f, 3.0f, 0.0f));
    auto& vb = vol.add_component<BoxCollider>();
    vb.is_trigger = true;
    // The car stands at x = 5, clear of the rays cast down at x = 0. Its chassis box tops out at y
    // = 1.5.
    auto [rb, chassis] = kinematic_car(fx, Vec3(5.0f, 1.0f, 0.0f));

    // The direction is 2 long on purpose: the distance must still come back in metres (10, from y
    // = 10 to the ground's top at 0) and not in multiples of the direction. The ray passes through
    // the trigger volume on its way.
    auto hit = fx.physics.raycast(Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, -2.0f, 0.0f), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->game_object(), &g);
    EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);

    engine::RaycastOptions with_triggers;
    with_triggers.hit_triggers = true;
    // The volume's top is at 3 + 0.5 = 3.5, so the same ray now stops after 6.5 m.
    hit =
        fx.physics.raycast(Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 100.0f, with_triggers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->game_object(), &vol);
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);

    // The child collider of a body, and the body's own ray passing through it.
    hit = fx.physics.raycast(Vec3(5.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->game_object(), &chassis);
    // The collider sits on the child, yet the hit names the Rigidbody of the parent that carries
    // it.
    EXPECT_EQ(hit->rigidbody, &rb);
    engine::RaycastOptions skip_self;
    skip_self.ignore = &rb;
    hit = fx.physics.raycast(Vec3(5.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 100.0f, skip_self);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->game_object(), &g);

    EXPECT_FALSE(fx.physics.raycast(Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), 100.0f));
    // Five metres down from y = 10 ends at y = 5, above both the volume and the ground.
    EXPECT_FALSE(fx.physics.raycast(Vec3(0.0f, 10.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 5.0f));
    EXPECT_FALSE(fx.physics.raycast(Vec3(0.0f), Vec3(0.0f), 5.0f));  // no direction
}

TEST(SphereCast, StopsTheSphereWhereItTouchesAndSkipsWhatTheRayWould) {
    PhysicsFixture fx;
    ground(fx);
    GameObject& post = fx.object("Post", Vec3(0.0f, 2.0f, 10.0f));
    post.add_component<BoxCollider>().size = Vec3(1.0f, 4.0f, 1.0f);  // faces at z 9.5
    GameObject& vol = fx.object("Volume", Vec3(0.0f, 2.0f, 5.0f));
    auto& vb = vol.add_component<BoxCollider>();
    vb.is_trigger = true;
    // The returned struct is a temporary, but its rb member is itself a reference to the
    // component, so binding to it does not dangle.
    Rigidbody& rb = kinematic_car(fx, Vec3(0.0f, 2.0f, 2.0f)).rb;
    engine::RaycastOptions skip_car;
    skip_car.ignore = &rb;
    const Vec3 from(0.0f, 2.0f, 0.0f);
    const Vec3 ahead(0.0f, 0.0f, 1.0f);

    // The car's chassis is in the way unless ignored; the trigger never is.
    auto hit = fx.physics.sphere_cast(from, 0.5f, ahead, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->rigidbody, &rb);
    EXPECT_NEAR(hit->distance, 1.0f, 0.02f);  // chassis face at 1.5, less the radius

    // The direction is 3 long and must not stretch the result. The reported distance is how far
    // the centre travels, 9.5 - 0.5 = 9, while the point lies on the post's face at z = 9.5. The
    // trigger at z = 5 is passed through.
    hit = fx.physics.sphere_cast(from, 0.5f, ahead * 3.0f, 20.0f, skip_car);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->game_object(), &post);
    EXPECT_NEAR(hit->distance, 9.0f, 0.02f);
    EXPECT_NEAR(hit->point.z, 9.5f, 0.02f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    // A ray 0.3 m beside the post misses it; a sphere of 0.5 m does not.
    const Vec3 beside(0.8f, 2.0f, 0.0f);
    // The post's side is at x = 0.5 and the ray runs at x = 0.8. The sphere reaches in to x = 0.3,
    // so it overlaps the post by 0.2 m as it arrives.
    EXPECT_FALSE(fx.physics.raycast(beside, ahead, 20.0f, skip_car));
    hit = fx.physics.sphere_cast(beside, 0.5f, ahead, 20.0f, skip_car);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->game_object(), &post);

    // After 8 m the front of the sphere is at z = 8.5, a metre before the post's face.
    EXPECT_FALSE(fx.physics.sphere_cast(from, 0.5f, ahead, 8.0f, skip_car));  // short of it
    // The car is not ignored in this call and the next and stands within their 8 m reach, so the
    // empty results come from the zero direction and the zero radius, not from a clear path.
    EXPECT_FALSE(fx.physics.sphere_cast(from, 0.5f, Vec3(0.0f), 8.0f));       // no direction
    EXPECT_FALSE(fx.physics.sphere_cast(from, 0.0f, ahead, 8.0f));            // no sphere
}

TEST(BadValues, BrokenShapeIsReportedByPathAndLeftOut) {
    // Declared before the fixture so that it is already listening when the world and its objects
    // are set up, and outlives them.
    engine::LogCapture log;
    PhysicsFixture fx;
    GameObject& level = fx.eng.create_object("Level");
    GameObject& floor = fx.eng.create_object("Floor");
    // The parent is there for the log check: the message must name the object by its path,
    // 'Level/Floor', and not just as 'Floor'.
    floor.transform().set_parent(&level.transform(), false);
    floor.transform().set_position(Vec3(0.0f, -0.5f, 0.0f));
    floor.add_component<BoxCollider>().size = Vec3(10.0f, -1.0f, 10.0f);
    GameObject& ball = fx.object("Ball", Vec3(0.0f, 1.0f, 0.0f));
    auto& rb = ball.add_component<Rigidbody>();
    rb.mass = -3.0f;
    ball.add_component<SphereCollider>();
    // One second of free fall takes the ball from y = 1 to about -4. The two errors are handled
    // differently: the floor's bad shape is left out of the world, while the ball with the bad
    // mass is reported but goes on being simulated.
    fx.step(50);
    EXPECT_TRUE(log.contains("'Level/Floor'"));
    EXPECT_TRUE(log.contains("size must be positive"));
    EXPECT_TRUE(log.contains("'Ball' Rigidbody: mass must be above 0"));
    EXPECT_LT(ball.transform().position().y, -2.0f);  // nothing to stop it
}

TEST(Ground, PlaneHoldsBodiesAtItsHeight) {
    PhysicsFixture fx;
    GameObject& g = fx.object("Ground", Vec3(0.0f, 2.0f, 0.0f));
    g.add_component<PlaneCollider>();
    GameObject& ball = fx.object("Ball", Vec3(3.0f, 6.0f, 0.0f));
    ball.add_component<Rigidbody>();
    ball.add_component<SphereCollider>().radius = 0.5f;
    // The 3.5 m drop takes about 0.85 s, so three seconds leave time to settle. The ball rests at
    // the plane's height plus its radius, 2 + 0.5, and it lands 3 m to the side of the plane's
    // object.
    fx.step(150);
    EXPECT_NEAR(ball.transform().position().y, 2.5f, 0.02f);
}

TEST(Registration, TypesAreFoundByTheirSceneNames) {
    PhysicsFixture fx;
    engine::register_physics_components(fx.eng.registry());
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider",
                             "DomeCollider", "PlaneCollider"}) {
        const engine::ComponentType* t = fx.eng.registry().find(name);
        ASSERT_NE(t, nullptr) << name;
        auto made = t->make();
        // Dereferencing gives the dynamic type of the made component, so this catches a name
        // registered with one type and a factory that builds another.
        EXPECT_EQ(t->type, std::type_index(typeid(*made))) << name;
    }
    GameObject& o = fx.object("Pad", Vec3(0.0f));
    auto& rb = o.add_component<Rigidbody>();
    EXPECT_EQ(rb.type_name(), "Rigidbody");
}

TEST(Lifetime, WorldGoingFirstLeavesComponentsHarmless) {
    // The plain engine fixture brings no physics world, so the test can create one in an inner
    // scope and destroy it while the engine and the object live on.
    testing_support::EngineFixture fx;
    GameObject& o = fx.eng.create_object("Box");
    {
        engine::PhysicsWorld world(fx.eng);
        EXPECT_EQ(engine::PhysicsWorld::of(fx.eng), &world);
        o.add_component<Rigidbody>();
        o.add_component<BoxCollider>();
        fx.step(3);
        EXPECT_EQ(world.body_count(), 1u);
        EXPECT_EQ(world.collider_count(), 1u);
    }
    EXPECT_EQ(engine::PhysicsWorld::of(fx.eng), nullptr);
    // Switching the object off and on takes its components through disabling and enabling with no
    // world left to leave or join. After that the body must still answer, with a velocity of zero.
    o.set_active(false);
    o.set_active(true);
    fx.step(3);
    EXPECT_EQ(o.get_component<Rigidbody>()->velocity(), Vec3(0.0f));
}

}  // namespace

namespace {

struct FreezeCase {
    const char* name;
    bool freeze;
};
void PrintTo(const FreezeCase& c, std::ostream* os) {
    *os << c.name;
}
class Constraints : public ::testing::TestWithParam<FreezeCase> {};

// The free case is the control: the same torque has to spin an unfrozen crate, or the frozen case
// would prove nothing.
TEST_P(Constraints, FrozenRotationIgnoresTorque) {
    const FreezeCase tc = GetParam();
    PhysicsFixture fx;
    fx.physics.set_gravity(Vec3(0.0f));
    GameObject& o = fx.object("Crate", Vec3(0.0f));
    auto& rb = o.add_component<Rigidbody>();
    rb.freeze_rotation_x = rb.freeze_rotation_y = rb.freeze_rotation_z = tc.freeze;
    o.add_component<BoxCollider>();
    fx.step();
    rb.add_torque(Vec3(0.0f, 5.0f, 0.0f), ForceMode::Impulse);
    fx.step(10);
    const float spin = glm::length(rb.angular_velocity());
    const float turned =
        engine::angle_between(o.transform().rotation(), engine::identity_rotation());
    if (tc.freeze) {
        // Exactly zero and not merely small: a frozen axis takes up none of the torque.
        EXPECT_EQ(spin, 0.0f);
        EXPECT_LT(turned, 1e-3f);
    } else {
        EXPECT_GT(spin, 1.0f);
        EXPECT_GT(turned, 5.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Freeze, Constraints,
                         ::testing::Values(FreezeCase{"Frozen", true}, FreezeCase{"Free", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* name;
    const char* type;
    const char* json;
    bool ok;
    const char* error_fragment;  // the field the error must name
};
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}
class SceneFields : public ::testing::TestWithParam<FieldCase> {};

// The component is made by the registry and never attached to an object, so this tests only the
// reading and writing of its fields.
TEST_P(SceneFields, AuthoredValuesLoadOrNameTheBadField) {
    const FieldCase tc = GetParam();
    PhysicsFixture fx;
    engine::register_physics_components(fx.eng.registry());
    const engine::ComponentType* type = fx.eng.registry().find(tc.type);
    ASSERT_NE(type, nullptr);
    auto c = type->make();
    std::string error;
    const nlohmann::json in = nlohmann::json::parse(tc.json);
    // The callback would resolve references to other objects. It refuses every one, which is
    // enough as long as no case here holds such a reference.
    const bool ok = engine::read_fields(
        *c, in, [](const nlohmann::json&, GameObject*&, std::string&) { return false; }, error);
    EXPECT_EQ(ok, tc.ok) << error;
    if (!tc.ok) {
        EXPECT_NE(error.find(tc.error_fragment), std::string::npos) << error;
        return;
    }
    // What was read comes back out the same.
    const nlohmann::json out = engine::write_fields(*c, [](GameObject*) { return nullptr; });
    // Walks the keys of the input only, so the component may write further fields at their
    // defaults. A key missing from the output makes at() throw, which fails the test.
    for (auto& [key, value] : in.items())
        EXPECT_EQ(out.at(key), value) << key;
}

// The fractions used here (0.25, 0.5, 1.5) are exact in binary, so they survive the trip through
// float and compare equal. A value such as 0.1 could come back slightly different.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneFields,
    ::testing::Values(
        FieldCase{"Capsule", "CapsuleCollider",
                  R"({"radius": 0.25, "height": 1.5, "direction": 2, "is_trigger": true})", true,
                  ""},
        FieldCase{"Body", "Rigidbody", R"({"mass": 1200.0, "is_kinematic": true, "drag": 0.5})",
                  true, ""},
        FieldCase{"BoxCenter", "BoxCollider",
                  R"({"size": [2.0, 1.0, 4.0], "center": [0.0, 0.5, 0.0]})", true, ""},
        FieldCase{"WrongType", "SphereCollider", R"({"radius": "big"})", false, "radius"},
        FieldCase{"Dome", "DomeCollider", R"({"radius": 0.5, "center": [0.0, -6.0, 0.0]})", true,
                  ""},
        FieldCase{"UnknownField", "Rigidbody", R"({"weight": 3})", false, "weight"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
