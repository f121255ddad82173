#pragma once
// The chase camera of ground vehicles: moves its own object to follow
// `target`. Modes cycle third person -> bumper -> top -> cinematic orbit.
//
// Keeping out of walls (third person and orbit): each frame a sphere of
// `collision_radius` is swept from the look point (above the target) out along
// the arm to where the camera is about to be placed. When something solid
// other than the target's own body is in the way the arm shortens at once to
// just short of it (never below `min_arm`), so the camera never ends up inside
// or behind a wall; when the way is clear again the arm eases back out at
// `arm_ease_rate`. Only the built (static) world counts: bodies that move or
// fall over are passed through. While the arm is short the lens also rises,
// `arm_rise` metres for each metre the wall took off it (stopping short of
// anything above), so a camera pulled in at a corner looks down over the roof
// instead of from inside the car. Without a physics world the arm is never
// shortened.
//
// Impact shake: add_shake kicks a short wobble on top of the placement,
// decaying to nothing over its length in real time (so it also plays in slow
// motion); the follow itself never sees the offset.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/vehicle/arm_clearance.hpp"

namespace engine {

class PhysicsWorld;
class Rigidbody;

enum class CarCameraMode { ThirdPerson, Bumper, Top, Cinematic };

class CarCamera : public Component {
public:
    Ref<GameObject> target;
    CarCameraMode mode = CarCameraMode::ThirdPerson;
    // Third person: metres behind and above the target's origin.
    float distance = 6.5f;
    float height = 2.2f;
    float look_height = 1.0f;  // the point looked at, above the target's origin
    float follow_rate = 6.0f;  // 1/s: how fast the lag closes (larger is stiffer)
    float rotation_rate = 5.0f;
    // Bumper: a point fixed on the car, looking ahead.
    Vec3 bumper_offset{0.0f, 0.9f, 2.4f};
    // Top: straight above, heading up the screen.
    float top_height = 22.0f;
    // Cinematic: orbits the target.
    float orbit_radius = 9.0f;
    float orbit_height = 3.0f;
    float orbit_speed = 18.0f;  // degrees per second
    // Keeping out of walls.
    float collision_radius = 0.35f;  // metres: room kept between the lens and a wall
    float min_arm = 1.2f;            // metres from the look point, however close the wall
    float arm_ease_rate = 3.0f;      // 1/s: how fast a shortened arm grows back
    float arm_rise = 0.6f;           // metres up per metre of arm a wall takes

    void next_camera_mode();
    // Jumps to the wanted pose at once (level start, respawn).
    void snap();
    // Where the camera wants to be now.
    Vec3 wanted_position() const;
    Quat wanted_rotation(Vec3 from) const;
    // The point the arm hangs from and the camera looks at in the chase views.
    Vec3 look_point() const;
    // How far out along the arm the camera may be now (metres from the look
    // point); infinite while nothing is in the way.
    float arm_limit() const { return clearance_.limit(); }
    // A wobble of up to `amplitude` metres that dies away over `seconds` of real
    // time. A stronger kick replaces a weaker one still running; a weaker one is
    // ignored while a stronger one lasts.
    void add_shake(float amplitude, float seconds);
    // The wobble applied this frame (zero while none runs).
    Vec3 shake_offset() const { return shake_offset_; }

    void on_late_update() override;
    void fields(Fields& f) override;

private:
    bool uses_arm() const;
    // Where `candidate` may be with the arm kept out of walls; updates the limit
    // and the rise.
    Vec3 keep_clear(Vec3 candidate, float dt, bool at_once);
    // How far above `held` the lens goes for `lost` metres of arm, short of
    // anything solid above it.
    Vec3 rise_over(PhysicsWorld& world, Vec3 held, float lost, const Rigidbody* ignore) const;
    void place(Vec3 position, Quat rotation);

    float orbit_angle_ = 0.0f;
    ArmClearance clearance_;
    Vec3 rise_{0.0f};  // added to the held arm's end, like the shake, outside the follow
    // The pose without the shake, and what was last written, so the follow eases
    // from where the camera would be without the wobble.
    Vec3 rest_{0.0f};
    Vec3 written_{0.0f};
    bool placed_ = false;
    float shake_amplitude_ = 0.0f;
    float shake_length_ = 0.0f;
    float shake_time_ = 0.0f;
    Vec3 shake_offset_{0.0f};
};

}  // namespace engine
