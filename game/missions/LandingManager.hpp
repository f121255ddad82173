#pragma once
// A helicopter landing pad. When the helicopter's "Park" body enters the pad's
// trigger volume the player loses control: the screen fades for 2 s, the HUD
// hides, the throttle drops to 0, the flight model and the boosters shut down,
// "Landing" plays, and the helicopter glides onto `targetTransform` over 2 s
// (ending turned 90 degrees left of the target's yaw) with the flying camera
// riding along as its child. The pad works once; it does not end the level
// (a drop-off stop on the pad does that). With no helicopter followed by the
// flying camera the pad takes nothing away and stays.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace game {

class LandingManager : public engine::Component {
public:
    static constexpr float kGlideSeconds = 2.0f;  // the glide onto the pad, scaled time
    static constexpr float kFadeSeconds = 2.0f;   // the fade image's time on, scaled time
    static constexpr float kYawTurn = -90.0f;     // degrees added to the target's yaw

    engine::Ref<engine::GameObject> targetTransform;  // its transform: the rest pose on the pad

    void on_trigger_enter(engine::Collider& other) override;
    void fields(engine::Fields& f) override;

    engine::Routine FadeRoutine();

private:
    void switch_off_pad();
    void land(engine::GameObject& helicopter);
};

}  // namespace game
