/*
 * Plays one authored tween on an interface element. on_enable takes the rect, kills the element's
 * running tweens, has make_tween write the start value and build the tween, then adds ease, delay,
 * loops and sound. The rect must be taken before make_tween, whose Position case reads it, and the
 * kill must come before the start value is written, or an old tween could overwrite it.
 */
#include "game/uianim/RectTweener.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

namespace {
constexpr const char* kRectTweenerType = "RectTweener";
}

void RectTweener::on_enable() {
    rect.reset(get_component<engine::RectTransform>());
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, kRectTweenerType);
    if (!ts) return;
    ts->kill(game_object());
    engine::Tween t = make_tween(*ts);
    // make_tween has already reported why there is no tween, so this leaves quietly; the earlier
    // tweens have been killed all the same.
    if (!t) return;
    const engine::LoopType type =
        uianim_detail::checked_loop_type(*this, kRectTweenerType, "loopType", loopType);
    // The completion callback runs after this method has returned, when the component may be gone,
    // so it holds a Ref and tests it. isSound is read at that moment, not when the tween starts.
    engine::Ref<RectTweener> self(this);
    t.set_ease(uianim_detail::checked_ease(*this, kRectTweenerType, "ease", ease))
        .set_unscaled()
        .set_delay(delay)
        .set_loops(uianim_detail::loop_count(isLoop), type)
        .on_complete([self] {
            if (self && self->isSound) uianim_detail::play_whoosh();
        })
        .play();
}

engine::Tween RectTweener::make_tween(engine::TweenSystem& ts) {
    engine::Transform& tr = transform();
    switch (tweenType) {
        case TweenType::Scale:
            // The start value is written at once, so the element already shows it while the delay
            // runs.
            tr.set_local_scale(startVector);
            return ts.scale(tr, endVector, duration);
        case TweenType::Position: {
            engine::RectTransform* r = rect.get();
            if (!r) {
                uianim_detail::report(*this, kRectTweenerType,
                                      "tweenType 1 (Position) needs a RectTransform on the "
                                      "object; nothing moves");
                return {};
            }
            r->set_anchored_position_3d(startVector);
            return ts
                .to(
                    r, [r] { return r->anchored_position_3d(); },
                    [r](engine::Vec3 v) { r->set_anchored_position_3d(v); }, endVector, duration)
                .set_snapping(false);
        }
        case TweenType::Rotation:
            tr.set_local_euler_angles(startVector);
            return ts.local_rotate(tr, endVector, duration,
                                   uianim_detail::checked_rotate_mode(*this, kRectTweenerType,
                                                                      "rotateMode", rotateMode));
    }
    // Reached when the field holds a number outside the enum's three, which an int-based enum can:
    // 5, for instance, matches no case.
    uianim_detail::report(*this, kRectTweenerType,
                          "tweenType is " + std::to_string(static_cast<int>(tweenType)) +
                              ", which names no tween (0 Scale, 1 Position, 2 Rotation); "
                              "nothing tweens");
    return {};
}

void RectTweener::fields(engine::Fields& f) {
    f("tweenType", tweenType);
    f("isLoop", isLoop);
    f("isSound", isSound);
    f("delay", delay);
    f("duration", duration);
    f("startVector", startVector);
    f("endVector", endVector);
    f("loopType", loopType);
    f("rotateMode", rotateMode);
    f("ease", ease);
    f("rect", rect);
}

}  // namespace game
