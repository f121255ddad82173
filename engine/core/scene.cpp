/*
 * Holds the root objects of a scene: makes them, finds objects by path, takes over another scene's
 * roots and walks the whole tree. Adding or moving roots also reports a structure change to the
 * engine.
 */
#include "engine/core/scene.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

Scene::Scene(Engine& engine, std::string name, int build_index, bool inert)
    : engine_(engine), name_(std::move(name)), build_index_(build_index), inert_(inert) {}

Scene::~Scene() = default;

GameObject& Scene::create_object(std::string name) {
    roots_.push_back(std::make_unique<GameObject>(engine_, *this, std::move(name)));
    engine_.structure_changed_untyped();
    return *roots_.back();
}

GameObject* Scene::find_path(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // Root names may repeat: for "Door/Handle", a first "Door" without a "Handle" is passed
        // over and the next "Door" is tried.
        if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->game_object();
    }
    return nullptr;
}

void Scene::take_roots_from(Scene& other) {
    for (auto& r : other.roots_) {
        // Each object stores its scene, so the pointer is changed all the way down, not just at
        // the root.
        std::function<void(GameObject&)> rescene = [&](GameObject& o) {
            o.scene_ = this;
            for (auto& c : o.children_)
                rescene(*c);
        };
        rescene(*r);
        roots_.push_back(std::move(r));
    }
    other.roots_.clear();
    engine_.structure_changed();
}

namespace {
void walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
    fn(o);
    // The size is read again on each step, so children that fn appends are visited too.
    for (std::size_t i = 0; i < o.children().size(); ++i)
        walk(*o.children()[i], fn);
}
}  // namespace

void Scene::for_each_object(const std::function<void(GameObject&)>& fn) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
        walk(*roots_[i], fn);
}

}  // namespace engine
