// Reaching one authored field or operation of a component by name.
#include <gtest/gtest.h>

#include "engine/core/field_access.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

// Puts a field one level down, inside Heli's "nested". Access by name covers a component's
// top-level fields, so "fly" on its own must not be found.
struct Inner {
    bool fly = false;
    void fields(engine::Fields& f) { f("fly", fly); }
};

// One field for each kind that can be reached by name, plus two that cannot: a nested struct and a
// list. resets and added are left out of fields(); they show what the operations did.
struct Heli : engine::Component {
    bool IsOnGround = false;
    int hits = 0;
    float EngineForce = 3;
    std::string label = "h";
    engine::Ref<engine::GameObject> Target;
    Inner nested;
    std::vector<int> speeds{1, 2};
    int resets = 0;
    int added = 0;
    void AnimationManager() { ++resets; }
    void Add(int n) { added += n; }
    void fields(engine::Fields& f) override {
        f("IsOnGround", IsOnGround);
        f("hits", hits);
        f("EngineForce", EngineForce);
        f("label", label);
        f("Target", Target);
        f("nested", nested);
        f("speeds", speeds);
    }
};

// A component type the registry has never heard of.
struct Unregistered : engine::Component {};

TEST(FieldAccess, ReadsAndWritesTopLevelFieldsOfTheRightKindOnly) {
    testing_support::EngineFixture f;
    auto& h = f.eng.create_object("heli").add_component<Heli>();
    auto& target = f.eng.create_object("target");

    EXPECT_TRUE(engine::write_field(h, "IsOnGround", true));
    EXPECT_TRUE(engine::write_field(h, "hits", std::int32_t{4}));
    // The field starts at 3, so writing zero is a visible change and shows that zero counts as a
    // value, not as nothing given.
    EXPECT_TRUE(engine::write_field(h, "EngineForce", 0.0f));
    EXPECT_TRUE(engine::write_field(h, "label", std::string("x")));
    EXPECT_TRUE(engine::write_field(h, "Target", &target));
    EXPECT_TRUE(h.IsOnGround);
    EXPECT_EQ(h.hits, 4);
    EXPECT_FLOAT_EQ(h.EngineForce, 0.0f);
    EXPECT_EQ(h.label, "x");
    EXPECT_EQ(h.Target.get(), &target);

    // The kind held on entry tells read_field what to look for, so v must start as an object
    // pointer, even a null one.
    engine::FieldValue v = static_cast<engine::GameObject*>(nullptr);
    ASSERT_TRUE(engine::read_field(h, "Target", v));
    EXPECT_EQ(std::get<engine::GameObject*>(v), &target);

    // value serves twice: it is what gets written, and its kind is what the read asks for.
    struct Miss {
        const char* name;
        engine::FieldValue value;
    };
    // In order: a float for a bool, a bool for an int, an unknown name, a name found only inside
    // "nested", and a single int for a list.
    for (const Miss& m : {Miss{"IsOnGround", 1.0f}, Miss{"hits", true}, Miss{"nope", true},
                          Miss{"fly", true}, Miss{"speeds", std::int32_t{3}}}) {
        EXPECT_FALSE(engine::write_field(h, m.name, m.value)) << m.name;
        engine::FieldValue out = m.value;
        EXPECT_FALSE(engine::read_field(h, m.name, out)) << m.name;
    }
    // A refused write must leave the field as it was, not half changed.
    EXPECT_FALSE(h.nested.fly);
    EXPECT_EQ(h.speeds, (std::vector<int>{1, 2}));
}

TEST(FieldAccess, OperationsByNameNeedTheRegisteredTypeAndTheRightArgument) {
    testing_support::EngineFixture f;
    // Operations belong to the registered type and are looked up by the name given to op(). The
    // type's own registered name need not match the C++ one.
    f.eng.registry()
        .add<Heli>("HelicopterController")
        .op("AnimationManager", &Heli::AnimationManager)
        .op("Add", &Heli::Add);
    auto& h = f.eng.create_object("heli").add_component<Heli>();
    EXPECT_TRUE(engine::call_operation(h, "AnimationManager"));
    EXPECT_TRUE(engine::call_operation(h, "Add", engine::OpArg{5}));
    EXPECT_FALSE(engine::call_operation(h, "Add"));  // needs an int
    // A surplus argument is refused just as a missing one is, not dropped.
    EXPECT_FALSE(engine::call_operation(h, "AnimationManager", engine::OpArg{1}));
    EXPECT_FALSE(engine::call_operation(h, "Missing"));
    // One accepted call each, so the refused calls did not run the method: added is 5 from the
    // single Add.
    EXPECT_EQ(h.resets, 1);
    EXPECT_EQ(h.added, 5);
    // Without a registry entry there are no operations to search, and the call reports false like
    // an unknown name.
    auto& unregistered = f.eng.create_object("m").add_component<Unregistered>();
    EXPECT_FALSE(engine::call_operation(unregistered, "AnimationManager"));
}

}  // namespace
