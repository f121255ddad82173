#pragma once
// Logging of broken authored values, shared by the anim components: each
// distinct problem of a component is logged once, naming the component type
// and the object's path.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine::anim_detail {

// Logs `problem` unless it is empty or the last one logged for this component
// (`last`). Returns true when there is no problem.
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

}  // namespace engine::anim_detail
