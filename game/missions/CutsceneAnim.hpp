#pragma once
// A cutscene actor that moves straight ahead: every frame its object moves
// AnimSpeed x the frame's scaled time along its own forward axis, so it slows
// and stops with the time scale.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace game {

class CutsceneAnim : public engine::Component {
public:
    float AnimSpeed = 2.0f;  // metres per second along the object's own forward

    void on_update() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
