#pragma once
// The flying vehicle's arcade flight model. Every physics step it lifts the
// body with the engine force (weaker the higher it flies, none at
// `EffectiveHeight`), pushes and yaws it from the smoothed stick, tilts the
// model, plays take-off and landing, and then reads the stick and throttle
// that shape the next step's forces. All forces are per unit mass, so the
// body's mass changes nothing but the numbers Bullet sees.
//
// Hitting an object tagged "hurdles" costs a quarter of the damage bar in
// chapter 0 and fails the level at the fourth hit.
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class HelicopterController : public engine::Component {
public:
    static constexpr float kMaxEngineForce = 50.0f;    // m/s^2 of lift at full force
    static constexpr float kEngineRise = 0.1f;         // per physics step, throttle up
    static constexpr float kEngineFall = 0.12f;        // per physics step, throttle down
    static constexpr float kGroundContactFloor = -73;  // metres: contacts below are not ground

    engine::Ref<engine::AudioSource> HelicopterSound;  // pitch follows the engine force
    engine::Ref<engine::Rigidbody> HelicopterModel;    // receives every force
    engine::Ref<engine::Animator> heliAnimator;        // "TakeOff" / "Landing"; carries a source
    std::vector<engine::Ref<engine::GameObject>> boosters;  // on 1 s after take-off
    float TurnForce = 3.0f;                                 // yaw strength and yaw smoothing rate
    float ForwardForce = 10.0f;                             // m/s^2 forward at full forward stick
    float ForwardTiltForce = 20.0f;      // degrees of pitch at full forward stick
    float TurnTiltForce = 30.0f;         // degrees of roll at full side stick
    float EffectiveHeight = 100.0f;      // metres: world height where lift reaches zero
    float turnTiltForcePercent = 1.5f;   // yaw scale while moving forward
    float horizontal = 0.0f;             // last "Horizontal" reading
    float vertical = 0.0f;               // last "Vertical" reading
    float _engineForce = 0.0f;           // 0 .. 50, through EngineForce
    engine::Ref<engine::Slider> slider;  // the throttle, taken when enabled
    engine::Vec2 hMove{0.0f};            // smoothed stick: x side, y forward, -1 .. 1
    engine::Vec2 hTilt{0.0f};            // current roll (x) and pitch (y), degrees
    float hTurn = 0.0f;                  // current yaw acceleration
    bool IsOnGround = true;              // while true the stick is ignored
    bool isLanding = true;               // landed; false after take-off

    float EngineForce() const { return _engineForce; }
    // Sets the sound's pitch to v / 40 (0 .. 1.2) first; stores v only up to 50.
    void SetEngineForce(float v);

    void LiftProcess();
    void MoveProcess();
    void TiltProcess();
    void AnimationManager();
    void CustomController(float throttle, float side, float forward);

    void on_enable() override;
    void on_fixed_update() override;
    void on_contact_start(const engine::Collision& contact) override;
    void on_contact_end(const engine::Collision& contact) override;
    void fields(engine::Fields& f) override;

private:
    float throttle() const;
    void read_stick();
    void hit_hurdle();
    engine::Routine DelayedBoosters();
    void show_boosters(bool on);
    void play_trigger(const char* trigger);
};

}  // namespace game
