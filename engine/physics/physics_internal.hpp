#pragma once
// Bullet-side records of the physics world (private to engine/physics).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine::detail {

// Broadphase groups: which kinds of object may meet at all.
enum PhysicsGroup : int {
    kGroupDynamic = 1 << 0,
    kGroupKinematic = 1 << 1,
    kGroupStatic = 1 << 2,
    kGroupStaticTrigger = 1 << 3,
    kGroupMovingTrigger = 1 << 4,
};
inline constexpr int kMaskDynamic =
    kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupStaticTrigger | kGroupMovingTrigger;
inline constexpr int kMaskKinematic = kGroupDynamic | kGroupStaticTrigger | kGroupMovingTrigger;
inline constexpr int kMaskStatic = kGroupDynamic | kGroupMovingTrigger;
inline constexpr int kMaskStaticTrigger = kGroupDynamic | kGroupKinematic | kGroupMovingTrigger;
inline constexpr int kMaskMovingTrigger =
    kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupStaticTrigger | kGroupMovingTrigger;

// btCollisionObject user index: what the user pointer points at.
inline constexpr int kUserCollider = 1;
inline constexpr int kUserBody = 2;

struct BodyProxy;

struct ColliderProxy {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's own (objects never change transform)
    Ref<Collider> ref;
    std::uint32_t id = 0;
    bool built = false;
    bool trigger = false;
    BodyProxy* body = nullptr;  // owning body (also for a trigger following it)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone: static or trigger
    int child_index = -1;                       // index in the body's compound
    bool on_body_object = false;  // on the body's own object: `local` moves only with `center`
    btTransform local = btTransform::getIdentity();  // pose relative to the body
    // The authored values it was built from (compared after authored writes).
    Vec4 shape_key{0.0f};
    Vec3 center{0.0f};
    float friction = 0.5f;
    float bounciness = 0.0f;
    Vec3 scale{1.0f};
    std::uint64_t revision = 0;  // transform revision when last synced
    bool watching = false;       // a static collider: its transform is watched
    // On a body: the transforms from this collider's own up to the body's
    // (excluded) and the newest of their own change stamps when `local` was
    // last taken from them. While both hold, the body moving (a kinematic car
    // driven every step) leaves `local` as it is.
    std::vector<const Transform*> offset_chain;
    std::uint64_t offset_revision = 0;
};

struct BodyProxy {
    Rigidbody* rigidbody = nullptr;
    std::uint32_t id = 0;
    std::uint64_t serial = 0;
    bool built = false;
    bool compound_dirty = true;
    bool in_world = false;
    // One collider at the body's origin: the body uses its shape directly
    // (no compound in between).
    bool direct = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> children;  // compound children, in index order
    std::vector<ColliderProxy*> riders;    // triggers that follow the body
    // What was last applied to Bullet.
    bool kinematic = false;
    float mass = 1.0f;
    bool gravity = true;
    btVector3 linear_factor{1, 1, 1};
    btVector3 angular_factor{1, 1, 1};
    // The component's settings that were applied, as authored: a step whose
    // settings are these has nothing to apply.
    float authored_mass = 1.0f;
    bool authored_gravity = true;
    unsigned authored_freeze = 0;  // freeze flags, one bit each
    std::uint64_t revision = 0;
    // Velocities going into the last step: what a new contact was hit with.
    btVector3 velocity_before{0, 0, 0};
    btVector3 angular_before{0, 0, 0};
    btVector3 pending_velocity{0, 0, 0};
    btVector3 pending_angular{0, 0, 0};
    bool has_pending_velocity = false;
    bool has_pending_angular = false;
    // Asleep: the body's and its colliders' objects are watched (Transform::watch)
    // and the step passes the body by until a watched transform moves.
    std::vector<Ref<GameObject>> watched;
};

// Bullet's default configuration makes pools of 4,096 contact manifolds and
// 4,096 collision algorithms up front and writes every element (about 5 MB of
// memory touched, several ms at start). A world of this engine's size has a
// few hundred pairs in contact at most, and past a pool's size Bullet takes
// further ones from the heap, so small pools lose nothing.
inline btDefaultCollisionConstructionInfo collision_pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

// How far ahead (in half-extents of its bounds) the broadphase's box around a
// moving object reaches in the direction it moves. At 0 every traffic car and
// sensor left its 5 cm box each step and was taken out of the tree, put back
// and tested against the whole city again (a third of Bullet's step); at 1 a
// car going 10 m/s does that every dozen steps or so, at the price of a few
// more near pairs for the narrowphase (0.5, 2 and 4 were measured; 1 was best).
inline constexpr btScalar kBroadphasePrediction = 1.0f;

// Bullet's world with three per-step walks cut down to what can move:
// - bounds are updated for awake rigid bodies and for plain collision objects
//   added kinematic (triggers riding on a body). A static object's bounds are
//   updated by whoever moves it (btCollisionWorld::updateSingleAabb); Bullet's
//   own walk looked at every one of the city's hundreds each step.
// - the unconstrained motion is predicted for awake dynamic bodies only; a
//   sleeping one has no velocity, and Bullet integrated each of the city's
//   sleeping lamps every step for nothing.
// - simulation islands are made of the dynamic bodies alone (bullet_islands.cpp).
//   Bullet numbers every collision object, the city's hundreds of static ones
//   included, and sorts and walks them all twice a step, though a static or
//   kinematic object is never part of an island.
// - the kinematic bodies' poses are saved (for their velocities in the next
//   step) from the world's list of moving bodies instead of all objects. Bullet
//   walks all because a body could be made kinematic after it was added; here a
//   body whose kind changes is always taken out and added again.
class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
        const bool moves = o->isKinematicObject() || !o->isStaticObject();
        if (!btRigidBody::upcast(o) && moves) movers_.push_back(o);
    }
    void removeCollisionObject(btCollisionObject* o) override {
        movers_.erase(std::remove(movers_.begin(), movers_.end(), o), movers_.end());
        btDiscreteDynamicsWorld::removeCollisionObject(o);
    }

    void updateAabbs() override {
        if (getForceUpdateAllAabbs()) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive()) updateSingleAabb(body);
        }
        for (btCollisionObject* o : movers_)
            if (o->isActive()) updateSingleAabb(o);
    }

    void predictUnconstraintMotion(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
            body->applyDamping(dt);
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
        }
    }

    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;

    void saveKinematicState(btScalar dt) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(dt);
        }
    }

private:
    void wake_or_sleep_islands();
    void solve_islands(btContactSolverInfo& info);

    std::vector<btCollisionObject*> movers_;
    // This step's islands: the dynamic bodies (each one's island tag is its
    // index here until the islands are known, then its island's), their union
    // find parents, and the bodies in island order with each island's start.
    std::vector<btRigidBody*> island_bodies_;
    std::vector<int> island_parent_;
    std::vector<btCollisionObject*> island_members_;
    std::vector<int> island_starts_;
    std::vector<btPersistentManifold*> island_manifolds_;
    std::vector<btCollisionObject*> batch_bodies_;  // what goes to the solver next
    std::vector<btPersistentManifold*> batch_manifolds_;
    bool bullet_islands_ = false;  // constraints in the world: Bullet's own islands this step
};

// Whether two boxes (half extents `ha`, `hb`, placed at `a`, `b`) overlap,
// touching included: no separating axis among their faces' normals and the
// nine crossings of their edges.
bool boxes_overlap(const btTransform& a, const btVector3& ha, const btTransform& b,
                   const btVector3& hb);

// The dispatcher, with the step's overlaps of box triggers: a trigger with
// another box is decided by boxes_overlap, which is all a trigger needs,
// instead of by Bullet's box-box contact generation (the traffic sensors
// against the city's kerbs and walls, every step).
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> box_trigger_overlaps;
};

// The narrowphase for one broadphase pair. A pair with a trigger in it pushes
// nothing and is told only while the two bounds overlap, so while they do not
// its shapes are not tested (the broadphase's boxes reach ahead of a moving
// sensor and keep it paired with the kerbs and walls near it); its manifold is
// emptied instead, as the test would have found it.
inline void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                          const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool trigger = !a->hasContactResponse() || !b->hasContactResponse();
    const bool boxes = a->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
                       b->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (trigger &&
        (boxes || !TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax,
                                        pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax))) {
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
        }
        if (!boxes || !dispatcher.needsCollision(a, b) ||
            !TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax,
                                  pair.m_pProxy1->m_aabbMin, pair.m_pProxy1->m_aabbMax))
            return;
        const auto& box_a = static_cast<const btBoxShape&>(*a->getCollisionShape());
        const auto& box_b = static_cast<const btBoxShape&>(*b->getCollisionShape());
        if (boxes_overlap(a->getWorldTransform(), box_a.getHalfExtentsWithMargin(),
                          b->getWorldTransform(), box_b.getHalfExtentsWithMargin()))
            static_cast<Dispatcher&>(dispatcher).box_trigger_overlaps.emplace_back(a, b);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct PhysicsInternals {
    PhysicsInternals() {
        broadphase.m_prediction = kBroadphasePrediction;
        dispatcher.setNearCallback(near_callback);
    }
    btDefaultCollisionConfiguration config{collision_pool_sizes()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    BulletWorld world{&dispatcher, &broadphase, &solver, &config};
};

inline btVector3 to_bt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 from_bt(const btVector3& v) {
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
inline btQuaternion to_bt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat from_bt(const btQuaternion& q) {
    return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                static_cast<float>(q.z()));
}
inline btTransform pose_of(const Transform& t) {
    return btTransform(to_bt(t.rotation()), to_bt(t.position()));
}

// Where the segment from -> to first enters `box` placed at `pose`: the
// fraction along it and the world normal there. False when it misses or starts
// inside.
bool ray_meets_box(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                   const btVector3& to, btScalar& fraction, btVector3& normal);

}  // namespace engine::detail
