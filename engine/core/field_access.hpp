#pragma once
// One authored field of a component, by name, through its fields() visitor:
// for code that drives a component whose C++ type it cannot include (a module
// reached by its registered name) and for the console. Only top-level fields
// are reached; nested structs and arrays are walked without being changed.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/component.hpp"
#include "engine/core/registry.hpp"

namespace engine {

using FieldValue = std::variant<bool, std::int32_t, float, std::string, GameObject*>;

// The value of top-level field `name` in the kind `out` holds; false (out
// unchanged) when there is no such field of that kind.
bool read_field(Component& component, std::string_view name, FieldValue& out);
// Sets top-level field `name` to `value` (a reference to nullptr clears it);
// false when there is no such field of that kind, or a reference field
// refuses the object (it lacks the component the field needs).
bool write_field(Component& component, std::string_view name, const FieldValue& value);

// Calls the operation the component's registered type has under `name` with
// `arg`; false when there is none taking that kind of argument.
bool call_operation(Component& component, std::string_view name, const OpArg& arg = {});

}  // namespace engine
