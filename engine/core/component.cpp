/*
 * Gives component types their numbers and forwards the work of a component to its object and to
 * the engine's routines. A change of the enabled flag reaches the object at once only for a
 * created component on an active object; otherwise just the flag is stored. Coroutines and delayed
 * calls are registered with the component as their owner, so they can be stopped for that
 * component alone.
 */
#include "engine/core/component.hpp"

#include <mutex>
#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace detail {
std::uint32_t component_type_id(const std::type_info& type) {
    static std::mutex guard;
    // Every type_info seen, by address; a new address is first compared with
    // the types known (type_info equality, which goes by name) so that a
    // second copy of a type gets the number of the first.
    static std::unordered_map<const std::type_info*, std::uint32_t> by_address;
    static std::vector<const std::type_info*> known;  // index + 1 = number
    // Held for the whole lookup, so two threads that ask for the same new type cannot give it two
    // numbers.
    const std::lock_guard<std::mutex> lock(guard);
    if (auto it = by_address.find(&type); it != by_address.end()) return it->second;
    // Numbers start at 1, which leaves 0 to mean not found yet: the third distinct type gets 3.
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < known.size() && id == 0; ++i) {
        if (*known[i] == type) id = static_cast<std::uint32_t>(i + 1);
    }
    if (id == 0) {
        known.push_back(&type);
        id = static_cast<std::uint32_t>(known.size());
    }
    by_address.emplace(&type, id);
    return id;
}
}  // namespace detail

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
Engine& Component::engine() const {
    return object_->engine();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag has already changed at this point, so an early return keeps the new setting without
    // telling the object.
    if (!object_ || destroying_ || !object_->active_in_hierarchy() || !created_) return;
    if (enabled) {
        object_->enable_component(*this);
    } else {
        object_->disable_component(*this);
    }
}

bool Component::is_active_and_enabled() const {
    return enabled_ && !destroying_ && object_ && object_->active_in_hierarchy();
}

RoutineId Component::start_routine(Routine routine) {
    // Only the object's state counts here: a disabled component on an active object can still
    // start a routine.
    if (!object_->active_in_hierarchy()) {
        log_line("Coroutine couldn't be started because the game object '" + object_->name +
                 "' is inactive!");
        return {};
    }
    return engine().routines().start(*this, std::move(routine));
}

void Component::stop_routine(RoutineId id) {
    engine().routines().stop(id);
}
void Component::stop_all_routines() {
    engine().routines().stop_owner(*this);
}

void Component::invoke(std::string name, float delay, std::function<void()> action) {
    engine().routines().invoke(*this, std::move(name), delay, std::move(action));
}
void Component::cancel_invoke(std::string_view name) {
    // An empty name is ignored and cancels nothing.
    if (!name.empty()) engine().routines().cancel_invoke(*this, name);
}
void Component::cancel_all_invokes() {
    engine().routines().cancel_invoke(*this, "");
}
bool Component::is_invoking(std::string_view name) const {
    return engine().routines().is_invoking(*this, name);
}

}  // namespace engine
