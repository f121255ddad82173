#include "game/missions/PlaceName.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

void PlaceName::on_create() {
    transform().watch(1);
}

void PlaceName::on_destroy() {
    transform().watch(-1);
}

void PlaceName::fields(engine::Fields& f) {
    f("text", text);
}

namespace {

// What places_of and nearest_place found, kept while the engine, its
// structure revision and the count of watched moves (places moved, made or
// destroyed) stay the same. Refs keep a list from an engine since destroyed
// from being read.
class KeptPlaces {
public:
    const std::vector<const PlaceName*>& places(const engine::Engine& e) {
        refresh(e);
        return places_;
    }

    const PlaceName* nearest(const engine::Engine& e, engine::Vec3 at) {
        refresh(e);
        for (const Asked& a : asked_)
            if (a.at == at) return a.place;
        // Few points are asked (a level's targets); a free roam moving its
        // markers about cannot grow the list without end.
        if (asked_.size() >= kMaxAsked) asked_.clear();
        asked_.push_back({at, search(at)});
        return asked_.back().place;
    }

private:
    static constexpr std::size_t kMaxAsked = 32;
    struct Asked {
        engine::Vec3 at;
        const PlaceName* place;
    };

    void refresh(const engine::Engine& e) {
        const std::uint64_t revision = e.structure_revision();
        const std::uint64_t moves = engine::Transform::watched_moves();
        const bool alive = std::all_of(lives_.begin(), lives_.end(),
                                       [](const engine::Ref<const PlaceName>& p) { return p; });
        if (engine_ == &e && stamp_.current(revision) && moves_ == moves && alive) return;
        engine_ = &e;
        stamp_.mark(revision);
        moves_ = moves;
        places_.clear();
        lives_.clear();
        asked_.clear();
        for (const PlaceName* p : e.find_objects_of_type<PlaceName>()) {
            places_.push_back(p);
            lives_.emplace_back(p);
        }
    }

    const PlaceName* search(engine::Vec3 at) const {
        const PlaceName* best = nullptr;
        float best_distance = std::numeric_limits<float>::infinity();
        for (const PlaceName* p : places_) {
            const engine::Vec3 where = p->transform().position();
            const float d = std::hypot(where.x - at.x, where.z - at.z);
            if (d < best_distance) {
                best_distance = d;
                best = p;
            }
        }
        return best;
    }

    const engine::Engine* engine_ = nullptr;
    engine::StructureStamp stamp_;
    std::uint64_t moves_ = 0;
    std::vector<const PlaceName*> places_;
    std::vector<engine::Ref<const PlaceName>> lives_;
    std::vector<Asked> asked_;
};

KeptPlaces& kept_places() {
    static KeptPlaces kept;
    return kept;
}

}  // namespace

const std::vector<const PlaceName*>& places_of(const engine::Engine& e) {
    return kept_places().places(e);
}

const PlaceName* nearest_place(const engine::Engine& e, engine::Vec3 at) {
    return kept_places().nearest(e, at);
}

}  // namespace game
