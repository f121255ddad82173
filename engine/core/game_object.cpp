/*
 * Keeps the object tree, the transforms placed in it and the component callbacks that follow
 * activation. Setters change local values and call touch(); world values are worked out on demand
 * through the parent chain, with matrix, rotation and revision cached against stamps_. Each object
 * is owned by its parent's child list or its scene's root list, and set_parent moves that
 * ownership. Activity depends on every ancestor, so changes compare the state before and after,
 * then walk the subtree only if it differs.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

namespace engine {

// --- Transform ---------------------------------------------------------------

void Transform::set_local_position(Vec3 p) {
    local_position_ = p;
    touch();
}
void Transform::set_local_rotation(Quat q) {
    // Normalized on entry so that rounding from repeated products does not build up.
    local_rotation_ = glm::normalize(q);
    touch();
}
void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    touch();
}

Transform* Transform::parent() const {
    GameObject* p = owner_.parent_;
    return p ? &p->transform() : nullptr;
}

namespace {
// Shared by all transforms, so a stamp is never handed out twice, even to different parents.
std::uint64_t g_world_stamps = 0;
}  // namespace

const Mat4& Transform::world_matrix() const {
    // Every transform takes a stamp when made, so stamps_ is never 0 here and
    // a check at 0 (none yet) never passes.
    if (world_checked_at_ == stamps_) return world_;
    const Transform* p = parent();
    const Mat4* parent_world = p ? &p->world_matrix() : nullptr;
    // Read after the parent's world_matrix() call, which may have just renewed it. 0 stands for no
    // parent.
    const std::uint64_t parent_stamp = p ? p->world_stamp_ : 0;
    // Rebuilds only if something this matrix depends on changed. If the parent was rebuilt with
    // stamp 8 while this one remembers 5, it rebuilds; if both say 8 and the local revision and
    // parent match, the old matrix stays.
    if (world_stamp_ == 0 || world_revision_ != revision_ || world_parent_ != p ||
        world_parent_stamp_ != parent_stamp) {
        const Mat4 local = trs(local_position_, local_rotation_, local_scale_);
        world_ = parent_world ? *parent_world * local : local;
        world_revision_ = revision_;
        world_parent_ = p;
        world_parent_stamp_ = parent_stamp;
        world_stamp_ = ++g_world_stamps;
    }
    // Set even when nothing was rebuilt, so the next call returns at once while stamps_ stays the
    // same.
    world_checked_at_ = stamps_;
    return world_;
}

Mat4 Transform::local_to_world() const {
    return world_matrix();
}

Mat4 Transform::world_to_local() const {
    return glm::inverse(local_to_world());
}

// Only the parent's matrix is needed, since this transform's own rotation and scale do not move
// its origin.
Vec3 Transform::position() const {
    if (Transform* p = parent()) return p->transform_point(local_position_);
    return local_position_;
}

Quat Transform::rotation() const {
    if (rotation_checked_at_ == stamps_) return world_rotation_;
    const Transform* p = parent();
    // Composed from quaternions instead of being taken from the matrix, so scale never enters it.
    world_rotation_ = p ? glm::normalize(p->rotation() * local_rotation_) : local_rotation_;
    rotation_checked_at_ = stamps_;
    return world_rotation_;
}

// Multiplies scales per axis and ignores rotations between them: x scales of 2 on the parent and 3
// here give 6.
Vec3 Transform::lossy_scale() const {
    if (Transform* p = parent()) return p->lossy_scale() * local_scale_;
    return local_scale_;
}

Vec3 Transform::transform_point(Vec3 local) const {
    return Vec3(local_to_world() * Vec4(local, 1.0f));
}

Vec3 Transform::inverse_transform_point(Vec3 world) const {
    return Vec3(world_to_local() * Vec4(world, 1.0f));
}

void Transform::set_position(Vec3 world) {
    if (Transform* p = parent()) {
        set_local_position(p->inverse_transform_point(world));
    } else {
        set_local_position(world);
    }
}

void Transform::set_rotation(Quat world) {
    if (Transform* p = parent()) {
        // World rotation is parent * local, so local is inverse(parent) * world.
        set_local_rotation(glm::inverse(p->rotation()) * world);
    } else {
        set_local_rotation(world);
    }
}

void Transform::set_position_and_rotation(Vec3 world_position, Quat world_rotation) {
    set_position(world_position);
    set_rotation(world_rotation);
}

// A local delta is turned by the world rotation but not scaled: length 1 still moves one world
// unit under a parent scaled by 2.
void Transform::translate(Vec3 delta, bool world_space) {
    set_position(position() + (world_space ? delta : rotation() * delta));
}

void Transform::rotate(Vec3 euler_degrees, bool world_space) {
    const Quat r = euler(euler_degrees);
    if (world_space) {
        // Multiplying on the left turns about the world axes; on the right, as below, about the
        // object's own axes.
        set_rotation(r * rotation());
    } else {
        set_local_rotation(local_rotation_ * r);
    }
}

void Transform::look_at(Vec3 world_target, Vec3 up) {
    set_rotation(look_rotation(world_target - position(), up));
}

std::size_t Transform::child_count() const {
    return owner_.children_.size();
}
// at() throws std::out_of_range for a bad index.
Transform& Transform::child(std::size_t index) const {
    return owner_.children_.at(index)->transform();
}

std::size_t Transform::sibling_index() const {
    const auto& list = owner_.parent_ ? owner_.parent_->children_ : owner_.scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &owner_) return i;
    }
    return 0;
}

// The path is relative and starts with a child's name: "a/b" looks for a child "a", then "b" under
// it. Inactive objects are found too.
Transform* Transform::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& c : owner_.children_) {
        if (c->name != first) continue;
        if (slash == std::string_view::npos) return &c->transform();
        // A failed search moves on to the next sibling, so with two children named "a", the one
        // that contains "b" is found.
        if (Transform* t = c->transform().find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

// True for the transform itself as well, which is how set_parent also refuses to make an object
// its own parent.
bool Transform::is_child_of(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent()) {
        if (t == &other) return true;
    }
    return false;
}

Transform& Transform::root() const {
    GameObject* o = &owner_;
    while (o->parent_)
        o = o->parent_;
    return o->transform();
}

// The largest revision_ from here up to the root, so it takes in ancestors as well as this
// transform.
std::uint64_t Transform::revision() const {
    if (revision_checked_at_ == stamps_) return revision_kept_;
    std::uint64_t r = revision_;
    for (const Transform* p = parent(); p; p = p->parent())
        r = std::max(r, p->revision_);
    revision_kept_ = r;
    revision_checked_at_ = stamps_;
    return r;
}

// Each transform's watchers_ counts its whole subtree, so the change is added at every level up to
// the root. Pass a negative delta to undo an earlier call.
void Transform::watch(int delta) {
    for (Transform* t = this; t; t = t->parent())
        t->watchers_ += delta;
    ++watched_moves_;
}

void Transform::set_parent(Transform* new_parent, bool keep_world) {
    GameObject& me = owner_;
    GameObject* np = new_parent ? &new_parent->game_object() : nullptr;
    // Asking for the current parent changes nothing, not even the sibling order.
    if (np == me.parent_) return;
    if (np && new_parent->is_child_of(*this)) {
        log_line("cannot parent '" + me.name + "' under its own descendant '" + np->name + "'");
        return;
    }
    // Pose and activity are read before the move because they all depend on the old parent chain.
    const Vec3 world_pos = position();
    const Quat world_rot = rotation();
    const Vec3 world_scale = lossy_scale();
    const bool was_active = me.active_in_hierarchy();

    // What watches this subtree now watches through the new parents instead.
    for (Transform* p = parent(); p; p = p->parent())
        p->watchers_ -= watchers_;
    // Must run while parent_ still names the old parent, since that selects the list to search.
    // self holds the only ownership until one of the pushes below.
    std::unique_ptr<GameObject> self = me.detach_from_owner();
    if (np) {
        me.parent_ = np;
        me.scene_ = np->scene_;
        np->children_.push_back(std::move(self));
    } else {
        me.parent_ = nullptr;
        me.scene_->roots_.push_back(std::move(self));
    }
    // Descendants follow into the new scene.
    std::function<void(GameObject&)> rescene = [&](GameObject& o) {
        for (auto& c : o.children_) {
            c->scene_ = o.scene_;
            rescene(*c);
        }
    };
    rescene(me);
    for (Transform* p = parent(); p; p = p->parent())
        p->watchers_ += watchers_;

    if (keep_world) {
        set_position(world_pos);
        set_rotation(world_rot);
        // Divides out the new parent's scale: a world scale of 6 under a parent scaled by 2
        // becomes a local 3.
        const Vec3 ps = parent() ? parent()->lossy_scale() : Vec3(1.0f);
        set_local_scale(world_scale / ps);
    }
    // Needed even without keep_world: the local values are the same, but the world values now come
    // from another parent.
    touch();
    const bool now_active = me.active_in_hierarchy();
    // Moving under an inactive parent, or into an inert scene, switches the subtree off; moving
    // out can switch it on.
    if (was_active != now_active) me.activate_tree(now_active);
}

// --- GameObject --------------------------------------------------------------

GameObject::GameObject(Engine& engine, Scene& scene, std::string n)
    : name(std::move(n)), engine_(engine), scene_(&scene) {}

GameObject::~GameObject() {
    // Children and components go first; each marks itself dead on the way.
    children_.clear();
    components_.clear();
}

bool GameObject::active_in_hierarchy() const {
    if (scene_->inert()) return false;
    for (const GameObject* o = this; o; o = o->parent_) {
        if (!o->active_self_) return false;
    }
    return true;
}

// Under an inactive ancestor only the flag changes, and no callbacks run. activate_tree reads the
// flag when that ancestor becomes active.
void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    const bool was = active_in_hierarchy();
    active_self_ = active;
    engine_.structure_changed(*this);
    const bool now = active_in_hierarchy();
    if (was != now) activate_tree(now);
}

std::string GameObject::path() const {
    if (!parent_) return name;
    return parent_->path() + "/" + name;
}

Component& GameObject::add_component(std::unique_ptr<Component> component,
                                     const std::string* type_name, std::uint8_t callbacks) {
    static const std::string unnamed;
    Component& c = *component;
    c.object_ = this;
    c.type_id_ = detail::component_type_id(typeid(c));
    // Only the pointer is kept, so the caller's string must outlive the component.
    c.type_name_ = type_name ? type_name : &unnamed;
    c.callbacks_ = callbacks;
    // Stored before on_create, so the callback can already find it on the object. Later growth of
    // the vector moves the pointers, not the component, so c stays valid.
    components_.push_back(std::move(component));
    engine_.structure_changed(c);
    // On an inactive object created_ stays false, and activate_tree runs on_create at the first
    // activation.
    if (active_in_hierarchy() && !destroy_requested_) {
        c.created_ = true;
        c.on_create();
        // Checked again because on_create may have disabled the component, deactivated the object
        // or begun a destroy.
        if (c.enabled_ && active_in_hierarchy() && !c.destroying_) enable_component(c);
    }
    return c;
}

Component* GameObject::get_component(std::string_view type_name) const {
    for (auto& c : components_) {
        if (!c->destroying_ && c->type_name() == type_name) return c.get();
    }
    return nullptr;
}

void GameObject::enable_component(Component& c) {
    if (c.live_enabled_) return;
    // Set before the callback, so a nested call returns early and on_enable does not run twice.
    c.live_enabled_ = true;
    c.on_enable();
    engine_.component_enabled(c);
}

void GameObject::disable_component(Component& c) {
    if (!c.live_enabled_) return;
    c.live_enabled_ = false;
    // The reverse of enabling: the engine is told first, then the component.
    engine_.component_disabled(c);
    c.on_disable();
}

void GameObject::activate_tree(bool becoming_active) {
    // Callbacks may change the tree: walk by index and re-check state.
    Ref<GameObject> self(this);
    if (becoming_active) {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (c.destroying_) continue;
            if (!c.created_) {
                c.created_ = true;
                c.on_create();
                if (!self) return;
            }
            if (c.enabled_ && active_in_hierarchy()) enable_component(c);
            // self becomes empty if a callback destroyed this object, so it is tested before any
            // member is used. The walk also ends if a callback deactivated the object.
            if (!self || !active_in_hierarchy()) return;
        }
        for (std::size_t i = 0; i < children_.size(); ++i) {
            GameObject& ch = *children_[i];
            // Children that are switched off themselves are skipped together with everything below
            // them.
            if (ch.active_self_ && active_in_hierarchy()) ch.activate_tree(true);
        }
    } else {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            disable_component(c);
            // Runs for every component, including those that were not enabled.
            engine_.routines().stop_owner(c);
        }
        for (std::size_t i = 0; i < children_.size(); ++i) {
            GameObject& ch = *children_[i];
            if (ch.active_self_) ch.activate_tree(false);
        }
    }
}

// Hands ownership to the caller; dropping the result destroys the object. parent_ and scene_ are
// left as they were, for the caller to update.
std::unique_ptr<GameObject> GameObject::detach_from_owner() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    // The slot holds a null pointer after the move, so erasing it destroys nothing.
    list.erase(it);
    engine_.structure_changed(*self);
    return self;
}

}  // namespace engine
