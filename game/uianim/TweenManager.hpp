#pragma once
// The interface element preset: each time it is enabled it slides the element's
// anchored position, scales it and fades its images and labels, in that order,
// all on real time so panels animate while the game is paused or slowed. The
// earlier tweens of the element are killed first (left where they are), so
// enabling it again restarts from the start values instead of stacking.
//
// A tween that loops for ever never completes: with isLoopable the whoosh never
// plays, with isScaleLoop the shake never runs.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class TweenManager : public engine::Component {
public:
    bool isScale = false;
    bool isScaleLoop = false;
    float startScale = 2.0f;
    float endScale = 1.0f;
    float delayDuration = 0.0f;  // seconds before the scale tween
    engine::LoopType scaleLoopType = engine::LoopType::Yoyo;
    bool isPosition = true;
    bool isLoopable = false;
    bool isSound = false;  // whoosh when the position tween completes
    bool isX = false;
    float positionDelay = 0.0f;  // seconds
    float startX = 0.0f;
    float endX = 0.0f;
    bool isY = true;
    float startY = 0.0f;
    float endY = 0.0f;
    bool isShake = false;
    float strength = 0.0f;       // canvas units
    float shakeDuration = 0.0f;  // seconds
    bool isFade = false;
    bool isChild = true;  // also fade every image and label below the object
    bool isLoop = false;  // the per-image fades loop for ever
    float fadeDelay = 0.0f;
    engine::LoopType fadeLoopType = engine::LoopType::Yoyo;
    float startFadeVal = 1.0f;
    float endFadeVal = 0.0f;
    float duration = 1.0f;  // seconds, every tween of the preset
    engine::Ease ease = engine::Ease::Linear;
    // The object's own interface transform, taken each time it is enabled.
    engine::Ref<engine::RectTransform> rect;

    // Shakes the anchored position (when isShake): shakeDuration seconds of
    // `strength`, vibrato 10, randomness 90 degrees, fading out. Scaled time.
    void Shake();

    void on_enable() override;
    void fields(engine::Fields& f) override;

private:
    void tween_position(engine::TweenSystem& ts, engine::Ease e);
    void tween_scale(engine::TweenSystem& ts);
    void tween_fades(engine::TweenSystem& ts, engine::Ease e);
};

}  // namespace game
