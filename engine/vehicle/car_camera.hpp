#pragma once
// The chase camera of ground vehicles: moves its own object to follow
// `target`. Modes cycle third person -> bumper -> top -> cinematic orbit.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

namespace engine {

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

    void next_camera_mode();
    // Jumps to the wanted pose at once (level start, respawn).
    void snap();
    // Where the camera wants to be now.
    Vec3 wanted_position() const;
    Quat wanted_rotation(Vec3 from) const;

    void on_late_update() override;
    void fields(Fields& f) override;

private:
    float orbit_angle_ = 0.0f;
};

}  // namespace engine
