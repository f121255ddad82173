#pragma once
// The arm from a pivot out to a camera, kept out of walls: a sphere is swept
// from the pivot along the arm; where something solid is in the way the arm
// shortens at once to just short of it (never below a minimum), and once the
// way is clear it eases back out. The chase camera and a rig's lens
// (LensClearance) both hang their cameras on one.
#include <limits>

#include "engine/math/math.hpp"

namespace engine {

class PhysicsWorld;
class Rigidbody;

struct ArmSweep {
    Vec3 pivot{0.0f};
    Vec3 direction{0.0f, 0.0f, -1.0f};  // unit, pivot towards the camera
    float reach = 0.0f;                 // metres the arm wants
    float radius = 0.35f;               // metres kept between the camera and a wall
    float min_length = 1.0f;            // metres, however close the wall
    float ease_rate = 3.0f;             // 1/s back out once clear
    const Rigidbody* ignore = nullptr;  // the followed vehicle's own body is no wall
    // Only what is built is a wall: the camera passes through bodies (what moves
    // or can be knocked over).
    bool static_only = false;
};

class ArmClearance {
public:
    // How far out along the arm the camera may be after this frame (metres from
    // the pivot), or infinity while the arm is fully out and nothing is in the
    // way. `at_once` skips the easing out (a snap).
    float update(PhysicsWorld& world, const ArmSweep& arm, float dt, bool at_once = false);
    float limit() const { return limit_; }
    void reset() { limit_ = std::numeric_limits<float>::infinity(); }

private:
    float limit_ = std::numeric_limits<float>::infinity();
};

}  // namespace engine
