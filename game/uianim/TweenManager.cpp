/*
 * Drives an element's slide, scale, fades and follow-up shake. on_enable refreshes rect, kills
 * what still runs and starts the chosen tweens, which then play side by side, each with its own
 * delay but the same duration. The shake comes later: the scale tween's completion calls Shake,
 * which can also be called directly. rect is the state that the slide and the shake share.
 */
#include "game/uianim/TweenManager.hpp"

#include "engine/core/engine.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

namespace {
constexpr const char* kTweenManagerType = "TweenManager";
}

void TweenManager::on_enable() {
    rect.reset(get_component<engine::RectTransform>());
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, kTweenManagerType);
    if (!ts) return;
    // Every tween of the element: its transform's, its rect's, its own image's.
    ts->kill(game_object());
    // Checked once here for the slide and the fades, so a bad value is logged once per enabling,
    // even with both switched off. The scale tween takes no ease from the field.
    const engine::Ease e = uianim_detail::checked_ease(*this, kTweenManagerType, "ease", ease);
    if (isPosition) tween_position(*ts, e);
    if (isScale) tween_scale(*ts);
    if (isFade) tween_fades(*ts, e);
}

void TweenManager::tween_position(engine::TweenSystem& ts, engine::Ease e) {
    engine::RectTransform* r = rect.get();
    if (!r) {
        uianim_detail::report(*this, kTweenManagerType,
                              "no RectTransform on the object; it does not slide");
        return;
    }
    // An axis whose flag is clear starts and ends at this reading. With only isY set, startY -200,
    // endY 0 and a current position of (30, 5), the element jumps to (30, -200) and slides to (30,
    // 0).
    const engine::Vec2 now = r->anchored_position;
    r->anchored_position = {isX ? startX : now.x, isY ? startY : now.y};
    const engine::Vec2 end{isX ? endX : now.x, isY ? endY : now.y};
    engine::Ref<TweenManager> self(this);
    ts.to(
          r, [r] { return r->anchored_position; },
          [r](engine::Vec2 v) { r->anchored_position = v; }, end, duration)
        .set_snapping(false)
        .set_ease(e)
        .set_unscaled()
        .set_loops(uianim_detail::loop_count(isLoopable), engine::LoopType::Restart)
        .set_delay(positionDelay)
        .on_complete([self] {
            if (self && self->isSound) uianim_detail::play_whoosh();
        })
        .play();
}

void TweenManager::tween_scale(engine::TweenSystem& ts) {
    transform().set_local_scale(engine::Vec3(startScale));
    const engine::LoopType loop_type =
        uianim_detail::checked_loop_type(*this, kTweenManagerType, "scaleLoopType", scaleLoopType);
    // The scale tween ends after this call has returned, so the callback checks that the component
    // still exists. Shake tests isShake itself, so the flag counts as it stands at that moment.
    engine::Ref<TweenManager> self(this);
    ts.scale(transform(), endScale, duration)
        .set_unscaled()
        .set_delay(delayDuration)
        .set_loops(uianim_detail::loop_count(isScaleLoop), loop_type)
        .on_complete([self] {
            if (self) self->Shake();
        })
        .play();
}

void TweenManager::tween_fades(engine::TweenSystem& ts, engine::Ease e) {
    // One body serves images and labels, since both offer set_alpha and color. The alpha jumps to
    // startFadeVal at once, before fadeDelay has passed.
    auto fade = [&](auto* graphic, engine::Ease graphic_ease, int loops, engine::LoopType type) {
        graphic->set_alpha(startFadeVal);
        ts.alpha_to(
              graphic, [graphic] { return graphic->color; },
              [graphic](engine::Vec4 c) { graphic->color = c; }, endFadeVal, duration)
            .set_ease(graphic_ease)
            .set_unscaled()
            .set_delay(fadeDelay)
            .set_loops(loops, type)
            .play();
    };
    if (auto* own = get_component<engine::Image>())
        fade(own, engine::Ease::Unset, 0, engine::LoopType::Restart);
    if (!isChild) return;
    // The object's own image is among these, so it gets a second fade.
    const engine::LoopType loop_type =
        uianim_detail::checked_loop_type(*this, kTweenManagerType, "fadeLoopType", fadeLoopType);
    // The children are gathered once, at enabling, so an image added below the object later is not
    // faded. Only this pass uses isLoop and fadeLoopType.
    for (engine::Image* image : game_object().get_components_in_children<engine::Image>())
        fade(image, e, uianim_detail::loop_count(isLoop), loop_type);
    for (engine::Text* label : game_object().get_components_in_children<engine::Text>())
        fade(label, e, 0, engine::LoopType::Restart);
}

void TweenManager::Shake() {
    if (!isShake) return;
    // Without a RectTransform this ends silently, unlike the slide, which reports it.
    engine::RectTransform* r = rect.get();
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, kTweenManagerType);
    if (!r || !ts) return;
    engine::TweenSystem::ShakeSettings s;
    s.duration = shakeDuration;
    s.strength = engine::Vec3(strength, strength, 0.0f);
    s.vibrato = 10;
    s.randomness = 90.0f;
    s.snapping = false;
    s.fade_out = true;
    ts->shake(
          r, [r] { return r->anchored_position; },
          [r](engine::Vec2 v) { r->anchored_position = v; }, s)
        .play();
}

// Three similar flags loop different tweens: isLoopable the slide, isScaleLoop the scale and
// isLoop the fades of the images gathered from the object's children.
void TweenManager::fields(engine::Fields& f) {
    f("isScale", isScale);
    f("isScaleLoop", isScaleLoop);
    f("startScale", startScale);
    f("endScale", endScale);
    f("delayDuration", delayDuration);
    f("scaleLoopType", scaleLoopType);
    f("isPosition", isPosition);
    f("isLoopable", isLoopable);
    f("isSound", isSound);
    f("isX", isX);
    f("positionDelay", positionDelay);
    f("startX", startX);
    f("endX", endX);
    f("isY", isY);
    f("startY", startY);
    f("endY", endY);
    f("isShake", isShake);
    f("strength", strength);
    f("shakeDuration", shakeDuration);
    f("isFade", isFade);
    f("isChild", isChild);
    f("isLoop", isLoop);
    f("fadeDelay", fadeDelay);
    f("fadeLoopType", fadeLoopType);
    f("startFadeVal", startFadeVal);
    f("endFadeVal", endFadeVal);
    f("duration", duration);
    f("ease", ease);
    f("rect", rect);
}

}  // namespace game
