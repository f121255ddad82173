#pragma once
// Slow-motion volume of chapters 3 and 5: normal speed and a 55-degree view while
// a body is inside, slow motion (0.5) and a 72-degree view once it leaves. Bodies
// tagged "start" are collected once, with a vibration, their own sound and a
// particle burst. Outside chapters 3 and 5 the volume switches itself off.
//
// The cinematic view never outstays the jump: once a body has left, the level's
// car is watched (HandBack) and the chase camera and normal speed come back as
// soon as the car has landed from the air, or has left the cinematic camera's
// view, or after kLongestCinematic seconds of real time, whichever is first.
// Without that the view and the slow motion lasted until a body stayed in a
// volume again, which a car landing past the volumes (or driving anywhere off
// them) never did. The field-of-view tween is left to run: the rules above
// still decide the chase camera's view.
//
// Traffic cars and pedestrians passing through a volume are left out.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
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

    // Longest cinematic view after a body leaves, in seconds of real time.
    static constexpr float kLongestCinematic = 4.0f;

    // Watches the level's car after a body left; ends the cinematic view.
    engine::Routine HandBack();
    // True while `car` can be seen by the cinematic camera (16:9 frame).
    bool cinematic_sees(const engine::GameObject& car) const;

private:
    void end_cinematic();
    void tween_view(float degrees, float seconds);
    void collect(engine::Collider& body);

    // The field-of-view tween running now; a new one replaces it so the view
    // never has two tweens pulling it different ways.
    engine::Tween view_tween_;
    engine::RoutineId hand_back_;
};

}  // namespace game
