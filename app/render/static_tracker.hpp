#pragma once
// Which of the scene's meshes stand still, so their vertices can be placed in
// world space once (see static_world.hpp) instead of every frame.
//
// A mesh counts as static once its transform (or one above it) has kept its
// revision from one frame to the next and it has never been seen moving
// since it appeared. A static mesh's transform is watched
// (Transform::watch): when any watched transform moves, the static ones are
// checked, and those that moved become moving for good (a door opened once
// is likely to open again; re-baking it each time it stops would cost more
// than streaming it). Leaving the scene (destroyed, disabled, a level
// switched) shows as a structure change and drops the mesh from the set.
//
// What a MeshRenderer looks like (shape, colour, material) is read once, when
// it is baked: nothing changes those fields while it is shown but turning it
// on or off, which is a structure change.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/graphics/graphics.hpp"

namespace render {

class StaticTracker {
public:
    StaticTracker() = default;
    ~StaticTracker();
    StaticTracker(const StaticTracker&) = delete;
    StaticTracker& operator=(const StaticTracker&) = delete;

    // Once a frame, with the scan's meshes (the same list while
    // `structure_revision` stays) and which of them may be baked at all (the
    // renderer bakes opaque flat shapes). Returns true when the static set
    // changed since the last call: the caller then rebuilds from statics().
    bool update(const std::vector<engine::MeshRenderer*>& meshes, std::uint64_t structure_revision,
                const std::function<bool(const engine::MeshRenderer&)>& bakeable);
    // Forgets every mesh (as after a level switch) and stops watching.
    void clear();

    // The static meshes, in the scan's order, and the rest of the scan.
    const std::vector<engine::MeshRenderer*>& statics() const { return statics_; }
    const std::vector<engine::MeshRenderer*>& moving() const { return moving_; }

private:
    enum class State : std::uint8_t { Pending, Static, Moving };
    struct Entry {
        State state = State::Pending;
        std::uint64_t revision = 0;  // of the transform when last looked at
        std::uint64_t seen = 0;      // the update that first saw it
        // The owner's liveness: a destroyed object's transform is not unwatched.
        std::shared_ptr<engine::detail::Liveness> alive;
    };
    void unwatch(const engine::MeshRenderer* mr, Entry& e);
    // Entries of meshes that cannot be baked stay Moving.
    void rescan(const std::vector<engine::MeshRenderer*>& meshes,
                const std::function<bool(const engine::MeshRenderer&)>& bakeable);
    bool settle();
    bool check_watched();
    void split();

    std::unordered_map<const engine::MeshRenderer*, Entry> entries_;
    std::vector<engine::MeshRenderer*> scan_;
    std::vector<engine::MeshRenderer*> statics_, moving_;
    std::uint64_t structure_revision_ = 0;
    std::uint64_t watched_moves_ = 0;
    std::uint64_t updates_ = 0;
    bool scanned_ = false;
    bool pending_ = false;
};

}  // namespace render
