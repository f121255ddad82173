#pragma once
// Game objects: a name, a tag, an active flag, a transform and components, in a
// tree owned by a scene. Objects own their children and their components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Scene;
class GameObject;

// Position, rotation and scale relative to the parent, plus the tree links.
// World values are derived on demand from the chain of parents; the world
// matrix is kept until this transform or one above it changes (the renderer
// and physics ask for thousands a frame, most of them standing still).
class Transform {
public:
    // A new transform takes a change stamp of its own, so a chain holding it
    // never shows a revision seen before (an object made where a destroyed
    // one stood is not mistaken for it).
    explicit Transform(GameObject& owner) : owner_(owner) { touch(); }

    GameObject& game_object() const { return owner_; }

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    Vec3 local_euler_angles() const { return to_euler(local_rotation_); }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_euler_angles(Vec3 degrees) { set_local_rotation(euler(degrees)); }
    void set_local_scale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 euler_angles() const { return to_euler(rotation()); }
    Vec3 lossy_scale() const;
    void set_position(Vec3 world);
    void set_rotation(Quat world);
    void set_euler_angles(Vec3 degrees) { set_rotation(euler(degrees)); }
    void set_position_and_rotation(Vec3 world_position, Quat world_rotation);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 up() const { return rotation() * kUp; }
    Vec3 right() const { return rotation() * kRight; }

    Mat4 local_to_world() const;
    Mat4 world_to_local() const;
    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(Vec3 world) const { return glm::inverse(rotation()) * world; }

    void translate(Vec3 delta, bool world_space = false);
    void rotate(Vec3 euler_degrees, bool world_space = false);
    void look_at(Vec3 world_target, Vec3 up = kUp);

    Transform* parent() const;
    // Moves this object under `parent` (nullptr: a root of its scene). With
    // keep_world the world pose stays as it was; otherwise the local values stay.
    void set_parent(Transform* parent, bool keep_world = true);
    std::size_t child_count() const;
    Transform& child(std::size_t index) const;
    std::size_t sibling_index() const;
    // A descendant by relative path "a/b/c" (inactive ones too), or nullptr.
    Transform* find(std::string_view path) const;
    bool is_child_of(const Transform& other) const;
    Transform& root() const;

    // Changes whenever this transform or one above it is set from outside the
    // physics sync, or it is moved under another parent, so bodies know to
    // follow. Every change takes a new stamp from one counter of all transforms
    // and this is the newest stamp up the chain: it only ever grows, so a value
    // once seen never comes back (a sum of per-transform counts could, after a
    // re-parent to a chain with fewer changes).
    std::uint64_t revision() const;
    // The stamp of this transform's own newest change (set or re-parented),
    // whatever its parents did; 0 before any.
    std::uint64_t own_revision() const { return revision_; }

    // Watching: a holder that must follow this transform if it (or one above
    // it) ever moves, but expects it to stand still nearly always (a static
    // collider), adds itself with watch(+1) and leaves with watch(-1). Then
    // watched_moves() changes whenever a watched transform or one above one is
    // set or re-parented, and a holder need look at its transforms' revisions
    // only in a step when it has changed: the city's hundreds of static
    // colliders are then not walked every step.
    void watch(int delta);
    static std::uint64_t watched_moves() { return watched_moves_; }

private:
    friend class GameObject;
    void touch() {
        revision_ = ++stamps_;
        if (watchers_ != 0) ++watched_moves_;
    }
    // The newest change stamp handed out (transforms are used from one thread).
    static inline std::uint64_t stamps_ = 0;
    // Watchers at or below this transform (kept on every transform above them).
    std::int64_t watchers_ = 0;
    static inline std::uint64_t watched_moves_ = 0;
    GameObject& owner_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_ = identity_rotation();
    Vec3 local_scale_{1.0f};
    std::uint64_t revision_ = 0;
    // The kept world matrix and what it was made from: this transform's
    // revision, the parent and the stamp of the parent's kept matrix. Each
    // matrix made gets a new stamp (0: none made yet), so a child sees any
    // change above it. Transforms are used from one thread.
    mutable Mat4 world_{1.0f};
    mutable std::uint64_t world_stamp_ = 0;
    mutable std::uint64_t world_revision_ = 0;
    mutable std::uint64_t world_parent_stamp_ = 0;
    mutable const Transform* world_parent_ = nullptr;
    // The newest change stamp when the kept world matrix, rotation and
    // revision were last found current. While no transform anywhere has
    // changed since, they stand as they are, without a walk up the parents:
    // most frames ask for the same poses many times between two changes.
    mutable std::uint64_t world_checked_at_ = 0;
    mutable Quat world_rotation_ = identity_rotation();
    mutable std::uint64_t rotation_checked_at_ = 0;
    mutable std::uint64_t revision_kept_ = 0;
    mutable std::uint64_t revision_checked_at_ = 0;
    const Mat4& world_matrix() const;
};

class GameObject : public Object {
public:
    GameObject(Engine& engine, Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Engine& engine() const { return engine_; }
    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const;
    void set_active(bool active);
    bool destroy_requested() const { return destroy_requested_; }
    bool compare_tag(std::string_view t) const { return tag == t; }
    // "Root/child/grandchild" within its scene.
    std::string path() const;

    // Components.
    template <class T>
    T& add_component();
    Component& add_component(std::unique_ptr<Component> component, const std::string* type_name,
                             std::uint8_t callbacks);
    template <class T>
    T* get_component() const;
    template <class T>
    std::vector<T*> get_components() const;
    // Calls fn(T&) for each component get_components<T>() lists, in its order,
    // without making the list (a layout asks each element every frame). fn
    // must not add or remove components of this object.
    template <class T, class F>
    void for_each_component(F&& fn) const;
    // This object first, then its descendants depth first. Inactive ones only
    // with include_inactive.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const;
    // This object first, then its parents.
    template <class T>
    T* get_component_in_parent() const;
    Component* get_component(std::string_view type_name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* child(std::size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Component;

    void activate_tree(bool becoming_active);
    void enable_component(Component& c);
    void disable_component(Component& c);
    std::unique_ptr<GameObject> detach_from_owner();

    Engine& engine_;
    Scene* scene_;
    GameObject* parent_ = nullptr;
    Transform transform_{*this};
    bool active_self_ = true;
    bool destroy_requested_ = false;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---------------------------------------------------------------------------

template <class T>
T* Component::get_component() const {
    return object_->get_component<T>();
}

template <class T>
T* GameObject::get_component() const {
    for (auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = as_component<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
    std::vector<T*> out;
    for (auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = as_component<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T, class F>
void GameObject::for_each_component(F&& fn) const {
    for (auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = as_component<T>(c.get())) fn(*t);
    }
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy()) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_) {
        if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
    std::vector<T*> out;
    if (!include_inactive && !active_in_hierarchy()) return out;
    for (T* t : get_components<T>())
        out.push_back(t);
    for (auto& ch : children_) {
        for (T* t : ch->get_components_in_children<T>(include_inactive))
            out.push_back(t);
    }
    return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (auto* t = o->get_component<T>()) return t;
    }
    return nullptr;
}

namespace detail {
template <class T>
GameObject* TypedRefSlot<T>::target_object() const {
    T* t = ref_.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        return t;
    } else {
        return &t->game_object();
    }
}

template <class T>
bool TypedRefSlot<T>::assign(GameObject* object) {
    if (!object) {
        ref_.reset();
        return true;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        ref_.reset(object);
        return true;
    } else {
        T* c = object->get_component<T>();
        ref_.reset(c);
        return c != nullptr;
    }
}

template <class T>
const char* TypedRefSlot<T>::wanted() const {
    if constexpr (std::is_same_v<T, GameObject>) {
        return "GameObject";
    } else {
        return typeid(T).name();
    }
}
}  // namespace detail

}  // namespace engine
