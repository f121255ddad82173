/*
 * Looks up component types by name or C++ type, and their operations by name; an unknown one gives
 * nullptr.
 */
#include "engine/core/registry.hpp"

namespace engine {

const Operation* ComponentType::find_operation(std::string_view op) const {
    for (auto& o : operations) {
        if (o.name == op)
            return &o;
    }
    return nullptr;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    // The map is keyed by std::string, so the view is copied for the lookup.
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

}  // namespace engine
