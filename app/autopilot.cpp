#include "app/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/missions/MissionTarget.hpp"
#include "game/traffic/CharacterAnimScript.hpp"
#include "game/traffic/TrafficAI.hpp"

namespace app {

namespace {

using engine::Vec3;

constexpr float kLane = 1.75f;    // inner right lane centre, metres right of the centre line
constexpr float kCruise = 13.0f;  // m/s (about 47 km/h): a careful city pace
constexpr float kCheckpointPace = 10.0f;
constexpr float kTurnPace = 5.0f;    // m/s through a right-angle turn
constexpr float kCreep = 1.5f;       // m/s while rolling into a stop
constexpr float kApproach = 18.0f;   // metres before a target to move over to its side
constexpr float kStuckAfter = 4.0f;  // seconds without a metre of progress
constexpr float kReverseFor = 2.0f;  // seconds of backing up per try
constexpr float kTurnCost = 150.0f;  // metres a turn round is worth (as the minimap guide has it)
constexpr double kReplanSeconds = 0.5;  // game seconds a kept route is trusted at most
constexpr int kTriesBeforeReset = 3;
constexpr float kUpsideDownFor = 2.5f;  // seconds on its side before the reset key
constexpr float kPi = 3.14159265f;
// What it watches for on the road ahead: traffic cars and people, in a strip
// along its heading as far as it needs to stop from its speed plus a margin.
constexpr float kWatchMargin = 8.0f;    // metres beyond the stopping distance
constexpr float kCarGap = 6.5f;         // centre to centre, stopped behind a car
constexpr float kPersonGap = 4.5f;      // car's centre to a person, stopped
constexpr float kCarStrip = 2.4f;       // half-width of the strip for cars, metres
constexpr float kForesee = 1.2f;        // seconds ahead a traffic car's way is read
constexpr float kTrafficPace = 8.0f;    // m/s, the city's traffic
constexpr float kPersonStrip = 2.6f;    // wider: people step into the lane
constexpr float kPatience = 4.0f;       // seconds waiting on a car that does not move
constexpr float kPatienceSpent = 5.0f;  // then this long driving on past cars

Vec3 flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

float flat_length(Vec3 v) {
    return std::hypot(v.x, v.z);
}

Vec3 flat_unit(Vec3 v) {
    const float l = flat_length(v);
    return l > 1e-6f ? Vec3(v.x / l, 0.0f, v.z / l) : Vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace

Autopilot::Autopilot(engine::Engine& engine, engine::Input& input)
    : engine_(engine), input_(input) {}

Autopilot::~Autopilot() {
    release();
}

void Autopilot::set(float vertical, float horizontal, bool handbrake) {
    // Through the same ramps a person's keys and sticks go through: the car
    // gets no quicker hands than a player has.
    input_.drive_axis("Vertical", std::clamp(vertical, -1.0f, 1.0f));
    input_.drive_axis("Horizontal", std::clamp(horizontal, -1.0f, 1.0f));
    input_.hold_key("space", handbrake);
    last_vertical_ = vertical;
}

void Autopilot::release() {
    set(0.0f, 0.0f, false);
}

void Autopilot::step() {
    const float dt = steps_.next(engine_.time().time);

    engine::GameObject* car = player_vehicle();
    auto* cc = car ? car->get_component<engine::CarController>() : nullptr;
    auto* body = car ? car->get_component<engine::Rigidbody>() : nullptr;
    const std::optional<game::MissionTarget> target = game::current_mission_target(engine_);
    // Hands off while there is nothing to drive: no car yet, a cutscene holding
    // it, a stop that caught it, or no goal on screen.
    if (!cc || !cc->can_control || (body && body->is_kinematic) || !target) {
        release();
        since_progress_ = 0.0f;
        mode_ = Mode::Drive;
        return;
    }
    const std::string name = target->object ? target->object->path() : "";
    if (name != target_name_) {
        target_name_ = name;
        best_remaining_ = 1e9f;
        since_progress_ = 0.0f;
        tries_ = 0;
    }

    const engine::Transform& t = car->transform();
    if (t.up().y < 0.4f) {
        // On its side or roof: nothing the wheels can do; the reset key puts it back.
        release();
        upside_down_ += dt;
        if (upside_down_ > kUpsideDownFor) {
            input_.press_key("reset");
            upside_down_ = 0.0f;
        }
        return;
    }
    upside_down_ = 0.0f;

    float end_speed = 0.0f;
    if (target->kind == game::TargetKind::Checkpoint) end_speed = kCheckpointPace;
    if (target->kind == game::TargetKind::Finish) end_speed = kCruise;
    const float speed = cc->forward_speed();
    learn_brakes(speed, dt);
    plan(t.position(), t.forward(), target->position, end_speed);
    drive(t.position(), t.forward(), speed, dt);
    last_speed_ = speed;
}

void Autopilot::learn_brakes(float speed, float dt) {
    if (dt <= 0.0f || last_vertical_ > -0.5f || last_speed_ < 3.0f || speed <= 0.0f) return;
    const float measured = (last_speed_ - speed) / dt;
    if (measured > 0.5f && measured < 30.0f) decel_ = 0.9f * decel_ + 0.1f * measured;
}

std::vector<Vec3> Autopilot::centre_route(const engine::StreetGraph& streets, Vec3 position,
                                          Vec3 forward, Vec3 target) {
    const std::optional<engine::StreetPoint> from = streets.nearest(position);
    if (!from) {
        routed_ = false;
        return {};
    }
    const Vec3 facing(forward.x, 0.0f, forward.z);
    const int side = glm::length(facing) < 1e-4f                 ? 0
                     : glm::dot(facing, from->direction) >= 0.0f ? 1
                                                                 : -1;
    const double now = engine_.time().time;
    const bool kept =
        routed_ && routed_on_ == &streets && routed_target_ == target &&
        now - routed_at_ < kReplanSeconds && now >= routed_at_ &&
        (!route_ ||
         (route_->from.edge == from->edge && routed_facing_ == side &&
          (route_->to.edge != from->edge || routed_ahead_ == (route_->to.t >= from->t))));
    if (kept) {
        if (!route_) return {};
        route_->from = *from;
        return route_->points();
    }
    routed_ = true;
    routed_on_ = &streets;
    routed_target_ = target;
    routed_at_ = now;
    routed_facing_ = side;
    const std::optional<engine::StreetPoint> to = streets.nearest(target);
    route_ = to ? streets.plan(*from, *to, forward, kTurnCost) : std::nullopt;
    if (!route_) return {};
    routed_ahead_ = route_->to.t >= from->t;
    return route_->points();
}

void Autopilot::plan(Vec3 position, Vec3 forward, Vec3 target, float end_speed) {
    std::vector<Vec3> centre;
    // The way the minimap's route shows a player: on ahead unless turning round
    // saves more than a turn is worth.
    if (const engine::StreetGraph* streets = engine::StreetGraph::find(engine_))
        centre = centre_route(*streets, position, forward, target);
    // Points closer than half a metre make no heading of their own.
    std::vector<Vec3> pts;
    for (const Vec3& p : centre) {
        if (pts.empty() || flat_length(p - pts.back()) > 0.5f) pts.push_back(flat(p));
    }
    path_.clear();
    corner_speed_.clear();
    const Vec3 goal = flat(target);
    if (pts.size() < 2) {
        // Off the map or on the target's own street point: straight at it.
        path_ = {flat(position), goal};
        corner_speed_ = {kCruise, end_speed};
    } else {
        const std::size_t n = pts.size();
        std::vector<Vec3> dir(n - 1);
        for (std::size_t i = 0; i + 1 < n; ++i)
            dir[i] = flat_unit(pts[i + 1] - pts[i]);
        path_.push_back(pts[0] + right_on_ground(dir[0]) * kLane);
        corner_speed_.push_back(kCruise);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            const Vec3 a = right_on_ground(dir[i - 1]), b = right_on_ground(dir[i]);
            const float c = glm::dot(a, b);
            const float turn = std::acos(std::clamp(glm::dot(dir[i - 1], dir[i]), -1.0f, 1.0f));
            const float pace =
                std::clamp(kCruise - (kCruise - kTurnPace) * turn / (kPi / 2), kTurnPace, kCruise);
            if (c > -0.5f) {
                // The corner where the two lanes' lines meet.
                path_.push_back(pts[i] + (a + b) * (kLane / (1.0f + c)));
                corner_speed_.push_back(pace);
            } else {
                // Back along the same street: across it at the node.
                path_.push_back(pts[i] + a * kLane);
                path_.push_back(pts[i] + b * kLane);
                corner_speed_.push_back(kTurnPace);
                corner_speed_.push_back(kTurnPace);
            }
        }
        // The last stretch moves over to the target's side of the street.
        const Vec3 d = dir[n - 2];
        const float last_len = flat_length(pts[n - 1] - pts[n - 2]);
        const float lead = std::min(kApproach, 0.8f * last_len);
        const Vec3 before = pts[n - 1] - d * lead + right_on_ground(d) * kLane;
        if (flat_length(before - path_.back()) > 0.5f &&
            glm::dot(before - path_.back(), d) > 0.0f) {
            path_.push_back(before);
            corner_speed_.push_back(kCruise);
        }
        path_.push_back(goal);
        corner_speed_.push_back(end_speed);
    }
    remaining_ = 0.0f;
}

void Autopilot::drive(Vec3 position, Vec3 forward, float speed, float dt) {
    const Vec3 here = flat(position);
    // Where the car is along the path: the nearest point of any segment.
    std::vector<float> at(path_.size(), 0.0f);
    for (std::size_t i = 1; i < path_.size(); ++i)
        at[i] = at[i - 1] + flat_length(path_[i] - path_[i - 1]);
    float s_car = 0.0f, best = 1e9f;
    for (std::size_t i = 0; i + 1 < path_.size(); ++i) {
        const Vec3 seg = path_[i + 1] - path_[i];
        const float len2 = glm::dot(seg, seg);
        const float u =
            len2 > 1e-6f ? std::clamp(glm::dot(here - path_[i], seg) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = flat_length(here - (path_[i] + seg * u));
        if (d < best) {
            best = d;
            s_car = at[i] + u * (at[i + 1] - at[i]);
        }
    }
    const float total = at.back();
    remaining_ = std::max(0.0f, total - s_car) + best;

    // The look-ahead point for the wheel.
    const float look = std::clamp(5.0f + 0.5f * std::abs(speed), 6.0f, 14.0f);
    const float s_look = std::min(total, s_car + look);
    Vec3 aim = path_.back();
    for (std::size_t i = 0; i + 1 < path_.size(); ++i) {
        if (s_look <= at[i + 1]) {
            const float span = at[i + 1] - at[i];
            const float u = span > 1e-6f ? (s_look - at[i]) / span : 1.0f;
            aim = path_[i] + (path_[i + 1] - path_[i]) * u;
            break;
        }
    }
    const Vec3 f = flat_unit(forward);
    const Vec3 to = aim - here;
    const float alpha = std::atan2(glm::dot(to, right_on_ground(f)), glm::dot(to, f));  // + right

    // The speed plan: no faster than lets it brake down to each corner's pace
    // and to the end's, with a margin on the deceleration it has measured.
    const float a = std::clamp(decel_ * 0.6f, 2.0f, 6.0f);
    float want = kCruise;
    for (std::size_t i = 0; i < path_.size(); ++i) {
        const float d = at[i] - s_car;
        if (d < 0.0f) continue;
        want = std::min(want, std::sqrt(corner_speed_[i] * corner_speed_[i] + 2.0f * a * d));
    }
    const bool stopping = corner_speed_.back() < 0.5f;
    const float to_end = flat_length(path_.back() - here);
    if (stopping && to_end > 0.8f) want = std::max(want, kCreep);
    if (std::abs(alpha) > 0.5f) want = std::min(want, kTurnPace);
    want = std::min(want, give_way(position, f, speed, a, dt));

    last_alpha_ = alpha;
    watch_progress(dt, want);

    float vertical = 0.0f;
    float horizontal = std::clamp(alpha / 0.35f, -1.0f, 1.0f);
    bool handbrake = false;
    if (mode_ == Mode::Reverse) {
        mode_left_ -= dt;
        if (mode_left_ <= 0.0f) mode_ = Mode::Drive;
        set(-0.8f, reverse_steer_, false);
        return;
    }
    if (std::abs(alpha) > 1.75f) {
        // The way on is behind: turn round on full lock at walking pace.
        want = 3.0f;
        horizontal = alpha > 0.0f ? 1.0f : -1.0f;
    }
    const float err = want - speed;
    if (err > 0.2f) {
        vertical = std::clamp(0.3f + 0.4f * err, 0.0f, 1.0f);
    } else if (err < -0.3f) {
        // Braking only while rolling forward: held below walking pace it would reverse.
        vertical = speed > 0.8f ? std::clamp(0.35f * err, -1.0f, 0.0f) : 0.0f;
        handbrake = speed < 0.8f && stopping;
    }
    set(vertical, horizontal, handbrake);
}

float Autopilot::give_way(Vec3 position, Vec3 f, float speed, float a, float dt) {
    const Vec3 here = flat(position);
    const Vec3 r = right_on_ground(f);
    const float reach = speed * speed / (2.0f * a) + kWatchMargin + kCarGap;
    float allowed = 1e9f;
    bool held_by_car = false;
    const auto watch = [&](const engine::Vec3& at, float strip, float gap) {
        const Vec3 d = flat(at) - here;
        const float ahead = glm::dot(d, f);
        if (ahead <= 0.5f || ahead > reach || std::abs(glm::dot(d, r)) > strip) return false;
        allowed = std::min(allowed, std::sqrt(2.0f * a * std::max(0.0f, ahead - gap)));
        return true;
    };
    if (patience_spent_ > 0.0f) {
        patience_spent_ -= dt;
    } else {
        // Where a car is and where it will be shortly: one turning in from a
        // side street is in the way before it is in the lane.
        for (const game::TrafficAI* car : engine_.find_objects_of_type<game::TrafficAI>()) {
            const engine::Transform& at = car->transform();
            const bool moving = !car->is_held();
            held_by_car |= watch(at.position(), kCarStrip, kCarGap);
            if (moving)
                watch(at.position() + at.forward() * (kTrafficPace * kForesee), kCarStrip, kCarGap);
        }
    }
    // People are never driven past: they walk on, and the way clears.
    for (const game::CharacterAnimScript* person :
         engine_.find_objects_of_type<game::CharacterAnimScript>())
        if (!person->once) watch(person->transform().position(), kPersonStrip, kPersonGap);
    // A car that stays in the way while this one waits may be waiting for it in
    // turn (a traffic car stops for the player): after a while, drive on past.
    if (held_by_car && allowed < 0.5f && speed < 0.5f) {
        waited_ += dt;
        if (waited_ > kPatience) {
            waited_ = 0.0f;
            patience_spent_ = kPatienceSpent;
        }
    } else if (!held_by_car) {
        waited_ = 0.0f;
    }
    return allowed;
}

void Autopilot::watch_progress(float dt, float want) {
    if (remaining_ < best_remaining_ - 1.0f) {
        best_remaining_ = remaining_;
        since_progress_ = 0.0f;
        tries_ = 0;
        return;
    }
    if (want < 1.0f || mode_ == Mode::Reverse) return;
    since_progress_ += dt;
    if (since_progress_ < kStuckAfter) return;
    since_progress_ = 0.0f;
    ++tries_;
    if (tries_ >= kTriesBeforeReset) {
        input_.press_key("reset");
        tries_ = 0;
        best_remaining_ = 1e9f;
        return;
    }
    // Back up steering the other way, so the nose comes round towards the way on.
    mode_ = Mode::Reverse;
    mode_left_ = kReverseFor;
    reverse_steer_ = (tries_ % 2 == 1) ? -std::copysign(1.0f, last_alpha_) : 0.0f;
}

std::string Autopilot::report() const {
    std::string out;
    const game::Gameplay_Script_Handler* gp = game::Gameplay_Script_Handler::_instance.get();
    const game::LevelHandler* level = gp ? gp->levelHandler.get() : nullptr;
    out += level ? level->game_object().path() : std::string("no level");
    const std::optional<game::MissionTarget> target = game::current_mission_target(engine_);
    if (target) {
        out += ", target " + (target->object ? target->object->path() : std::string("?")) + " (" +
               target_word(target->kind, false) +
               (target->place.empty() ? "" : " by " + target->place) + ") at " +
               where_text(target->position);
    } else {
        out += ", no target";
    }
    if (const engine::GameObject* car = player_vehicle()) {
        out += ", car at " + where_text(car->transform().position());
        if (const auto* cc = car->get_component<engine::CarController>()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " %.1f km/h", static_cast<double>(cc->speed_kmh()));
            out += buf;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, ", %.0f m of route left", static_cast<double>(remaining_));
        out += buf;
    } else {
        out += ", no car";
    }
    return out;
}

}  // namespace app
