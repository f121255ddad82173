#pragma once
// An on-screen control held by a finger (steering arrows, pedals): while a
// touch rests on its rectangle it adds `value` to a virtual axis of
// engine::Input ("Horizontal", "Vertical"); lifting the finger, hiding the
// control or disabling it takes its share away again.
#include <string>

#include "engine/core/component.hpp"

namespace engine {

class AxisButton : public Component {
public:
    std::string axis = "Vertical";
    float value = 1.0f;

    bool held() const { return held_; }

    void on_update() override;
    void on_disable() override;
    void fields(Fields& f) override {
        f("axis", axis);
        f("value", value);
    }

private:
    void set_held(bool held);
    bool held_ = false;
};

}  // namespace engine
