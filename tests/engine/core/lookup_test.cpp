// Lookups by type keep what a walk found until the structure changes: after
// every kind of change they must find what a fresh walk over the objects does.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

// Checks that lookups by component type agree with a plain reckoning made on the spot. The
// TypeMatch tests hold as_component and the type numbers against dynamic_cast and typeid. The
// TypeLookup test builds a Tree, looks Mark up once so that an answer is kept, runs one
// LookupCase's change, then compares the lookup with walked(), at once and again after a frame.
// Several cases look up once more midway, so that their last step by itself has to make the kept
// answer stale. A new kind of change goes in as one more LookupCase.
struct Mark : engine::Component {
    int id = 0;
    void fields(engine::Fields& f) override { f("id", id); }
};
struct Other : engine::Component {};
// Turns itself off as it is made: no enable runs for it.
struct ShyMark : Mark {
    void on_create() override { set_enabled(false); }
};

struct FinalMark final : Mark {};

// Lookups by type go by each component's type number, with one kept answer
// per type to whether it is a T: they must answer as a cast does for the type
// itself, a base, a derived, an unrelated and a final type, on the first ask
// and on every later one (which reads the kept answers).
TEST(TypeMatch, AnswersAsACastDoes) {
    EngineFixture f;
    engine::GameObject& o = f.eng.create_object("o");
    FinalMark loose;  // on no object: no type number yet
    const std::vector<engine::Component*> made = {
        &o.add_component<Mark>(), &o.add_component<ShyMark>(), &o.add_component<Other>(),
        &o.add_component<FinalMark>(), &loose};
    // Round 0 asks for the first time and round 1 asks the same again, so a wrong answer kept in
    // round 0 shows up in round 1.
    for (int round = 0; round < 2; ++round) {
        for (engine::Component* c : made) {
            SCOPED_TRACE(std::string(typeid(*c).name()) + " round " + std::to_string(round));
            // Compares pointers, so both a missed match and a false one fail: for the Other
            // component both sides must be null, for a ShyMark both must give its Mark base.
            EXPECT_EQ(engine::as_component<Mark>(c), dynamic_cast<Mark*>(c));
            EXPECT_EQ(engine::as_component<ShyMark>(c), dynamic_cast<ShyMark*>(c));
            EXPECT_EQ(engine::as_component<Other>(c), dynamic_cast<Other*>(c));
            EXPECT_EQ(engine::as_component<FinalMark>(c), dynamic_cast<FinalMark*>(c));
            EXPECT_EQ(engine::as_component<engine::Component>(c), c);
        }
    }
    // In the order they were added, derived types included. The ShyMark at index 1 has turned
    // itself off and is still listed: being disabled does not hide a component from lookups by
    // type. The loose FinalMark is on no object, so it is absent.
    EXPECT_EQ(o.get_components<Mark>(),
              (std::vector<Mark*>{static_cast<Mark*>(made[0]), static_cast<Mark*>(made[1]),
                                  static_cast<Mark*>(made[3])}));
    EXPECT_EQ(o.get_component<FinalMark>(), made[3]);
}

TEST(TypeMatch, OneNumberPerType) {
    const std::uint32_t mark = engine::detail::component_type_id(typeid(Mark));
    // 0 is no type's number; a component not yet on an object has none.
    EXPECT_NE(mark, 0u);
    EXPECT_EQ(engine::detail::component_type_id(typeid(Mark)), mark);
    // The number reached through the template and the one reached through typeid must be the same,
    // or a component would not match its own type.
    EXPECT_EQ(engine::detail::type_id_of<Mark>(), mark);
    EXPECT_NE(engine::detail::component_type_id(typeid(ShyMark)), mark);
    EXPECT_NE(engine::detail::component_type_id(typeid(Other)), mark);
}

// What a walk finds now, without the engine's kept lookups.
std::vector<Mark*> walked(const engine::Engine& eng) {
    // Marks come out object by object in walk order, and in the order of adding within an object.
    // Callers compare whole vectors, so a lookup with the right marks in another order fails too.
    std::vector<Mark*> out;
    eng.for_each_active_object([&](engine::GameObject& o) {
        for (Mark* m : o.get_components<Mark>())
            out.push_back(m);
        return true;
    });
    return out;
}

// A root "a" with a Mark and children "b" (a Mark) and "c" (none); an
// inactive root "off" with a Mark; a root "d" with a Mark.
struct Tree {
    // Plain pointers to objects the engine owns. A change may destroy what they point to, so the
    // test does not touch the tree again once the change has run.
    engine::GameObject* a = nullptr;
    engine::GameObject* b = nullptr;
    engine::GameObject* c = nullptr;
    engine::GameObject* off = nullptr;
    engine::GameObject* d = nullptr;
    // Builds the tree so that a walk finds the marks with ids 1, 2 and 4, in that order; id 3 sits
    // on the inactive root and is passed over.
    explicit Tree(engine::Engine& eng) {
        a = &eng.create_object("a");
        a->add_component<Mark>().id = 1;
        b = &eng.create_object("b");
        b->transform().set_parent(&a->transform(), false);
        b->add_component<Mark>().id = 2;
        c = &eng.create_object("c");
        c->transform().set_parent(&a->transform(), false);
        off = &eng.create_object("off");
        off->add_component<Mark>().id = 3;
        // Switched off after its Mark was added, so the component has already been on an active
        // object before it is hidden.
        off->set_active(false);
        d = &eng.create_object("d");
        d->add_component<Mark>().id = 4;
    }
};

struct LookupCase {
    const char* name;
    // Returns void because the ASSERT macros used inside the changes leave the function with a
    // bare return. Such a failure ends the change but not the test that called it.
    std::function<void(EngineFixture&, Tree&)> change;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter; without
// it a failure would print the struct's raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class TypeLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(TypeLookup, FindsWhatAWalkFindsAfterTheChange) {
    EngineFixture f;
    f.eng.registry().add<Mark>("Mark");
    f.eng.registry().add<Other>("Other");
    f.eng.registry().add<ShyMark>("ShyMark");
    Tree tree(f.eng);
    // A frame passes first, so the change meets a tree that has settled rather than one made in
    // the same frame.
    f.step();
    // Looked up once before the change, so a kept answer would be stale.
    ASSERT_EQ(f.eng.find_objects_of_type<Mark>(), walked(f.eng));
    // No frame runs between the change and the next comparison unless the case steps one itself,
    // so the lookup has to be right at once.
    GetParam().change(f, tree);
    EXPECT_EQ(f.eng.find_objects_of_type<Mark>(), walked(f.eng));
    const std::vector<Mark*> now = walked(f.eng);
    // The single lookup must give the first mark in walk order, or null when none is left.
    EXPECT_EQ(f.eng.find_object_of_type<Mark>(), now.empty() ? nullptr : now.front());
    // Destruction is finished at the end of a frame, which changes the structure a second time;
    // the lookup must follow that as well.
    f.step();
    EXPECT_EQ(f.eng.find_objects_of_type<Mark>(), walked(f.eng)) << "after the frame's end";
}

INSTANTIATE_TEST_SUITE_P(Changes, TypeLookup,
                         ::testing::Values(
                             LookupCase{
                                 "AddedToAnActiveObject",
                                 [](EngineFixture&, Tree& t) { t.c->add_component<Mark>(); }},
                             LookupCase{
                                 "AddedTurningItselfOff",
                                 [](EngineFixture&, Tree& t) { t.c->add_component<ShyMark>(); }},
                             LookupCase{"ComponentDestroyed",
                                        [](EngineFixture& f, Tree& t) {
                                            // The object stays and just its Mark goes: a destroyed
                                            // component is hidden at once, though it is removed
                                            // later.
                                            f.eng.destroy(*t.b->get_component<Mark>());
                                        }},
                             LookupCase{"ObjectDestroyed",
                                        [](EngineFixture& f, Tree& t) { f.eng.destroy(*t.b); }},
                             LookupCase{"ObjectDestroyedAfterADelay",
                                        [](EngineFixture& f, Tree& t) {
                                            // Asking for a delayed destroy changes nothing yet:
                                            // ids 1, 2 and 4 must still be found, hence the size
                                            // of 3 below. The run of 0.2 s then goes past the 0.1
                                            // s delay, so the object goes in the middle of
                                            // stepping and not in a call made by the test.
                                            f.eng.destroy(*t.b, 0.1f);
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>(),
                                                      walked(f.eng));
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>().size(), 3u)
                                                << "not yet";
                                            f.run_for(0.2);
                                        }},
                             LookupCase{"ParentDeactivated",
                                        [](EngineFixture&, Tree& t) { t.a->set_active(false); }},
                             LookupCase{"InactiveRootActivated",
                                        [](EngineFixture&, Tree& t) { t.off->set_active(true); }},
                             LookupCase{"MovedUnderAnInactiveParent",
                                        [](EngineFixture&, Tree& t) {
                                            // "b" stays active itself but now hangs below "off",
                                            // so its mark drops out of the walk and ids 1 and 4
                                            // are left.
                                            t.b->transform().set_parent(&t.off->transform(), false);
                                        }},
                             LookupCase{"MovedToTheEnd",
                                        [](EngineFixture&, Tree& t) {
                                            // Walk order changes: "b" now comes after "d".
                                            t.b->transform().set_parent(nullptr, false);
                                        }},
                             LookupCase{"ActiveCopyMade",
                                        [](EngineFixture& f, Tree& t) { f.eng.instantiate(*t.a); }},
                             LookupCase{"CopyOfDisabledComponentsMade",
                                        [](EngineFixture& f, Tree& t) {
                                            // Disabled before the copy is made, so the copy's Mark
                                            // starts out disabled and switching the copy on does
                                            // not enable it. The mark must be found all the same,
                                            // since lookups count disabled components.
                                            t.off->get_component<Mark>()->set_enabled(false);
                                            engine::GameObject& copy = f.eng.instantiate(*t.off);
                                            copy.set_active(true);
                                        }},
                             LookupCase{"KeptAcrossLoadsThenSceneLoaded",
                                        [](EngineFixture& f, Tree& t) {
                                            f.eng.keep_across_loads(*t.b);
                                            // Fills the kept answer again after the call above, so
                                            // that the scene load itself has to make it stale.
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>(),
                                                      walked(f.eng));
                                            // Asserted because a load that failed would leave the
                                            // structure alone, and the comparison afterwards would
                                            // show nothing.
                                            ASSERT_TRUE(f.eng.load_scene_now(0));
                                        }},
                             LookupCase{"DerivedTypeDeactivated",
                                        [](EngineFixture& f, Tree& t) {
                                            // Kept with the derived component in it, then it goes.
                                            t.c->add_component<ShyMark>();
                                            // Adding the ShyMark has made the earlier answer
                                            // stale; this lookup keeps a new one that holds it.
                                            // The mark is disabled already, so hiding its object
                                            // must be noticed without a change in the component's
                                            // own enabled state.
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>(),
                                                      walked(f.eng));
                                            t.c->set_active(false);
                                        }},
                             LookupCase{
                                 "ObjectWithOnlyAnotherTypeMovedAndHidden",
                                 [](EngineFixture& f, Tree& t) {
                                     // An object with no Mark on it: moving or hiding it leaves
                                     // the answer for Mark as it was but changes the one for
                                     // Other, so both types are looked up first.
                                     engine::GameObject& lamp = f.eng.create_object("lamp");
                                     lamp.add_component<Other>();
                                     ASSERT_EQ(f.eng.find_objects_of_type<Mark>(), walked(f.eng));
                                     ASSERT_EQ(f.eng.find_objects_of_type<Other>().size(), 1u);
                                     lamp.transform().set_parent(&t.a->transform());
                                     lamp.set_active(false);
                                     // Asked here because the test's own comparison looks for Mark
                                     // alone and would miss a stale answer for Other.
                                     EXPECT_TRUE(f.eng.find_objects_of_type<Other>().empty());
                                     // After changes that do not concern Mark comes one that does:
                                     // id 2 must drop out, leaving 1 and 4.
                                     t.b->set_active(false);  // then one that holds a Mark
                                 }},
                             LookupCase{"ObjectWithAMarkOnlyBelowItDeactivated",
                                        [](EngineFixture& f, Tree& t) {
                                            engine::GameObject& deep = f.eng.create_object("deep");
                                            // "c" has no Mark of its own, so a check of the
                                            // deactivated object's own components would miss the
                                            // one on "deep" below it.
                                            deep.transform().set_parent(&t.c->transform(), false);
                                            deep.add_component<Mark>();
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>(),
                                                      walked(f.eng));
                                            t.c->set_active(false);
                                        }},
                             LookupCase{"EmptyObjectMadeThenGivenAMark",
                                        [](EngineFixture& f, Tree&) {
                                            engine::GameObject& late = f.eng.create_object("late");
                                            // The answer is kept while "late" exists without a
                                            // Mark, so the adding that follows must be noticed by
                                            // itself, not through the making of the object.
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>(),
                                                      walked(f.eng));
                                            late.add_component<Mark>();
                                        }},
                             LookupCase{"ComponentDestroyedAtTheFramesEnd",
                                        [](EngineFixture& f, Tree& t) {
                                            f.eng.destroy(*t.a->get_component<Mark>());
                                            // Kept between the destroy call and the real removal:
                                            // the mark is hidden already but its memory is still
                                            // there. The step that follows frees it, and the
                                            // lookup must still be right after that.
                                            ASSERT_EQ(f.eng.find_objects_of_type<Mark>(),
                                                      walked(f.eng));
                                            f.step();
                                        }},
                             LookupCase{"OtherTypeLookedUpMeanwhile",
                                        [](EngineFixture& f, Tree& t) {
                                            // A lookup of another type must not answer for Mark.
                                            t.c->add_component<Other>();
                                            // Keeps an answer for Other just before a Mark is
                                            // added to the same object, so the two types must be
                                            // told apart both in what is kept and in what is
                                            // dropped.
                                            EXPECT_EQ(f.eng.find_objects_of_type<Other>().size(),
                                                      1u);
                                            t.c->add_component<Mark>();
                                        }}),
                         [](const ::testing::TestParamInfo<LookupCase>& i) {
                             // Becomes part of the test's name, so it must be unique among the
                             // cases and made of letters, digits and underscores alone.
                             return std::string(i.param.name);
                         });

}  // namespace
