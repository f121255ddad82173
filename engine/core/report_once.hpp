#pragma once
// Logging of a component's broken authored values: each distinct problem is
// logged once, naming the component type and the object's path, and logged
// again only after it was fixed and broke anew.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {

// Logs "<type> on '<path>': <problem><consequence>" unless `problem` is empty
// or the last one logged for this component (`last`, kept by the caller).
// Returns true when there is no problem.
inline bool report_once(const Component& c, const char* type, const std::string& problem,
                        std::string& last, const char* consequence = "") {
    if (problem.empty()) {
        last.clear();
        return true;
    }
    if (problem != last) {
        last = problem;
        log_line(std::string(type) + " on '" + c.game_object().path() + "': " + problem +
                 consequence);
    }
    return false;
}

}  // namespace engine
