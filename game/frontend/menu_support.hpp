#pragma once
// Small helpers the menu controller's files share (one place, so the unity
// build sees each name once).
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/platform/platform.hpp"
#include "game/audio/SoundManager_Script.hpp"

namespace game::menu {

// Shows or hides an authored object; an unset reference is skipped.
inline void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.get()) g->set_active(on);
}

inline SoundManager_Script* sound() {
    return SoundManager_Script::_instance.get();
}

inline void click() {
    if (SoundManager_Script* sm = sound()) sm->buttonClickSound();
}

// The sound manager's interface-effects source (its child 2), or nullptr.
inline engine::AudioSource* effects_source() {
    SoundManager_Script* sm = sound();
    constexpr auto index = static_cast<std::size_t>(SoundManager_Script::kEffectsChild);
    if (!sm || sm->transform().child_count() <= index) return nullptr;
    return sm->transform().child(index).game_object().get_component<engine::AudioSource>();
}

// 0 when the run has no platform (then the decorative extras stay hidden).
inline int device_memory_mb(engine::Engine& engine) {
    auto* platform = engine.get<engine::Platform>();
    return platform ? platform->device_memory_mb() : 0;
}

}  // namespace game::menu
