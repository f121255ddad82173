#pragma once
// Component fields to and from JSON, through the fields() visitor. Scene files,
// --dump-scene and template cloning all go through these two.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"

namespace engine {

class Component;
class GameObject;

// How references are written: object -> JSON (null when empty).
using RefWriter = std::function<nlohmann::json(GameObject* target)>;
// How references are read back: JSON -> object; false with a message when the
// JSON names nothing (null is an empty reference and never reaches this).
using RefReader =
    std::function<bool(const nlohmann::json& ref, GameObject*& out, std::string& error)>;

nlohmann::json write_fields(Component& component, const RefWriter& refs);

// Reads `data` into `component`'s fields. Fields absent from `data` keep their
// values. An unknown field, a value of the wrong type or an unresolvable
// reference is an error: the message names the field ("levels[2].speed: ...").
bool read_fields(Component& component, const nlohmann::json& data, const RefReader& refs,
                 std::string& error);

}  // namespace engine
