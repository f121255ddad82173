#pragma once
// Shared set-up of the interface-animation tests: the game fixture with this
// module's components registered, a screen canvas, and presets configured on
// an inactive object before it is switched on (so on_enable sees the fields).
#include <string>

#include "engine/core/engine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/ui.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/uianim/register.hpp"
#include "tests/support/game_fixture.hpp"

namespace uianim_test {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

struct Scene : testing_support::GameFixture {
    Scene() {
        if (!eng.registry().find("TweenManager")) game::register_uianim_components(eng.registry());
        game::reset_uianim_statics();
    }

    GameObject& canvas() {
        if (GameObject* c = canvas_.get()) return *c;
        GameObject& c = eng.create_object("Canvas");
        c.add_component<engine::Canvas>();
        c.add_component<engine::RectTransform>();
        canvas_.reset(&c);
        return c;
    }
    // An object under `parent` (a root when nullptr).
    GameObject& object(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = eng.create_object(name);
        if (parent) o.transform().set_parent(&parent->transform(), false);
        return o;
    }
    // An interface element with a RectTransform, under the canvas by default.
    GameObject& element(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = object(name, parent ? parent : &canvas());
        o.add_component<engine::RectTransform>();
        return o;
    }
    // Adds T to `o` while it is inactive, lets `configure` set its fields,
    // then switches the object on (which enables the preset).
    template <class T, class Configure>
    T& preset(GameObject& o, Configure configure) {
        o.set_active(false);
        T& c = o.add_component<T>();
        configure(c);
        o.set_active(true);
        return c;
    }
    static Vec2 anchored(GameObject& o) {
        return o.get_component<engine::RectTransform>()->anchored_position;
    }

    engine::Ref<GameObject> canvas_;

    // The sound manager with its four child sources and a whoosh clip.
    game::SoundManager_Script& sound_manager() {
        add_clip("whoosh");
        GameObject& o = object("SoundManager");
        o.set_active(false);
        for (int i = 0; i < 4; ++i)
            object("Source" + std::to_string(i), &o).add_component<engine::AudioSource>();
        auto& sm = o.add_component<game::SoundManager_Script>();
        sm.wooshSound.name = "whoosh";
        o.set_active(true);
        return sm;
    }
};

// Eased progress of the library's default ease (out-quad) at fraction t of
// a pass, worked out here rather than asked of the library: 1 - (1 - t)^2,
// so 0.75 at the middle and 0.9375 at three quarters.
inline float default_eased(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

}  // namespace uianim_test
