/*
 * Finds a component by a type name and forwards operations and field access to the engine by
 * string, passing the engine's success flag back.
 */
#include "game/level/by_name.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/field_access.hpp"

namespace game::by_name {

engine::Component* component(const engine::GameObject* object, std::string_view type_name) {
    if (!object) return nullptr;
    for (const auto& c : object->components()) {
        // The first live match in component order wins. A component with an empty type name never
        // matches, even when an empty name is asked for.
        if (c && !c->type_name().empty() && c->type_name() == type_name && c->alive())
            return c.get();
    }
    return nullptr;
}

bool call(engine::Component& c, std::string_view operation) {
    return engine::call_operation(c, operation);
}

bool read_bool(engine::Component& c, std::string_view field, bool& out) {
    // Starts out holding a bool, the kind std::get needs below. On failure `out` keeps the
    // caller's value.
    engine::FieldValue value = false;
    if (!engine::read_field(c, field, value)) return false;
    out = std::get<bool>(value);
    return true;
}

bool write_bool(engine::Component& c, std::string_view field, bool value) {
    return engine::write_field(c, field, value);
}

bool write_float(engine::Component& c, std::string_view field, float value) {
    return engine::write_field(c, field, value);
}

bool write_ref(engine::Component& c, std::string_view field, engine::GameObject* target) {
    return engine::write_field(c, field, target);
}

}  // namespace game::by_name
