#include "game/missions/MissionTarget.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/kept_children.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/FreeModeHandler.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/CheckPointHandler.hpp"
#include "game/missions/CheckPoints.hpp"
#include "game/missions/PickDropTrigger.hpp"

namespace game {

namespace {

// Metres above the road: a checkpoint's volume centred higher than this is a
// ring in the air (a street arch's centre stands 2 m up).
constexpr float kRingHeight = 8.0f;

// The level being played, or null before one starts and once it ended.
const LevelHandler* playing_level() {
    const Gameplay_Script_Handler* gp = Gameplay_Script_Handler::_instance.get();
    if (!gp || gp->level_complete_or_fail_event) return nullptr;
    const LevelHandler* level = gp->levelHandler.get();
    if (!level || !level->game_object().active_in_hierarchy()) return nullptr;
    return level;
}

MissionTarget make_target(const engine::Engine& e, engine::GameObject& object, TargetKind kind) {
    MissionTarget t;
    t.object = &object;
    t.kind = kind;
    const auto* volume = object.get_component<engine::Collider>();
    t.position = volume ? volume->world_center() : object.transform().position();
    const PlaceName* place = nearest_place(e, t.position);
    t.place = place ? place->text : std::string();
    const Gameplay_Script_Handler* gp = Gameplay_Script_Handler::_instance.get();
    // Only once a vehicle is out: before it (a ground level's opening) isGroundCar
    // still has its default, and the goal line would speak of pads for a car.
    t.flying = gp && gp->carObject.get() && !gp->isGroundCar;
    return t;
}

// A checkpoint arch's trigger (its gate), with whether a car went through it.
struct Gate {
    engine::GameObject* object = nullptr;
    bool passed = false;
};

// What the level's targets are read from, found by walks that are kept until
// the engine's structure changes: the queries run several times a frame
// (goal line, beacon, minimap, a driver's plan) and the level holds hundreds
// of objects. Only what the triggers say (reached, passed, tags, poses) is
// read on each query.
class KeptTriggers {
public:
    const std::vector<PickDropTrigger*>& stops(const engine::GameObject& level) {
        return stops_.of(level, true);
    }
    const std::vector<CheckPoints*>& markers(const engine::GameObject& level) {
        return markers_.of(level, true);
    }
    const std::vector<CheckPoints*>& free_roam_markers(const engine::GameObject& group) {
        return free_roam_.of(group);
    }
    // An arch whose gate is gone (a passed one removes itself) counts as passed.
    Gate gate(engine::GameObject* checkpoint) {
        if (!checkpoint) return {nullptr, true};
        const Arch& a = arch(*checkpoint);
        if (const CheckPointHandler* h = a.handler.get()) return {&h->game_object(), h->passed};
        if (const CheckPoints* m = a.marker.get()) return {&m->game_object(), m->passed};
        return {nullptr, true};
    }

private:
    // Refs, not pointers: an entry left from an engine since destroyed
    // matches nothing.
    struct Arch {
        engine::Ref<const engine::GameObject> checkpoint;
        engine::Ref<CheckPointHandler> handler;
        engine::Ref<CheckPoints> marker;
    };
    // The gate components under one arch, found again after any change of
    // the structure.
    const Arch& arch(engine::GameObject& checkpoint) {
        const std::uint64_t revision = checkpoint.engine().structure_revision();
        if (!arches_stamp_.current(revision)) {
            arches_.clear();
            arches_stamp_.mark(revision);
        }
        for (const Arch& a : arches_) {
            if (a.checkpoint.get() == &checkpoint) return a;
        }
        Arch a;
        a.checkpoint.reset(&checkpoint);
        a.handler.reset(checkpoint.get_component_in_children<CheckPointHandler>(true));
        if (!a.handler) a.marker.reset(checkpoint.get_component_in_children<CheckPoints>(true));
        arches_.push_back(a);
        return arches_.back();
    }

    engine::KeptChildComponents<PickDropTrigger> stops_;
    engine::KeptChildComponents<CheckPoints> markers_;
    engine::KeptChildComponents<CheckPoints> free_roam_;
    std::vector<Arch> arches_;
    engine::StructureStamp arches_stamp_;
};

// The game runs one engine at a time (tests make one after another); every
// kept walk checks that its root is the one asked about and still alive.
KeptTriggers& kept_triggers() {
    static KeptTriggers kept;
    return kept;
}

bool is_finish(const engine::GameObject& o) {
    return o.compare_tag("finish") || o.compare_tag("ParkingParticle");
}

// The level's checkpoints in authored order: its list, else its group's
// children. A listed one destroyed since is null. Read one at a time.
std::size_t checkpoint_count(const LevelHandler& level) {
    if (!level.checkpoints.empty()) return level.checkpoints.size();
    const engine::GameObject* group = level.checkpointObject.get();
    return group ? group->children().size() : 0;
}

engine::GameObject* checkpoint(const LevelHandler& level, std::size_t i) {
    if (!level.checkpoints.empty()) return level.checkpoints[i].get();
    return level.checkpointObject->children()[i].get();
}

// A target before its place and position are worked out: most queries want
// only the first.
struct Pending {
    engine::GameObject* object = nullptr;
    TargetKind kind = TargetKind::PickUp;
};

void add_checkpoints(const LevelHandler& level, std::vector<Pending>& out) {
    const std::size_t ahead = out.size();  // the arches still ahead start here
    for (std::size_t i = 0; i < checkpoint_count(level); ++i) {
        const Gate gate = kept_triggers().gate(checkpoint(level, i));
        if (gate.object && is_finish(*gate.object)) continue;
        if (gate.passed) {
            out.resize(ahead);  // a later arch passed: the ones before it are behind the car
            continue;
        }
        if (gate.object->active_in_hierarchy())
            out.push_back({gate.object, TargetKind::Checkpoint});
    }
}

// The stops: the pick-up while the passenger is not in comes first, the
// others (drop-offs, parking bays) at the end.
void add_stops(const LevelHandler& level, bool first, std::vector<Pending>& out) {
    for (PickDropTrigger* stop : kept_triggers().stops(level.game_object())) {
        engine::GameObject& o = stop->game_object();
        const bool pick_up = !level.isParking && stop->type == PickDropTrigger::Type::PickUp;
        if (first && pick_up && !stop->enter) out.push_back({&o, TargetKind::PickUp});
        if (!first && !pick_up)
            out.push_back({&o, level.isParking ? TargetKind::Parking : TargetKind::DropOff});
    }
}

// Finish lines and parking finishes (the dusk chapters).
void add_finishes(const LevelHandler& level, std::vector<Pending>& out) {
    for (CheckPoints* c : kept_triggers().markers(level.game_object())) {
        engine::GameObject& o = c->game_object();
        if (o.compare_tag("finish"))
            out.push_back({&o, TargetKind::Finish});
        else if (o.compare_tag("ParkingParticle"))
            out.push_back({&o, TargetKind::Parking});
    }
}

// The playing level's targets in order, the current one first. Into storage
// kept from query to query (several a frame); valid until the next one.
const std::vector<Pending>& level_targets(const LevelHandler& level) {
    static std::vector<Pending> out;
    out.clear();
    add_stops(level, true, out);
    add_checkpoints(level, out);
    add_stops(level, false, out);
    add_finishes(level, out);
    return out;
}

// Free roam before a mission opens: the markers on show, nearest first. None
// while flying (the markers then do nothing) or once a mission has opened.
std::vector<MissionTarget> free_roam_markers(const engine::Engine& e) {
    const Gameplay_Script_Handler* gp = Gameplay_Script_Handler::_instance.get();
    if (!gp || gp->chapterIndex != kFreeRoamChapter || gp->level_complete_or_fail_event) return {};
    const FreeModeHandler* free_mode = gp->free_mode_handler();
    engine::GameObject* group = free_mode ? free_mode->Checkpoint.get() : nullptr;
    if (!group || free_mode->fly || !group->active_in_hierarchy()) return {};
    std::vector<MissionTarget> out;
    for (CheckPoints* c : kept_triggers().free_roam_markers(*group)) {
        engine::GameObject& o = c->game_object();
        if (o.compare_tag("ridemode"))
            out.push_back(make_target(e, o, TargetKind::RideMarker));
        else if (o.compare_tag("flymode"))
            out.push_back(make_target(e, o, TargetKind::FlyMarker));
    }
    if (const engine::GameObject* car = gp->carObject.get()) {
        const engine::Vec3 at = car->transform().position();
        const auto away = [at](const MissionTarget& t) {
            return std::hypot(t.position.x - at.x, t.position.z - at.z);
        };
        std::stable_sort(
            out.begin(), out.end(),
            [&](const MissionTarget& a, const MissionTarget& b) { return away(a) < away(b); });
    }
    return out;
}

}  // namespace

std::vector<MissionTarget> remaining_mission_targets(const engine::Engine& e) {
    const LevelHandler* level = playing_level();
    if (!level) return free_roam_markers(e);
    const std::vector<Pending>& pending = level_targets(*level);
    std::vector<MissionTarget> out;
    out.reserve(pending.size());
    for (const Pending& p : pending)
        out.push_back(make_target(e, *p.object, p.kind));
    return out;
}

std::optional<MissionTarget> current_mission_target(const engine::Engine& e) {
    if (const LevelHandler* level = playing_level()) {
        const std::vector<Pending>& all = level_targets(*level);
        if (all.empty()) return std::nullopt;
        return make_target(e, *all.front().object, all.front().kind);
    }
    std::vector<MissionTarget> all = free_roam_markers(e);
    if (all.empty()) return std::nullopt;
    return all.front();
}

namespace {

std::string flight_line(const MissionTarget& t) {
    const auto near = [&t](const char* word) {
        return t.place.empty() ? std::string() : std::string(" ") + word + " " + t.place;
    };
    switch (t.kind) {
        case TargetKind::PickUp:
            return "Land on the pick-up pad" + near("by");
        case TargetKind::DropOff:
            return "Land on the drop-off pad" + near("at");
        case TargetKind::Checkpoint:
            return "Fly through the ring";
        case TargetKind::Finish:
            return "Fly to the finish" + near("by");
        case TargetKind::Parking:
            return "Land on the glowing pad" + near("by");
        case TargetKind::RideMarker:
            return "Fly into a taxi marker" + near("by") + " for a ride";
        case TargetKind::FlyMarker:
            return "Fly into a helicopter marker" + near("by");
    }
    return {};
}

}  // namespace

std::string objective_line(const MissionTarget& t) {
    if (t.flying) return flight_line(t);
    const auto near = [&t](const char* word) {
        return t.place.empty() ? std::string() : std::string(" ") + word + " " + t.place;
    };
    switch (t.kind) {
        case TargetKind::PickUp:
            return "Pick up the passenger" + near("by");
        case TargetKind::DropOff:
            return "Drop off the passenger" + near("at");
        case TargetKind::Checkpoint:
            // A gate high above the street is a helicopter's ring.
            return t.position.y > kRingHeight ? "Fly through the ring"
                                              : "Drive through the checkpoint";
        case TargetKind::Finish:
            return "Reach the finish" + near("by");
        case TargetKind::Parking:
            return "Park in the glowing bay" + near("by");
        case TargetKind::RideMarker:
            return "Drive into a taxi marker" + near("by") + " for a ride";
        case TargetKind::FlyMarker:
            return "Drive into a helicopter marker" + near("by") + " to fly";
    }
    return {};
}

}  // namespace game
