/*
 * Flies the helicopter from a throttle slider and a two-axis stick, one physics step at a time.
 * Each step first applies lift, thrust, yaw and tilt from the state the previous step left, then
 * switches between landed and flying, and last reads the controls into `hMove` and `_engineForce`
 * for the next step. Contacts feed in from the side: they set the ground flag that blocks the
 * stick, and they count hurdle hits on the level controller.
 */
#include "game/vehicles/HelicopterController.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"
#include "game/progress/GameConstants.hpp"

namespace game {

namespace {

// Returns a signed step of one dt towards zero, so a released stick takes as long to return to
// centre as it took to leave it.
float step_toward_centre(float v, float dt) {
    if (v > 0.0f) return -dt;
    if (v < 0.0f) return dt;
    return 0.0f;
}

}  // namespace

void HelicopterController::SetEngineForce(float v) {
    // The pitch follows even a value that the next line refuses to store. It tops out at a force
    // of 48, since 48 / 40 = 1.2.
    if (HelicopterSound) HelicopterSound->pitch = std::clamp(v / 40.0f, 0.0f, 1.2f);
    // A value above the limit is dropped, not clamped: 49.95 + 0.1 leaves the force at 49.95.
    if (v <= kMaxEngineForce) _engineForce = v;
}

void HelicopterController::on_enable() {
    Gameplay_Script_Handler* gp = level_controller();
    // With no level controller or no flying slider, a slider already set in the fields is kept.
    if (gp && gp->flyingSlider) slider.reset(gp->flyingSlider.get());
}

void HelicopterController::on_fixed_update() {
    LiftProcess();
    MoveProcess();
    TiltProcess();
    AnimationManager();
    read_stick();
    CustomController(throttle(), horizontal, vertical);
}

float HelicopterController::throttle() const {
    // Without a slider the throttle counts as zero, so the engine force runs down and the
    // helicopter is treated as landing.
    return slider ? slider->value : 0.0f;
}

void HelicopterController::read_stick() {
    const engine::Input* input = engine().get<engine::Input>();
    horizontal = input ? input->axis("Horizontal") : 0.0f;
    vertical = input ? input->axis("Vertical") : 0.0f;
}

void HelicopterController::LiftProcess() {
    if (!HelicopterModel) return;
    const float h = HelicopterModel->transform().position().y;
    // A height limit of zero or less gives no lift at all and avoids the division.
    const float c = EffectiveHeight > 0.0f ? std::clamp(h / EffectiveHeight, 0.0f, 1.0f) : 1.0f;
    // With a force of 40 and a limit of 100, a height of 25 gives c = 0.25 and a lift of 30.
    const float lift = engine::lerp(0.0f, _engineForce, 1.0f - c);
    HelicopterModel->add_relative_force({0.0f, lift * HelicopterModel->mass, 0.0f});
}

void HelicopterController::MoveProcess() {
    if (!HelicopterModel) return;
    const float m = HelicopterModel->mass;
    const float dt = engine().time().fixed_delta;
    const float t = std::clamp(std::max(0.0f, hMove.y), 0.0f, 1.0f);
    // Forward speed reshapes the yaw. At full side stick, hMove.y = 0.25 gives 1.0625, 0.5 gives
    // 1, and 1 gives 0.5; flying backwards leaves t at 0 and the yaw unscaled.
    const float a = engine::lerp(hMove.x, hMove.x * (turnTiltForcePercent - std::abs(hMove.y)), t);
    hTurn = engine::lerp(hTurn, TurnForce * a, std::clamp(dt * TurnForce, 0.0f, 1.0f));
    HelicopterModel->add_relative_torque({0.0f, hTurn * m, 0.0f});
    // Pulling back never pushes the body backwards by itself; it only tilts the model.
    HelicopterModel->add_relative_force({0.0f, 0.0f, std::max(0.0f, hMove.y * ForwardForce * m)});
}

void HelicopterController::TiltProcess() {
    if (!HelicopterModel) return;
    const float dt = engine().time().fixed_delta;
    // The step length itself is the blend factor, so each 0.02 s step closes 2% of the gap to the
    // target tilt.
    const float k = std::clamp(dt, 0.0f, 1.0f);
    hTilt.x = engine::lerp(hTilt.x, hMove.x * TurnTiltForce, k);
    hTilt.y = engine::lerp(hTilt.y, hMove.y * ForwardTiltForce, k);
    engine::Transform& t = HelicopterModel->transform();
    // Yaw is read back from the body so that the turn made by the torque survives; pitch and roll
    // are overwritten on each step.
    const float yaw = t.local_euler_angles().y;
    t.set_local_euler_angles({hTilt.y, yaw, -hTilt.x});
}

void HelicopterController::AnimationManager() {
    const float value = throttle();
    // `isLanding` makes both branches fire once per change, not on every step the throttle stays
    // up or down.
    if (value > 0.0f && isLanding) {
        engine::log_line("sliderval");
        play_trigger("TakeOff");
        start_routine(DelayedBoosters());
        isLanding = false;
    } else if (value == 0.0f && !isLanding) {
        play_trigger("Landing");
        show_boosters(false);
        isLanding = true;
    }
}

void HelicopterController::CustomController(float throttle_value, float side, float forward) {
    const float dt = engine().time().fixed_delta;
    // Both axes start out drifting to centre; a stick that is held, off the ground, replaces the
    // drift below. Full deflection takes one second of holding, as each step adds dt.
    float dx = step_toward_centre(hMove.x, dt);
    float dy = step_toward_centre(hMove.y, dt);

    if (throttle_value > 0.0f) {
        SetEngineForce(_engineForce + kEngineRise);
    } else {
        SetEngineForce(_engineForce - kEngineFall);
        // The setter has no lower bound: 0.05 - 0.12 would be stored as -0.07 and pull the body
        // down, so it is put back to zero.
        if (_engineForce < 0.0f) SetEngineForce(0.0f);
    }

    // Only the stronger stick axis acts, and a tie goes to forward. The weaker one returns to
    // centre meanwhile.
    if (std::abs(side) > std::abs(forward)) {
        if (side > 0.0f && !IsOnGround) dx = dt;
        if (side < 0.0f && !IsOnGround) dx = -dt;
    } else {
        if (forward > 0.0f && !IsOnGround) dy = dt;
        if (forward < 0.0f && !IsOnGround) dy = -dt;
    }

    hMove.x = std::clamp(hMove.x + dx, -1.0f, 1.0f);
    hMove.y = std::clamp(hMove.y + dy, -1.0f, 1.0f);
}

void HelicopterController::on_contact_start(const engine::Collision& contact) {
    // The height tested is this object's own, not that of the contact point.
    if (transform().position().y > kGroundContactFloor) IsOnGround = true;
    if (contact.game_object && contact.game_object->compare_tag("hurdles")) hit_hurdle();
}

void HelicopterController::on_contact_end(const engine::Collision& /*contact*/) {
    IsOnGround = false;
}

void HelicopterController::hit_hurdle() {
    Gameplay_Script_Handler* gp = level_controller();
    if (!gp) {
        engine::log_line("HelicopterController: a hurdle was hit with no level controller");
        return;
    }
    // Hits are counted in chapter 0 only; elsewhere the check below sees the count unchanged.
    if (GameConstants::currentChapter == 0) {
        ++gp->hurdleCount;
        if (gp->hitDamageimg)
            gp->hitDamageimg->set_fill_amount(gp->hitDamageimg->fill_amount - 0.25f);
    }
    engine::log_line("hurdle " + std::to_string(gp->hurdleCount));
    if (gp->hurdleCount > 3) gp->level_fail_dailoug();
}

engine::Routine HelicopterController::DelayedBoosters() {
    co_await engine::wait_realtime(1.0f);
    // Landed again within the second: the boosters stay off.
    if (!isLanding) show_boosters(true);
}

void HelicopterController::show_boosters(bool on) {
    for (auto& b : boosters)
        if (b) b->set_active(on);
}

void HelicopterController::play_trigger(const char* trigger) {
    if (!heliAnimator) return;
    // Without an animator neither the animation nor its sound plays, as the audio source is looked
    // up on the animator's object.
    heliAnimator->set_trigger(trigger);
    if (auto* source = heliAnimator->game_object().get_component<engine::AudioSource>())
        source->play();
}

void HelicopterController::fields(engine::Fields& f) {
    f("HelicopterSound", HelicopterSound);
    f("HelicopterModel", HelicopterModel);
    f("heliAnimator", heliAnimator);
    f("boosters", boosters);
    f("TurnForce", TurnForce);
    f("ForwardForce", ForwardForce);
    f("ForwardTiltForce", ForwardTiltForce);
    f("TurnTiltForce", TurnTiltForce);
    f("EffectiveHeight", EffectiveHeight);
    f("turnTiltForcePercent", turnTiltForcePercent);
    f("horizontal", horizontal);
    f("vertical", vertical);
    f("_engineForce", _engineForce);
    f("slider", slider);
    f("hMove", hMove);
    f("hTilt", hTilt);
    f("hTurn", hTurn);
    f("IsOnGround", IsOnGround);
    f("isLanding", isLanding);
}

}  // namespace game
