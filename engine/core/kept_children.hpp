#pragma once
// KeptChildComponents<T>: what root.get_components_in_children<T>() finds,
// kept until the engine's structure revision moves on or another root is
// asked for. Code that reads the same subtree every frame (a level's
// triggers, a group of markers) then walks it only when something in it may
// have changed: a component added, enabled, disabled or destroyed, an object
// made, (de)activated, moved in the hierarchy or destroyed, a scene loaded
// all bump the revision. What the components hold (their fields, their
// poses) is not kept: callers read it fresh.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace engine {

template <class T>
class KeptChildComponents {
public:
    // The components of type T at and below `root`, depth first (inactive
    // ones too with include_inactive). Valid until the next call or the next
    // change of the engine's structure.
    const std::vector<T*>& of(const GameObject& root, bool include_inactive = false) {
        const std::uint64_t revision = root.engine().structure_revision();
        if (root_.get() != &root || include_inactive != include_inactive_ ||
            !stamp_.current(revision)) {
            found_ = root.get_components_in_children<T>(include_inactive);
            root_.reset(&root);
            include_inactive_ = include_inactive;
            stamp_.mark(revision);
        }
        return found_;
    }

private:
    // A Ref, not a pointer: a root destroyed and another made at its address
    // reads as a different root.
    Ref<const GameObject> root_;
    bool include_inactive_ = false;
    StructureStamp stamp_;
    std::vector<T*> found_;
};

}  // namespace engine
