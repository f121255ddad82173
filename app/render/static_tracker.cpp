/*
 * Sorts meshes into those that hold still and those that may move, and tells the caller when the
 * still set changes. An update rescans on a new structure revision, demotes statics that moved,
 * promotes pending meshes whose transform revision held, and rebuilds both lists if anything
 * changed. A Static entry holds one watch on its transform, to be given back when it leaves that
 * state or is dropped.
 */
#include "app/render/static_tracker.hpp"

#include "engine/core/game_object.hpp"

namespace render {

StaticTracker::~StaticTracker() {
    clear();
}

void StaticTracker::clear() {
    for (auto& [mr, e] : entries_)
        unwatch(mr, e);
    entries_.clear();
    scan_.clear();
    statics_.clear();
    moving_.clear();
    scanned_ = false;
    pending_ = false;
}

// The key may point at a mesh that is gone, so the liveness flag is read before the pointer is
// followed.
void StaticTracker::unwatch(const engine::MeshRenderer* mr, Entry& e) {
    if (e.state == State::Static && e.alive && e.alive->alive)
        mr->game_object().transform().watch(-1);
}

bool StaticTracker::update(const std::vector<engine::MeshRenderer*>& meshes,
                           std::uint64_t structure_revision,
                           const std::function<bool(const engine::MeshRenderer&)>& bakeable) {
    ++updates_;
    bool changed = false;
    if (!scanned_ || structure_revision != structure_revision_) {
        const std::size_t statics_before = statics_.size();
        rescan(meshes, bakeable);
        structure_revision_ = structure_revision;
        scanned_ = true;
        // Meshes that left take their vertices with them; new ones are
        // pending and change nothing yet.
        split();
        // A rescan can only remove statics, as new entries start Pending or Moving, so comparing
        // counts is enough.
        changed = statics_.size() != statics_before;
    }
    // Watching is set up by settle(); moves seen now are from before it.
    if (check_watched()) changed = true;
    if (settle()) changed = true;
    if (changed) split();
    watched_moves_ = engine::Transform::watched_moves();
    return changed;
}

void StaticTracker::rescan(const std::vector<engine::MeshRenderer*>& meshes,
                           const std::function<bool(const engine::MeshRenderer&)>& bakeable) {
    std::unordered_map<const engine::MeshRenderer*, Entry> kept;
    kept.reserve(meshes.size());
    for (engine::MeshRenderer* mr : meshes) {
        auto old = entries_.find(mr);
        const auto& alive = mr->game_object().liveness();
        // The same address but another object (one freed, another made in its
        // place) starts over.
        if (old != entries_.end() && old->second.alive == alive) {
            // A known mesh keeps its state; bakeable is not asked again.
            kept.emplace(mr, std::move(old->second));
            entries_.erase(old);
            continue;
        }
        Entry e;
        e.alive = alive;
        e.revision = mr->game_object().transform().revision();
        // Makes settle() skip it in this same update: a mesh first seen in update 5 is judged in
        // update 6.
        e.seen = updates_;
        e.state = bakeable(*mr) ? State::Pending : State::Moving;
        pending_ = pending_ || e.state == State::Pending;
        kept.emplace(mr, std::move(e));
    }
    // What is left has gone from the scene.
    for (auto& [mr, e] : entries_)
        unwatch(mr, e);
    entries_ = std::move(kept);
    scan_ = meshes;
}

bool StaticTracker::check_watched() {
    // An unchanged counter spares the walk; a changed one doesn't say which transform moved, so
    // revisions are compared below.
    if (engine::Transform::watched_moves() == watched_moves_) return false;
    bool changed = false;
    for (auto& [mr, e] : entries_) {
        if (e.state != State::Static || !e.alive->alive) continue;
        if (mr->game_object().transform().revision() == e.revision) continue;
        // Must come before the state change: unwatch() ignores entries that aren't Static, and the
        // watch would be left behind.
        unwatch(mr, e);
        e.state = State::Moving;
        changed = true;
    }
    return changed;
}

bool StaticTracker::settle() {
    if (!pending_) return false;
    pending_ = false;
    bool changed = false;
    for (auto& [mr, e] : entries_) {
        if (e.state != State::Pending) continue;
        // First seen this frame: whether it moves shows by the next one.
        if (e.seen == updates_) {
            pending_ = true;
            continue;
        }
        engine::Transform& t = mr->game_object().transform();
        if (t.revision() != e.revision) {
            // Not reported as a change, since split() already lists Pending meshes as moving. The
            // entry stays Moving for as long as it is kept.
            e.state = State::Moving;
            continue;
        }
        e.state = State::Static;
        t.watch(1);
        changed = true;
    }
    return changed;
}

void StaticTracker::split() {
    statics_.clear();
    moving_.clear();
    // Keeps the scan's order; at() relies on rescan() setting scan_ and entries_ from the same
    // meshes.
    for (engine::MeshRenderer* mr : scan_)
        (entries_.at(mr).state == State::Static ? statics_ : moving_).push_back(mr);
}

}  // namespace render
