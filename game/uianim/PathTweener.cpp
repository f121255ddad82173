/*
 * Builds one sequence each time the object is enabled: every live pose adds a move and then a
 * turn, and the sequence starts playing only once the loop has added the last of them. With no
 * live pose, an empty sequence is played.
 */
#include "game/uianim/PathTweener.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"
#include "game/uianim/tween_support.hpp"

namespace game {

void PathTweener::on_enable() {
    engine::TweenSystem* ts = uianim_detail::tweens_for(*this, "PathTweener");
    if (!ts) return;
    engine::Tween seq = ts->sequence(&game_object());
    for (std::size_t i = 0; i < pathTransforms.size(); ++i) {
        engine::GameObject* pose = pathTransforms[i].get();
        if (!pose) {
            // A pose that is gone is left out; the later ones keep their waits.
            uianim_detail::report(
                *this, "PathTweener",
                "pathTransforms[" + std::to_string(i) + "] names no object; that pose is skipped");
            continue;
        }
        // The wait grows with the pose's index: with tweenDuration 2, pose 3 waits 6 seconds
        // before its move and another 6 before its turn.
        const float wait = tweenDuration * static_cast<float>(i);
        const engine::Transform& to = pose->transform();
        seq.append(ts->move(transform(), to.position(), tweenDuration).set_delay(wait));
        seq.append(
            ts->rotate(transform(), to.euler_angles(), tweenDuration, engine::RotateMode::Fast)
                .set_delay(wait));
    }
    seq.play();
}

void PathTweener::fields(engine::Fields& f) {
    f("tweenDuration", tweenDuration);
    f("pathTransforms", pathTransforms);
}

}  // namespace game
