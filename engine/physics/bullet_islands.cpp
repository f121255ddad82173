// Simulation islands of the dynamic bodies alone. Bullet's island manager
// numbers every collision object, sorts them all into islands and walks them
// twice a step, though static and kinematic objects never join an island: in a
// city of hundreds of static colliders that was a tenth of a driven frame.
// This does what it does (the same islands, the same bodies put to sleep or
// woken, the same manifolds solved in batches of the same size) over the world's
// list of moving bodies. A world with constraints (joints) keeps Bullet's own.
#include <algorithm>
#include <numeric>

#include "engine/physics/physics_internal.hpp"

namespace engine::detail {

namespace {

int root_of(std::vector<int>& parent, int i) {
    while (parent[static_cast<std::size_t>(i)] != i) {
        int& up = parent[static_cast<std::size_t>(i)];
        up = parent[static_cast<std::size_t>(up)];  // halve the path
        i = up;
    }
    return i;
}

// A manifold's island: its dynamic side's (the other may be static or kinematic).
int island_of(const btPersistentManifold* m) {
    const int a = m->getBody0()->getIslandTag();
    return a >= 0 ? a : m->getBody1()->getIslandTag();
}

}  // namespace

void BulletWorld::calculateSimulationIslands() {
    bullet_islands_ = m_constraints.size() > 0;
    if (bullet_islands_) {
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        return;
    }
    // Number the dynamic bodies; static and kinematic objects are in no island.
    // (Plain collision objects, static or riding on a body, keep the tag -1
    // they were made with.)
    island_bodies_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1.0f);
        if (body->isStaticOrKinematicObject()) {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
            continue;
        }
        body->setIslandTag(static_cast<int>(island_bodies_.size()));
        body->setCompanionId(-1);
        island_bodies_.push_back(body);
    }
    // Bodies whose bounds overlap are in one island, as in Bullet.
    const int n = static_cast<int>(island_bodies_.size());
    island_parent_.resize(static_cast<std::size_t>(n));
    std::iota(island_parent_.begin(), island_parent_.end(), 0);
    btOverlappingPairCache* cache = getPairCache();
    const int pairs = cache->getNumOverlappingPairs();
    const btBroadphasePair* pair = pairs > 0 ? cache->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < pairs; ++i) {
        const auto* a = static_cast<const btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        if (!a || !b || !a->mergesSimulationIslands() || !b->mergesSimulationIslands()) continue;
        const int ra = root_of(island_parent_, a->getIslandTag());
        const int rb = root_of(island_parent_, b->getIslandTag());
        if (ra != rb) island_parent_[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
    }
    // Each body's tag becomes its island; the islands are listed in the order of
    // their tags, each one's bodies in the order of the world's list.
    island_starts_.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int root = root_of(island_parent_, i);
        island_bodies_[static_cast<std::size_t>(i)]->setIslandTag(root);
        ++island_starts_[static_cast<std::size_t>(root) + 1];
    }
    for (int i = 0; i < n; ++i)
        island_starts_[static_cast<std::size_t>(i) + 1] +=
            island_starts_[static_cast<std::size_t>(i)];
    island_members_.assign(static_cast<std::size_t>(n), nullptr);
    std::vector<int>& next = island_parent_;  // the parents are no longer needed
    std::copy(island_starts_.begin(), island_starts_.end() - 1, next.begin());
    for (btRigidBody* body : island_bodies_)
        island_members_[static_cast<std::size_t>(
            next[static_cast<std::size_t>(body->getIslandTag())]++)] = body;
    // Only the islands' own starts are kept (an empty range is no island).
    std::size_t kept = 0;
    for (int i = 0; i < n; ++i) {
        if (island_starts_[static_cast<std::size_t>(i) + 1] >
            island_starts_[static_cast<std::size_t>(i)])
            island_starts_[kept++] = island_starts_[static_cast<std::size_t>(i)];
    }
    island_starts_.resize(kept);
    island_starts_.push_back(n);
}

void BulletWorld::solveConstraints(btContactSolverInfo& info) {
    if (bullet_islands_) {
        btDiscreteDynamicsWorld::solveConstraints(info);
        return;
    }
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), m_dispatcher1->getNumManifolds());
    wake_or_sleep_islands();
    solve_islands(info);
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

// An island all of whose bodies want to sleep falls asleep together; one with a
// body awake wakes its sleeping ones. Then a moving kinematic body wakes what it
// touches, and the manifolds that push something are kept for the solver.
void BulletWorld::wake_or_sleep_islands() {
    for (std::size_t k = 0; k + 1 < island_starts_.size(); ++k) {
        btCollisionObject** first = island_members_.data() + island_starts_[k];
        btCollisionObject** last = island_members_.data() + island_starts_[k + 1];
        const bool all_sleeping = std::none_of(first, last, [](const btCollisionObject* o) {
            const int state = o->getActivationState();
            return state == ACTIVE_TAG || state == DISABLE_DEACTIVATION;
        });
        for (btCollisionObject** o = first; o != last; ++o) {
            if (all_sleeping) {
                if ((*o)->getActivationState() != ISLAND_SLEEPING)
                    (*o)->setActivationState(ISLAND_SLEEPING);
            } else if ((*o)->getActivationState() == ISLAND_SLEEPING) {
                (*o)->setActivationState(WANTS_DEACTIVATION);
                (*o)->setDeactivationTime(0.0f);
            }
        }
    }
    island_manifolds_.clear();
    const int n = m_dispatcher1->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_dispatcher1->getManifoldByIndexInternal(i);
        if (getDispatchInfo().m_deterministicOverlappingPairs && m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (a->getActivationState() == ISLAND_SLEEPING &&
            b->getActivationState() == ISLAND_SLEEPING)
            continue;
        if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING &&
            a->hasContactResponse())
            b->activate();
        if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING &&
            b->hasContactResponse())
            a->activate();
        if (m_dispatcher1->needsResponse(a, b)) island_manifolds_.push_back(m);
    }
}

// The islands with a body awake go to the solver with their manifolds, several
// islands to a call until a batch holds more than the solver's batch size.
void BulletWorld::solve_islands(btContactSolverInfo& info) {
    // By island, keeping the dispatcher's order within one: a few manifolds a
    // step, so in place (a stable sort would take a buffer from the heap).
    for (std::size_t i = 1; i < island_manifolds_.size(); ++i) {
        btPersistentManifold* m = island_manifolds_[i];
        const int island = island_of(m);
        std::size_t j = i;
        for (; j > 0 && island_of(island_manifolds_[j - 1]) > island; --j)
            island_manifolds_[j] = island_manifolds_[j - 1];
        island_manifolds_[j] = m;
    }
    std::vector<btCollisionObject*>& bodies = batch_bodies_;
    std::vector<btPersistentManifold*>& manifolds = batch_manifolds_;
    auto solve = [&] {
        if (bodies.empty() && manifolds.empty()) return;
        m_constraintSolver->solveGroup(bodies.data(), static_cast<int>(bodies.size()),
                                       manifolds.empty() ? nullptr : manifolds.data(),
                                       static_cast<int>(manifolds.size()), nullptr, 0, info,
                                       m_debugDrawer, m_dispatcher1);
        bodies.clear();
        manifolds.clear();
    };
    std::size_t next_manifold = 0;
    for (std::size_t k = 0; k + 1 < island_starts_.size(); ++k) {
        btCollisionObject** first = island_members_.data() + island_starts_[k];
        btCollisionObject** last = island_members_.data() + island_starts_[k + 1];
        const int island = (*first)->getIslandTag();
        const std::size_t manifolds_from = next_manifold;
        while (next_manifold < island_manifolds_.size() &&
               island_of(island_manifolds_[next_manifold]) == island)
            ++next_manifold;
        if (std::none_of(first, last, [](const btCollisionObject* o) { return o->isActive(); }))
            continue;  // asleep: nothing to solve
        bodies.insert(bodies.end(), first, last);
        manifolds.insert(manifolds.end(), island_manifolds_.begin() + manifolds_from,
                         island_manifolds_.begin() + next_manifold);
        if (info.m_minimumSolverBatchSize <= 1 ||
            static_cast<int>(manifolds.size()) > info.m_minimumSolverBatchSize)
            solve();
    }
    solve();
}

}  // namespace engine::detail
