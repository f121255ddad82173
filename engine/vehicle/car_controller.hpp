#pragma once
// The car controller: a ground vehicle on four raycast wheels, driven by the
// Rigidbody on the same object. Input comes from the virtual axes
// ("Vertical": throttle / brake / reverse, "Horizontal": steering), the
// "space" key (handbrake) and the on-screen pedals (public values set by UI).
//
// Units: metres, kilograms, newtons, seconds; speeds in km/h where named so.
// The defaults suit a 1200 kg car of about 4.5 x 1.8 x 1.5 m whose object
// origin is its centre of mass, about 0.6 m above the road.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"

class btRaycastVehicle;
class btVehicleRaycaster;
class btRigidBody;

namespace engine {

class Input;
class PhysicsWorld;
class Rigidbody;

// How every car drives. Simulator is the tuned, road-like behaviour.
enum class DrivingPreset { Simulator, Arcade, Drift };

struct CarSettings {
    static inline DrivingPreset driving_preset = DrivingPreset::Simulator;
};

// Receives the engine sound's pitch and volume once a frame (for hosts without
// an AudioSource, and for tests).
class EngineSoundSink {
public:
    virtual ~EngineSoundSink() = default;
    virtual void set_engine_sound(float pitch, float volume) = 0;
};

class CarController : public Component {
public:
    // Control. While can_control is false, input is ignored and the car brakes
    // to rest.
    bool can_control = false;
    // On-screen pedals and wheel, added to the keyboard's axes: 0 .. 1 each,
    // steer -1 (left) .. 1 (right).
    float pedal_throttle = 0.0f;
    float pedal_brake = 0.0f;
    float pedal_steer = 0.0f;
    bool pedal_handbrake = false;
    // Where input is read; when null, the Input the engine provides, if any.
    Input* input = nullptr;

    // Engine sound: pitch follows engine speed from min to max; volume rises to
    // max_engine_volume under load.
    float min_engine_pitch = 0.75f;
    float max_engine_pitch = 1.75f;
    float max_engine_volume = 0.85f;
    Ref<AudioSource> engine_sound;
    EngineSoundSink* engine_sound_sink = nullptr;

    // Drive.
    // Pushing: the force fades with speed (strongest from rest, none at the top
    // speed), so a held pedal gives a steady, then easing, pull.
    float max_speed_kmh = 90.0f;
    float max_reverse_kmh = 28.0f;
    float motor_force = 6000.0f;       // newtons at the road, all wheels together
    float reverse_share = 0.75f;       // of motor_force, in reverse
    float brake_force = 17000.0f;      // newtons, all wheels together (1.45 g)
    float handbrake_force = 6000.0f;   // newtons, rear wheels
    float handbrake_grip = 0.45f;      // share of the rear tyres' grip left: the rear slides
    float coast_brake_force = 600.0f;  // rolling resistance and engine braking
    float air_drag = 0.45f;            // newtons per (m/s)^2
    // Braking to a stop holds the car there this long before the same pedal
    // reverses, so a driver pulling up does not roll back out of the stop.
    float reverse_delay = 0.4f;            // seconds at rest
    float max_steer_angle = 35.0f;         // degrees, at walking pace
    float high_speed_steer_angle = 10.0f;  // degrees, at max_speed_kmh
    float steer_speed = 160.0f;            // degrees per second at the wheels, turning in
    float steer_return_speed = 320.0f;     // degrees per second, back towards straight
    // Roll and pitch steadiness while a wheel touches: the body rights itself as
    // if its mass hung this many metres lower than its origin (kerbs, dirt).
    float stability = 0.35f;
    // Shown while braking or reversing (an emissive lamp mesh); optional.
    Ref<GameObject> brake_lights;

    // Wheels, in the object's frame.
    float front_axle = 1.35f;  // z of the front wheels' mounts
    float rear_axle = -1.35f;
    float half_track = 0.78f;  // |x| of the mounts
    float connection_height = 0.0f;
    float wheel_radius = 0.35f;
    float suspension_rest = 0.35f;
    float suspension_stiffness = 30.0f;  // per unit of mass
    float damping_compression = 4.4f;
    float damping_relaxation = 2.3f;
    float friction_slip = 1.6f;
    float roll_influence = 0.1f;
    // Optional visual wheels: front left, front right, rear left, rear right.
    Ref<GameObject> wheel_front_left;
    Ref<GameObject> wheel_front_right;
    Ref<GameObject> wheel_rear_left;
    Ref<GameObject> wheel_rear_right;

    CarController();
    ~CarController() override;

    // Readings.
    float speed_kmh() const;                      // ground speed, always >= 0
    float forward_speed() const;                  // m/s along the car's forward, negative reversing
    float steer_angle() const { return steer_; }  // degrees, positive right
    float throttle() const { return throttle_; }  // -1 .. 1 applied this step
    float brake() const { return brake_; }        // 0 .. 1 applied this step
    bool handbrake() const { return handbrake_; }  // held this step
    bool brake_lights_on() const { return lights_; }
    float engine_pitch() const { return pitch_; }
    float engine_volume() const { return volume_; }
    int wheels_on_ground() const;
    bool has_vehicle() const { return vehicle_ != nullptr; }

    void on_fixed_update() override;
    void on_update() override;
    void on_disable() override;
    void fields(Fields& f) override;

private:
    // Why the authored values cannot make a car, or empty.
    std::string tuning_problem() const;
    void bind(PhysicsWorld& world, btRigidBody& body, std::uint64_t serial);
    void unbind();
    Input* find_input() const;
    struct Pedals {
        float throttle = 0.0f;  // -1 (reverse) .. 1
        float brake = 0.0f;     // 0 .. 1
    };
    // What the pedal axis means at forward speed `v` (m/s): drive, brake, or reverse.
    Pedals read_pedals(float vertical, float v, float dt);
    void show_brake_lights(bool on);
    void steady(btRigidBody& body);

    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    PhysicsWorld* world_ = nullptr;
    btRigidBody* chassis_ = nullptr;
    std::uint64_t serial_ = 0;
    bool acting_ = false;
    std::string reported_;  // the last tuning problem logged
    float steer_ = 0.0f;
    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    bool handbrake_ = false;
    bool lights_ = false;
    bool stopping_ = false;  // the pedal back brakes to rest before it reverses
    float at_rest_ = 0.0f;   // seconds at rest while stopping_
    float load_ = 0.0f;      // smoothed engine load for the sound
    float pitch_ = 0.0f;
    float volume_ = 0.0f;
};

class ComponentRegistry;
// "CarController", "VehicleRecovery" and "CarCamera".
void register_vehicle_components(ComponentRegistry& registry);

}  // namespace engine
