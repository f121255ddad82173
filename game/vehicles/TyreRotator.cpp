/*
 * Turns each wheel model by a fixed angle per physics step while `isRotating` is set, skipping
 * empty references.
 */
#include "game/vehicles/TyreRotator.hpp"

namespace game {

void TyreRotator::on_fixed_update() {
    if (!isRotating) return;
    for (auto& tyre : tyres)
        if (tyre) tyre->transform().rotate({kDegreesPerStep, 0.0f, 0.0f});
}

void TyreRotator::fields(engine::Fields& f) {
    f("tyres", tyres);
    f("isRotating", isRotating);
}

}  // namespace game
