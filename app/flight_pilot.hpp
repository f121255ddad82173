#pragma once
// A pilot with a person's controls for the helicopter: it looks at what the
// screen shows (the goal the level names, the towers and cranes, its own
// height, heading and speed) and acts only through the throttle slider
// (`flyingSlider`) and the stick's virtual axes "Horizontal" and "Vertical",
// exactly as the on-screen controls feed them. It never moves the helicopter.
// The playthrough tests and the headless runs use it (the console's
// `fly SECONDS`) to prove each flying level can be finished by flying.
//
// How it flies: the engine force only rises while the throttle is up and only
// falls while it is at 0, so height is held by moving the throttle between the
// two ends around the force that would give the vertical speed it wants. It
// climbs to a cruise height over the pads and anything tagged "hurdles" near
// its line, turns on the spot towards the target (only one stick axis counts at
// a time), then pushes forward, tilts back to brake before a pad, and sinks
// onto it. A ring is flown through at the ring's own height.
#include <optional>
#include <string>
#include <vector>

#include "app/pilot_support.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/math/math.hpp"

namespace app {

class FlightPilot {
public:
    FlightPilot(engine::Engine& engine, engine::Input& input);
    ~FlightPilot();
    FlightPilot(const FlightPilot&) = delete;
    FlightPilot& operator=(const FlightPilot&) = delete;

    // Looks and sets the controls for the next frame. Call once before each frame.
    void step();
    // Hands off the stick (centred); the throttle stays where it is.
    void release();

    // "Levels/Chapter2/Level01, target Drop (drop-off by the harbour) at (..),
    // helicopter at (..) 4.2 m/s, 12 m up, engine 18.3": for failure messages.
    std::string report() const;

private:
    // A solid box near the line: its centre, the reach of its footprint from
    // there, its top and bottom, and where along the line it stands (0 at the
    // start, 1 at the end).
    struct Obstacle {
        engine::Vec3 centre;
        float reach;
        float top;
        float bottom;
        float along;
    };
    // Every solid box of the scene worth flying round or over, into solids_.
    void survey();
    std::vector<Obstacle> obstacles_near(engine::Vec3 from, engine::Vec3 to) const;
    // The highest it can hold with some force to spare.
    float ceiling(const engine::GameObject& heli) const;
    // A point beside the first obstacle ahead too tall to fly over, if any.
    std::optional<engine::Vec3> detour(engine::Vec3 from, engine::Vec3 to) const;
    void fly(engine::GameObject& heli, engine::Vec3 target, bool land, float dt);
    void hold_height(engine::GameObject& heli, float want_height, float dt);
    // At least `floor`, and clear of anything solid near the line from `from`
    // to `to`, up to the ceiling.
    float cruise_height(engine::Vec3 from, engine::Vec3 to, float floor) const;
    void set_stick(float side, float forward);
    void set_throttle(float value);

    engine::Engine& engine_;
    engine::Input& input_;
    std::string target_name_;          // the target flown to
    std::optional<engine::Vec3> via_;  // the detour point on the way to it
    std::vector<Obstacle> solids_;     // as surveyed for this target
    bool turning_ = false;             // turning on the spot towards the target
    bool throttle_up_ = false;
    StepSeconds steps_;
};

}  // namespace app
