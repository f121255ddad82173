// Authored settings: a write of any of them, after many steps in which none
// was written (the world no longer reads them then), takes effect at the very
// next step, written in code or through the fields (scene files, the console).
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/core/serialize.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using engine::Authored;
using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::DomeCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vec3;
using physics_test::PhysicsFixture;

// A vector setting is written whole; its parts can be read, never written.
template <class A>
concept PartWritable = requires(A a) {
    a->x = 1.0f;
};
template <class A>
concept PartWritableByGet = requires(A a) {
    a.get().x = 1.0f;
};
template <class A>
concept WholeWritable = requires(A a) {
    a = Vec3(1.0f);
};
static_assert(!PartWritable<Authored<Vec3>>);
static_assert(!PartWritableByGet<Authored<Vec3>>);
static_assert(WholeWritable<Authored<Vec3>>);

// 150 steps of 0.02 s: past the 2 s after which a still body falls asleep.
constexpr int kQuietSteps = 150;

struct Scene {
    PhysicsFixture fx;
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;
};

// A static wall at the origin (1 m cube, its events recorded) and a kinematic
// probe at x = 2 carrying `C`, a trigger unless `trigger` is false. The probe
// reaches the wall once a setting makes its shape reach below x = 0.5.
template <class C>
C& probe(Scene& s, bool trigger = true, Vec3 at = Vec3(2.0f, 0.0f, 0.0f)) {
    GameObject& wall = s.fx.object("Wall", Vec3(0.0f));
    wall.add_component<BoxCollider>();
    s.fx.record(wall);
    GameObject& o = s.fx.object("Probe", at);
    s.body = &o.add_component<Rigidbody>();
    s.body->is_kinematic = true;
    C& c = o.add_component<C>();
    c.is_trigger = trigger;
    s.collider = &c;
    return c;
}
bool probe_met_wall(Scene& s) {
    return s.fx.count("enter:Wall/Probe") == 1;
}

// A dynamic 1 m box resting on a static floor (asleep after the quiet steps).
void resting_box(Scene& s) {
    GameObject& floor = s.fx.object("Floor", Vec3(0.0f, -0.5f, 0.0f));
    floor.add_component<BoxCollider>().size = Vec3(20.0f, 1.0f, 20.0f);
    GameObject& o = s.fx.object("Box", Vec3(0.0f, 0.5f, 0.0f));
    s.body = &o.add_component<Rigidbody>();
    s.collider = &o.add_component<BoxCollider>();
}
// A dynamic 1 m box in the air, held there by `hold`.
void floating_box(Scene& s, const std::function<void(Rigidbody&)>& hold) {
    GameObject& o = s.fx.object("Box", Vec3(0.0f, 10.0f, 0.0f));
    s.body = &o.add_component<Rigidbody>();
    hold(*s.body);
    s.collider = &o.add_component<BoxCollider>();
}
bool fell(Scene& s) {
    return s.body->transform().position().y < 10.0f - 1e-4f;
}
btRigidBody& bullet(Scene& s) {
    btRigidBody* b = s.fx.physics.bullet_body(*s.body);
    EXPECT_NE(b, nullptr);
    return *b;
}
// Moving (or turning) in no gravity with no drag: never asleep.
void drifting_box(Scene& s) {
    s.fx.physics.set_gravity(Vec3(0.0f));
    GameObject& o = s.fx.object("Box", Vec3(0.0f));
    s.body = &o.add_component<Rigidbody>();
    s.body->angular_drag = 0.0f;
    s.collider = &o.add_component<BoxCollider>();
    s.body->set_velocity(Vec3(5.0f, 0.0f, 0.0f));
    s.body->set_angular_velocity(Vec3(0.0f, 5.0f, 0.0f));
}

struct Edit {
    const char* name;
    std::function<void(Scene&)> build;
    std::function<void(Scene&)> write;     // in code
    const char* field;                     // the same write through the fields ...
    const char* json;                      // ... of this value
    bool on_body;                          // of the body (else of the collider)
    std::function<bool(Scene&)> happened;  // false before the write, true after
};

void PrintTo(const Edit& e, std::ostream* os) {
    *os << e.name;
}

const Edit kEdits[] = {
    {"IsTrigger", [](Scene& s) { probe<BoxCollider>(s, false, Vec3(0.9f, 0.0f, 0.0f)); },
     [](Scene& s) { s.collider->is_trigger = true; }, "is_trigger", "true", false, probe_met_wall},
    {"BoxSize", [](Scene& s) { probe<BoxCollider>(s).size = Vec3(0.5f); },
     [](Scene& s) { static_cast<BoxCollider*>(s.collider)->size = Vec3(4.0f); }, "size",
     "[4.0, 4.0, 4.0]", false, probe_met_wall},
    {"Center", [](Scene& s) { probe<BoxCollider>(s).size = Vec3(0.5f); },
     [](Scene& s) { s.collider->center = Vec3(-1.5f, 0.0f, 0.0f); }, "center", "[-1.5, 0.0, 0.0]",
     false, probe_met_wall},
    {"SphereRadius", [](Scene& s) { probe<SphereCollider>(s).radius = 0.25f; },
     [](Scene& s) { static_cast<SphereCollider*>(s.collider)->radius = 2.0f; }, "radius", "2.0",
     false, probe_met_wall},
    {"CapsuleRadius",
     [](Scene& s) {
         auto& c = probe<CapsuleCollider>(s);
         c.radius = 0.25f;
         c.height = 1.0f;
     },
     [](Scene& s) { static_cast<CapsuleCollider*>(s.collider)->radius = 2.0f; }, "radius", "2.0",
     false, probe_met_wall},
    {"CapsuleHeight",
     [](Scene& s) {
         auto& c = probe<CapsuleCollider>(s);
         c.radius = 0.25f;
         c.height = 0.5f;
         c.direction = 0;
     },
     [](Scene& s) { static_cast<CapsuleCollider*>(s.collider)->height = 4.0f; }, "height", "4.0",
     false, probe_met_wall},
    {"CapsuleDirection",
     [](Scene& s) {
         auto& c = probe<CapsuleCollider>(s);
         c.radius = 0.25f;
         c.height = 4.0f;
     },
     [](Scene& s) { static_cast<CapsuleCollider*>(s.collider)->direction = 0; }, "direction", "0",
     false, probe_met_wall},
    {"DomeRadius", [](Scene& s) { probe<DomeCollider>(s).radius = 0.25f; },
     [](Scene& s) { static_cast<DomeCollider*>(s.collider)->radius = 3.0f; }, "radius", "3.0",
     false, probe_met_wall},
    {"Friction", resting_box, [](Scene& s) { s.collider->friction = 0.9f; }, "friction", "0.9",
     false, [](Scene& s) { return bullet(s).getFriction() == 0.9f; }},
    {"Bounciness", resting_box, [](Scene& s) { s.collider->bounciness = 0.75f; }, "bounciness",
     "0.75", false, [](Scene& s) { return bullet(s).getRestitution() == 0.75f; }},
    {"Mass", resting_box, [](Scene& s) { s.body->mass = 4.0f; }, "mass", "4.0", true,
     [](Scene& s) { return bullet(s).getInvMass() == 0.25f; }},
    {"ToKinematic", resting_box, [](Scene& s) { s.body->is_kinematic = true; }, "is_kinematic",
     "true", true, [](Scene& s) { return bullet(s).isKinematicObject(); }},
    {"ToDynamic", [](Scene& s) { floating_box(s, [](Rigidbody& b) { b.is_kinematic = true; }); },
     [](Scene& s) { s.body->is_kinematic = false; }, "is_kinematic", "false", true, fell},
    {"UseGravity", [](Scene& s) { floating_box(s, [](Rigidbody& b) { b.use_gravity = false; }); },
     [](Scene& s) { s.body->use_gravity = true; }, "use_gravity", "true", true, fell},
    {"FreezePositionY",
     [](Scene& s) { floating_box(s, [](Rigidbody& b) { b.freeze_position_y = true; }); },
     [](Scene& s) { s.body->freeze_position_y = false; }, "freeze_position_y", "false", true, fell},
    {"FreezeRotationX", resting_box, [](Scene& s) { s.body->freeze_rotation_x = true; },
     "freeze_rotation_x", "true", true,
     [](Scene& s) { return bullet(s).getAngularFactor() == btVector3(0, 1, 1); }},
    {"FreezeRotationZ", resting_box, [](Scene& s) { s.body->freeze_rotation_z = true; },
     "freeze_rotation_z", "true", true,
     [](Scene& s) { return bullet(s).getAngularFactor() == btVector3(1, 1, 0); }},
    {"Drag", drifting_box, [](Scene& s) { s.body->drag = 10.0f; }, "drag", "10.0", true,
     [](Scene& s) { return s.body->velocity().x < 4.9f; }},
    {"AngularDrag", drifting_box, [](Scene& s) { s.body->angular_drag = 10.0f; }, "angular_drag",
     "10.0", true, [](Scene& s) { return s.body->angular_velocity().y < 4.9f; }},
};

class AuthoredEdit : public ::testing::TestWithParam<Edit> {};

TEST_P(AuthoredEdit, TakesEffectAtTheNextStepAfterManyQuietOnes) {
    const Edit& e = GetParam();
    for (const bool through_fields : {false, true}) {
        SCOPED_TRACE(through_fields ? "through the fields" : "in code");
        Scene s;
        e.build(s);
        s.fx.step(kQuietSteps);
        ASSERT_FALSE(e.happened(s)) << "before the write";
        if (through_fields) {
            engine::Component& target =
                e.on_body ? static_cast<engine::Component&>(*s.body) : *s.collider;
            nlohmann::json data;
            data[e.field] = nlohmann::json::parse(e.json);
            std::string error;
            ASSERT_TRUE(engine::read_fields(
                target, data,
                [](const nlohmann::json&, GameObject*&, std::string&) { return false; }, error))
                << error;
        } else {
            e.write(s);
        }
        s.fx.step();
        EXPECT_TRUE(e.happened(s)) << "at the step after the write";
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, AuthoredEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading the settings (a scene dump) or loading the values they already have
// writes nothing, so the world is not sent to look at every collider.
TEST(AuthoredWrites, ReadsAndSameValuesAreNotWrites) {
    BoxCollider box;
    const std::uint64_t before = engine::authored_writes();
    const nlohmann::json dumped = engine::write_fields(box, [](GameObject*) { return nullptr; });
    std::string error;
    ASSERT_TRUE(engine::read_fields(
        box, dumped, [](const nlohmann::json&, GameObject*&, std::string&) { return false; },
        error))
        << error;
    const Vec3 size = box.size;
    EXPECT_EQ(size, Vec3(1.0f));
    EXPECT_EQ(engine::authored_writes(), before);
    box.size = Vec3(2.0f, 1.0f, 1.0f);
    EXPECT_EQ(engine::authored_writes(), before + 1);
    EXPECT_EQ(box.size->x, 2.0f);
}

}  // namespace
