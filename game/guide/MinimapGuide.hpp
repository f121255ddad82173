#pragma once
// What the minimap shows of the mission, refreshed every frame: the player's
// vehicle as an arrow pointing its heading, the current target as a large icon
// (held at the map's edge as an arrow towards it when it is off the map),
// every other remaining target as a small one, the shortest way to the current
// target along the city's streets (in a flight, the straight line), and the names of the places on
// the map (those the targets are at stand out). The icons differ by shape as well as colour: stops
// and bays are dots, checkpoints and finishes diamonds.
//
// The route is asked of the street graph again when the target changes, when
// the vehicle has moved `route_step` metres since, and at least every
// `route_seconds` of real time. It sets off the way the vehicle faces unless
// turning round saves more than `turn_cost` metres: a driver follows "on ahead
// and round the block" more easily than "turn round", and a race laid out
// ahead over its ramps is shown that way.
#include <vector>

#include "engine/anim/minimap.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "game/missions/MissionTarget.hpp"

namespace game {

class MinimapGuide : public engine::Component {
public:
    engine::Ref<engine::Minimap> minimap;  // whose marks this fills
    float route_step = 4.0f;               // metres
    float route_seconds = 1.0f;            // real seconds
    float turn_cost = 150.0f;              // metres a turn round is worth

    // The icon colour of a target of `kind`.
    static engine::Vec4 colour_of(TargetKind kind);

    void on_late_update() override;
    void fields(engine::Fields& f) override;

private:
    void mark_targets(engine::MapMarks& marks, const std::vector<MissionTarget>& targets);
    void mark_player(engine::MapMarks& marks, const engine::GameObject& car);
    void label_places(engine::MapMarks& marks, const std::vector<MissionTarget>& targets);
    void plan_route(engine::MapMarks& marks, const engine::GameObject* car,
                    const MissionTarget* target);

    // The route last asked for: to which target, from where, when.
    const engine::GameObject* routed_to_ = nullptr;
    engine::Vec3 routed_from_{0.0f};
    double routed_at_ = 0.0;
    std::vector<engine::Vec3> route_;
};

}  // namespace game
