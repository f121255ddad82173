#include "game/missions/CheckTrigger.hpp"

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/platform.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/links.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/traffic/street_life.hpp"

namespace game {

namespace {
bool slow_motion_chapter(std::int32_t chapter) {
    return chapter == 3 || chapter == 5;
}
constexpr float kInsideView = 55.0f;   // degrees, reached over 1 s
constexpr float kOutsideView = 72.0f;  // degrees, reached over 5 s
constexpr float kOutsideTimeScale = 0.5f;
constexpr float kBurstLifetime = 2.0f;            // seconds of scaled time
constexpr float kCinematicAspect = 16.0f / 9.0f;  // the frame the view test assumes
}  // namespace

void CheckTrigger::fields(engine::Fields& f) {
    f("cinematicCam", cinematicCam);
    f("particle", particle);
    f("cam", cam);
}

void CheckTrigger::on_start() {
    // The controller's chapter decides; without a controller the chosen chapter does.
    const Gameplay_Script_Handler* gp = level_controller();
    const std::int32_t chapter = gp ? gp->chapterIndex : GameConstants::currentChapter;
    if (!slow_motion_chapter(chapter)) game_object().set_active(false);
    // The tween system needs no set-up: it is part of the engine's frame.
}

void CheckTrigger::on_enable() {
    const LevelHandler* level = engine().find_object_of_type<LevelHandler>();
    if (level && level->hasCutScene) engine::log_line("Has cut scene");
}

void CheckTrigger::on_trigger_stay(engine::Collider& other) {
    // Passing traffic is no stunt: it must not switch the view or the speed.
    if (is_street_life(other)) return;
    if (slow_motion_chapter(GameConstants::currentChapter)) {
        if (hand_back_) stop_routine(hand_back_);
        hand_back_ = {};
        missions::set_active(cinematicCam, false);
        engine().set_time_scale(1.0f);
        tween_view(kInsideView, 1.0f);
    }
    if (other.game_object().compare_tag("start")) collect(other);
}

void CheckTrigger::on_trigger_exit(engine::Collider& other) {
    if (is_street_life(other)) return;
    if (!slow_motion_chapter(GameConstants::currentChapter)) return;
    missions::set_active(cinematicCam, true);
    tween_view(kOutsideView, 5.0f);
    engine().set_time_scale(kOutsideTimeScale);
    if (hand_back_) stop_routine(hand_back_);
    hand_back_ = start_routine(HandBack());
}

engine::Routine CheckTrigger::HandBack() {
    const double until = engine().time().unscaled_time + kLongestCinematic;
    bool airborne = false;
    co_await engine::wait_until([this, until, &airborne] {
        // Already handed back (a body stayed in a volume): nothing left to do.
        if (!cinematicCam || !cinematicCam->active_self()) return true;
        if (engine().time().unscaled_time >= until) return true;
        const Gameplay_Script_Handler* gp = level_controller();
        const engine::GameObject* car = gp ? gp->carObject.get() : nullptr;
        if (!car) return true;
        if (const auto* drive = car->get_component<engine::CarController>();
            drive && drive->has_vehicle()) {
            const int wheels = drive->wheels_on_ground();
            if (wheels == 0) airborne = true;
            if (airborne && wheels >= 2) return true;  // landed
        }
        return !cinematic_sees(*car);
    });
    hand_back_ = {};
    end_cinematic();
}

bool CheckTrigger::cinematic_sees(const engine::GameObject& car) const {
    const engine::GameObject* holder = cinematicCam.get();
    const engine::Camera* lens = holder ? holder->get_component<engine::Camera>() : nullptr;
    // A cinematic object without a camera shows nothing to leave.
    if (!lens) return true;
    const engine::Transform& at = holder->transform();
    const engine::Vec3 local =
        glm::inverse(at.rotation()) * (car.transform().position() - at.position());
    if (local.z <= lens->near_clip) return false;  // behind the lens
    const float half = std::tan(glm::radians(lens->field_of_view) * 0.5f);
    return std::abs(local.y) <= half * local.z &&
           std::abs(local.x) <= half * kCinematicAspect * local.z;
}

void CheckTrigger::end_cinematic() {
    if (!cinematicCam || !cinematicCam->active_self()) return;
    missions::set_active(cinematicCam, false);
    engine().set_time_scale(1.0f);
}

void CheckTrigger::collect(engine::Collider& body) {
    if (engine::Platform* platform = engine().get<engine::Platform>()) platform->vibrate();
    if (auto* sound = body.game_object().get_component<engine::AudioSource>()) sound->play();
    if (const engine::GameObject* burst = particle.get()) {
        const engine::Transform& at = transform();
        engine::GameObject& copy = engine().instantiate(*burst, at.position(), at.rotation());
        engine().destroy(copy, kBurstLifetime);
    }
    // Collected once: the body no longer sets the volume off.
    body.set_enabled(false);
}

void CheckTrigger::tween_view(float degrees, float seconds) {
    engine::Camera* camera = cam.get();
    if (!camera) return;
    view_tween_.kill();
    engine::TweenSystem* tweens = engine::TweenSystem::of(engine());
    if (!tweens) {
        // No tween system in this run: the view goes straight to its end value.
        camera->field_of_view = degrees;
        return;
    }
    engine::Ref<engine::Camera> target(camera);
    view_tween_ = tweens->to(
        camera, [target] { return target ? target->field_of_view : 0.0f; },
        [target](float v) {
            if (target) target->field_of_view = v;
        },
        degrees, seconds);
}

}  // namespace game
