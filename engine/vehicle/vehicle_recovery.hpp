#pragma once
// Puts a car that cannot go on back on the road: one on its side or roof, or
// stuck (the throttle held and no progress), for `wait` seconds; one that fell
// below `fall_height`; or at once on the "reset" key while it is driven.
//
// Where it goes: with a StreetGraph in the scene, the nearest point of the
// street network, in the right-hand lane, heading along the street the way
// closest to the car's own (where something stands there, the inner or kerb lane
// or a few metres back or on, the first place that is clear); without one, the last pose where the
// car stood upright on all its wheels. It arrives upright and at rest, just above the road, and
// drops onto its springs. (The last good pose is kept once every `pose_interval` seconds and used
// one sample late, so it lies one to two seconds back along the way the car came.)
//
// Sits on the vehicle's root next to its Rigidbody (and CarController, which
// says whether the car is driven, its throttle and its wheels on the ground).
// Game seconds (the physics clock); a paused game waits too.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

class CarController;
class Input;

enum class RecoveryReason { Tipped, Stuck, Fell, ResetKey };
const char* recovery_reason_name(RecoveryReason r);

class VehicleRecovery : public Component {
public:
    float wait = 3.0f;             // seconds tipped or stuck before the car is put back
    float tipped_up = 0.5f;        // the car's up·world up below this is on its side (60°)
    float stuck_speed_kmh = 3.0f;  // slower than this with the throttle held is no progress
    float stuck_throttle = 0.5f;   // |throttle| at least this counts as held
    float fall_height = -5.0f;     // world y below which the car has fallen out of the world
    float lift = 0.4f;             // metres above the springs' rest where it is put
    float pose_interval = 1.0f;    // seconds between samples of the last good pose
    // Where input is read; when null, the Input the engine provides, if any.
    Input* input = nullptr;

    // Readings.
    int recoveries() const { return recoveries_; }
    std::optional<RecoveryReason> last_reason() const { return last_reason_; }
    float tipped_seconds() const { return tipped_; }
    float stuck_seconds() const { return stuck_; }

    // Puts the car back now (the reset key's operation, also for scripts).
    void recover() { recover_because(RecoveryReason::ResetKey); }
    // Where recover() would put the car's origin, and its heading (unit, level).
    struct Pose {
        Vec3 position{0.0f};
        Vec3 forward{0.0f, 0.0f, 1.0f};
    };
    Pose recovery_pose() const;
    // Why the authored values cannot work, or empty. While there is one, the
    // car is not watched (logged once, naming the object).
    std::string tuning_problem() const;

    void on_start() override;
    void on_update() override;
    void on_fixed_update() override;
    void fields(Fields& f) override;

private:
    void recover_because(RecoveryReason why);
    bool standing_well() const;  // upright on all four wheels
    // Nothing of the world but this car stands on the road around `road_point`.
    bool spot_is_clear(Vec3 road_point, Vec3 along) const;
    // Where on the street through `middle` the car goes (see the top).
    Vec3 clear_road_point(Vec3 middle, Vec3 along, Vec3 right, float half_width) const;
    float ride_height() const;  // origin above the road at rest, metres
    Vec3 level_forward() const;
    Input* find_input() const;
    const CarController* controller() const;

    float tipped_ = 0.0f;
    float stuck_ = 0.0f;
    int recoveries_ = 0;
    std::optional<RecoveryReason> last_reason_;
    bool have_good_pose_ = false;
    Pose good_pose_;    // where it goes without a street graph
    Pose recent_pose_;  // the newest sample; becomes good_pose_ at the next one
    float sample_clock_ = 0.0f;
    std::string reported_;
};

}  // namespace engine
