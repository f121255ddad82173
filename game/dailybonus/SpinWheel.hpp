#pragma once
// A stand-alone prize wheel: the space key turns it 1 to 3 full turns (5 s a
// turn) onto a random prize of `prize`, eased by one of `animationCurves`, and
// logs the prize. It grants nothing. Prize i rests at i * anglePerItem degrees.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/routine.hpp"

namespace game {

class SpinWheel : public engine::Component {
public:
    std::vector<std::int32_t> prize;
    // Easing curves by their tween-library ease number (1 linear, 9 out-cubic ..).
    std::vector<std::int32_t> animationCurves;
    bool spinning = false;
    float anglePerItem = 0.0f;
    std::int32_t randomTime = 0;  // full turns of the current spin
    std::int32_t itemNumber = 0;  // prize index of the current spin

    void on_start() override;
    void on_update() override;
    engine::Routine SpinTheWheel(float time, float maxAngle);

    // The first problem with the authored lists, or "".
    std::string validate() const;

    void fields(engine::Fields& f) override;

private:
    bool reported_ = false;
};

}  // namespace game
