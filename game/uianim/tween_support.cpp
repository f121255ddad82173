/*
 * Helpers the module's components share for reporting problems and replacing bad settings. report
 * puts the component type and the object's path in front of a message, and the lookup and the
 * checks log through it. The three checks let a component play on with a default after the log
 * line, while a missing tween system yields null, which the caller must test.
 */
#include "game/uianim/tween_support.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "game/audio/SoundManager_Script.hpp"

namespace game::uianim_detail {

void report(const engine::Component& c, std::string_view type, std::string_view problem) {
    engine::log_line(std::string(type) + " on '" + c.game_object().path() +
                     "': " + std::string(problem));
}

engine::TweenSystem* tweens_for(const engine::Component& c, std::string_view type) {
    engine::TweenSystem* ts = engine::TweenSystem::of(c.engine());
    if (!ts) report(c, type, "no tween system runs in this engine; nothing animates");
    return ts;
}

engine::Ease checked_ease(const engine::Component& c, std::string_view type, std::string_view field,
                          engine::Ease value) {
    // An enum field can hold a number that names no enumerator, so the check is made on the plain
    // integer: an ease of 40 is logged and Linear returned.
    const int n = static_cast<int>(value);
    if (auto e = engine::ease_from_int(n)) return *e;
    report(c, type,
           std::string(field) + " is " + std::to_string(n) +
               ", which names no ease (0 to 35); playing linear");
    return engine::Ease::Linear;
}

engine::LoopType checked_loop_type(const engine::Component& c, std::string_view type,
                                   std::string_view field, engine::LoopType value) {
    const int n = static_cast<int>(value);
    if (auto l = engine::loop_type_from_int(n)) return *l;
    report(c, type,
           std::string(field) + " is " + std::to_string(n) +
               ", which names no loop type (0 restart, 1 yoyo, 2 incremental); looping with "
               "restart");
    return engine::LoopType::Restart;
}

engine::RotateMode checked_rotate_mode(const engine::Component& c, std::string_view type,
                                       std::string_view field, engine::RotateMode value) {
    const int n = static_cast<int>(value);
    if (auto m = engine::rotate_mode_from_int(n)) return *m;
    report(c, type,
           std::string(field) + " is " + std::to_string(n) +
               ", which names no rotate mode (0 to 3); turning the shortest way");
    return engine::RotateMode::Fast;
}

void play_whoosh() {
    // With no sound manager present the whoosh is skipped without a log line, so an animation does
    // not depend on sound.
    if (SoundManager_Script* sm = SoundManager_Script::_instance.get()) sm->PlayWooshSound();
}

}  // namespace game::uianim_detail
