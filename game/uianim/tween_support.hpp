#pragma once
// What the tween presets share: the tween system of the running engine, the
// check of authored enumeration numbers, and the whoosh. Authored numbers that
// name no ease, loop type or rotate mode are reported with the component type,
// the object's path and the field, and the preset plays the plain choice
// (linear, restart, shortest way) instead of failing.
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace game::uianim_detail {

// Logs "<type> on '<object path>': <problem>".
void report(const engine::Component& c, std::string_view type, std::string_view problem);

// The engine's tween system, or nullptr after a log line naming the component.
engine::TweenSystem* tweens_for(const engine::Component& c, std::string_view type);

engine::Ease checked_ease(const engine::Component& c, std::string_view type, std::string_view field,
                          engine::Ease value);
engine::LoopType checked_loop_type(const engine::Component& c, std::string_view type,
                                   std::string_view field, engine::LoopType value);
engine::RotateMode checked_rotate_mode(const engine::Component& c, std::string_view type,
                                       std::string_view field, engine::RotateMode value);

// The sound manager's whoosh, when there is a manager.
void play_whoosh();

// Loop count of a preset: endless, or a single pass.
inline int loop_count(bool endless) {
    return endless ? -1 : 0;
}

}  // namespace game::uianim_detail
