#pragma once
// Keyboard and pad hands on the helicopter's throttle: while the virtual axis
// "Throttle" is held it moves the level controller's `flyingSlider` up or down
// at `rate` of its range per second, as a thumb sliding it would; "ThrottleDown"
// (a pad's left trigger, while the right one is "Throttle") slides it down. The slider
// stays the one throttle the flight model reads; touch still drags it.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class ThrottleKeys : public engine::Component {
public:
    float rate = 0.6f;                   // slider range per second at full axis
    engine::Ref<engine::Slider> slider;  // taken from the level controller when enabled

    void on_enable() override;
    void on_update() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
