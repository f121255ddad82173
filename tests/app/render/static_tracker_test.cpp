// Which meshes the renderer bakes into its static buffer, followed over frames
// of a small scene (no GL needed).
#include "app/render/static_tracker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/graphics/graphics.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::Vec3;

// Runs a small engine scene frame by frame and checks which meshes the tracker lists as static and
// which as moving. Each test adds meshes, calls frame() and then reads the tracker's two lists.
// frame() steps the engine, gathers the meshes afresh and hands them to the tracker, so a change
// made to the scene shows in the lists only after the next frame(). A mesh needs two frames to
// become static, which is why the tests run frame() twice before they disturb anything.
struct Tracked : testing_support::EngineFixture {
    render::StaticTracker tracker;
    std::vector<engine::MeshRenderer*> meshes;  // the renderer's scan: active, enabled ones
    // What the last update() returned; each frame() overwrites it, so check it before running
    // another.
    bool changed = false;

    Tracked() { engine::register_graphics_components(eng.registry()); }

    engine::MeshRenderer& mesh(const char* name, const char* shape = "box") {
        auto& o = eng.create_object(name);
        o.transform().set_position(Vec3(static_cast<float>(meshes.size()), 0.0f, 0.0f));
        auto& mr = o.add_component<engine::MeshRenderer>();
        mr.shape = shape;
        return mr;
    }
    // One frame of the engine, then the renderer's look at its meshes.
    void frame() {
        // The step comes before the scan, so the tracker is given the scene as the engine leaves
        // it this frame.
        step();
        meshes.clear();
        eng.for_each_active_object([&](engine::GameObject& o) {
            for (auto* mr : o.get_components<engine::MeshRenderer>())
                if (mr->is_active_and_enabled()) meshes.push_back(mr);
            return true;
        });
        changed =
            tracker.update(meshes, eng.structure_revision(), [](const engine::MeshRenderer& m) {
                // A refused mesh is still tracked: the first test finds its sphere among the
                // moving ones.
                return m.shape != "sphere";  // the renderer keeps round shapes out
            });
    }
    bool is_static(const engine::MeshRenderer& mr) const {
        const auto& s = tracker.statics();
        return std::find(s.begin(), s.end(), &mr) != s.end();
    }
    // Not the opposite of is_static(): a mesh that has left the scan should be in neither list.
    bool is_moving(const engine::MeshRenderer& mr) const {
        const auto& m = tracker.moving();
        return std::find(m.begin(), m.end(), &mr) != m.end();
    }
};

TEST(StaticTracker, MeshesStandingStillAreStaticFromTheirSecondFrameAndMovingOnesNever) {
    Tracked t;
    auto& wall = t.mesh("Wall");
    auto& car = t.mesh("Car");
    auto& ball = t.mesh("Ball", "sphere");  // may not be baked at all
    // Moves the car before the frame, so every driven frame sees it half a unit further along z.
    auto drive = [&] {
        car.transform().translate(Vec3(0.0f, 0.0f, 0.5f));
        t.frame();
    };
    t.frame();
    // Whether a new mesh moves shows only by the next frame.
    EXPECT_FALSE(t.changed);
    EXPECT_TRUE(t.tracker.statics().empty());
    EXPECT_EQ(t.tracker.moving().size(), 3u);
    // The wall now has an earlier frame to compare with and has not moved, so it joins the statics
    // and the set changes.
    drive();
    EXPECT_TRUE(t.changed);
    EXPECT_TRUE(t.is_static(wall));
    EXPECT_TRUE(t.is_moving(car));
    EXPECT_TRUE(t.is_moving(ball));
    // Later frames change nothing while the wall stands, the car driving or not.
    for (int i = 0; i < 3; ++i) {
        drive();
        EXPECT_FALSE(t.changed) << "frame " << i;
    }
    // Two frames at rest would be enough to bake a new mesh, but the car has already been seen
    // moving.
    t.frame();
    t.frame();
    EXPECT_FALSE(t.changed);
    EXPECT_TRUE(t.is_moving(car)) << "a mesh once seen moving is not baked when it stops";
    EXPECT_EQ(t.tracker.statics().size(), 1u);
}

TEST(StaticTracker, AStaticMeshThatMovesOrIsMovedWithItsParentLeavesTheSet) {
    struct Case {
        const char* what;
        void (*move)(engine::GameObject& mesh, engine::GameObject& parent);
    };
    const Case cases[] = {
        {"moved itself",
         [](engine::GameObject& m, engine::GameObject&) {
             m.transform().set_position(Vec3(0.0f, 3.0f, 0.0f));
         }},
        {"turned",
         [](engine::GameObject& m, engine::GameObject&) {
             m.transform().set_euler_angles(Vec3(0.0f, 40.0f, 0.0f));
         }},
        {"its parent moved",
         [](engine::GameObject&, engine::GameObject& p) {
             // The door's own local position stays the same here, so the tracker has to notice a
             // change that comes from its parent.
             p.transform().set_position(Vec3(5.0f, 0.0f, 0.0f));
         }},
        {"put under another parent",
         [](engine::GameObject& m, engine::GameObject&) {
             // Leaves the door with no parent at all; that alone must take it out of the set.
             m.transform().set_parent(nullptr, true);
         }},
    };
    for (const Case& c : cases) {
        Tracked t;
        auto& door = t.mesh("Door");
        auto& wall = t.mesh("Wall");
        auto& frame = t.eng.create_object("Frame");
        // Done before the first frame, so that hanging the door under its parent does not count as
        // a move.
        door.game_object().transform().set_parent(&frame.transform(), true);
        t.frame();
        t.frame();
        ASSERT_TRUE(t.is_static(door)) << c.what;
        c.move(door.game_object(), frame);
        t.frame();
        EXPECT_TRUE(t.changed) << c.what;
        EXPECT_TRUE(t.is_moving(door)) << c.what;
        EXPECT_TRUE(t.is_static(wall)) << c.what;
        // The door stands still again, yet it must not return to the statics, so nothing changes.
        t.frame();
        EXPECT_FALSE(t.changed) << c.what;
    }
}

TEST(StaticTracker, MeshesLeavingTheSceneLeaveTheSetAndNewOnesJoinIt) {
    struct Case {
        const char* what;
        void (*leave)(engine::Engine& eng, engine::MeshRenderer& mr);
    };
    const Case cases[] = {
        {"destroyed",
         [](engine::Engine& e, engine::MeshRenderer& mr) { e.destroy(mr.game_object()); }},
        {"turned off", [](engine::Engine&, engine::MeshRenderer& mr) { mr.set_enabled(false); }},
        {"its object made inactive",
         [](engine::Engine&, engine::MeshRenderer& mr) { mr.game_object().set_active(false); }},
    };
    for (const Case& c : cases) {
        Tracked t;
        auto& crate = t.mesh("Crate");
        auto& wall = t.mesh("Wall");
        t.frame();
        t.frame();
        ASSERT_EQ(t.tracker.statics().size(), 2u) << c.what;
        // Statics go from two to one here, and back to two once the post has stood through its
        // second frame.
        c.leave(t.eng, crate);
        t.frame();
        EXPECT_TRUE(t.changed) << c.what;
        ASSERT_EQ(t.tracker.statics().size(), 1u) << c.what;
        EXPECT_EQ(t.tracker.statics()[0], &wall) << c.what;
        auto& post = t.mesh("Post");
        t.frame();
        EXPECT_FALSE(t.changed) << c.what;
        t.frame();
        EXPECT_TRUE(t.changed) << c.what;
        EXPECT_TRUE(t.is_static(post)) << c.what;
    }
}

TEST(StaticTracker, ALevelSwitchEmptiesTheSet) {
    Tracked t;
    // The new level's builder adds no objects, so the scan after the switch finds no meshes.
    t.eng.build_list().push_back({"Other", [](engine::Scene&, std::string&) { return true; }});
    t.mesh("Wall");
    t.frame();
    t.frame();
    ASSERT_EQ(t.tracker.statics().size(), 1u);
    ASSERT_TRUE(t.eng.load_scene_now(1));
    t.frame();
    // An empty scan must still report a change when it empties the set.
    EXPECT_TRUE(t.changed);
    EXPECT_TRUE(t.tracker.statics().empty());
    EXPECT_TRUE(t.tracker.moving().empty());
}

}  // namespace
