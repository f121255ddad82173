#pragma once
// A stand-alone prize wheel: the space key (or `Spin`, for a tap on its button)
// turns it 1 to 3 full turns (5 s a turn) onto a random prize of `prize`, eased
// by one of `animationCurves`, and logs the prize; `resultText`, when set, shows
// it. It grants nothing. Prize i rests at i * anglePerItem degrees.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class SpinWheel : public engine::Component {
public:
    std::vector<std::int32_t> prize;
    // Easing curves by their tween-library ease number (1 linear, 9 out-cubic ..).
    std::vector<std::int32_t> animationCurves;
    bool spinning = false;
    float anglePerItem = 0.0f;
    std::int32_t randomTime = 0;           // full turns of the current spin
    std::int32_t itemNumber = 0;           // prize index of the current spin
    engine::Ref<engine::Text> resultText;  // optional: "Landed on N" once a spin ends

    // Starts a spin unless one is turning or the lists are unusable (logged once).
    void Spin();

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
