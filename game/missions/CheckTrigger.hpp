#pragma once
// Slow-motion volume of chapters 3 and 5: normal speed and a 55-degree view while
// a body is inside, slow motion (0.5) and a 72-degree view once it leaves. Bodies
// tagged "start" are collected once, with a vibration, their own sound and a
// particle burst. Outside chapters 3 and 5 the volume switches itself off.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/tween/tween.hpp"

namespace game {

class CheckTrigger : public engine::Component {
public:
    engine::Ref<engine::GameObject> cinematicCam;  // shown while no body is inside
    engine::Ref<engine::GameObject> particle;      // template of the collect burst
    engine::Ref<engine::Camera> cam;               // its field of view is tweened

    void on_start() override;
    void on_enable() override;
    void on_trigger_stay(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

private:
    void tween_view(float degrees, float seconds);
    void collect(engine::Collider& body);

    // The field-of-view tween running now; a new one replaces it so the view
    // never has two tweens pulling it different ways.
    engine::Tween view_tween_;
};

}  // namespace game
