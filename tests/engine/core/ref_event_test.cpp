// Ref emptiness and event subscription lifetimes.
#include <gtest/gtest.h>

#include "engine/core/event.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

// Checks what outlives what. A Ref must read as empty once its target is really gone, which for a
// destroy call is the end of the frame or later, and an Event must drop the handlers of a
// destroyed owner. The last test covers finding objects by name, path and tag, where inactive
// objects do not count.
struct Marker : engine::Component {};

TEST(Ref, ReadsAsEmptyOnceTheTargetIsDestroyedAtEndOfFrame) {
    EngineFixture f;
    auto& o = f.eng.create_object("o");
    auto& child = f.eng.create_object("child");
    child.transform().set_parent(&o.transform());
    engine::Ref<engine::GameObject> obj(&o);
    engine::Ref<Marker> comp(&child.add_component<Marker>());
    engine::Ref<engine::GameObject> never;
    EXPECT_FALSE(never);
    // Empty but not dangling: that word is kept for a Ref whose target was there and went.
    EXPECT_FALSE(never.dangling());

    f.eng.destroy(o);
    EXPECT_TRUE(obj);  // deferred: still there this frame
    f.step(1);
    EXPECT_FALSE(obj);
    EXPECT_TRUE(obj.dangling());
    EXPECT_EQ(obj.get(), nullptr);
    EXPECT_FALSE(comp);  // children and their components go with the parent
}

TEST(Ref, DestroyingAComponentLeavesTheObject) {
    EngineFixture f;
    auto& o = f.eng.create_object("o");
    engine::Ref<Marker> m(&o.add_component<Marker>());
    f.eng.destroy(*m);
    EXPECT_EQ(o.get_component<Marker>(), nullptr);  // hidden at once
    f.step(1);
    EXPECT_FALSE(m);
    EXPECT_EQ(f.eng.find("o"), &o);
}

TEST(Ref, DelayedDestroyWaitsScaledTime) {
    EngineFixture f;
    engine::Ref<engine::GameObject> o(&f.eng.create_object("o"));
    // Frames run to 0.9 s and then to 1.1 s, one on each side of the 1 s delay.
    f.eng.destroy(*o, 1.0f);
    f.run_for(0.9);
    EXPECT_TRUE(o);
    f.run_for(0.2);
    EXPECT_FALSE(o);
}

TEST(Events, DestroyedSubscriberIsNeverCalled) {
    EngineFixture f;
    engine::Event<int> changed;
    int a = 0, b = 0;
    auto& owner = f.eng.create_object("owner").add_component<Marker>();
    changed.subscribe(owner, [&](int v) { a += v; });
    auto sub = changed.subscribe([&](int v) { b += v; });
    changed.raise(1);
    f.eng.destroy(owner.game_object());
    f.step(1);
    changed.raise(2);
    EXPECT_EQ(a, 1);
    // 1 from the first raise and 2 from the second: the handler without an owner goes on until it
    // is unsubscribed.
    EXPECT_EQ(b, 3);
    changed.unsubscribe(sub);
    changed.raise(4);
    EXPECT_EQ(b, 3);
    // Both are gone, the owner's handler without an unsubscribe call.
    EXPECT_EQ(changed.size(), 0u);
}

TEST(Events, HandlersMayUnsubscribeThemselvesWhileRaising) {
    engine::Event<> e;
    int calls = 0;
    engine::Subscription self;
    self = e.subscribe([&] {
        // The first raise reaches both handlers and the second just the other one: 2 + 1 = 3. The
        // handler captures self by reference because it is assigned after subscribe returns.
        ++calls;
        e.unsubscribe(self);
    });
    e.subscribe([&] { ++calls; });
    e.raise();
    e.raise();
    EXPECT_EQ(calls, 3);
}

TEST(Find, ByNamePathAndTagAmongActiveObjectsOnly) {
    EngineFixture f;
    auto& a = f.eng.create_object("Canvas");
    auto& b = f.eng.create_object("objective_dailoug");
    b.transform().set_parent(&a.transform());
    b.tag = "Dialog";
    auto& hidden = f.eng.create_object("hidden");
    hidden.tag = "Dialog";
    hidden.set_active(false);
    EXPECT_EQ(f.eng.find("objective_dailoug"), &b);
    EXPECT_EQ(f.eng.find("Canvas/objective_dailoug"), &b);
    EXPECT_EQ(f.eng.find("hidden"), nullptr);
    EXPECT_EQ(f.eng.find_all_with_tag("Dialog").size(), 1u);
    // "b" is still active itself; its parent hides it.
    a.set_active(false);
    EXPECT_EQ(f.eng.find_with_tag("Dialog"), nullptr);
}

}  // namespace
