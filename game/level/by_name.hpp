#pragma once
// Reaching components of other modules by their registered type name, for the
// few the level code must drive but whose C++ types it cannot include (the
// free-roam handler, the helicopter controller and its follow camera). Every
// helper reports failure instead of guessing, so a missing type or field is a
// log line, never a crash.
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace game::by_name {

// The component registered as `type_name` on `object`, or nullptr.
engine::Component* component(const engine::GameObject* object, std::string_view type_name);
// Calls the registered no-argument operation; false when it is not registered.
bool call(engine::Component& c, std::string_view operation);
// Reads or writes an authored field through the component's fields(); false
// when the component has no field of that name and kind.
bool read_bool(engine::Component& c, std::string_view field, bool& out);
bool write_bool(engine::Component& c, std::string_view field, bool value);
bool write_float(engine::Component& c, std::string_view field, float value);
bool write_ref(engine::Component& c, std::string_view field, engine::GameObject* target);

}  // namespace game::by_name
