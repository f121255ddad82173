/*
 * Turns a rotor model by adding speed times frame time to a stored angle and writing that angle
 * over one component of the starting rotation.
 */
#include "game/vehicles/HeliRotorController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace game {

void HeliRotorController::SetRotarSpeed(float v) {
    // Caps the speed at both ends, so 3500 is stored as 3000 and a negative speed as 0.
    _rotarSpeed = std::clamp(v, 0.0f, kMaxRotarSpeed);
}

void HeliRotorController::on_start() {
    OriginalRotate = transform().local_euler_angles();
}

void HeliRotorController::on_update() {
    // Wrapping keeps the angle small however long the rotor runs: at 3000 degrees per second a
    // 0.02 s frame adds 60, so 350 becomes 410 and is stored as 50.
    rotateDegree = std::fmod(rotateDegree + _rotarSpeed * engine().time().delta, 360.0f);
    // std::fmod keeps the sign of its first argument, so a negative sum is brought back into 0 ..
    // 360 here.
    if (rotateDegree < 0.0f) rotateDegree += 360.0f;
    engine::Vec3 angles = OriginalRotate;
    // The axis enumerators double as indices into the vector, so their values must stay 0, 1 and
    // 2.
    angles[static_cast<int>(RotateAxis)] = rotateDegree;
    transform().set_local_euler_angles(angles);
}

void HeliRotorController::fields(engine::Fields& f) {
    f("RotateAxis", RotateAxis);
    f("_rotarSpeed", _rotarSpeed);
    f("rotateDegree", rotateDegree);
    f("OriginalRotate", OriginalRotate);
}

}  // namespace game
