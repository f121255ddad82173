#pragma once
// Turning a showpiece by dragging across the screen (the car on the garage's
// turntable, the menu's backdrop): a touch that begins on this element's
// rectangle, and not on a control drawn above it, turns `target` about the
// world's up axis by `degrees_per_pixel` for every pixel it moves sideways
// (dragging right turns it clockwise seen from above). Let go, the turn
// carries on at the drag's last speed and slows down by `friction` (1/s);
// after `idle_after` seconds untouched it turns on its own at `idle_speed`
// degrees a second (0: it stays still). Real time throughout, so a paused
// game's menu still turns.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class TouchTurntable : public Component {
public:
    Ref<GameObject> target;
    float degrees_per_pixel = 0.4f;
    float friction = 4.0f;     // 1/s: the coasting speed falls by e every 1/friction s
    float idle_speed = 10.0f;  // degrees a second
    float idle_after = 3.0f;   // seconds

    bool dragging() const { return finger_ >= 0; }
    float speed() const { return speed_; }  // degrees a second now

    // The first problem with the authored values, or "". A broken turntable
    // is logged once, with its object's path, and turns nothing.
    std::string check() const;

    void on_update() override;
    void on_disable() override;
    void fields(Fields& f) override;

private:
    int finger_ = -1;
    float speed_ = 0.0f;
    float untouched_ = 0.0f;  // seconds since the last drag ended
    std::string reported_;    // the problem last logged
};

}  // namespace engine
