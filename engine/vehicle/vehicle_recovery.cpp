#include "engine/vehicle/vehicle_recovery.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/event_log.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/car_camera.hpp"
#include "engine/vehicle/car_controller.hpp"

namespace engine {

namespace {

template <class E>
Input* input_provided_by(E& e) {
    if constexpr (requires { e.template get<Input>(); }) {
        return e.template get<Input>();
    } else {
        return nullptr;
    }
}

Vec3 flat_unit(Vec3 v, Vec3 fallback) {
    v.y = 0.0f;
    const float n = glm::length(v);
    return n > 1e-3f ? v / n : fallback;
}

}  // namespace

const char* recovery_reason_name(RecoveryReason r) {
    switch (r) {
        case RecoveryReason::Tipped:
            return "tipped";
        case RecoveryReason::Stuck:
            return "stuck";
        case RecoveryReason::Fell:
            return "fell";
        case RecoveryReason::ResetKey:
            return "reset";
    }
    return "reset";
}

Input* VehicleRecovery::find_input() const {
    if (input) return input;
    return input_provided_by(engine());
}

const CarController* VehicleRecovery::controller() const {
    return get_component<CarController>();
}

float VehicleRecovery::ride_height() const {
    if (const CarController* c = controller())
        return c->wheel_radius + c->suspension_rest - c->connection_height;
    return 0.7f;
}

Vec3 VehicleRecovery::level_forward() const {
    // On its nose or tail the forward is nearly vertical: the roof or the floor
    // then says best which way it was going.
    const Transform& t = transform();
    const Vec3 fallback = flat_unit(t.up(), flat_unit(-t.up(), Vec3(0.0f, 0.0f, 1.0f)));
    return flat_unit(t.forward(), fallback);
}

bool VehicleRecovery::standing_well() const {
    if (transform().up().y < 0.95f) return false;
    const CarController* c = controller();
    return !c || !c->has_vehicle() || c->wheels_on_ground() == 4;
}

void VehicleRecovery::on_start() {
    // The spawn pose is good until the car has stood somewhere better.
    good_pose_.position = transform().position();
    good_pose_.forward = level_forward();
    recent_pose_ = good_pose_;
    have_good_pose_ = true;
}

bool VehicleRecovery::spot_is_clear(Vec3 road_point, Vec3 along) const {
    PhysicsWorld* world = PhysicsWorld::of(engine());
    if (!world) return true;
    RaycastOptions options;
    options.ignore = get_component<Rigidbody>();
    // Three spheres dropped onto the car's footprint, from its tail to its nose:
    // anything standing on the road there (a parked car, a wall, a rock) is hit
    // well above the road's surface.
    constexpr float kDrop = 6.0f;    // metres above the road the spheres start
    constexpr float kRadius = 1.1f;  // half a car's width and a little
    // The tail and nose spheres' middles: they reach 0.85 m past a 4.5 m car.
    constexpr float kHalfLength = 2.0f;
    constexpr float kAboveRoad = 0.3f;  // higher than this is something standing there
    for (float s : {-kHalfLength, 0.0f, kHalfLength}) {
        const Vec3 top = road_point + along * s + Vec3(0.0f, kDrop, 0.0f);
        const auto hit = world->sphere_cast(top, kRadius, Vec3(0.0f, -1.0f, 0.0f), kDrop, options);
        if (hit && hit->point.y > road_point.y + kAboveRoad) return false;
    }
    return true;
}

Vec3 VehicleRecovery::clear_road_point(Vec3 middle, Vec3 along, Vec3 right,
                                       float half_width) const {
    // The right-hand side of the road, half way from the centre line to the
    // kerb; where something stands there (a parked car, the obstacle the car
    // was stuck on), the inner or the kerb lane, then a little back or on along
    // the street. Nowhere clear: the first place.
    for (float back : {0.0f, -7.0f, 7.0f, -14.0f, 14.0f}) {
        for (float lane : {0.5f, 0.25f, 0.75f}) {
            const Vec3 spot = middle + along * back + right * (lane * half_width);
            if (spot_is_clear(spot, along)) return spot;
        }
    }
    return middle + right * (0.5f * half_width);
}

VehicleRecovery::Pose VehicleRecovery::recovery_pose() const {
    Pose p;
    const Vec3 here = transform().position();
    const Vec3 forward = level_forward();
    if (const StreetGraph* graph = StreetGraph::find(engine())) {
        if (auto on = graph->nearest(here)) {
            Vec3 along = flat_unit(on->direction, forward);
            if (glm::dot(along, forward) < 0.0f) along = -along;
            float half_width = 3.5f;
            if (on->edge >= 0 && on->edge < static_cast<std::int32_t>(graph->edges.size()))
                half_width = graph->edges[static_cast<std::size_t>(on->edge)].half_width;
            const Vec3 right = glm::cross(kUp, along);
            p.position = clear_road_point(on->position, along, right, half_width);
            p.position.y = on->position.y + ride_height() + lift;
            p.forward = along;
            return p;
        }
    }
    if (have_good_pose_) {
        p = good_pose_;
        p.position.y += lift;
        return p;
    }
    p.position = here;
    p.position.y = std::max(here.y, 0.0f) + ride_height() + lift;
    p.forward = forward;
    return p;
}

void VehicleRecovery::recover_because(RecoveryReason why) {
    const Pose p = recovery_pose();
    transform().set_position_and_rotation(p.position, look_rotation(p.forward, kUp));
    if (Rigidbody* rb = get_component<Rigidbody>()) {
        rb->set_velocity(Vec3(0.0f));
        rb->set_angular_velocity(Vec3(0.0f));
    }
    tipped_ = stuck_ = 0.0f;
    // A chase camera would swoop across the jump; it cuts to its place instead.
    for (CarCamera* cam : engine().find_objects_of_type<CarCamera>()) {
        if (cam->target.get() == &game_object()) cam->snap();
    }
    ++recoveries_;
    last_reason_ = why;
    engine().events().emit("vehicle", {{"op", "recovered"},
                                       {"object", game_object().path()},
                                       {"reason", recovery_reason_name(why)},
                                       {"x", p.position.x},
                                       {"y", p.position.y},
                                       {"z", p.position.z}});
}

std::string VehicleRecovery::tuning_problem() const {
    const std::pair<const char*, float> must_be_positive[] = {
        {"wait", wait}, {"stuck_speed_kmh", stuck_speed_kmh}, {"pose_interval", pose_interval}};
    for (auto& [name, value] : must_be_positive) {
        if (!(value > 0.0f) || !std::isfinite(value))
            return std::string(name) + " must be positive, got " + std::to_string(value);
    }
    if (!(tipped_up >= -1.0f && tipped_up <= 1.0f))
        return "tipped_up must be from -1 to 1, got " + std::to_string(tipped_up);
    if (!std::isfinite(fall_height) || !std::isfinite(lift) || !std::isfinite(stuck_throttle))
        return "fall_height, lift and stuck_throttle must be numbers";
    return {};
}

void VehicleRecovery::on_update() {
    const CarController* c = controller();
    if (c && !c->can_control) return;  // not in the player's hands (a cutscene, a menu)
    if (Input* in = find_input(); in && in->key_down("reset"))
        recover_because(RecoveryReason::ResetKey);
}

void VehicleRecovery::on_fixed_update() {
    const std::string problem = tuning_problem();
    if (problem != reported_ && !problem.empty())
        log_line("vehicle: '" + game_object().path() + "' VehicleRecovery: " + problem +
                 "; the car is not put back");
    reported_ = problem;
    if (!problem.empty()) return;
    const float dt = engine().time().fixed_delta;
    const Transform& t = transform();
    if (t.position().y < fall_height) {
        recover_because(RecoveryReason::Fell);
        return;
    }
    const CarController* c = controller();
    const Rigidbody* rb = get_component<Rigidbody>();
    const float kmh = c ? c->speed_kmh() : (rb ? glm::length(rb->velocity()) * 3.6f : 0.0f);

    tipped_ = t.up().y < tipped_up ? tipped_ + dt : 0.0f;
    // A handbrake turn on the spot (throttle and handbrake) is no getting stuck.
    const bool pushing =
        c && c->can_control && !c->handbrake() && std::abs(c->throttle()) >= stuck_throttle;
    stuck_ = pushing && kmh < stuck_speed_kmh ? stuck_ + dt : 0.0f;
    if (tipped_ >= wait) {
        recover_because(RecoveryReason::Tipped);
        return;
    }
    if (stuck_ >= wait) {
        recover_because(RecoveryReason::Stuck);
        return;
    }
    // Remember where it stood well and moving (a car resting against a wall
    // stood well there too, but that is where it got stuck), a second or two
    // back: the moment before the trouble is often already too late.
    sample_clock_ += dt;
    if (standing_well() && kmh > stuck_speed_kmh && sample_clock_ >= pose_interval) {
        good_pose_ = recent_pose_;
        recent_pose_.position = t.position();
        recent_pose_.forward = level_forward();
        sample_clock_ = 0.0f;
    }
}

void VehicleRecovery::fields(Fields& f) {
    f("wait", wait);
    f("tipped_up", tipped_up);
    f("stuck_speed_kmh", stuck_speed_kmh);
    f("stuck_throttle", stuck_throttle);
    f("fall_height", fall_height);
    f("lift", lift);
    f("pose_interval", pose_interval);
}

}  // namespace engine
