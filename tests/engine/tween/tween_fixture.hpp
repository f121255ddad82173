#pragma once
// An engine with a TweenSystem and a manual clock, stepped a frame at a time.
#include "engine/tween/tween.hpp"
#include "tests/support/engine_fixture.hpp"

namespace tween_test {

struct TweenFixture : testing_support::EngineFixture {
    engine::TweenSystem tweens{eng};

    // A plain float on a game object, for tweens that need a target.
    struct Holder : engine::Component {
        float value = 0.0f;
        int writes = 0;
    };
    Holder& holder(const char* name = "holder") {
        return eng.create_object(name).add_component<Holder>();
    }
    engine::Tween tween_value(Holder& h, float end, float duration) {
        return tweens.to(&h, std::function<float()>([&h] { return h.value; }),
                         std::function<void(float)>([&h](float v) {
                             h.value = v;
                             ++h.writes;
                         }),
                         end, duration);
    }
};

}  // namespace tween_test
