/*
 * Runs an endless camera cycle in which each step starts the next. ChangeCamera glides, and its
 * completion starts NextCamera, which advances index, waits, cuts and calls clear_fader; the end
 * of that fade calls ChangeCamera again. The steps share index to pick the shot, and keep their
 * tweens in two members so that disabling can stop whichever is running.
 */
#include "game/uianim/CutsceneTweener.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/uianim/TweenManager.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

namespace {
constexpr const char* kCutsceneTweenerType = "CutsceneTweener";
}

void CutsceneTweener::on_enable() {
    index = 0;
    if (CameraTransform.empty()) {
        uianim_detail::report(*this, kCutsceneTweenerType,
                              "CameraTransform has no shots; the camera stays");
        return;
    }
    if (!cameraObject) {
        uianim_detail::report(*this, kCutsceneTweenerType,
                              "cameraObject names no object; nothing moves");
        return;
    }
    // The cut must come first, because ChangeCamera glides from wherever the camera stands and
    // doesn't read the start pose itself.
    cut_to_start();
    ChangeCamera();
}

void CutsceneTweener::on_disable() {
    // The cycle may be in a glide, a fade or the wait between them, and any of these would lead on
    // to the next step, so all three are stopped.
    glide_.kill();
    clearing_.kill();
    stop_all_routines();
}

const TransitionTween* CutsceneTweener::shot() {
    // index is public and also exposed through fields(), so it is checked on each use; the sign
    // test comes before the cast to an unsigned type.
    if (index >= 0 && static_cast<std::size_t>(index) < CameraTransform.size())
        return &CameraTransform[static_cast<std::size_t>(index)];
    uianim_detail::report(*this, kCutsceneTweenerType,
                          "index " + std::to_string(index) + " is outside the " +
                              std::to_string(CameraTransform.size()) + " shots");
    return nullptr;
}

void CutsceneTweener::cut_to_start() {
    const TransitionTween* s = shot();
    engine::GameObject* cam = cameraObject.get();
    if (!s || !cam) return;
    if (const engine::GameObject* start = s->startingTransform.get()) {
        cam->transform().set_position_and_rotation(start->transform().position(),
                                                   start->transform().rotation());
    } else {
        uianim_detail::report(*this, kCutsceneTweenerType,
                              "CameraTransform[" + std::to_string(index) +
                                  "].startingTransform names no object; the camera does not cut");
    }
}

void CutsceneTweener::ChangeCamera() {
    const TransitionTween* s = shot();
    engine::GameObject* cam = cameraObject.get();
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, kCutsceneTweenerType);
    if (!s || !cam || !ts) return;
    engine::Transform& tr = cam->transform();
    // A missing end pose holds the camera where it is for the shot's length.
    engine::Vec3 end_position = tr.position();
    // Start from the current pose, so without an end object the tweens run to where the camera
    // already is and their completion still keeps the cycle going.
    engine::Vec3 end_euler = tr.euler_angles();
    if (const engine::GameObject* end = s->endingTransform.get()) {
        end_position = end->transform().position();
        end_euler = end->transform().euler_angles();
    } else {
        uianim_detail::report(*this, kCutsceneTweenerType,
                              "CameraTransform[" + std::to_string(index) +
                                  "].endingTransform names no object; the camera holds still");
    }
    // Ends any earlier glide first, so that two sequences never pull the camera towards different
    // poses.
    glide_.kill();
    glide_ = ts->sequence(this);
    // The joined rotation runs alongside the move for the same duration, and the completion
    // belongs to the sequence, so it follows both.
    glide_.append(ts->move(tr, end_position, s->tweenDuration).set_snapping(false))
        .join(ts->rotate(tr, end_euler, s->tweenDuration, engine::RotateMode::Fast))
        .on_complete([self = engine::Ref<CutsceneTweener>(this)] {
            // The callback holds a Ref, not a bare pointer, because the component may be destroyed
            // or disabled before the glide ends; either case ends the cycle here.
            if (!self || !self->is_active_and_enabled()) return;
            // Switched on before the routine starts, so the fade-in has NextCamera's one-second
            // wait to cover the screen before the cut.
            if (self->fader) self->fader->game_object().set_active(true);
            self->start_routine(self->NextCamera());
        })
        .play();
}

engine::Routine CutsceneTweener::NextCamera() {
    // Advances before the wait, so index already names the coming shot while the old one is still
    // in view. With three shots, 2 becomes 3 and wraps to 0.
    ++index;
    if (index >= static_cast<int>(CameraTransform.size())) index = 0;
    co_await engine::wait_realtime(1.0f);
    // Cuts while the fader is still up; clearing it first would show the jump.
    cut_to_start();
    clear_fader();
}

void CutsceneTweener::clear_fader() {
    engine::Image* image = fader.get();
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, kCutsceneTweenerType);
    if (!image || !ts) {
        if (!image)
            uianim_detail::report(*this, kCutsceneTweenerType, "no fader image; the cut shows");
        // With no fade there is no completion to carry the cycle on, so the next glide is started
        // directly.
        ChangeCamera();
        return;
    }
    float seconds = 1.0f;
    if (const TweenManager* preset = faderTweenManager.get()) {
        seconds = preset->duration;
    } else {
        uianim_detail::report(*this, kCutsceneTweenerType,
                              "faderTweenManager names no TweenManager; the fader clears over 1 "
                              "second");
    }
    clearing_.kill();
    clearing_ = ts->alpha_to(
                      image, [image] { return image->color; },
                      [image](engine::Vec4 c) { image->color = c; }, 0.0f, seconds)
                    .on_complete([self = engine::Ref<CutsceneTweener>(this)] {
                        if (!self || !self->is_active_and_enabled()) return;
                        // Switched off again so that the next switch-on, after the coming glide,
                        // is a real activation and can start the fade-in anew.
                        if (self->fader) self->fader->game_object().set_active(false);
                        self->ChangeCamera();
                    });
    clearing_.play();
}

void CutsceneTweener::fields(engine::Fields& f) {
    f("cameraObject", cameraObject);
    f("CameraTransform", CameraTransform);
    f("fader", fader);
    f("faderTweenManager", faderTweenManager);
    // Whatever value is set here beforehand, on_enable puts it back to 0.
    f("index", index);
}

}  // namespace game
