#pragma once
// The engine: scenes, objects, time, routines, the frame. One Engine per run
// (tests make as many as they like); nothing in the engine is a singleton.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"

namespace engine {

// A module that takes part in the frame (physics, input, tweens, renderer...).
// Each hook runs at its fixed place in Engine::frame.
class System {
public:
    virtual ~System() = default;
    virtual void fixed_step(float /*dt*/) {}  // after components' on_fixed_update
    virtual void input() {}                   // before on_update
    virtual void animate() {}                 // after routines, before on_late_update
    virtual void render() {}
    virtual void end_frame() {}  // after destroys and a scene load
    // Called before `scene`'s objects are destroyed by a scene load.
    virtual void scene_unloading(Scene& /*scene*/) {}
};

// Components in one dispatch order; removal leaves a hole that is compacted
// after the pass, so callbacks may enable and disable freely.
class DispatchList {
public:
    explicit DispatchList(int slot) : slot_(slot) {}
    void add(Component& c);
    void remove(Component& c);
    template <class Fn>
    void for_each(Fn&& fn) {
        ++iterating_;
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (Component* c = items_[i]) fn(*c);
        }
        --iterating_;
        if (iterating_ == 0 && holes_ > 0) compact();
    }
    std::size_t size() const { return items_.size() - holes_; }

private:
    void compact();
    int slot_;
    std::vector<Component*> items_;
    std::size_t holes_ = 0;
    int iterating_ = 0;
};

// Marks what a walk over the objects found with the engine's structure
// revision at the time (Engine::structure_revision): it stays current until
// the revision moves on.
class StructureStamp {
public:
    bool current(std::uint64_t revision) const { return made_ && revision_ == revision; }
    void mark(std::uint64_t revision) {
        made_ = true;
        revision_ = revision;
    }

private:
    bool made_ = false;
    std::uint64_t revision_ = 0;
};

struct EngineConfig {
    Clock* clock = nullptr;  // nullptr: the system clock
    std::uint64_t seed = 0x5eed;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void set_time_scale(float scale);
    Clock& clock() { return *clock_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }
    EventLog& events() { return events_; }
    ComponentRegistry& registry() { return registry_; }
    const ComponentRegistry& registry() const { return registry_; }

    // Services of this run (the store, the platform, the ad service...), one per
    // type, not owned: provide<Store>(&store); get<Store>() is nullptr if absent.
    template <class T>
    void provide(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* get() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Systems are not owned; they must outlive the engine's last frame.
    void add_system(System& system);
    void remove_system(System& system);

    // Scenes. Loads take effect at the end of the frame they are asked in.
    std::vector<SceneEntry>& build_list() { return build_list_; }
    void load_scene(int build_index);
    void load_scene(std::string_view name);
    // Loads at once (outside a frame: start-up and tests). False on failure.
    bool load_scene_now(int build_index);
    Scene* active_scene() const { return active_.get(); }
    Scene& survivors() { return *survivors_; }
    Scene& templates() { return *templates_; }
    const Scene& templates() const { return *templates_; }
    // The active scene first, then the surviving objects.
    std::vector<Scene*> loaded_scenes() const;
    // The root of `object` leaves its scene and survives every later load.
    void keep_across_loads(GameObject& object);
    // The last failed scene load, if any.
    const std::optional<std::string>& load_error() const { return load_error_; }

    // Objects.
    GameObject& create_object(std::string name);  // a root of the active scene
    // Deep copy of `original` with its components (their fields copied, refs
    // into the copy pointing into the copy), made active at once when it and the
    // new parent are. With no parent it becomes a root of the active scene.
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    // Destroy at the end of this frame (or after `delay` seconds of scaled time).
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component);

    // Lookups among active objects of the loaded scenes, in scene order.
    GameObject* find(std::string_view name_or_path) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    template <class T>
    T* find_object_of_type() const;
    template <class T>
    std::vector<T*> find_objects_of_type() const;
    void for_each_active_object(const std::function<bool(GameObject&)>& fn) const;
    // Changes whenever what a walk over the loaded scenes' active objects
    // finds may have changed: a component added, enabled, disabled or
    // destroyed, an object made, activated, deactivated, moved in the
    // hierarchy or destroyed, a scene loaded. Systems that look objects up
    // by type every frame keep what they found until it changes. Field
    // values (a camera's depth, a canvas's sort order) are not part of it.
    std::uint64_t structure_revision() const { return structure_revision_; }

    // One frame, in the fixed order documented in docs/architecture.md.
    void frame();
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Internal: component bookkeeping used by GameObject.
    void component_enabled(Component& c);
    void component_disabled(Component& c);
    const std::string* intern_type_name(std::string_view name);
    // A change of the structure that may change what any lookup by type finds.
    void structure_changed() {
        ++structure_revision_;
        forget_type_lookups();
    }
    // A change that can change what a lookup by type finds only for the
    // types of `c`, or of the components at and below `subtree` (an object
    // (de)activated, moved or destroyed): the lookups of other types stay.
    void structure_changed(const Component& c);
    void structure_changed(const GameObject& subtree);
    // A change no lookup by type can see (a component enabled or disabled:
    // they find disabled ones too; an object made with no components yet):
    // only the revision moves.
    void structure_changed_untyped() { ++structure_revision_; }

private:
    void advance_time();
    void run_fixed_steps();
    void run_starts();
    void end_of_frame();
    void run_destroys();
    void destroy_now(GameObject& object);
    void destroy_component_now(Component& c);
    bool perform_scene_load(int build_index);
    using CloneMap = std::vector<std::pair<const GameObject*, GameObject*>>;
    GameObject& clone_tree(const GameObject& src, Scene& scene, GameObject* parent, CloneMap& map);
    GameObject& instantiate_impl(const GameObject& original, Transform* parent,
                                 const Vec3* position, const Quat* rotation);

    std::unique_ptr<Clock> owned_clock_;
    Clock* clock_;
    Time time_;
    double last_clock_ = 0.0;
    double fixed_accumulator_ = 0.0;
    Random random_;
    RoutineScheduler routines_{time_};
    EventLog events_{time_};
    ComponentRegistry registry_;
    std::vector<System*> systems_;
    std::unordered_map<std::type_index, void*> services_;

    std::vector<SceneEntry> build_list_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> survivors_;
    std::unique_ptr<Scene> templates_;
    std::optional<int> pending_load_;
    std::optional<std::string> load_error_;

    DispatchList updates_{0};
    DispatchList fixed_updates_{1};
    DispatchList late_updates_{2};
    std::vector<Ref<Component>> start_queue_;
    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due;
    };
    std::vector<PendingDestroy> destroys_;
    std::vector<std::unique_ptr<std::string>> type_names_;
    bool quit_requested_ = false;
    std::uint64_t structure_revision_ = 0;
    // What a walk found of each type looked up by type. It stays current
    // until a change that may concern that type (the structure revision
    // moves on for every change, most of which concern a few types: a light
    // switched on, a button shown): games look their managers up by type
    // every frame, and a walk visits every object.
    struct TypeLookup {
        bool current = false;
        bool (*holds)(Component&) = nullptr;  // whether a component is of this type
        std::vector<Component*> found;
    };
    mutable std::unordered_map<std::type_index, TypeLookup> type_lookups_;
    // Type lookups still current, for the typed changes to check.
    mutable std::vector<TypeLookup*> current_lookups_;
    void forget_type_lookups();
    void forget_lookups_holding(const Component& c);
    template <class T>
    const std::vector<Component*>& objects_of_type() const;
};

// ---------------------------------------------------------------------------

template <class T>
T& GameObject::add_component() {
    const ComponentType* type = engine_.registry().find(typeid(T));
    const std::string* name = engine_.intern_type_name(type ? std::string_view(type->name)
                                                            : std::string_view(typeid(T).name()));
    auto& c = add_component(std::make_unique<T>(), name, detail::callback_bits<T>());
    return static_cast<T&>(c);
}

template <class T>
const std::vector<Component*>& Engine::objects_of_type() const {
    TypeLookup& lookup = type_lookups_[std::type_index(typeid(T))];
    if (!lookup.current) {
        lookup.holds = [](Component& c) { return as_component<T>(&c) != nullptr; };
        lookup.found.clear();
        for_each_active_object([&](GameObject& o) {
            for (T* t : o.get_components<T>())
                lookup.found.push_back(t);
            return true;
        });
        lookup.current = true;
        current_lookups_.push_back(&lookup);
    }
    return lookup.found;
}

template <class T>
T* Engine::find_object_of_type() const {
    const std::vector<Component*>& found = objects_of_type<T>();
    return found.empty() ? nullptr : static_cast<T*>(found.front());
}

template <class T>
std::vector<T*> Engine::find_objects_of_type() const {
    // Copied: a caller may change the structure while it goes through them.
    const std::vector<Component*>& found = objects_of_type<T>();
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found)
        out.push_back(static_cast<T*>(c));
    return out;
}

}  // namespace engine
