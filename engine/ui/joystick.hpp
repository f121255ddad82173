#pragma once
// An on-screen stick (a flying vehicle's cyclic, a walking character): a touch
// that begins on the control's rectangle takes it, and while that finger stays
// down its offset from the rectangle's centre, over the stick's reach (half
// the rectangle's shorter side), sets two virtual axes of engine::Input within
// -1..1. Within `dead_zone` of the centre both read 0; beyond it the value
// rises smoothly from 0 to 1 at the edge, and the finger may leave the
// rectangle without losing the stick. Lifting the finger, hiding the control
// or disabling it springs the stick back to the centre.
//
// `handle`, if set, is a child UI element (the knob) moved to show where the
// stick is held.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Joystick : public Component {
public:
    std::string horizontal_axis = "Horizontal";  // right is +1
    std::string vertical_axis = "Vertical";      // up is +1
    float dead_zone = 0.1f;                      // fraction of the reach, 0 .. 0.9
    Ref<GameObject> handle;

    // Where the stick is held, each axis -1..1 (0, 0 when let go).
    Vec2 value() const { return value_; }
    bool held() const { return finger_ >= 0; }

    // The stick's value for a finger `offset` pixels from the centre of a
    // control whose reach is `reach` pixels.
    Vec2 value_at(Vec2 offset, float reach) const;

    // The first problem with the authored values ("dead_zone: ..."), or "".
    // A broken stick is logged once, with its object's path, and reads 0.
    std::string check() const;

    void on_update() override;
    void on_disable() override;
    void fields(Fields& f) override;

private:
    std::string reported_;  // the problem last logged
    void apply(Vec2 v);
    void move_handle(Vec2 offset_pixels, Vec2 scale);
    Vec2 value_{0.0f};
    int finger_ = -1;  // the finger holding the stick, -1: none
};

}  // namespace engine
