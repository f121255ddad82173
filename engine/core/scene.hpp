#pragma once
// A scene: a named set of root objects. The engine holds the loaded scene, the
// scene of objects that survive loads, and an inert scene of templates.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;

class Scene {
public:
    Scene(Engine& engine, std::string name, int build_index, bool inert = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    // Objects of an inert scene (the templates) are never active.
    bool inert() const { return inert_; }
    Engine& engine() const { return engine_; }

    GameObject& create_object(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // An object by path "Root/child" (inactive ones too), or nullptr.
    GameObject* find_path(std::string_view path) const;
    // Moves every root of `other` to the end of this scene's roots (both must be
    // inert or the objects inactive: no lifecycle callbacks run).
    void take_roots_from(Scene& other);
    // Every object of the scene, depth first in order.
    void for_each_object(const std::function<void(GameObject&)>& fn) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    Engine& engine_;
    std::string name_;
    int build_index_;
    bool inert_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Fills an empty scene. Returns false with a message naming what is wrong; the
// scene is then thrown away whole.
using SceneBuilder = std::function<bool(Scene& scene, std::string& error)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

}  // namespace engine
