/*
 * Takes a helicopter from the player on arrival and glides it to a rest pose. on_trigger_enter
 * first looks up the level controller, the flying camera and the helicopter that camera follows,
 * and changes nothing until all are found. It then starts the fade, disables the pad, takes away
 * the HUD and throttle, and ties the camera to the helicopter. land() comes last: it shuts the
 * flight model down and hands the motion to two tweens running side by side.
 */
#include "game/missions/LandingManager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"
#include "game/vehicles/FollowTargetCamera.hpp"
#include "game/vehicles/HelicopterController.hpp"

namespace game {

void LandingManager::fields(engine::Fields& f) {
    f("targetTransform", targetTransform);
}

void LandingManager::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Park")) return;
    Gameplay_Script_Handler* gp = level_controller();
    if (!gp) {
        engine::log_line("LandingManager " + game_object().path() +
                         ": a helicopter arrived with no level controller; the pad stays");
        return;
    }
    // The helicopter comes from the flying camera's Target, not from the collider that entered,
    // which only has to carry the "Park" tag. A missing camera object or follow script leaves heli
    // null and ends in the return below.
    engine::GameObject* cam_object = gp->flyingCamera.get();
    auto* cam = cam_object ? cam_object->get_component<FollowTargetCamera>() : nullptr;
    engine::GameObject* heli = cam ? cam->Target.get() : nullptr;
    // Taking the controls away with nothing to land would leave the player
    // stuck on the pad with no HUD: the pad stays for a helicopter to come.
    if (!heli || !heli->get_component<HelicopterController>()) {
        engine::log_line("LandingManager " + game_object().path() +
                         ": the flying camera follows no helicopter; the pad stays");
        return;
    }
    start_routine(FadeRoutine());
    switch_off_pad();
    gp->hide_all_game_play_buttons();
    // The follow script goes off before the parenting below, so that the camera is carried by the
    // helicopter alone.
    if (cam) cam->set_enabled(false);
    if (engine::Slider* throttle = gp->flyingSlider.get()) throttle->set_value(0.0f);
    if (cam_object) cam_object->transform().set_parent(&heli->transform());
    land(*heli);
}

engine::Routine LandingManager::FadeRoutine() {
    if (Gameplay_Script_Handler* gp = level_controller()) show(gp->fade_Image, true);
    co_await engine::wait_seconds(kFadeSeconds);
    // The controller is looked up again because it may have gone during the wait.
    if (Gameplay_Script_Handler* gp = level_controller()) show(gp->fade_Image, false);
}

void LandingManager::switch_off_pad() {
    // With the collider off, no later body can start a second landing. The pad's object itself
    // stays active.
    if (auto* volume = get_component<engine::Collider>()) volume->set_enabled(false);
    if (auto* marker = get_component<engine::MeshRenderer>()) marker->set_enabled(false);
}

void LandingManager::land(engine::GameObject& helicopter) {
    if (auto* flight = helicopter.get_component<HelicopterController>()) {
        for (auto& b : flight->boosters)
            show(b, false);
        flight->set_enabled(false);
        if (engine::Animator* anim = flight->heliAnimator.get()) anim->set_trigger("Landing");
    }
    const engine::GameObject* target = targetTransform.get();
    if (!target) {
        engine::log_line("LandingManager " + game_object().path() +
                         ": no targetTransform; the helicopter hovers where it arrived");
        return;
    }
    auto* tweens = engine::TweenSystem::of(engine());
    if (!tweens) return;
    engine::Transform& t = helicopter.transform();
    const engine::Vec3 rest = target->transform().position();
    engine::Vec3 facing = target->transform().euler_angles();
    // A target yaw of 30 degrees gives a final yaw of -60.
    facing.y += kYawTurn;
    // The flight model is off but the body is still dynamic (so the stop on the
    // pad still sees it arrive): gravity must not build a fall speed that the
    // glide's end would let loose.
    engine::Ref<engine::Rigidbody> body(helicopter.get_component<engine::Rigidbody>());
    // Holds a Ref, so a body that is absent or destroyed during the glide is simply skipped.
    auto still = [body] {
        if (engine::Rigidbody* b = body.get()) {
            b->set_velocity(engine::Vec3(0.0f));
            b->set_angular_velocity(engine::Vec3(0.0f));
        }
    };
    // Clears the arrival speed at once, before the first tween update.
    still();
    // Hooked to the move alone: both tweens last kGlideSeconds, so one hook covers the whole
    // glide.
    tweens->move(t, rest, kGlideSeconds).on_update(still);
    tweens->rotate(t, facing, kGlideSeconds, engine::RotateMode::Fast);
}

}  // namespace game
