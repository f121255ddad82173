#pragma once
// A rotor: spins about one of its local axes at a fixed speed every frame,
// keeping the other two axes at the angles it started with.
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/math/math.hpp"

namespace game {

class HeliRotorController : public engine::Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    static constexpr float kMaxRotarSpeed = 3000.0f;  // degrees per second

    Axis RotateAxis = Axis::Y;
    float _rotarSpeed = 0.0f;           // degrees per second, 0 .. 3000 through RotarSpeed
    float rotateDegree = 0.0f;          // current angle about the axis, 0 .. 360
    engine::Vec3 OriginalRotate{0.0f};  // local Euler angles at start

    float RotarSpeed() const { return _rotarSpeed; }
    void SetRotarSpeed(float v);

    void on_start() override;
    void on_update() override;
    void fields(engine::Fields& f) override;
};

}  // namespace game
