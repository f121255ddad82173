#include "game/traffic/TrafficAI.hpp"

#include <algorithm>

#include "engine/anim/path_mover.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

namespace {
// The traffic car a collider belongs to: the component on its body's object.
TrafficAI* car_of(const engine::Collider& c) {
    engine::Rigidbody* body = c.attached_rigidbody();
    engine::GameObject& holder = body ? body->game_object() : c.game_object();
    return holder.get_component<TrafficAI>();
}
}  // namespace

void TrafficAI::fields(engine::Fields& f) {
    f("wheels", wheels);
    f("isInTrigger", isInTrigger);
}

bool TrafficAI::stops_for(const engine::Collider& other) {
    // Sensors themselves are untagged: two cars' sensors overlapping stop neither.
    const engine::GameObject& o = other.game_object();
    return o.compare_tag("Player") || o.compare_tag("Traffic");
}

engine::PathMover* TrafficAI::mover() const {
    return game_object().get_component<engine::PathMover>();
}

bool TrafficAI::is_held() const {
    const engine::PathMover* m = mover();
    return m && m->is_paused();
}

void TrafficAI::on_trigger_enter(engine::Collider& other) {
    if (!stops_for(other)) return;
    // The car's own body is never in its own way.
    if (car_of(other) == this) return;
    inside_.emplace_back(&other);
    isInTrigger = true;
    if (engine::PathMover* m = mover()) m->pause();
    start_routine(WaitForTraffic());
}

void TrafficAI::on_trigger_exit(engine::Collider& other) {
    if (!stops_for(other) || car_of(other) == this) return;
    std::erase_if(inside_, [&other](const engine::Ref<engine::Collider>& c) {
        return !c || c.get() == &other;
    });
    isInTrigger = false;
}

engine::Routine TrafficAI::WaitForTraffic() {
    co_await engine::wait_until([this] { return !isInTrigger || breaks_jam(); });
    if (isInTrigger) {
        // This car breaks a ring of cars waiting for each other: it drives on
        // through the ones in its sensor, which see it leave and follow.
        isInTrigger = false;
        inside_.clear();
    } else {
        co_await engine::wait_seconds(kClearDelay);
        co_await engine::wait_until([this] { return !isInTrigger; });
    }
    if (engine::PathMover* m = mover()) m->resume();
}

void TrafficAI::on_fixed_update() {
    if (isInTrigger) return;
    // The same turn every step: made once, not from Euler angles per wheel.
    static const engine::Quat spin = engine::euler({kDegreesPerStep, 0.0f, 0.0f});
    const std::size_t spun = std::min<std::size_t>(wheels.size(), 4);
    for (std::size_t i = 0; i < spun; ++i)
        if (engine::GameObject* w = wheels[i].get()) {
            engine::Transform& t = w->transform();
            t.set_local_rotation(t.local_rotation() * spin);
        }
}

std::vector<TrafficAI*> TrafficAI::cars_inside() {
    std::vector<TrafficAI*> cars;
    std::erase_if(inside_, [](const engine::Ref<engine::Collider>& c) {
        return !c || !c->enabled() || !c->game_object().active_in_hierarchy();
    });
    for (const auto& c : inside_)
        if (TrafficAI* car = car_of(*c);
            car && car != this && std::find(cars.begin(), cars.end(), car) == cars.end())
            cars.push_back(car);
    return cars;
}

bool TrafficAI::breaks_jam() {
    // Only a car held by traffic alone can be in a ring: a player in the sensor
    // (or anything else tagged but not a traffic car) keeps it waiting.
    for (const auto& c : inside_)
        if (c && !car_of(*c)) return false;
    std::vector<const TrafficAI*> path;
    std::vector<const TrafficAI*> dead_ends;
    if (!ring_through(*this, path, dead_ends)) return false;
    // Every car of the ring asks; only the first by name drives on.
    return std::none_of(path.begin(), path.end(), [this](const TrafficAI* car) {
        return car->game_object().name < game_object().name;
    });
}

bool TrafficAI::ring_through(TrafficAI& from, std::vector<const TrafficAI*>& path,
                             std::vector<const TrafficAI*>& dead_ends) {
    const auto listed = [](const std::vector<const TrafficAI*>& list, const TrafficAI* car) {
        return std::find(list.begin(), list.end(), car) != list.end();
    };
    for (TrafficAI* next : from.cars_inside()) {
        if (!next->is_held()) continue;  // it drives on, so the way will clear
        if (next == this) return true;
        if (listed(path, next) || listed(dead_ends, next)) continue;
        path.push_back(next);
        if (ring_through(*next, path, dead_ends)) return true;
        path.pop_back();
        dead_ends.push_back(next);  // no way back to this car through it
    }
    return false;
}

}  // namespace game
