/*
 * Runs two looping presets that follow one pattern on different targets: a transform's local scale
 * and a rect's anchored position. Each reads the current value, writes the start over it, then
 * tweens to an end built from the same reading.
 */
#include "game/uianim/ScaleTween.hpp"

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

void LoopPresetFields::visit(engine::Fields& f) {
    f("isX", isX);
    f("isY", isY);
    f("isLoop", isLoop);
    f("startX", startX);
    f("endX", endX);
    f("startY", startY);
    f("endY", endY);
    f("duration", duration);
}

void ScaleTween::on_enable() {
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, "ScaleTween");
    if (!ts) return;
    engine::Transform& tr = transform();
    // Read before the start is written, because an axis with its flag clear keeps this value at
    // both ends. With only isX set, startX 1, endX 1.2 and a current scale of (0.8, 0.9, 1), it
    // goes from (1, 0.9, 0) to (1.2, 0.9, 0).
    const engine::Vec3 now = tr.local_scale();
    tr.set_local_scale({isX ? startX : now.x, isY ? startY : now.y, 0.0f});
    const engine::Vec3 end{isX ? endX : now.x, isY ? endY : now.y, 0.0f};
    ts->scale(tr, end, duration)
        .set_unscaled()
        .set_loops(loops(), engine::LoopType::Restart)
        .play();
}

void btnShine::on_enable() {
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, "btnShine");
    if (!ts) return;
    engine::RectTransform* r = get_component<engine::RectTransform>();
    if (!r) {
        uianim_detail::report(*this, "btnShine",
                              "no RectTransform on the object; it does not sweep");
        return;
    }
    const engine::Vec2 now = r->anchored_position;
    r->anchored_position = {isX ? startX : now.x, isY ? startY : now.y};
    const engine::Vec2 end{isX ? endX : now.x, isY ? endY : now.y};
    ts->to(
          r, [r] { return r->anchored_position; },
          [r](engine::Vec2 v) { r->anchored_position = v; }, end, duration)
        .set_snapping(false)
        .set_unscaled()
        .set_loops(loops(), engine::LoopType::Restart)
        .play();
}

}  // namespace game
