#pragma once
// An ambient traffic car: its PathMover (on the same object) drives it round a
// fixed waypoint loop, and a trigger volume on the car (its sensor, in front of
// the bonnet) stops it while the player's vehicle ("Player") or another traffic
// car ("Traffic") is inside. Half a second after the sensor is clear, and if it
// is still clear then, the car drives on. While nothing is in the sensor the
// first four wheel models turn 25 degrees a physics step about their local x
// axis, whatever the car's speed.
//
// `isInTrigger` is one flag, not a count: when one of two bodies leaves, the
// car sets off as if the way were clear (the other body then only stops it
// again if it enters anew).
//
// Jams: cars that stop for each other in a ring (two cars meeting at a
// junction, each in the other's sensor, or a longer ring round a block) would
// wait for ever. A car that finds itself in such a ring, and is the first of
// its ring by object name, drives on through it; the others then see it leave
// and follow half a second later. A car held by the player is not part of any
// ring: it waits for the player as long as the player stays.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {
class Collider;
class PathMover;
}  // namespace engine

namespace game {

class TrafficAI : public engine::Component {
public:
    static constexpr float kDegreesPerStep = 25.0f;  // wheel turn each physics step
    static constexpr float kClearDelay = 0.5f;       // seconds of scaled time

    std::vector<engine::Ref<engine::GameObject>> wheels;  // the first four are spun
    bool isInTrigger = false;

    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
    void on_fixed_update() override;
    void fields(engine::Fields& f) override;

    // Waits for a clear sensor, then half a second, then clear again; resumes.
    engine::Routine WaitForTraffic();

    // True while the car's mover is paused by its sensor.
    bool is_held() const;

private:
    static bool stops_for(const engine::Collider& other);
    engine::PathMover* mover() const;
    // The traffic cars inside the sensor now (those still there and active).
    std::vector<TrafficAI*> cars_inside();
    // True when this car waits in a ring of held cars and is the one to break it.
    bool breaks_jam();
    // Depth-first search for a ring of held cars leading from `from` back to
    // this car; `path` ends holding the ring's other cars.
    bool ring_through(TrafficAI& from, std::vector<const TrafficAI*>& path,
                      std::vector<const TrafficAI*>& dead_ends);

    // Tagged bodies inside the sensor, for the jam rule only; the one flag
    // above is what stops and starts the car.
    std::vector<engine::Ref<engine::Collider>> inside_;
};

}  // namespace game
