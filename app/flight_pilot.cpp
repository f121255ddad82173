#include "app/flight_pilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/missions/MissionTarget.hpp"
#include "game/vehicles/HelicopterController.hpp"

namespace app {

namespace {

using engine::Vec3;

constexpr float kAirCruise = 12.0f;         // m/s forward, about full stick against the drag
constexpr float kAirBrake = 2.5f;           // m/s^2 it plans to shed speed at before a pad
constexpr float kPadClearance = 10.0f;      // metres above the target pad while cruising
constexpr float kObstacleClearance = 8.0f;  // metres above anything solid near the line
constexpr float kCorridor =
    6.0f;  // metres either side of the line that count (half a helicopter, and some)
constexpr float kOverPad = 3.5f;           // metres from the pad's centre to sink onto it
constexpr float kClimbFirst = 6.0f;        // metres below the wanted height: no forward stick
constexpr float kTurnStart = 0.22f;        // radians off the target: turn on the spot
constexpr float kLargestObstacle = 80.0f;  // metres of reach: a city block
constexpr float kCeilingMargin = 4.0f;     // metres under the height full force holds
constexpr float kDetourRoom = 6.0f;        // metres more than the corridor round a tall obstacle
constexpr float kViaReached = 8.0f;        // metres from a detour point that count as there
constexpr float kRingApproach = 30.0f;     // metres before a ring flown level with it
constexpr float kTurnDone = 0.05f;         // radians: on course again
constexpr float kYawLag = 0.6f;            // seconds from the stick's side reading to the yaw rate
constexpr float kYawPerSide = 0.6f;        // rad/s of yaw at full side reading (against its drag)

Vec3 on_ground(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

float ground_length(Vec3 v) {
    return std::hypot(v.x, v.z);
}

game::Gameplay_Script_Handler* level_controller_now() {
    return game::Gameplay_Script_Handler::_instance.get();
}

engine::GameObject* player_heli() {
    engine::GameObject* o = player_vehicle();
    return o && o->get_component<game::HelicopterController>() ? o : nullptr;
}

// Distance on the ground from `p` to the segment a-b.
float ground_distance_to_segment(Vec3 p, Vec3 a, Vec3 b) {
    const Vec3 ab = on_ground(b - a), ap = on_ground(p - a);
    const float len2 = glm::dot(ab, ab);
    const float u = len2 > 1e-6f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return ground_length(ap - ab * u);
}

}  // namespace

FlightPilot::FlightPilot(engine::Engine& engine, engine::Input& input)
    : engine_(engine), input_(input) {}

FlightPilot::~FlightPilot() {
    release();
}

void FlightPilot::set_stick(float side, float forward) {
    input_.set_axis("Horizontal", std::clamp(side, -1.0f, 1.0f));
    input_.set_axis("Vertical", std::clamp(forward, -1.0f, 1.0f));
}

void FlightPilot::set_throttle(float value) {
    game::Gameplay_Script_Handler* gp = level_controller_now();
    engine::Slider* slider = gp ? gp->flyingSlider.get() : nullptr;
    if (slider && slider->value != value) slider->set_value(value);
}

void FlightPilot::release() {
    set_stick(0.0f, 0.0f);
}

void FlightPilot::step() {
    const float dt = steps_.next(engine_.time().time);

    engine::GameObject* heli = player_heli();
    auto* flight = heli ? heli->get_component<game::HelicopterController>() : nullptr;
    auto* body = heli ? heli->get_component<engine::Rigidbody>() : nullptr;
    const std::optional<game::MissionTarget> target = game::current_mission_target(engine_);
    // Hands off while there is nothing to fly: no helicopter, a pad gliding it
    // in (its flight model off), a stop holding it, or no goal on screen. Held
    // at a stop the throttle goes to 0, so it does not leave on full force.
    if (!flight || !flight->enabled() || !body || !target) {
        release();
        return;
    }
    if (body->is_kinematic) {
        release();
        set_throttle(0.0f);
        throttle_up_ = false;
        return;
    }
    const bool land = target->kind != game::TargetKind::Checkpoint;
    const std::string name = target->object ? target->object->path() : "";
    if (name != target_name_) {
        // What stands in the city is looked at again for each new target: the
        // level's towers and cranes do not move while it is flown.
        target_name_ = name;
        via_.reset();
        survey();
    }
    // Round anything too tall to fly over: by a point beside it, then on.
    const Vec3 p = heli->transform().position();
    if (via_ && ground_length(on_ground(*via_ - p)) < kViaReached) via_.reset();
    if (!via_) via_ = detour(p, target->position);
    if (via_) {
        fly(*heli, {via_->x, std::max(via_->y, p.y), via_->z}, false, dt);
        return;
    }
    fly(*heli, target->position, land, dt);
}

void FlightPilot::survey() {
    solids_.clear();
    const engine::GameObject* heli = player_heli();
    for (const engine::BoxCollider* box : engine_.find_objects_of_type<engine::BoxCollider>()) {
        if (box->is_trigger || !box->enabled()) continue;
        const engine::GameObject& o = box->game_object();
        if (heli && o.transform().is_child_of(heli->transform())) continue;
        const Vec3 size = box->size * glm::abs(o.transform().lossy_scale());
        const Vec3 centre = box->world_center();
        // The ground and the road slabs lie flat: nothing to climb over.
        const float top = centre.y + 0.5f * size.y;
        if (top < 1.0f) continue;
        // Half the footprint's diagonal: a turned box reaches no further.
        const float reach = 0.5f * std::hypot(size.x, size.z);
        // Hills, the ground's tiles and the map's edge are no obstacle to go round.
        if (!std::isfinite(reach) || reach > kLargestObstacle) continue;
        solids_.push_back({centre, reach, top, centre.y - 0.5f * size.y, 0.0f});
    }
}

std::vector<FlightPilot::Obstacle> FlightPilot::obstacles_near(Vec3 from, Vec3 to) const {
    std::vector<Obstacle> out;
    const Vec3 line = on_ground(to - from);
    const float length2 = glm::dot(line, line);
    for (const Obstacle& o : solids_) {
        if (ground_distance_to_segment(o.centre, from, to) > o.reach + kCorridor) continue;
        const float along =
            length2 > 1e-6f ? glm::dot(on_ground(o.centre - from), line) / length2 : 0.0f;
        out.push_back({o.centre, o.reach, o.top, o.bottom, along});
    }
    return out;
}

float FlightPilot::ceiling(const engine::GameObject& heli) const {
    const auto* flight = heli.get_component<game::HelicopterController>();
    const engine::PhysicsWorld* world = engine::PhysicsWorld::of(engine_);
    const float g = world ? -world->gravity().y : 9.81f;
    // Where full engine force only just holds the helicopter up, less a margin to climb on.
    return flight->EffectiveHeight * (1.0f - g / game::HelicopterController::kMaxEngineForce) -
           kCeilingMargin;
}

float FlightPilot::cruise_height(Vec3 from, Vec3 to, float floor) const {
    float height = floor;
    for (const Obstacle& o : obstacles_near(from, to)) {
        // A crane's jib high over the way is flown under, not over.
        if (o.bottom > floor + kObstacleClearance) continue;
        height = std::max(height, o.top + kObstacleClearance);
    }
    const engine::GameObject* heli = player_heli();
    return heli ? std::min(height, std::max(floor, ceiling(*heli))) : height;
}

std::optional<Vec3> FlightPilot::detour(Vec3 from, Vec3 to) const {
    const engine::GameObject* heli = player_heli();
    if (!heli) return std::nullopt;
    const float top_reach = ceiling(*heli) - kObstacleClearance;
    const Vec3 d = on_ground(to - from);
    if (ground_length(d) < 1e-3f) return std::nullopt;
    const Vec3 n = right_on_ground(d / ground_length(d));
    const std::vector<Obstacle> near = obstacles_near(from, to);
    const Obstacle* first = nullptr;
    for (const Obstacle& o : near) {
        // Too tall to fly over, ahead, and not the one it is passing now.
        if (o.top < top_reach || o.along <= 0.0f || o.along >= 1.0f) continue;
        if (o.bottom > std::max(from.y, to.y) + kObstacleClearance) continue;  // flown under
        if (ground_length(on_ground(o.centre - from)) < o.reach + kCorridor) continue;
        if (!first || o.along < first->along) first = &o;
    }
    if (!first) return std::nullopt;
    // Round it on the side the line passes it.
    const float side = glm::dot(on_ground(first->centre - from), n) > 0.0f ? -1.0f : 1.0f;
    Vec3 via = first->centre + n * side * (first->reach + kCorridor + kDetourRoom);
    via.y = to.y;
    return via;
}

void FlightPilot::hold_height(engine::GameObject& heli, float want_height, float /*dt*/) {
    auto* flight = heli.get_component<game::HelicopterController>();
    auto* body = heli.get_component<engine::Rigidbody>();
    const float h = heli.transform().position().y;
    const float vz = body->velocity().y;
    const engine::PhysicsWorld* world = engine::PhysicsWorld::of(engine_);
    const float g = world ? -world->gravity().y : 9.81f;
    // The vertical speed it wants, then the force that gives it: the lift is
    // the engine force scaled down by the height over the ceiling.
    const float want_vz = std::clamp(0.8f * (want_height - h), -3.5f, 6.0f);
    const float accel = 1.5f * (want_vz - vz) + g + body->drag * vz;
    const float share = flight->EffectiveHeight > 0.0f
                            ? 1.0f - std::clamp(h / flight->EffectiveHeight, 0.0f, 1.0f)
                            : 1.0f;
    const float want_force =
        share > 0.05f ? accel / share : game::HelicopterController::kMaxEngineForce;
    const float force = flight->EngineForce();
    if (want_force > force + 0.3f) throttle_up_ = true;
    if (want_force < force - 0.3f) throttle_up_ = false;
    set_throttle(throttle_up_ ? 1.0f : 0.0f);
}

void FlightPilot::fly(engine::GameObject& heli, Vec3 target, bool land, float dt) {
    const engine::Transform& t = heli.transform();
    const auto& flight = *heli.get_component<game::HelicopterController>();
    auto* body = heli.get_component<engine::Rigidbody>();
    const Vec3 p = t.position();
    const Vec3 v = body->velocity();
    const Vec3 to = on_ground(target - p);
    const float dist = ground_length(to);
    const Vec3 dir = dist > 1e-3f ? to / dist : on_ground(t.forward());
    const float along = glm::dot(on_ground(v), dir);
    const float speed = ground_length(v);

    float want_height = target.y;
    const bool over_pad = land && dist < kOverPad;
    if (land) {
        if (over_pad && speed < 2.5f)
            want_height = target.y - 3.0f;  // sink onto the pad: its stop catches the helicopter
        else if (dist < 25.0f)
            want_height = target.y + 5.0f;
        else
            want_height = cruise_height(p, target, target.y + kPadClearance);
    } else if (dist > kRingApproach) {
        // Over what stands between here and the ring's approach, then level
        // with the ring for the last stretch.
        const Vec3 approach = target - dir * kRingApproach;
        want_height = cruise_height(p, approach, target.y);
    }
    hold_height(heli, want_height, dt);

    // Steer for the target less the drift across the line, so the helicopter's
    // momentum from the last leg does not carry it past.
    const Vec3 drift = on_ground(v) - dir * along;
    const Vec3 aim = to - drift * 1.5f;
    const Vec3 f = on_ground(t.forward());
    const float err = std::atan2(glm::dot(aim, right_on_ground(f)), glm::dot(aim, f));  // + right
    const float yaw_rate = body->angular_velocity().y;

    if (over_pad) {
        // Over the pad: let the stick centre (the drag stops it), or tilt back
        // against what speed is left.
        set_stick(0.0f, along > 1.0f ? -1.0f : 0.0f);
        turning_ = false;
        return;
    }
    if (std::abs(err) > kTurnStart) turning_ = true;
    if (turning_ && std::abs(err) < kTurnDone && std::abs(yaw_rate) < 0.1f) turning_ = false;
    if (turning_) {
        // The stick's side reading moves one unit a second and the yaw follows
        // it some 0.6 s late: aim at what the heading will be once the turn
        // now under way and the stick's way back to centre have played out.
        const float side = flight.hMove.x;
        const float coming = yaw_rate * kYawLag + kYawPerSide * side * std::abs(side) / 2.0f;
        const float want_side = std::clamp(4.0f * (err - coming), -1.0f, 1.0f);
        const float gap = want_side - side;
        set_stick(gap > 0.03f ? 1.0f : (gap < -0.03f ? -1.0f : 0.0f), 0.0f);
        return;
    }
    float want_speed = kAirCruise;
    if (land)
        want_speed =
            std::min(kAirCruise, std::sqrt(2.0f * kAirBrake * std::max(0.0f, dist - 2.0f)));
    // Well below the height it wants (just off a pad, before a tall crane):
    // climb before going on.
    float forward = 0.0f;
    if (p.y >= want_height - kClimbFirst) {
        if (along < want_speed - 0.5f) forward = 1.0f;
        if (along > want_speed + 1.0f) forward = -1.0f;
    }
    set_stick(0.0f, forward);
}

std::string FlightPilot::report() const {
    std::string out;
    const game::Gameplay_Script_Handler* gp = level_controller_now();
    const game::LevelHandler* level = gp ? gp->levelHandler.get() : nullptr;
    out += level ? level->game_object().path() : std::string("no level");
    const std::optional<game::MissionTarget> target = game::current_mission_target(engine_);
    if (target) {
        out += ", target " + (target->object ? target->object->path() : std::string("?")) + " (" +
               target_word(target->kind, true) +
               (target->place.empty() ? "" : " by " + target->place) + ") at " +
               where_text(target->position);
    } else {
        out += ", no target";
    }
    const engine::GameObject* heli = player_heli();
    if (!heli) return out + ", no helicopter";
    const auto* flight = heli->get_component<game::HelicopterController>();
    const auto* body = heli->get_component<engine::Rigidbody>();
    out += ", helicopter at " + where_text(heli->transform().position());
    char buf[128];
    std::snprintf(buf, sizeof buf, " %.1f m/s, engine %.1f%s",
                  static_cast<double>(body ? ground_length(body->velocity()) : 0.0f),
                  static_cast<double>(flight->EngineForce()),
                  flight->enabled() ? "" : ", flight model off");
    return out + buf;
}

}  // namespace app
