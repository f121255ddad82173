#pragma once
// One tween of an interface element between two authored vectors, each time it
// is enabled: its local scale, its anchored 3D position or its local Euler
// angles. Real time, so it plays while the game is paused. The element's
// earlier tweens are killed first (left where they are).
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"

namespace game {

enum class TweenType : int { Scale = 0, Position = 1, Rotation = 2 };

class RectTweener : public engine::Component {
public:
    TweenType tweenType = TweenType::Scale;
    bool isLoop = false;
    bool isSound = false;  // whoosh when the tween completes
    float delay = 0.0f;    // seconds
    float duration = 1.0f;
    engine::Vec3 startVector{0.0f};
    engine::Vec3 endVector{0.0f};
    engine::LoopType loopType = engine::LoopType::Restart;
    engine::RotateMode rotateMode = engine::RotateMode::Fast;
    engine::Ease ease = engine::Ease::Linear;
    // The object's own interface transform, taken each time it is enabled.
    engine::Ref<engine::RectTransform> rect;

    void on_enable() override;
    void fields(engine::Fields& f) override;

private:
    // The tween of `tweenType`, made from the start value; empty when there is
    // nothing to tween.
    engine::Tween make_tween(engine::TweenSystem& ts);
};

}  // namespace game
