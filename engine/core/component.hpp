#pragma once
// Components: the behaviour attached to game objects. The engine calls, in a
// fixed order (see Engine::frame):
//   on_create    once, when the object first becomes active (also on clone)
//   on_enable    each time the component becomes enabled on an active object
//   on_start     once, before its first on_update, if enabled
//   on_fixed_update, on_update, on_late_update   while enabled on an active object
//   on_disable   each time it stops being enabled on an active object
//   on_destroy   once, at the end of the frame its destroy was asked in
// Trigger and contact hooks are fired by the physics module after each step.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Collision;

// Which callbacks a component type overrides; only those are dispatched.
enum CallbackBits : std::uint8_t {
    kCallsUpdate = 1 << 0,
    kCallsFixedUpdate = 1 << 1,
    kCallsLateUpdate = 1 << 2,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    // The registered type name ("Gameplay_Script_Handler"); empty if unregistered.
    const std::string& type_name() const { return *type_name_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool is_active_and_enabled() const;

    // Lifecycle hooks.
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_start() {}
    virtual void on_update() {}
    virtual void on_fixed_update() {}
    virtual void on_late_update() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_contact_start(const Collision& /*contact*/) {}
    virtual void on_contact_end(const Collision& /*contact*/) {}

    // Authored fields (scene files, dump, clone).
    virtual void fields(Fields& /*f*/) {}

    // Routines. Starting one while the object is inactive logs an error and runs
    // nothing (the returned id is empty).
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // The engine's delayed call by name: runs `action` once after `delay` seconds
    // of scaled time unless cancelled or the component is destroyed first.
    // Deactivation does not cancel it.
    void invoke(std::string name, float delay, std::function<void()> action);
    void cancel_invoke(std::string_view name);
    void cancel_all_invokes();
    bool is_invoking(std::string_view name) const;

    template <class T>
    T* get_component() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    friend class DispatchList;

    GameObject* object_ = nullptr;
    const std::string* type_name_ = nullptr;
    std::uint8_t callbacks_ = 0;
    bool enabled_ = true;
    bool created_ = false;       // on_create ran
    bool live_enabled_ = false;  // on_enable ran without a matching on_disable
    bool started_ = false;       // on_start ran
    bool start_queued_ = false;
    bool destroying_ = false;
    std::int32_t routine_count_ = 0;
    std::int32_t dispatch_slot_[3] = {-1, -1, -1};
    // The number of this component's own type (detail::component_type_id),
    // set when it is added to an object; 0 before.
    std::uint32_t type_id_ = 0;

    template <class T>
    friend T* as_component(Component* c);
};

namespace detail {
// A small number (from 1) for each component type, the same for one type
// wherever its type_info lives (a module loaded at run time brings its own
// copy): lookups by type then compare numbers, where a failing dynamic_cast
// walks the class tree and compares type names with strcmp.
std::uint32_t component_type_id(const std::type_info& type);

template <class T>
std::uint32_t type_id_of() {
    static const std::uint32_t id = component_type_id(typeid(T));
    return id;
}

// Whether the type numbered `id` (that of `c`) is a T, worked out by one cast
// per type and kept: a type's bases never change.
inline constexpr std::uint32_t kKeptCastTypes = 1024;
template <class T>
bool is_a(const Component* c, std::uint32_t id) {
    // 0: not known yet, 1: a T, 2: not a T. Relaxed: every thread works out
    // the same answer.
    static std::array<std::atomic<std::uint8_t>, kKeptCastTypes> kept{};
    if (id >= kKeptCastTypes) return dynamic_cast<const T*>(c) != nullptr;
    std::uint8_t k = kept[id].load(std::memory_order_relaxed);
    if (k == 0) {
        k = dynamic_cast<const T*>(c) ? 1 : 2;
        kept[id].store(k, std::memory_order_relaxed);
    }
    return k == 1;
}
}  // namespace detail

// `c` as a T, or nullptr. The type number decides: equal is the type itself,
// and for a type that others derive from the kept answer of one cast per
// type says whether to cast.
template <class T>
T* as_component(Component* c) {
    const std::uint32_t id = c->type_id_;
    if (id == 0) return dynamic_cast<T*>(c);  // not on an object yet
    if (id == detail::type_id_of<T>()) return static_cast<T*>(c);
    if constexpr (std::is_final_v<T>) {
        return nullptr;
    } else {
        return detail::is_a<T>(c, id) ? dynamic_cast<T*>(c) : nullptr;
    }
}

namespace detail {
template <class T>
constexpr std::uint8_t callback_bits() {
    std::uint8_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::on_update), void (Component::*)()>)
        bits |= kCallsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::on_fixed_update), void (Component::*)()>)
        bits |= kCallsFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::on_late_update), void (Component::*)()>)
        bits |= kCallsLateUpdate;
    return bits;
}
}  // namespace detail

}  // namespace engine
