/*
 * Moves and grows a scene object with up to two independent tweens, started together and sharing
 * duration. Each start value is written to the transform before its tween is made, so the tween
 * sets out from there.
 */
#include "game/uianim/TweenManager3D.hpp"

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

namespace {
constexpr const char* kTweenManager3DType = "TweenManager3D";
}

void TweenManager3D::on_enable() {
    rect.reset(&game_object());
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, kTweenManager3DType);
    if (!ts) return;
    if (isPosition) tween_position(*ts);
    if (isScale) {
        transform().set_local_scale(engine::Vec3(startScale));
        // No ease is set here: the ease field shapes the move alone.
        ts->scale(transform(), 1.0f, duration).play();
    }
}

void TweenManager3D::tween_position(engine::TweenSystem& ts) {
    engine::Transform& tr = transform();
    // Axes with a clear flag hold this value throughout: with isX clear and a current x of 4, the
    // move runs from x 4 to x 4.
    const engine::Vec3 now = tr.local_position();
    tr.set_local_position({isX ? startX : now.x, isY ? startY : now.y, isZ ? startZ : now.z});
    const engine::Vec3 end{isX ? endX : now.x, isY ? endY : now.y, isZ ? endZ : now.z};
    ts.local_move(tr, end, duration)
        .set_snapping(false)
        .set_ease(uianim_detail::checked_ease(*this, kTweenManager3DType, "ease", ease))
        .play();
}

void TweenManager3D::fields(engine::Fields& f) {
    f("isScale", isScale);
    f("startScale", startScale);
    f("isPosition", isPosition);
    f("isX", isX);
    f("startX", startX);
    f("endX", endX);
    f("isY", isY);
    f("startY", startY);
    f("endY", endY);
    f("isZ", isZ);
    f("startZ", startZ);
    f("endZ", endZ);
    f("duration", duration);
    f("ease", ease);
    f("rect", rect);
}

}  // namespace game
