#pragma once
// The scene-object preset: each time it is enabled it moves the object's local
// position from the authored start to the authored end and grows it from
// startScale to 1, on scaled time (a prop stays put while the game is paused).
// Earlier tweens are not killed: enabling it again while a tween still runs
// starts a second one on the same transform.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/ease.hpp"

namespace engine {
class GameObject;
class TweenSystem;
}  // namespace engine

namespace game {

class TweenManager3D : public engine::Component {
public:
    bool isScale = false;
    float startScale = 2.0f;  // the tween always ends at scale 1
    bool isPosition = true;
    bool isX = false;
    float startX = 0.0f;
    float endX = 0.0f;
    bool isY = true;
    float startY = 0.0f;
    float endY = 0.0f;
    bool isZ = true;
    float startZ = 0.0f;
    float endZ = 0.0f;
    float duration = 1.0f;  // seconds, both tweens
    engine::Ease ease = engine::Ease::Linear;
    // The object whose transform moves: this one, taken each time it is enabled.
    engine::Ref<engine::GameObject> rect;

    void on_enable() override;
    void fields(engine::Fields& f) override;

private:
    void tween_position(engine::TweenSystem& ts);
};

}  // namespace game
