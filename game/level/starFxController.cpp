/*
 * Counts a delay down in unscaled time and reveals one star each time it runs out, so the reveal
 * goes on while the game is slowed or paused. Enabling the object hides the stars and restarts the
 * count; creating it publishes it through the static reference.
 */
#include "game/level/starFxController.hpp"

#include "engine/core/engine.hpp"

namespace game {

engine::Ref<starFxController> starFxController::myStarFxController;

void starFxController::on_create() {
    myStarFxController.reset(this);
}

void starFxController::on_enable() {
    for (std::size_t i = 0; i < 3 && i < starFX.size(); ++i) {
        if (starFX[i]) starFX[i]->set_active(false);
    }
    currentEa = 0;
    isEnd = false;
    currentDelay = delay;
}

void starFxController::on_update() {
    if (isEnd) return;
    currentDelay -= static_cast<float>(engine().time().unscaled_delta);
    if (currentDelay > 0.0f) return;
    // Tested only after a full delay, so the end comes one delay after the last star: with ea 2
    // and delay 0.5, stars appear at 0.5 and 1.0 s and isEnd is set at 1.5 s.
    if (currentEa == ea) {
        isEnd = true;
        currentEa = 0;
        currentDelay = delay;
        return;
    }
    currentDelay = delay;
    // Plays for every counted star, even one whose slot is empty or absent.
    if (starSound) starSound->play();
    // Only three star images exist; a larger `ea` reveals those and then ends.
    if (currentEa >= 0 && static_cast<std::size_t>(currentEa) < starFX.size() && currentEa < 3) {
        if (starFX[static_cast<std::size_t>(currentEa)])
            starFX[static_cast<std::size_t>(currentEa)]->set_active(true);
    }
    ++currentEa;
    if (currentEa > ea)  // `ea` lowered mid-reveal: end now instead of counting on
        currentEa = ea;
}

void starFxController::fields(engine::Fields& f) {
    f("starFX", starFX);
    f("ea", ea);
    f("currentEa", currentEa);
    f("delay", delay);
    f("currentDelay", currentDelay);
    f("isEnd", isEnd);
    f("idStar", idStar);
    f("starSound", starSound);
}

void starFxController::reset_statics() {
    myStarFxController.reset();
}

}  // namespace game
