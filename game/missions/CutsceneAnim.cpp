#include "game/missions/CutsceneAnim.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/math/math.hpp"

namespace game {

void CutsceneAnim::on_update() {
    // Local space: along the object's own forward, whatever it is parented to.
    transform().translate(engine::kForward * (AnimSpeed * engine().time().delta));
}

void CutsceneAnim::fields(engine::Fields& f) {
    f("AnimSpeed", AnimSpeed);
}

}  // namespace game
