#pragma once
// A driver with a person's controls: it looks at what the screen shows (the
// goal the level names, the street map, its own car's place, heading and speed)
// and acts only through the keyboard's axes "Horizontal" and "Vertical" and the
// handbrake key "space", exactly as the window feeds them. It never moves the
// car or touches its physics. The playthrough tests and the headless demo use it
// (the console's `drive SECONDS`) to prove each level can be finished by driving.
//
// How it drives: the shortest route along the streets to the current target,
// kept in the right-hand lane (1.75 m right of the centre line), moving over to
// the target's side for the last stretch; a pure-pursuit look-ahead for the
// wheel; a speed plan that slows before turns and brakes to a stop inside stops
// and bays, using the deceleration it has measured on its own brakes. When the
// car makes no progress for a few seconds it backs up and tries again, and
// after repeated tries (or on its side or roof) it presses the reset key.
//
// It gives way as a driver does: it slows to stop short of a traffic car or a
// person in a strip ahead along its heading. People always get the time they
// need; a traffic car that has not moved after a few seconds may be waiting for
// this car in turn, so it then drives on past cars for a while.
#include <optional>
#include <string>
#include <vector>

#include "app/pilot_support.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"
#include "engine/nav/street_graph.hpp"

namespace app {

class Autopilot {
public:
    Autopilot(engine::Engine& engine, engine::Input& input);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Looks and sets the controls for the next frame. Call once before each frame.
    void step();
    // Hands off: both axes centred, the handbrake up.
    void release();

    // "Levels/Chapter1/Level03, target CheckPoint2/Gate (checkpoint) at (120, 2, -40),
    // car at (80.5, 0.7, -41.2) 3.1 km/h, 12.0 m of route left": for failure messages.
    std::string report() const;

    // Metres of lane path from the car to the current target, as last planned.
    float remaining() const { return remaining_; }

private:
    enum class Mode { Drive, Reverse };

    void drive(engine::Vec3 position, engine::Vec3 forward, float speed, float dt);
    void plan(engine::Vec3 position, engine::Vec3 forward, engine::Vec3 target, float end_speed);
    // The centre line from the car's street point to the target's, searched
    // again only when what decides it changed (see route_).
    std::vector<engine::Vec3> centre_route(const engine::StreetGraph& streets,
                                           engine::Vec3 position, engine::Vec3 forward,
                                           engine::Vec3 target);
    void learn_brakes(float speed, float dt);
    // The speed (m/s) that stops it short of traffic or people ahead; very large when clear.
    float give_way(engine::Vec3 position, engine::Vec3 forward, float speed, float decel, float dt);
    void watch_progress(float dt, float want);
    void set(float vertical, float horizontal, bool handbrake);

    engine::Engine& engine_;
    engine::Input& input_;
    // The last searched route and what it was searched for. While the car stays
    // on the same street, facing the same way along it, with the same target
    // (and on the target's street, on the same side of it), the search gives the
    // same junctions; it is made again at least every kReplanSeconds.
    std::optional<engine::StreetRoute> route_;
    bool routed_ = false;  // route_ holds a search (an empty one: not connected)
    const engine::StreetGraph* routed_on_ = nullptr;
    engine::Vec3 routed_target_{0.0f};
    int routed_facing_ = 0;  // -1 against the street's from -> to, 1 along, 0 no heading
    bool routed_ahead_ = false;
    double routed_at_ = 0.0;
    std::vector<engine::Vec3> path_;   // lane path from the car's street point to the target
    std::vector<float> corner_speed_;  // m/s allowed at path_[i] (last: the end speed)
    float remaining_ = 0.0f;
    Mode mode_ = Mode::Drive;
    float mode_left_ = 0.0f;       // seconds the current recovery manoeuvre lasts
    float best_remaining_ = 1e9f;  // progress marker
    float since_progress_ = 0.0f;  // seconds without getting 1 m nearer
    int tries_ = 0;                // recoveries since the last progress
    float upside_down_ = 0.0f;     // seconds on its side or roof
    float waited_ = 0.0f;          // seconds stopped for a traffic car that stays
    float patience_spent_ = 0.0f;  // seconds left of driving on past traffic cars
    float decel_ = 3.0f;           // measured braking deceleration, m/s^2
    float last_speed_ = 0.0f;
    float last_vertical_ = 0.0f;
    float reverse_steer_ = 0.0f;
    float last_alpha_ = 0.0f;  // heading error to the look-ahead point, radians, + right
    StepSeconds steps_;
    std::string target_name_;
};

}  // namespace app
