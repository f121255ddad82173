#pragma once
// What the active level wants the player to reach, read from the level's own
// triggers as the mission moves on: the pick-up until the passenger is in, then
// the checkpoints still ahead in authored order (passing one drops every one
// before it), then the drop-off, finish line or parking bay. In free roam,
// while no mission is open, the targets are the ride and fly markers on show,
// the nearest to the player's vehicle first. The HUD's goal line, the target
// marker, the minimap and a driver's plan all read this.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/math/math.hpp"
#include "game/missions/PlaceName.hpp"

namespace game {

enum class TargetKind { PickUp, DropOff, Checkpoint, Finish, Parking, RideMarker, FlyMarker };

struct MissionTarget {
    engine::GameObject* object =
        nullptr;  // the trigger's object (a stop, a checkpoint, a finish line, a bay)
    engine::Vec3 position{0.0f};  // where a car must be to reach it (centre of its volume)
    TargetKind kind = TargetKind::PickUp;
    std::string place;    // nearest PlaceName's text ("the stadium"), or ""
    bool flying = false;  // the level is flown (the player's vehicle is no ground car)
};

// What the active level wants the player to reach next. None outside a level
// or once it ended.
std::optional<MissionTarget> current_mission_target(const engine::Engine& e);
// Every target still to reach in the active level, the current one first.
std::vector<MissionTarget> remaining_mission_targets(const engine::Engine& e);
// The HUD's one-line goal for a target: "Pick up the passenger by the stadium",
// "Drop off the passenger at the market hall", "Drive through the checkpoint",
// "Reach the finish by the tower", "Park in the glowing bay by the school",
// "Drive into a taxi marker by the park for a ride" (free roam); in a flight
// "Land on the pick-up pad by the park", "Fly through the ring", "Land on the
// drop-off pad at the hospital" (one line on a phone's HUD).
std::string objective_line(const MissionTarget& t);

}  // namespace game
