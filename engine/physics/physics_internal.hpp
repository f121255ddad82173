#pragma once
// Bullet-side records of the physics world (private to engine/physics).
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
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
    Vec4 shape_key{0.0f};
    Vec3 scale{1.0f};
    std::uint64_t revision = 0;  // transform revision when last synced
    bool watching = false;       // a static collider: its transform is watched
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

struct PhysicsInternals {
    btDefaultCollisionConfiguration config{collision_pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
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
