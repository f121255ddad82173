#pragma once
// Spins a model's wheels while something other than the car physics moves it
// (a cutscene's path): every physics step each tyre turns a fixed 25 degrees
// about its own local x axis, however fast the model goes.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

class TyreRotator : public engine::Component {
public:
    static constexpr float kDegreesPerStep = 25.0f;

    std::vector<engine::Ref<engine::GameObject>> tyres;  // the wheel models
    bool isRotating = false;                             // set by the cutscene's vehicle matcher

    void on_fixed_update() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
