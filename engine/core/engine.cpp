/*
 * Drives the game one frame() at a time: advance time, take fixed steps, start and update
 * components, run systems and routines, then carry out destroys and scene loads. Starts, destroys
 * and a pending load are queued, so callbacks can ask for them without pulling objects from under
 * a running pass. component_enabled is the way into the per-frame lists, and a component gets
 * there only once its on_start is due. The start and destroy queues hold Refs, tested before use
 * because their target may be gone. Structural changes move a revision number and drop the kept
 * type lookups they may affect.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/serialize.hpp"

namespace engine {

// --- DispatchList --------------------------------------------------------------

void DispatchList::add(Component& c) {
    // The slot doubles as the "already listed" mark, so adding twice is harmless. An entry added
    // during a pass lies beyond the count for_each took at its start and is first called in the
    // next pass.
    if (c.dispatch_slot_[slot_] >= 0) return;
    c.dispatch_slot_[slot_] = static_cast<std::int32_t>(items_.size());
    items_.push_back(&c);
}

void DispatchList::remove(Component& c) {
    const std::int32_t i = c.dispatch_slot_[slot_];
    if (i < 0) return;
    // Only blanked, not erased: shifting the entries during a pass would make for_each skip one.
    // The pass compacts the list itself when it ends.
    items_[static_cast<std::size_t>(i)] = nullptr;
    c.dispatch_slot_[slot_] = -1;
    ++holes_;
    if (iterating_ == 0) compact();
}

void DispatchList::compact() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (Component* c = items_[i]) {
            // Survivors keep their order, and each slot must follow its entry or a later remove()
            // would blank the wrong one. With [A, null, B], B moves from slot 2 to 1 and the size
            // drops to 2.
            c->dispatch_slot_[slot_] = static_cast<std::int32_t>(out);
            items_[out++] = c;
        }
    }
    items_.resize(out);
    holes_ = 0;
}

// --- Engine ----------------------------------------------------------------------

Engine::Engine(EngineConfig config) : random_(config.seed) {
    if (config.clock) {
        clock_ = config.clock;
    } else {
        owned_clock_ = std::make_unique<SystemClock>();
        clock_ = owned_clock_.get();
    }
    // Taken here so that the first frame measures from construction, not from the clock's zero.
    last_clock_ = clock_->now();
    active_ = std::make_unique<Scene>(*this, "Untitled", -1);
    survivors_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    templates_ = std::make_unique<Scene>(*this, "Templates", -1, true);
}

Engine::~Engine() {
    // Objects die without callbacks at shutdown; routines first, since their
    // frames may hold references to components.
    routines_.clear();
    active_.reset();
    survivors_.reset();
    templates_.reset();
}

void Engine::set_time_scale(float scale) {
    if (scale < 0.0f) scale = 0.0f;
    // Compared after clamping, so asking for -1 while the scale is already 0 emits nothing.
    if (scale != time_.time_scale) events_.emit("timescale", {{"value", scale}});
    time_.time_scale = scale;
}

void Engine::add_system(System& system) {
    // Add or remove systems outside System hooks: the frame walks this vector with iterators,
    // which a change to it would invalidate.
    systems_.push_back(&system);
}
void Engine::remove_system(System& system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

const std::string* Engine::intern_type_name(std::string_view name) {
    for (auto& n : type_names_) {
        if (*n == name) return n.get();
    }
    // Each name has its own allocation because components keep the returned pointer; it must stay
    // valid when the vector grows. Equal names give the same pointer.
    type_names_.push_back(std::make_unique<std::string>(name));
    return type_names_.back().get();
}

void Engine::forget_type_lookups() {
    // These point at values inside type_lookups_, an unordered_map, whose elements keep their
    // address when it rehashes.
    for (TypeLookup* l : current_lookups_)
        l->current = false;
    current_lookups_.clear();
}

void Engine::forget_lookups_holding(const Component& c) {
    // The cast is only for the signature of holds, which tests the type of the component and
    // changes nothing.
    auto& held = const_cast<Component&>(c);
    for (std::size_t i = 0; i < current_lookups_.size();) {
        if (current_lookups_[i]->holds(held)) {
            current_lookups_[i]->current = false;
            // The last entry fills the gap, so i stays put: the entry just moved in still has to
            // be checked. Order does not matter in this list.
            current_lookups_[i] = current_lookups_.back();
            current_lookups_.pop_back();
        } else {
            ++i;
        }
    }
}

void Engine::structure_changed(const Component& c) {
    // Moved even if no lookup holds the type, since systems compare the revision on its own.
    ++structure_revision_;
    forget_lookups_holding(c);
}

void Engine::structure_changed(const GameObject& subtree) {
    ++structure_revision_;
    // Depth first by hand: this runs on every (de)activation.
    std::vector<const GameObject*> stack{&subtree};
    // Once no lookup is current there is nothing left to drop, so the walk stops early however
    // large the subtree is.
    while (!stack.empty() && !current_lookups_.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->components())
            forget_lookups_holding(*c);
        for (const auto& ch : o->children())
            stack.push_back(ch.get());
    }
}

void Engine::component_enabled(Component& c) {
    structure_changed_untyped();
    // A component's first enabling only queues it. run_starts sets started_, calls on_start and
    // then comes back here, which puts the component in its lists; so on_update cannot precede
    // on_start. start_queued_ prevents a second entry when it is switched off and on before
    // starting.
    if (!c.started_) {
        if (!c.start_queued_) {
            c.start_queued_ = true;
            start_queue_.emplace_back(&c);
        }
        return;
    }
    if (c.callbacks_ & kCallsUpdate) updates_.add(c);
    if (c.callbacks_ & kCallsFixedUpdate) fixed_updates_.add(c);
    if (c.callbacks_ & kCallsLateUpdate) late_updates_.add(c);
}

void Engine::component_disabled(Component& c) {
    structure_changed_untyped();
    // Removing from a list it is not in does nothing, so the callback bits need no check. A
    // waiting start entry stays queued, and run_starts passes over it.
    updates_.remove(c);
    fixed_updates_.remove(c);
    late_updates_.remove(c);
}

// --- The frame -----------------------------------------------------------------

void Engine::frame() {
    advance_time();     // 1. time
    run_fixed_steps();  // 2. physics steps and their events
    // Starts come after the fixed steps and before the updates: a newly started component gets
    // on_update in this same frame, but its first on_fixed_update no earlier than the next one.
    run_starts();       // 3. before-first-frame callbacks
    for (System* s : systems_)
        s->input();                                          // 4. input
    updates_.for_each([](Component& c) { c.on_update(); });  // 5. per-frame callbacks
    routines_.resume_ready();                                // 6. routines and delayed calls
    routines_.run_due_invokes();
    for (System* s : systems_)
        s->animate();                                                  // 7. tweens and animation
    late_updates_.for_each([](Component& c) { c.on_late_update(); });  // 8. cameras
    for (System* s : systems_)
        s->render();  // 9. render (none headless)
    end_of_frame();   // 10. destroys, scene load
}

void Engine::advance_time() {
    const double now = clock_->now();
    // A clock that steps back counts as no time passed, so time never runs backwards.
    const double real = std::max(0.0, now - last_clock_);
    last_clock_ = now;
    ++time_.frame;
    time_.unscaled_delta = static_cast<float>(real);
    time_.unscaled_time += real;
    const double scaled =
        std::min(real * time_.time_scale, static_cast<double>(time_.maximum_delta));
    // Only scaled time is capped. With a maximum_delta of 0.25 and a scale of 1, a stall of 0.5 s
    // adds 0.25 to time and to the fixed accumulator, but 0.5 to unscaled_time.
    time_.delta = static_cast<float>(scaled);
    time_.time += scaled;
    fixed_accumulator_ += scaled;
}

void Engine::run_fixed_steps() {
    // Must be above zero, or the loop below would not end. It is read once, so a change made
    // during a step applies from the next frame.
    const double step = time_.fixed_delta;
    // Keep the accumulator bounded: never more steps than a maximum frame holds.
    const double max_acc = time_.maximum_delta + step;
    if (fixed_accumulator_ > max_acc) fixed_accumulator_ = max_acc;
    // What is left over carries to the next frame: 0.05 s with a step of 0.02 gives two steps and
    // keeps 0.01. The 1e-9 lets a step run when rounding left the sum a hair short of it.
    while (fixed_accumulator_ + 1e-9 >= step) {
        fixed_accumulator_ -= step;
        time_.in_fixed_step = true;
        fixed_updates_.for_each([](Component& c) { c.on_fixed_update(); });
        for (System* s : systems_)
            s->fixed_step(static_cast<float>(step));
        time_.in_fixed_step = false;
    }
}

void Engine::run_starts() {
    // Starts may enable more components; those start in this pass too.
    for (std::size_t i = 0; i < start_queue_.size(); ++i) {
        // Read by index, since on_start may add to the queue and move its storage. The Ref is
        // empty if the component has died while waiting.
        Component* c = start_queue_[i].get();
        if (!c || c->started_) continue;
        if (!c->live_enabled_) continue;  // stays queued until enabled again
        // Set before the call, so a component that disables and re-enables itself in on_start is
        // treated as started and not queued again.
        c->started_ = true;
        c->start_queued_ = false;
        c->on_start();
        // on_start may have disabled the component or ended its life; otherwise this second call
        // puts it in the update lists.
        if (c->live_enabled_ && c->alive()) component_enabled(*c);
    }
    // Entries that are alive but not started are kept: they were disabled, and start_queued_ stops
    // component_enabled from queueing them again.
    start_queue_.erase(std::remove_if(start_queue_.begin(), start_queue_.end(),
                                      [](const Ref<Component>& r) { return !r || r->started_; }),
                       start_queue_.end());
}

void Engine::end_of_frame() {
    run_destroys();
    if (pending_load_) {
        const int index = *pending_load_;
        // Cleared before loading, so a load asked for by a callback during this one is kept for
        // the end of the next frame.
        pending_load_.reset();
        perform_scene_load(index);
    }
    for (System* s : systems_)
        s->end_frame();
    // Last, so that events from the destroys, the scene load and the systems' end_frame are in
    // before the flush.
    events_.flush();
}

// --- Destruction -----------------------------------------------------------------

void Engine::destroy(GameObject& object, float delay) {
    // Delayed requests do not set this flag, so an object may have several entries queued. The
    // first to fall due destroys it, and the others then find an empty Ref.
    if (object.destroy_requested_) return;
    // A request for now hides the object from walks at once; a later one
    // changes nothing they see until destroy_now carries it out.
    if (delay <= 0.0f) {
        object.destroy_requested_ = true;
        structure_changed(object);
    }
    // A negative delay counts as zero. Asked at time 10 with a delay of 2, the object goes at the
    // end of the first frame whose time reaches 12.
    destroys_.push_back({Ref<GameObject>(&object), {}, time_.time + std::max(0.0f, delay)});
}

void Engine::destroy(Component& component) {
    // Marked now although it is removed at the end of the frame, so that the rest of the frame can
    // already tell it is going.
    component.destroying_ = true;
    structure_changed(component);
    destroys_.push_back({{}, Ref<Component>(&component), time_.time});
}

void Engine::run_destroys() {
    std::vector<PendingDestroy> later;
    // Destroy callbacks may ask for more destroys: loop until none are due.
    while (!destroys_.empty()) {
        std::vector<PendingDestroy> now;
        // Swapped out first because destroy callbacks push to destroys_, which would invalidate
        // this loop. Their requests are handled by the next turn of the outer loop, still in this
        // frame.
        now.swap(destroys_);
        for (auto& d : now) {
            if (d.due > time_.time) {
                // Held apart until the end: put back into destroys_, entries not yet due would
                // keep the outer loop running forever.
                later.push_back(std::move(d));
                continue;
            }
            // Each entry fills only one of the two Refs. It is empty by now if the target went
            // earlier, for example along with its parent.
            if (GameObject* o = d.object.get()) destroy_now(*o);
            if (Component* c = d.component.get()) destroy_component_now(*c);
        }
    }
    destroys_ = std::move(later);
}

namespace {
// Calls no component hook: it has the scheduler drop the routines and delayed calls of the whole
// subtree, children first, before the components are freed.
void run_destroy_callbacks(GameObject& o, RoutineScheduler& routines) {
    for (auto& ch : o.children())
        run_destroy_callbacks(*ch, routines);
    for (auto& c : o.components()) {
        routines.stop_owner(*c);
        routines.cancel_invoke(*c, "");
    }
}
}  // namespace

void Engine::destroy_now(GameObject& object) {
    // Set here too because a scene load comes straight to this function, without destroy().
    object.destroy_requested_ = true;
    structure_changed(object);
    // Deactivation and on_destroy run game code that may itself end this object, so the Ref is
    // tested after each of them.
    Ref<GameObject> self(&object);
    if (object.active_in_hierarchy()) object.activate_tree(false);
    if (!self) return;
    // on_destroy for every created component below, children first.
    std::function<void(GameObject&)> destroy_hooks = [&](GameObject& o) {
        // Indexed, with the size read again each turn, because on_destroy may add or remove
        // children and components.
        for (std::size_t i = 0; i < o.children().size(); ++i)
            destroy_hooks(*o.children()[i]);
        for (std::size_t i = 0; i < o.components().size(); ++i) {
            Component& c = *o.components()[i];
            c.destroying_ = true;
            // Components whose on_create never ran, such as those on an object that was never
            // active, get no on_destroy either.
            if (c.created_) c.on_destroy();
        }
    };
    destroy_hooks(object);
    if (!self) return;
    // After the hooks, so that routines started from on_destroy are stopped as well.
    run_destroy_callbacks(object, routines_);
    // Leaves the owner's list before it is freed. The unload loop in perform_scene_load relies on
    // this: it destroys the front root until the list is empty.
    std::unique_ptr<GameObject> owned = object.detach_from_owner();
    owned.reset();
}

void Engine::destroy_component_now(Component& c) {
    GameObject& o = c.game_object();
    if (o.active_in_hierarchy()) {
        const bool was = c.live_enabled_;
        // Gives on_disable before on_destroy, and only if a matching on_enable ran.
        if (was) o.disable_component(c);
    }
    if (c.created_) c.on_destroy();
    routines_.stop_owner(c);
    routines_.cancel_invoke(c, "");
    // Has to come before the erase, since checking the lookups casts the component and so needs it
    // alive.
    structure_changed(c);
    auto& list = o.components_;
    // Searched for only now because the callbacks above may have shifted its position. The erase
    // frees it, so c must not be used afterwards.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// --- Scenes ------------------------------------------------------------------------

void Engine::load_scene(int build_index) {
    // The last request in a frame wins. The index is checked only when the load is carried out.
    pending_load_ = build_index;
}

void Engine::load_scene(std::string_view name) {
    for (std::size_t i = 0; i < build_list_.size(); ++i) {
        if (build_list_[i].name == name) {
            // The first entry with the name is taken. An unknown name is only logged and leaves an
            // earlier pending request in place.
            pending_load_ = static_cast<int>(i);
            return;
        }
    }
    log_line("Scene '" + std::string(name) +
             "' couldn't be loaded because it is not in the build list");
}

bool Engine::load_scene_now(int build_index) {
    // The old scene's objects are gone when this returns, so none of them may be on the call
    // stack.
    return perform_scene_load(build_index);
}

bool Engine::perform_scene_load(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= build_list_.size()) {
        load_error_ = "no scene with build index " + std::to_string(index);
        log_line(*load_error_);
        return false;
    }
    const SceneEntry& entry = build_list_[static_cast<std::size_t>(index)];
    // Build the new scene first, inert, so a broken one leaves the old in place.
    auto next = std::make_unique<Scene>(*this, entry.name, index, true);
    std::string error;
    if (!entry.build || !entry.build(*next, error)) {
        load_error_ = error.empty() ? "scene '" + entry.name + "' has nothing to build it" : error;
        log_line(*load_error_);
        return false;
    }
    load_error_.reset();

    for (System* s : systems_)
        s->scene_unloading(*active_);
    // Old roots go in order, with their disable and destroy callbacks.
    while (!active_->roots_.empty())
        destroy_now(*active_->roots_.front());
    // A destroy callback may have made new roots in the old scene; they go too.
    active_ = std::move(next);
    // Lifted only once the scene is the active one; the roots can then count as active in the
    // hierarchy and be activated below.
    active_->inert_ = false;
    structure_changed();
    // A root may leave the scene while it activates (keep_across_loads): walk a
    // snapshot.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : active_->roots_)
        roots.emplace_back(r.get());
    // Tested again right before its turn, since callbacks of an earlier root may have switched
    // this one off or freed it.
    for (auto& r : roots) {
        if (r && r->active_self_ && r->active_in_hierarchy()) r->activate_tree(true);
    }
    // Follows the activation callbacks but precedes on_start, which waits for the next frame's
    // run_starts.
    events_.emit("scene", {{"name", entry.name}, {"index", index}});
    return true;
}

void Engine::keep_across_loads(GameObject& object) {
    GameObject& root = object.transform().root().game_object();
    if (&root.scene() == survivors_.get()) return;
    // Compared again after the move because the answer depends on the scene: a root from an inert
    // scene becomes active among the survivors and needs its activation callbacks then.
    const bool was_active = root.active_in_hierarchy();
    std::unique_ptr<GameObject> owned = root.detach_from_owner();
    std::function<void(GameObject&)> rescene = [&](GameObject& o) {
        o.scene_ = survivors_.get();
        for (auto& c : o.children_)
            rescene(*c);
    };
    rescene(root);
    survivors_->roots_.push_back(std::move(owned));
    const bool now_active = root.active_in_hierarchy();
    if (was_active != now_active) root.activate_tree(now_active);
}

std::vector<Scene*> Engine::loaded_scenes() const {
    // The templates scene is left out, which keeps its objects out of every lookup built on this
    // list.
    return {active_.get(), survivors_.get()};
}

// --- Objects -------------------------------------------------------------------------

GameObject& Engine::create_object(std::string name) {
    return active_->create_object(std::move(name));
}

GameObject& Engine::clone_tree(const GameObject& src, Scene& scene, GameObject* parent,
                               CloneMap& map) {
    GameObject* dst;
    if (parent) {
        // Attached without activation: the caller activates the whole copy.
        auto owned = std::make_unique<GameObject>(*this, scene, src.name);
        dst = owned.get();
        dst->parent_ = parent;
        parent->children_.push_back(std::move(owned));
        structure_changed_untyped();
    } else {
        dst = &scene.create_object(src.name);
    }
    // Parents are entered before their children. The pairs later serve to add the components and
    // to redirect references.
    map.emplace_back(&src, dst);
    dst->tag = src.tag;
    dst->active_self_ = src.active_self_;
    dst->transform().set_local_position(src.transform().local_position());
    dst->transform().set_local_rotation(src.transform().local_rotation());
    dst->transform().set_local_scale(src.transform().local_scale());
    for (auto& ch : src.children())
        clone_tree(*ch, scene, dst, map);
    return *dst;
}

GameObject& Engine::instantiate(const GameObject& original, Transform* parent) {
    return instantiate_impl(original, parent, nullptr, nullptr);
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                                Transform* parent) {
    return instantiate_impl(original, parent, &position, &rotation);
}

GameObject& Engine::instantiate_impl(const GameObject& original, Transform* parent,
                                     const Vec3* position, const Quat* rotation) {
    Scene& scene = parent ? parent->game_object().scene() : *active_;
    CloneMap map;
    // Copied without the parent, which is attached at the end. Even if the parent lies inside the
    // original, the walk never meets its own copy.
    GameObject& copy = clone_tree(original, scene, nullptr, map);
    // Inactive while components are added and filled, then activated whole.
    copy.active_self_ = false;
    std::vector<std::pair<const Component*, Component*>> comps;
    for (auto& [src_obj, dst_obj] : map) {
        for (auto& c : src_obj->components()) {
            const Component& original_component = *c;
            const std::type_info& dynamic_type = typeid(original_component);
            const ComponentType* type = registry_.find(dynamic_type);
            if (!type) {
                // The rest of the object is still cloned; only this component is missing from the
                // copy.
                log_line("cannot clone a component of unregistered type " +
                         std::string(dynamic_type.name()) + " on '" + src_obj->path() + "'");
                continue;
            }
            Component& made =
                dst_obj->add_component(type->make(), intern_type_name(type->name), type->callbacks);
            // Written directly rather than through set_enabled: the object is inactive and no
            // callback is due yet.
            made.enabled_ = c->enabled();
            comps.emplace_back(c.get(), &made);
        }
    }
    // Object references travel as raw addresses, which works because the data is read back at once
    // in the same process.
    const RefWriter write = [](GameObject* target) -> nlohmann::json {
        if (!target) return nullptr;
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target));
    };
    const RefReader read = [&](const nlohmann::json& j, GameObject*& out, std::string&) {
        auto* target =
            reinterpret_cast<GameObject*>(static_cast<std::uintptr_t>(j.get<std::uint64_t>()));
        auto it = std::find_if(map.begin(), map.end(), [&](auto& p) { return p.first == target; });
        // With an original A and its child B, a reference to B becomes the copy of B, while one to
        // an outside object C still points to C.
        out = it != map.end() ? it->second : target;
        return true;
    };
    // A second pass, so that all the copied components exist before any field is filled.
    for (auto& [src, dst] : comps) {
        std::string error;
        nlohmann::json data = write_fields(const_cast<Component&>(*src), write);
        if (!read_fields(*dst, data, read, error)) {
            log_line("cloning '" + original.path() + "': " + error);
        }
    }
    if (parent) copy.transform().set_parent(parent, false);
    // Applied after parenting, as these are not the local setters used in clone_tree.
    if (position) copy.transform().set_position(*position);
    if (rotation) copy.transform().set_rotation(*rotation);
    copy.active_self_ = original.active_self();
    // Before activation, so that callbacks looking objects up by type already find the copy's
    // components.
    structure_changed(copy);
    if (copy.active_in_hierarchy()) copy.activate_tree(true);
    return copy;
}

namespace {
// Depth first; children are read by index at each step, so a callback that
// adds or removes children sees the list as it is then. A plain function,
// not a recursive std::function: this walk runs over every object several
// times a frame.
bool walk_active(GameObject& o, const std::function<bool(GameObject&)>& fn) {
    // True means "carry on": an inactive or doomed object hides its whole subtree but does not end
    // the walk. Only false from fn does that.
    if (!o.active_self() || o.destroy_requested()) return true;
    if (!fn(o)) return false;
    for (std::size_t i = 0; i < o.children().size(); ++i) {
        if (!walk_active(*o.children()[i], fn)) return false;
    }
    return true;
}
}  // namespace

void Engine::for_each_active_object(const std::function<bool(GameObject&)>& fn) const {
    for (Scene* s : loaded_scenes()) {
        for (std::size_t i = 0; i < s->roots().size(); ++i) {
            if (!walk_active(*s->roots()[i], fn)) return;
        }
    }
}

GameObject* Engine::find(std::string_view name_or_path) const {
    if (name_or_path.find('/') != std::string_view::npos) {
        for (Scene* s : loaded_scenes()) {
            // A path match that is inactive does not end the search; the next scene is still
            // tried.
            if (GameObject* o = s->find_path(name_or_path); o && o->active_in_hierarchy()) return o;
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    for_each_active_object([&](GameObject& o) {
        if (o.name == name_or_path) found = &o;
        // Returning false at the first match stops the walk, so the earliest object in scene order
        // wins.
        return found == nullptr;
    });
    return found;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
    GameObject* found = nullptr;
    for_each_active_object([&](GameObject& o) {
        if (o.tag == tag) found = &o;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for_each_active_object([&](GameObject& o) {
        if (o.tag == tag) out.push_back(&o);
        return true;
    });
    return out;
}

}  // namespace engine
