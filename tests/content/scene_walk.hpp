#pragma once
// Walking the shipped scene in content tests: every object depth first, and an
// object by its path from a root, inactive ones included.
#include <functional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"

namespace content_test {

inline void each_object(const engine::Scene& scene,
                        const std::function<void(engine::GameObject&)>& fn) {
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
        fn(o);
        for (const auto& c : o.children())
            walk(*c);
    };
    for (const auto& root : scene.roots())
        walk(*root);
}

// "World/Blocks/Block_0_0/Lamp3": the root by its name, then the path below it.
inline engine::GameObject* object_at(const engine::Scene& scene, const std::string& path) {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (const auto& root : scene.roots()) {
        if (root->name != head) continue;
        if (slash == std::string::npos) return root.get();
        if (engine::Transform* t = root->transform().find(path.substr(slash + 1)))
            return &t->game_object();
    }
    return nullptr;
}

}  // namespace content_test
