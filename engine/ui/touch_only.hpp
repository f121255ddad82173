#pragma once
// On-screen controls that only a finger uses (pedals, steering arrows, the
// horn button): shown while the player's last input came from touch, or
// before any input (a phone has nothing else), and faded out while keys or a
// pad drive. It fades the CanvasGroup on its own object (added when missing)
// rather than deactivating anything, so whoever shows and hides the controls'
// objects keeps doing so, and a key bound to a faded button still presses it.
#include "engine/core/component.hpp"

namespace engine {

class CanvasGroup;

class TouchOnly : public Component {
public:
    // Seconds of real time a full fade takes (0: at once).
    float fade_seconds = 0.2f;

    // Whether the controls are meant to be seen now (the fade may still run).
    bool shown() const { return shown_; }

    void on_create() override;
    void on_update() override;
    void fields(Fields& f) override { f("fade_seconds", fade_seconds); }

private:
    CanvasGroup* group();
    bool shown_ = true;
};

}  // namespace engine
