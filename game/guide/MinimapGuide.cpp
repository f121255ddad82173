/*
 * Rebuilds the minimap's marks in each late update from the remaining mission targets and the
 * player's car. The route comes first, then the place labels, the target icons and the player's
 * arrow. Route points are kept in route_ between frames, because the street search is repeated
 * only when the last answer has gone stale, while the marks are refilled every frame.
 */
#include "game/guide/MinimapGuide.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/nav/street_graph.hpp"
#include "engine/vehicle/car_controller.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/missions/PlaceName.hpp"

namespace game {

namespace {

// Icon sizes, shares of the map's height.
constexpr float kCurrentSize = 0.11f;
constexpr float kOtherSize = 0.06f;
constexpr float kPlayerSize = 0.12f;

engine::MapMarkShape shape_of(TargetKind kind) {
    // A helicopter marker is a diamond, a taxi marker a dot: told apart by
    // shape as well as colour.
    return kind == TargetKind::Checkpoint || kind == TargetKind::Finish ||
                   kind == TargetKind::FlyMarker
               ? engine::MapMarkShape::Diamond
               : engine::MapMarkShape::Dot;
}

// Heading in degrees about the vertical axis, measured from +z towards +x: a forward of (0, 0, 1)
// gives 0, (1, 0, 0) gives 90 and (-1, 0, 0) gives -90.
float yaw_of(const engine::GameObject& o) {
    const engine::Vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace

engine::Vec4 MinimapGuide::colour_of(TargetKind kind) {
    switch (kind) {
        case TargetKind::PickUp:
            return {0.2f, 0.9f, 0.35f, 1.0f};
        case TargetKind::DropOff:
            return {1.0f, 0.55f, 0.1f, 1.0f};
        case TargetKind::Checkpoint:
            return {1.0f, 0.9f, 0.15f, 1.0f};
        case TargetKind::Finish:
            return {1.0f, 1.0f, 1.0f, 1.0f};
        case TargetKind::Parking:
            return {0.3f, 0.6f, 1.0f, 1.0f};
        case TargetKind::RideMarker:
            return {0.2f, 1.0f, 0.8f, 1.0f};
        case TargetKind::FlyMarker:
            return {1.0f, 0.35f, 0.85f, 1.0f};
    }
    return engine::Vec4(1.0f);
}

void MinimapGuide::on_late_update() {
    engine::Minimap* map = minimap.get();
    if (!map) return;
    engine::MapMarks& marks = map->marks;
    // The labels are written over the last frame's (their texts keep their
    // storage); the rest is made anew.
    marks.route.clear();
    marks.marks.clear();
    const Gameplay_Script_Handler* gp = Gameplay_Script_Handler::_instance.get();
    // Without a gameplay handler or a car this is null: the route and the arrow are left out, but
    // labels and target icons are still made.
    const engine::GameObject* car = gp ? gp->carObject.get() : nullptr;
    const std::vector<MissionTarget> targets = remaining_mission_targets(engine());
    // The first target is the current one, the same rule mark_targets applies with index 0. The
    // pointer refers into the local list, so plan_route must not keep it; it remembers the
    // target's object instead.
    plan_route(marks, car, targets.empty() ? nullptr : &targets.front());
    label_places(marks, targets);
    mark_targets(marks, targets);
    // Added last, so the arrow is drawn over the target icons too.
    if (car) mark_player(marks, *car);
}

void MinimapGuide::mark_targets(engine::MapMarks& marks,
                                const std::vector<MissionTarget>& targets) {
    // The current target last, so it is drawn over the others.
    for (std::size_t i = targets.size(); i-- > 0;) {
        // The loop test lowers i before the body runs, so three targets are visited as 2, 1, 0,
        // and an empty list never enters the body.
        const MissionTarget& t = targets[i];
        engine::MapMark m;
        m.position = t.position;
        m.shape = shape_of(t.kind);
        m.colour = colour_of(t.kind);
        const bool current = i == 0;
        m.size = current ? kCurrentSize : kOtherSize;
        m.pin_to_edge = current;
        if (!current) m.colour.a = 0.85f;
        marks.marks.push_back(m);
    }
}

void MinimapGuide::mark_player(engine::MapMarks& marks, const engine::GameObject& car) {
    engine::MapMark m;
    m.position = car.transform().position();
    m.shape = engine::MapMarkShape::Arrow;
    m.heading = yaw_of(car);
    m.size = kPlayerSize;
    m.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    marks.marks.push_back(m);
}

void MinimapGuide::label_places(engine::MapMarks& marks,
                                const std::vector<MissionTarget>& targets) {
    std::size_t count = 0;
    for (const PlaceName* p : places_of(engine())) {
        if (p->text.empty()) continue;
        // A place stands out when its text equals the place of at least one remaining target, not
        // just the current one.
        bool named = false;
        for (const MissionTarget& t : targets)
            named = named || t.place == p->text;
        // Slots from the last frame are reused in order and a new one is added only when they run
        // out. With 8 old labels and 6 places now, slots 0 to 5 are overwritten and the final
        // resize drops the other two. Every field is set below, so nothing of a slot's former
        // place remains.
        if (count == marks.labels.size()) marks.labels.emplace_back();
        engine::MapLabel& l = marks.labels[count++];
        l.position = p->transform().position();
        l.text = p->text;
        l.colour =
            named ? engine::Vec4(1.0f, 0.9f, 0.35f, 1.0f) : engine::Vec4(0.85f, 0.88f, 0.92f, 0.9f);
        l.size = named ? 0.085f : 0.07f;
    }
    marks.labels.resize(count);
}

void MinimapGuide::plan_route(engine::MapMarks& marks, const engine::GameObject* car,
                              const MissionTarget* target) {
    if (!car || !target) {
        // Forgetting the target makes the route count as stale when a car and a target are both
        // there again. Nothing is drawn meanwhile, since on_late_update has already emptied
        // marks.route.
        routed_to_ = nullptr;
        route_.clear();
        return;
    }
    const engine::Vec3 from = car->transform().position();
    if (target->flying || !car->get_component<engine::CarController>()) {
        // In the air the streets mean nothing, and a flying vehicle goes straight
        // over the blocks: the way is the straight line.
        routed_to_ = nullptr;
        route_.clear();
        marks.route = {from, target->position};
        return;
    }
    const double now = engine().time().unscaled_time;
    // One reason is enough. With the default 4 metres and 1 second, a car that moved 3 metres in
    // half a second keeps its route, and one that moved 5 metres asks again. The clock is
    // unscaled, so the time limit also works while the game is slowed.
    const bool stale = routed_to_ != target->object ||
                       glm::length(from - routed_from_) > route_step ||
                       now - routed_at_ > static_cast<double>(route_seconds);
    if (stale) {
        // Recorded before the search and whatever it finds, so a search without a result is
        // retried when the route next goes stale and not in every frame.
        routed_to_ = target->object;
        routed_from_ = from;
        routed_at_ = now;
        route_.clear();
        if (const engine::StreetGraph* graph = engine::StreetGraph::find(engine()))
            route_ = graph->route(from, target->position, car->transform().forward(), turn_cost);
    }
    if (route_.empty()) return;
    // From the car itself to the target itself, through the streets between.
    marks.route.reserve(route_.size() + 2);
    // This is the car's position now, while route_ may date from some metres back, so the line
    // stays joined to the car between searches.
    marks.route.push_back(from);
    marks.route.insert(marks.route.end(), route_.begin(), route_.end());
    marks.route.push_back(target->position);
}

void MinimapGuide::fields(engine::Fields& f) {
    f("minimap", minimap);
    f("route_step", route_step);
    f("route_seconds", route_seconds);
    f("turn_cost", turn_cost);
}

}  // namespace game
