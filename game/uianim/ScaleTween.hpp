#pragma once
// Two minimal looping presets for interface elements, started each time they
// are enabled, on real time (they play on while the game is paused) with the
// library's default ease; earlier tweens are not killed.
//
//   ScaleTween  pulses the local scale from (startX, startY) to (endX, endY)
//               (the current value on an axis whose flag is clear); the z scale
//               is set to 0.
//   btnShine    sweeps the anchored position the same way (a shine image
//               crossing a button).
//
// With isLoop each pass starts again from the start value, for ever.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace game {

// The fields both presets share.
struct LoopPresetFields {
    bool isX = false;
    bool isY = false;
    bool isLoop = true;
    float startX = 0.0f;
    float endX = 0.0f;
    float startY = 0.0f;
    float endY = 0.0f;
    float duration = 2.0f;  // seconds per pass

    void visit(engine::Fields& f);
    // Loop count: endless, or one pass.
    int loops() const { return isLoop ? -1 : 1; }
};

class ScaleTween : public engine::Component, public LoopPresetFields {
public:
    void on_enable() override;
    void fields(engine::Fields& f) override { visit(f); }
};

class btnShine : public engine::Component, public LoopPresetFields {
public:
    void on_enable() override;
    void fields(engine::Fields& f) override { visit(f); }
};

}  // namespace game
