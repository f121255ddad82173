#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {
constexpr float kSleepSpeed = 0.12f;  // m/s
constexpr float kSleepTurn = 0.12f;   // rad/s
}  // namespace

using detail::BodyProxy;
using detail::ColliderProxy;
using detail::from_bt;
using detail::pose_of;
using detail::to_bt;

// An open pair of colliders, `a` the one registered first.
struct PhysicsWorld::Pair {
    std::uint64_t key = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    bool trigger = false;
    Vec3 point{0.0f};
    Vec3 normal_on_b{0.0f};  // from b towards a
    Vec3 velocity_a{0.0f};
    Vec3 velocity_b{0.0f};
};

// What one step found two colliders doing (`a` the one registered first):
// plain pointers, so the many pairs that go on touching cost no references.
struct PhysicsWorld::Touch {
    std::uint64_t key = 0;
    ColliderProxy* a = nullptr;
    ColliderProxy* b = nullptr;
    bool trigger = false;
    Vec3 point{0.0f};
    Vec3 normal_on_b{0.0f};
    Vec3 velocity_a{0.0f};
    Vec3 velocity_b{0.0f};
};

// What collect_pairs made of one of Bullet's manifolds in the last step.
// Bullet leaves a manifold between two objects at rest (asleep or static, with
// no velocity) as it is, so while both stay at rest it gives the same touch
// again.
struct PhysicsWorld::ManifoldMemo {
    const btPersistentManifold* manifold = nullptr;
    const btCollisionObject* a = nullptr;
    const btCollisionObject* b = nullptr;
    bool at_rest = false;
    std::int32_t touch = -1;  // index into that step's touches, or none
};

namespace {
enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, ContactStart, ContactEnd };
}  // namespace

// An event holds its own copy of the pair: handlers may close pairs (disable a
// collider) while the step's events are being told.
struct PhysicsWorld::Event {
    EventKind kind;
    Pair pair;
};

namespace {

// Per-engine lookup so components can find their world without a singleton.
std::mutex& lookup_mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::pair<const Engine*, PhysicsWorld*>>& lookup() {
    static std::vector<std::pair<const Engine*, PhysicsWorld*>> worlds;
    return worlds;
}

std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

// World pose of a collider's shape: its object's pose moved by `center`.
btTransform collider_pose(const ColliderProxy& p) {
    return pose_of(*p.transform) *
           btTransform(btQuaternion::getIdentity(), to_bt(p.center * p.scale));
}

// Whether the transforms from a body's collider up to the body (the body's own
// excluded) are the same ones, and as they were, when last recorded: the same
// chain of parents, none of them set since (the newest of their own change
// stamps is the one recorded; stamps never repeat). Records the present state.
bool offset_unchanged(ColliderProxy& c, const Transform& body) {
    bool same = true;
    std::size_t n = 0;
    std::uint64_t newest = 0;
    const Transform* t = c.transform;
    for (; t && t != &body; t = t->parent(), ++n) {
        same = same && n < c.offset_chain.size() && c.offset_chain[n] == t;
        newest = std::max(newest, t->own_revision());
    }
    if (!t) {
        c.offset_chain.clear();  // no longer below its body: the next look starts afresh
        return false;
    }
    same = same && n == c.offset_chain.size();
    if (same && newest == c.offset_revision) return true;
    if (!same) {
        c.offset_chain.clear();
        for (const Transform* u = c.transform; u != &body; u = u->parent())
            c.offset_chain.push_back(u);
    }
    c.offset_revision = newest;
    return false;
}

// Whether the chain recorded by offset_unchanged still leads from the collider
// up to its body (a collider's revision alone does not say which parents it
// has now).
bool chain_holds(const ColliderProxy& c, const Transform& body) {
    const Transform* t = c.transform;
    for (const Transform* link : c.offset_chain) {
        if (t != link) return false;
        t = t->parent();
    }
    return t == &body;
}

unsigned freeze_bits(const Rigidbody& rb) {
    return (rb.freeze_position_x ? 1u : 0u) | (rb.freeze_position_y ? 2u : 0u) |
           (rb.freeze_position_z ? 4u : 0u) | (rb.freeze_rotation_x ? 8u : 0u) |
           (rb.freeze_rotation_y ? 16u : 0u) | (rb.freeze_rotation_z ? 32u : 0u);
}

bool bounds_overlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btBroadphaseProxy* pa = a.getBroadphaseHandle();
    const btBroadphaseProxy* pb = b.getBroadphaseHandle();
    if (!pa || !pb) return false;
    return TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax);
}

Rigidbody* body_of(const Collider& c) {
    return c.attached_rigidbody();
}

}  // namespace

// --- lifetime ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), bt_(std::make_unique<detail::PhysicsInternals>()) {
    {
        std::lock_guard lock(lookup_mutex());
        lookup().emplace_back(&engine_, this);
    }
    bt_->world.setGravity(to_bt(gravity_));
    // Only active objects get new bounds each step; whatever moves a static or
    // sleeping object here updates its bounds itself.
    bt_->world.setForceUpdateAllAabbs(false);
    engine_.add_system(*this);
    // Components enabled before the world existed join it now.
    engine_.for_each_active_object([&](GameObject& o) {
        for (Rigidbody* b : o.get_components<Rigidbody>())
            if (b->is_active_and_enabled()) body_enabled(*b);
        for (Collider* c : o.get_components<Collider>())
            if (c->is_active_and_enabled()) collider_enabled(*c);
        return true;
    });
}

PhysicsWorld::~PhysicsWorld() {
    engine_.remove_system(*this);
    {
        std::lock_guard lock(lookup_mutex());
        auto& l = lookup();
        l.erase(std::remove_if(l.begin(), l.end(), [&](auto& e) { return e.second == this; }),
                l.end());
    }
    for (auto& p : colliders_) {
        if (p->object) bt_->world.removeCollisionObject(p->object.get());
        p->object.reset();
        p->collider->world_ = nullptr;
        p->collider->proxy_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->in_world) bt_->world.removeRigidBody(b->body.get());
        b->rigidbody->world_ = nullptr;
        b->rigidbody->proxy_ = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::of(const Engine& engine) {
    std::lock_guard lock(lookup_mutex());
    for (auto& [e, w] : lookup())
        if (e == &engine) return w;
    return nullptr;
}

void PhysicsWorld::set_gravity(Vec3 g) {
    gravity_ = g;
    bt_->world.setGravity(to_bt(g));
    for (auto& b : bodies_) {
        if (b->built && !b->kinematic && b->gravity) b->body->setGravity(to_bt(g));
    }
}

std::size_t PhysicsWorld::body_count() const {
    return bodies_.size();
}
std::size_t PhysicsWorld::collider_count() const {
    return colliders_.size();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() {
    return bt_->world;
}

btRigidBody* PhysicsWorld::bullet_body(Rigidbody& body, std::uint64_t* serial) {
    refresh();
    BodyProxy* p = body.proxy_;
    if (!p || body.world_ != this || !p->built) {
        if (serial) *serial = 0;
        return nullptr;
    }
    if (serial) *serial = p->serial;
    return p->body.get();
}

void PhysicsWorld::add_action(btActionInterface& action) {
    bt_->world.addAction(&action);
}
void PhysicsWorld::remove_action(btActionInterface& action) {
    bt_->world.removeAction(&action);
}

// --- registration --------------------------------------------------------------

void PhysicsWorld::collider_enabled(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->transform = &c.transform();
    p->ref.reset(&c);
    p->id = next_id_++;
    c.world_ = this;
    c.proxy_ = p.get();
    colliders_.push_back(std::move(p));
    dirty_ = true;
}

void PhysicsWorld::collider_disabled(Collider& c, bool owe_exits) {
    ColliderProxy* p = c.proxy_;
    if (!p || c.world_ != this) return;
    // Close its open pairs: owed to the other side, or dropped.
    auto involved = [&](const Pair& pair) {
        const std::uint32_t lo = static_cast<std::uint32_t>(pair.key >> 32);
        const std::uint32_t hi = static_cast<std::uint32_t>(pair.key & 0xffffffffu);
        return lo == p->id || hi == p->id;
    };
    for (auto& pair : pairs_) {
        if (owe_exits && involved(pair)) owed_exits_.push_back(pair);
    }
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), involved), pairs_.end());
    if (!owe_exits) {
        owed_exits_.erase(std::remove_if(owed_exits_.begin(), owed_exits_.end(), involved),
                          owed_exits_.end());
    }
    teardown_collider(*p);
    c.world_ = nullptr;
    c.proxy_ = nullptr;
    colliders_.erase(
        std::find_if(colliders_.begin(), colliders_.end(), [&](auto& u) { return u.get() == p; }));
}

void PhysicsWorld::body_enabled(Rigidbody& b) {
    if (b.proxy_) return;
    auto p = std::make_unique<BodyProxy>();
    p->rigidbody = &b;
    p->id = next_id_++;
    b.world_ = this;
    b.proxy_ = p.get();
    bodies_.push_back(std::move(p));
    dirty_ = true;
}

void PhysicsWorld::body_disabled(Rigidbody& b) {
    BodyProxy* p = b.proxy_;
    if (!p || b.world_ != this) return;
    // Its colliders stay registered (if enabled) and are rebuilt as static ones.
    std::vector<ColliderProxy*> members = p->children;
    members.insert(members.end(), p->riders.begin(), p->riders.end());
    for (ColliderProxy* c : members)
        teardown_collider(*c);
    if (p->in_world) bt_->world.removeRigidBody(p->body.get());
    ++layout_revision_;
    watch_while_asleep(*p, false);
    b.world_ = nullptr;
    b.proxy_ = nullptr;
    bodies_.erase(
        std::find_if(bodies_.begin(), bodies_.end(), [&](auto& u) { return u.get() == p; }));
    dirty_ = true;
}

void PhysicsWorld::body_impulse(Rigidbody& b, Vec3 linear, Vec3 angular) {
    refresh();
    BodyProxy* p = b.proxy_;
    if (!p || !p->built || p->kinematic) return;
    p->body->applyCentralImpulse(to_bt(linear));
    p->body->applyTorqueImpulse(to_bt(angular));
    p->body->activate(true);
}

void PhysicsWorld::body_set_velocity(Rigidbody& b, const Vec3* linear, const Vec3* angular) {
    BodyProxy* p = b.proxy_;
    if (!p) return;
    if (!p->built) {
        if (linear) {
            p->pending_velocity = to_bt(*linear);
            p->has_pending_velocity = true;
        }
        if (angular) {
            p->pending_angular = to_bt(*angular);
            p->has_pending_angular = true;
        }
        return;
    }
    if (p->kinematic) return;
    if (linear) p->body->setLinearVelocity(to_bt(*linear));
    if (angular) p->body->setAngularVelocity(to_bt(*angular));
    p->body->activate(true);
}

void PhysicsWorld::body_wake(Rigidbody& b) {
    if (b.proxy_ && b.proxy_->built) b.proxy_->body->activate(true);
}

// --- building ------------------------------------------------------------------

BodyProxy* PhysicsWorld::owner_of(const Collider& c) const {
    if (c.static_only()) return nullptr;
    for (GameObject* o = &c.game_object(); o; o = o->parent()) {
        for (Rigidbody* rb : o->get_components<Rigidbody>()) {
            if (rb->proxy_ && rb->world_ == this) return rb->proxy_;
        }
    }
    return nullptr;
}

void PhysicsWorld::teardown_collider(ColliderProxy& p) {
    ++layout_revision_;
    if (p.watching) {
        p.transform->watch(-1);
        p.watching = false;
    }
    if (p.object) {
        bt_->world.removeCollisionObject(p.object.get());
        p.object.reset();
    }
    if (p.body) {
        BodyProxy& b = *p.body;
        auto drop = [&](std::vector<ColliderProxy*>& v) {
            v.erase(std::remove(v.begin(), v.end(), &p), v.end());
        };
        if (p.child_index >= 0) {
            // Out of the compound now (it keeps raw shape pointers); indices are
            // renumbered when the body is rebuilt.
            if (b.compound && p.shape) b.compound->removeChildShape(p.shape.get());
            if (b.direct && b.body) {
                // The body used this very shape: park it until it is rebuilt.
                if (b.in_world) bt_->world.removeRigidBody(b.body.get());
                b.in_world = false;
                b.body->setCollisionShape(b.compound.get());
                b.direct = false;
            }
            drop(b.children);
            b.compound_dirty = true;
        }
        drop(b.riders);
    }
    p.shape.reset();
    p.body = nullptr;
    p.child_index = -1;
    p.built = false;
    dirty_ = true;
}

void PhysicsWorld::build_collider(ColliderProxy& p, BodyProxy* owner) {
    ++layout_revision_;
    Collider& c = *p.collider;
    Transform& t = c.transform();
    p.built = true;
    p.trigger = c.is_trigger;
    p.shape_key = c.shape_key();
    p.center = c.center;
    p.friction = c.friction;
    p.bounciness = c.bounciness;
    p.scale = t.lossy_scale();
    p.revision = t.revision();
    p.body = nullptr;
    p.child_index = -1;
    p.offset_chain.clear();
    p.on_body_object = owner && &owner->rigidbody->game_object() == &c.game_object();
    const std::string problem = c.shape_problem();
    if (!problem.empty()) {
        log_line("physics: '" + c.game_object().path() + "' " + c.type_name() + ": " + problem +
                 "; the collider is left out");
        return;
    }
    p.shape = c.make_shape(glm::abs(p.scale));
    if (!p.shape) return;
    const btTransform world =
        pose_of(t) * btTransform(btQuaternion::getIdentity(), to_bt(c.center.get() * p.scale));
    if (owner && !p.trigger) {
        p.body = owner;
        p.local = pose_of(owner->rigidbody->transform()).inverse() * world;
        p.child_index = static_cast<int>(owner->children.size());
        owner->children.push_back(&p);
        owner->compound_dirty = true;
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(p.shape.get());
    obj->setUserPointer(&p);
    obj->setUserIndex(detail::kUserCollider);
    obj->setFriction(c.friction);
    obj->setRestitution(c.bounciness);
    obj->setWorldTransform(world);
    int flags = 0;
    int group = 0;
    int mask = 0;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (owner) {
        // A trigger riding on a body: moved with it each step.
        p.body = owner;
        p.local = pose_of(owner->rigidbody->transform()).inverse() * world;
        owner->riders.push_back(&p);
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        obj->setActivationState(DISABLE_DEACTIVATION);
        if (owner->body) obj->setIgnoreCollisionCheck(owner->body.get(), true);
        group = detail::kGroupMovingTrigger;
        mask = detail::kMaskMovingTrigger;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        obj->setActivationState(ISLAND_SLEEPING);
        // Static: followed only in the steps after a watched transform moved.
        p.transform->watch(1);
        p.watching = true;
        group = p.trigger ? detail::kGroupStaticTrigger : detail::kGroupStatic;
        mask = p.trigger ? detail::kMaskStaticTrigger : detail::kMaskStatic;
    }
    obj->setCollisionFlags(obj->getCollisionFlags() | flags);
    bt_->world.addCollisionObject(obj.get(), group, mask);
    p.object = std::move(obj);
}

void PhysicsWorld::rebuild_body(BodyProxy& b) {
    ++layout_revision_;
    Rigidbody& rb = *b.rigidbody;
    if (b.in_world) {
        bt_->world.removeRigidBody(b.body.get());
        b.in_world = false;
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    float friction = 0.5f;
    float bounce = 0.0f;
    for (std::size_t i = 0; i < b.children.size(); ++i) {
        ColliderProxy* c = b.children[i];
        c->child_index = static_cast<int>(i);
        compound->addChildShape(c->local, c->shape.get());
        if (i == 0) {
            friction = c->collider->friction;
            bounce = c->collider->bounciness;
        }
    }
    const bool direct = b.children.size() == 1 && b.children[0]->local.getOrigin().fuzzyZero() &&
                        b.children[0]->local.getBasis() == btMatrix3x3::getIdentity();
    btCollisionShape* shape = direct ? b.children[0]->shape.get() : compound.get();
    const bool fresh = !b.body;
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(detail::kUserBody);
        // A body falls asleep after 2 s below these speeds (m/s, rad/s). At
        // 0.05 a tall post standing on the pavement never did: it rocks at a few
        // centimetres a second on its contact for ever, and the city's lamps
        // kept the solver busy every step.
        b.body->setSleepingThresholds(kSleepSpeed, kSleepTurn);
        b.serial = next_serial_++;
        const btTransform pose = pose_of(rb.transform());
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        for (ColliderProxy* r : b.riders) {
            if (r->object) r->object->setIgnoreCollisionCheck(b.body.get(), true);
        }
    } else {
        b.body->setCollisionShape(shape);
    }
    b.direct = direct;
    b.compound = std::move(compound);
    b.body->setFriction(friction);
    b.body->setRestitution(bounce);
    b.compound_dirty = false;
    b.built = true;
    apply_body_settings(b, true);
    if (b.has_pending_velocity && !b.kinematic) b.body->setLinearVelocity(b.pending_velocity);
    if (b.has_pending_angular && !b.kinematic) b.body->setAngularVelocity(b.pending_angular);
    b.has_pending_velocity = b.has_pending_angular = false;
    // Asleep from the first step: a sleeping body and a static trigger are never
    // tested against each other, and a moving body's contact wakes its island.
    if (fresh && rb.start_asleep && !b.kinematic) b.body->setActivationState(ISLAND_SLEEPING);
    record_revisions(b);
}

void PhysicsWorld::apply_body_settings(BodyProxy& b, bool force) {
    Rigidbody& rb = *b.rigidbody;
    if (!force && rb.mass == b.authored_mass && rb.is_kinematic == b.kinematic &&
        rb.use_gravity == b.authored_gravity && freeze_bits(rb) == b.authored_freeze)
        return;  // as applied last time
    b.authored_mass = rb.mass;
    b.authored_gravity = rb.use_gravity;
    b.authored_freeze = freeze_bits(rb);
    btRigidBody& body = *b.body;
    float mass = rb.mass;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        if (force || b.mass != 1.0f)
            log_line("physics: '" + rb.game_object().path() +
                     "' Rigidbody: mass must be above 0, got " + std::to_string(mass) +
                     "; using 1 kg");
        mass = 1.0f;
    }
    const bool kinematic = rb.is_kinematic;
    const btVector3 lin(rb.freeze_position_x ? 0 : 1, rb.freeze_position_y ? 0 : 1,
                        rb.freeze_position_z ? 0 : 1);
    const btVector3 ang(rb.freeze_rotation_x ? 0 : 1, rb.freeze_rotation_y ? 0 : 1,
                        rb.freeze_rotation_z ? 0 : 1);
    if (force || kinematic != b.kinematic || mass != b.mass) {
        ++layout_revision_;
        const bool was_in = b.in_world;
        if (was_in) bt_->world.removeRigidBody(&body);
        int flags = body.getCollisionFlags();
        if (kinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.direct) {
                b.children[0]->shape->calculateLocalInertia(mass, inertia);
            } else if (b.compound && b.compound->getNumChildShapes() > 0) {
                b.compound->calculateLocalInertia(mass, inertia);
            } else {
                const float i = 0.4f * mass * 0.25f;  // a solid ball of 0.5 m radius
                inertia.setValue(i, i, i);
            }
            body.setMassProps(mass, inertia);
            flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
            if (b.kinematic && !force) {
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        b.kinematic = kinematic;
        b.mass = mass;
        if (kinematic) {
            bt_->world.addRigidBody(&body, detail::kGroupKinematic, detail::kMaskKinematic);
        } else {
            bt_->world.addRigidBody(&body, detail::kGroupDynamic, detail::kMaskDynamic);
        }
        b.in_world = true;
        force = true;  // gravity and factors below are set again after adding
    }
    const bool gravity = rb.use_gravity && !kinematic;
    if (force || gravity != b.gravity) {
        int f = body.getFlags();
        if (gravity) {
            f &= ~BT_DISABLE_WORLD_GRAVITY;
            body.setFlags(f);
            body.setGravity(to_bt(gravity_));
        } else {
            f |= BT_DISABLE_WORLD_GRAVITY;
            body.setFlags(f);
            body.setGravity(btVector3(0, 0, 0));
        }
        b.gravity = gravity;
        body.activate(true);
    }
    if (force || lin != b.linear_factor || ang != b.angular_factor) {
        body.setLinearFactor(lin);
        body.setAngularFactor(ang);
        b.linear_factor = lin;
        b.angular_factor = ang;
        if (!kinematic) body.activate(true);  // a sleeping body held by a freeze now falls
    }
}

void PhysicsWorld::record_revisions(BodyProxy& b) {
    b.revision = b.rigidbody->transform().revision();
    for (ColliderProxy* c : b.children)
        c->revision = c->transform->revision();
    for (ColliderProxy* c : b.riders)
        c->revision = c->transform->revision();
}

void PhysicsWorld::refresh() {
    if (!dirty_) return;
    dirty_ = false;
    for (auto& up : colliders_) {
        ColliderProxy& p = *up;
        BodyProxy* owner = owner_of(*p.collider);
        if (p.built && p.body == owner) continue;
        if (p.built) teardown_collider(p);
        build_collider(p, owner);
    }
    for (auto& b : bodies_) {
        if (!b->built || b->compound_dirty) rebuild_body(*b);
    }
    dirty_ = false;  // teardown above only concerned what was just rebuilt
}

// Authored settings and static colliders' places changed since the last step
// take effect. Both are looked at only when something changed: the settings
// after an authored write anywhere (Authored), the static colliders' transforms
// after some watched transform moved (Transform::watch). In most steps neither
// happened, and reading every collider and body each step was a good part of
// the step's own cost.
void PhysicsWorld::check_changes() {
    const std::uint64_t moves = Transform::watched_moves();
    watched_moved_ = moves != seen_watched_moves_;
    seen_watched_moves_ = moves;
    const std::uint64_t writes = authored_writes();
    const bool written = writes != seen_authored_writes_;
    seen_authored_writes_ = writes;
    if (written) rebuild_edited_colliders();
    if (watched_moved_) follow_moved_statics();
    refresh();
    if (!written) return;
    for (auto& b : bodies_)
        apply_body_settings(*b, false);
}

// Colliders whose authored shape, trigger flag, centre or surface differ from
// what they were built with are built again (their pairs stay open: the same
// collider goes on touching, or is told it stopped).
void PhysicsWorld::rebuild_edited_colliders() {
    for (auto& up : colliders_) {
        ColliderProxy& p = *up;
        if (!p.built) continue;
        const Collider& c = *p.collider;
        if (c.shape_key() != p.shape_key || c.is_trigger != p.trigger || c.center != p.center ||
            c.friction != p.friction || c.bounciness != p.bounciness)
            teardown_collider(p);
    }
}

// Static colliders moved (or rescaled) from outside follow.
void PhysicsWorld::follow_moved_statics() {
    for (auto& up : colliders_) {
        ColliderProxy& p = *up;
        if (!p.built || p.body || !p.object) continue;
        const std::uint64_t rev = p.transform->revision();
        if (rev == p.revision) continue;
        p.revision = rev;
        if (p.transform->lossy_scale() != p.scale) {
            teardown_collider(p);
            continue;
        }
        p.object->setWorldTransform(collider_pose(p));
        bt_->world.updateSingleAabb(p.object.get());
    }
}

// --- stepping ------------------------------------------------------------------

void PhysicsWorld::sync_in(float dt) {
    std::vector<ColliderProxy*> stale;
    for (auto& bp : bodies_) {
        BodyProxy& b = *bp;
        Rigidbody& rb = *b.rigidbody;
        btRigidBody& body = *b.body;
        if (!b.kinematic && !b.watched.empty() && !watched_moved_ &&
            rb.pending_force_ == Vec3(0.0f) && rb.pending_torque_ == Vec3(0.0f)) {
            // Asleep, and nothing it hangs from or holds has been moved.
            b.velocity_before = body.getLinearVelocity();
            b.angular_before = body.getAngularVelocity();
            continue;
        }
        const std::uint64_t rev = rb.transform().revision();
        if (b.kinematic) {
            if (rev != b.revision) {
                // Bullet gives a kinematic body the velocity that takes it from
                // its last pose (the interpolation pose) to this one, so what it
                // meets is pushed. A big jump is a teleport: no velocity.
                const btTransform target = pose_of(rb.transform());
                const btVector3 delta = target.getOrigin() - body.getWorldTransform().getOrigin();
                body.setWorldTransform(target);
                if (delta.length2() >= 1.0f) body.setInterpolationWorldTransform(target);
                b.revision = rev;
            }
            rb.pending_force_ = rb.pending_torque_ = Vec3(0.0f);
        } else {
            if (rev != b.revision) {
                const btTransform target = pose_of(rb.transform());
                body.setWorldTransform(target);
                body.setInterpolationWorldTransform(target);
                body.activate(true);
                b.revision = rev;
            }
            if (rb.pending_force_ != Vec3(0.0f) || rb.pending_torque_ != Vec3(0.0f)) {
                body.applyCentralForce(to_bt(rb.pending_force_));
                body.applyTorque(to_bt(rb.pending_torque_));
                body.activate(true);
                rb.pending_force_ = rb.pending_torque_ = Vec3(0.0f);
            }
            if (rb.drag > 0.0f && body.isActive())
                body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + rb.drag * dt)));
            if (rb.angular_drag > 0.0f && body.isActive())
                body.setAngularVelocity(body.getAngularVelocity() *
                                        (1.0f / (1.0f + rb.angular_drag * dt)));
        }
        b.velocity_before = body.getLinearVelocity();
        b.angular_before = body.getAngularVelocity();
        // Child colliders moved relative to the body follow; rescaled ones are
        // rebuilt.
        bool compound_changed = false;
        for (ColliderProxy* c : b.children) {
            const std::uint64_t crev = c->transform->revision();
            if (crev == c->revision && (c->on_body_object || chain_holds(*c, rb.transform())))
                continue;
            c->revision = crev;
            if (c->transform->lossy_scale() != c->scale) {
                stale.push_back(c);
                continue;
            }
            if (c->on_body_object) continue;  // moves with the body: its offset is fixed
            if (offset_unchanged(*c, rb.transform())) continue;  // the body moved
            const btTransform local = pose_of(rb.transform()).inverse() * collider_pose(*c);
            if (!(local.getOrigin() - c->local.getOrigin()).fuzzyZero() ||
                !(local.getBasis() == c->local.getBasis())) {
                c->local = local;
                if (b.direct) {
                    b.compound_dirty = true;  // no longer at the origin: needs the compound
                    dirty_ = true;
                } else {
                    b.compound->updateChildTransform(c->child_index, local, false);
                    compound_changed = true;
                }
            }
        }
        if (compound_changed) {
            b.compound->recalculateLocalAabb();
            bt_->world.updateSingleAabb(&body);
        }
        for (ColliderProxy* r : b.riders) {
            const std::uint64_t crev = r->transform->revision();
            if (crev != r->revision || (!r->on_body_object && !chain_holds(*r, rb.transform()))) {
                r->revision = crev;
                if (r->transform->lossy_scale() != r->scale) {
                    stale.push_back(r);
                    continue;
                }
                if (!r->on_body_object && !offset_unchanged(*r, rb.transform()))
                    r->local = pose_of(rb.transform()).inverse() * collider_pose(*r);
            }
            r->object->setWorldTransform(body.getWorldTransform() * r->local);
        }
    }
    for (ColliderProxy* p : stale)
        teardown_collider(*p);
    refresh();
}

void PhysicsWorld::sync_out() {
    for (auto& bp : bodies_) {
        BodyProxy& b = *bp;
        if (b.kinematic || !b.body->isActive()) {
            // Kinematic riders already follow; children revisions may have moved
            // with the body's own transform (set by its owner).
            continue;
        }
        const btTransform& t = b.body->getWorldTransform();
        b.rigidbody->transform().set_position_and_rotation(from_bt(t.getOrigin()),
                                                           from_bt(t.getRotation()));
        record_revisions(b);
    }
}

void PhysicsWorld::watch_while_asleep(BodyProxy& b, bool asleep) {
    if (asleep == !b.watched.empty()) return;
    if (!asleep) {
        for (const Ref<GameObject>& o : b.watched)
            if (GameObject* g = o.get()) g->transform().watch(-1);
        b.watched.clear();
        return;
    }
    b.watched.emplace_back(&b.rigidbody->game_object());
    for (ColliderProxy* c : b.children)
        b.watched.emplace_back(&c->collider->game_object());
    for (ColliderProxy* c : b.riders)
        b.watched.emplace_back(&c->collider->game_object());
    for (const Ref<GameObject>& o : b.watched)
        o->transform().watch(1);
}

void PhysicsWorld::fixed_step(float dt) {
    check_changes();
    sync_in(dt);
    bt_->dispatcher.box_trigger_overlaps.clear();
    bt_->world.stepSimulation(dt, 0, dt);
    ++steps_;
    sync_out();
    // Bodies that fell asleep in this step are watched from now on; woken ones
    // no longer (and follow their transforms every step again).
    for (auto& bp : bodies_) {
        BodyProxy& b = *bp;
        watch_while_asleep(b,
                           b.built && b.in_world && !b.kinematic && b.body && !b.body->isActive());
    }
    collect_pairs();
    dispatch();
}

// --- events --------------------------------------------------------------------

namespace {

ColliderProxy* collider_at(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == detail::kUserCollider)
        return static_cast<ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() == detail::kUserBody) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        if (index >= 0 && static_cast<std::size_t>(index) < b->children.size())
            return b->children[static_cast<std::size_t>(index)];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

// Velocities from before the solver acted: what the contact was made with.
Vec3 velocity_at(const btCollisionObject* o, const btVector3& point) {
    if (o->getUserIndex() != detail::kUserBody) return Vec3(0.0f);
    const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
    const btVector3 r = point - b->body->getCenterOfMassPosition();
    return from_bt(b->velocity_before + b->angular_before.cross(r));
}

// Neither object moves or is moved in this step: both solid (a trigger pair's
// bounds are checked each step), asleep or static, and a body went into the
// step without velocity (one put to sleep has its last small velocity cleared
// a step later; a touch holds the velocities).
bool still(const btCollisionObject* o) {
    if (o->isActive() || !o->hasContactResponse()) return false;
    if (o->getUserIndex() != detail::kUserBody) return true;
    const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
    return b->velocity_before.isZero() && b->angular_before.isZero();
}

}  // namespace

// The touch one manifold stands for, false when it stands for none.
bool PhysicsWorld::touch_of(const btPersistentManifold& m, Touch& touch) const {
    const int count = m.getNumContacts();
    if (count == 0) return false;
    int best = 0;
    for (int j = 1; j < count; ++j) {
        if (m.getContactPoint(j).getDistance() < m.getContactPoint(best).getDistance()) best = j;
    }
    const btManifoldPoint& pt = m.getContactPoint(best);
    ColliderProxy* a = collider_at(m.getBody0(), pt.m_index0);
    ColliderProxy* b = collider_at(m.getBody1(), pt.m_index1);
    if (!a || !b || a == b) return false;
    if (a->body && a->body == b->body) return false;  // a body never meets itself
    const bool trigger = a->trigger || b->trigger;
    if (trigger && pt.getDistance() > 0.0f) return false;  // near, but not overlapping
    // The pair cache drops separated pairs lazily and a stale manifold can
    // keep an old point: overlapping shapes have overlapping bounds.
    if (trigger && !bounds_overlap(*m.getBody0(), *m.getBody1())) return false;
    touch.key = pair_key(a->id, b->id);
    touch.trigger = trigger;
    touch.point = from_bt(pt.getPositionWorldOnB());
    Vec3 normal = from_bt(pt.m_normalWorldOnB);
    Vec3 va = velocity_at(m.getBody0(), pt.getPositionWorldOnA());
    Vec3 vb = velocity_at(m.getBody1(), pt.getPositionWorldOnB());
    if (a->id > b->id) {
        std::swap(a, b);
        std::swap(va, vb);
        normal = -normal;
    }
    touch.a = a;
    touch.b = b;
    touch.normal_on_b = normal;
    touch.velocity_a = va;
    touch.velocity_b = vb;
    return true;
}

void PhysicsWorld::collect_pairs() {
    std::swap(touches_, last_touches_);
    touches_.clear();
    const bool memo_holds = memo_layout_ == layout_revision_ && !watched_moved_;
    memo_layout_ = layout_revision_;
    btCollisionDispatcher& d = bt_->dispatcher;
    const int n = d.getNumManifolds();
    manifold_memo_.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        ManifoldMemo& memo = manifold_memo_[static_cast<std::size_t>(i)];
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        const bool resting = still(oa) && still(ob);
        if (memo_holds && resting && memo.at_rest && memo.manifold == m && memo.a == oa &&
            memo.b == ob) {
            if (memo.touch >= 0) {
                touches_.push_back(last_touches_[static_cast<std::size_t>(memo.touch)]);
                memo.touch = static_cast<std::int32_t>(touches_.size() - 1);
            }
            continue;
        }
        memo.manifold = m;
        memo.a = oa;
        memo.b = ob;
        memo.at_rest = resting;
        Touch touch;
        memo.touch = -1;
        if (!touch_of(*m, touch)) continue;
        memo.touch = static_cast<std::int32_t>(touches_.size());
        touches_.push_back(touch);
    }
    for (const auto& [oa, ob] : bt_->dispatcher.box_trigger_overlaps) {
        ColliderProxy* a = collider_at(oa, -1);
        ColliderProxy* b = collider_at(ob, -1);
        if (!a || !b || a == b || (a->body && a->body == b->body)) continue;
        if (a->id > b->id) std::swap(a, b);
        Touch touch;  // a trigger is told no point, normal or velocity
        touch.key = pair_key(a->id, b->id);
        touch.trigger = true;
        touch.a = a;
        touch.b = b;
        touches_.push_back(touch);
    }
    // Manifolds keep their order from step to step unless some were made or
    // freed: then the order by key (the first touch of each pair) is made anew.
    const std::size_t found = touches_.size();
    bool same = found == touch_keys_.size();
    for (std::size_t i = 0; same && i < found; ++i)
        same = touches_[i].key == touch_keys_[i];
    if (same) return;
    touch_keys_.resize(found);
    touch_order_.resize(found);
    for (std::size_t i = 0; i < found; ++i) {
        touch_keys_[i] = touches_[i].key;
        touch_order_[i] = static_cast<std::uint32_t>(i);
    }
    std::stable_sort(
        touch_order_.begin(), touch_order_.end(),
        [&](std::uint32_t x, std::uint32_t y) { return touch_keys_[x] < touch_keys_[y]; });
    touch_order_.erase(std::unique(touch_order_.begin(), touch_order_.end(),
                                   [&](std::uint32_t x, std::uint32_t y) {
                                       return touch_keys_[x] == touch_keys_[y];
                                   }),
                       touch_order_.end());
}

// The body a collider belongs to, from the world's records while it is in the
// world (a static one has none), else from its parents.
static Rigidbody* body_of_registered(const Collider& c, const ColliderProxy* p) {
    if (p) return p->body ? p->body->rigidbody : nullptr;
    return c.attached_rigidbody();
}

void PhysicsWorld::dispatch() {
    // This step's pairs against the last step's, both in key order: pairs
    // touching in both carry on with this step's contact data (an end is told
    // with the data of the last step its pair touched).
    auto update = [](Pair& p, const Touch& t) {
        p.trigger = t.trigger;
        p.point = t.point;
        p.normal_on_b = t.normal_on_b;
        p.velocity_a = t.velocity_a;
        p.velocity_b = t.velocity_b;
    };
    std::vector<Pair> ended;
    std::vector<std::size_t> started;  // indices into pairs_
    // Most steps the same pairs touch as in the last: they are updated where
    // they are.
    bool same = touch_order_.size() == pairs_.size();
    for (std::size_t k = 0; same && k < pairs_.size(); ++k)
        same = pairs_[k].key == touches_[touch_order_[k]].key;
    if (same) {
        for (std::size_t k = 0; k < pairs_.size(); ++k)
            update(pairs_[k], touches_[touch_order_[k]]);
    } else {
        std::vector<Pair> previous = std::move(pairs_);
        pairs_ = std::move(spare_pairs_);
        pairs_.clear();
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < previous.size() || j < touch_order_.size()) {
            const Touch* t = j < touch_order_.size() ? &touches_[touch_order_[j]] : nullptr;
            if (!t || (i < previous.size() && previous[i].key < t->key)) {
                ended.push_back(std::move(previous[i++]));
            } else if (i == previous.size() || t->key < previous[i].key) {
                Pair p;
                p.key = t->key;
                p.a.reset(t->a->collider);
                p.b.reset(t->b->collider);
                update(p, *t);
                started.push_back(pairs_.size());
                pairs_.push_back(std::move(p));
                ++j;
            } else {
                update(previous[i], *t);
                pairs_.push_back(std::move(previous[i++]));
                ++j;
            }
        }
        previous.clear();
        spare_pairs_ = std::move(previous);
    }

    std::vector<Event> events = std::move(events_);
    events.clear();
    for (Pair& p : owed_exits_)
        events.push_back(
            {p.trigger ? EventKind::TriggerExit : EventKind::ContactEnd, std::move(p)});
    owed_exits_.clear();
    for (Pair& p : ended)
        if (p.trigger) events.push_back({EventKind::TriggerExit, std::move(p)});
    for (std::size_t k : started)
        if (pairs_[k].trigger) events.push_back({EventKind::TriggerEnter, pairs_[k]});
    for (const Pair& p : pairs_)
        if (p.trigger) events.push_back({EventKind::TriggerStay, p});
    for (Pair& p : ended)
        if (!p.trigger) events.push_back({EventKind::ContactEnd, std::move(p)});
    for (std::size_t k : started)
        if (!pairs_[k].trigger) events.push_back({EventKind::ContactStart, pairs_[k]});

    std::vector<Ref<Component>> listeners;
    for (const Event& ev : events) {
        Collider* a = ev.pair.a.get();
        Collider* b = ev.pair.b.get();
        if (!a || !b) continue;  // destroyed: nothing is said
        const bool closing = ev.kind == EventKind::TriggerExit || ev.kind == EventKind::ContactEnd;
        if (!closing && (!a->is_active_and_enabled() || !b->is_active_and_enabled()))
            continue;  // switched off by an earlier handler; its exit comes next step
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            if (!self->alive() || !other->alive()) break;
            Collision contact;
            if (ev.kind == EventKind::ContactStart || ev.kind == EventKind::ContactEnd) {
                contact.collider = other;
                contact.rigidbody = body_of_registered(*other, other->proxy_);
                contact.game_object = &other->game_object();
                contact.point = ev.pair.point;
                contact.normal = side == 0 ? ev.pair.normal_on_b : -ev.pair.normal_on_b;
                contact.relative_velocity = side == 0 ? ev.pair.velocity_a - ev.pair.velocity_b
                                                      : ev.pair.velocity_b - ev.pair.velocity_a;
            }
            // Its own object hears, and its body's object when that is another.
            GameObject* targets[2] = {&self->game_object(), nullptr};
            if (Rigidbody* rb = body_of_registered(*self, self->proxy_)) {
                if (&rb->game_object() != targets[0]) targets[1] = &rb->game_object();
            }
            listeners.clear();
            for (GameObject* o : targets) {
                if (!o || !o->active_in_hierarchy()) continue;
                for (auto& c : o->components())
                    listeners.emplace_back(c.get());
            }
            Ref<Collider> other_ref(other);
            for (auto& l : listeners) {
                Component* c = l.get();
                if (!c || !c->is_active_and_enabled() || !other_ref) continue;
                switch (ev.kind) {
                    case EventKind::TriggerEnter:
                        c->on_trigger_enter(*other);
                        break;
                    case EventKind::TriggerStay:
                        c->on_trigger_stay(*other);
                        break;
                    case EventKind::TriggerExit:
                        c->on_trigger_exit(*other);
                        break;
                    case EventKind::ContactStart:
                        c->on_contact_start(contact);
                        break;
                    case EventKind::ContactEnd:
                        c->on_contact_end(contact);
                        break;
                }
            }
        }
    }
    events.clear();
    events_ = std::move(events);
}

// --- queries -------------------------------------------------------------------

namespace {

// Which of the world's objects a query may hit: solid ones (and triggers when
// asked), never the ignored body's own colliders, no body at all when only the
// static world is asked for.
bool query_may_hit(const btBroadphaseProxy* proxy, const RaycastOptions& options,
                   const void* ignore) {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!options.hit_triggers && !obj->hasContactResponse()) return false;
    const bool body = obj->getUserIndex() == detail::kUserBody;
    if (body && (options.static_only || (ignore && obj->getUserPointer() == ignore))) return false;
    return true;
}

// The collider and body a query hit; `child` is the compound child's index (a
// body's colliders are children of its compound), or -1.
RaycastHit hit_on(const btCollisionObject* o, int child) {
    RaycastHit hit;
    if (o->getUserIndex() == detail::kUserCollider) {
        hit.collider = static_cast<ColliderProxy*>(o->getUserPointer())->collider;
    } else if (o->getUserIndex() == detail::kUserBody) {
        auto* b = static_cast<BodyProxy*>(o->getUserPointer());
        hit.rigidbody = b->rigidbody;
        if (child >= 0 && static_cast<std::size_t>(child) < b->children.size())
            hit.collider = b->children[static_cast<std::size_t>(child)]->collider;
        else if (!b->children.empty())
            hit.collider = b->children[0]->collider;
    }
    return hit;
}

}  // namespace
namespace detail {

bool boxes_overlap(const btTransform& a, const btVector3& ha, const btTransform& b,
                   const btVector3& hb) {
    // In a's frame: r[i][j] is a's axis i against b's axis j, t the centres' offset.
    constexpr btScalar kParallel = 1e-6f;  // keeps the crossings of parallel edges sound
    btScalar r[3][3];
    btScalar abs_r[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.getBasis().getColumn(i).dot(b.getBasis().getColumn(j));
            abs_r[i][j] = std::abs(r[i][j]) + kParallel;
        }
    }
    const btVector3 d = b.getOrigin() - a.getOrigin();
    const btScalar t[3] = {d.dot(a.getBasis().getColumn(0)), d.dot(a.getBasis().getColumn(1)),
                           d.dot(a.getBasis().getColumn(2))};
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = hb[0] * abs_r[i][0] + hb[1] * abs_r[i][1] + hb[2] * abs_r[i][2];
        if (std::abs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ha[0] * abs_r[0][j] + ha[1] * abs_r[1][j] + ha[2] * abs_r[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * abs_r[i2][j] + ha[i2] * abs_r[i1][j];
            const btScalar rb = hb[j1] * abs_r[i][j2] + hb[j2] * abs_r[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool ray_meets_box(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                   const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btTransform inv = pose.inverse();
    const btVector3 a = inv * from;
    const btVector3 d = inv * to - a;
    const btVector3 half = box.getHalfExtentsWithMargin();
    btScalar enter = 0.0f, leave = 1.0f;
    int axis = -1;
    btScalar side = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (std::abs(a[i]) > half[i]) return false;  // parallel to and outside the slab
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i];
        btScalar t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = d[i] > 0.0f ? -1.0f : 1.0f;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // starts inside: a ray meets surfaces from outside
    btVector3 local(0, 0, 0);
    local[axis] = side;
    normal = pose.getBasis() * local;
    fraction = enter;
    return true;
}

}  // namespace detail

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                const RaycastOptions& options) {
    refresh();
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !(max_distance > 0.0f) || !std::isfinite(max_distance))
        return std::nullopt;
    const Vec3 dir = direction / len;
    const btVector3 from = to_bt(origin);
    const btVector3 to = to_bt(origin + dir * max_distance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& f, const btVector3& t, const RaycastOptions& o, const void* skip)
            : ClosestRayResultCallback(f, t), options(o), ignore(skip) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ClosestRayResultCallback::needsCollision(proxy) &&
                   query_may_hit(proxy, options, ignore);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                 bool normal_in_world) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
        }
        const RaycastOptions& options;
        const void* ignore;
        int child = -1;
    };
    const void* skip = options.ignore ? static_cast<const void*>(options.ignore->proxy_) : nullptr;
    Callback cb(from, to, options, skip);
    // Bullet's ray tests against convex shapes (sub-simplex or GJK casts) miss
    // long thin boxes (a wall or a rail some hundreds of metres long) now and
    // then, so boxes are met exactly here and the rest goes to Bullet.
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    struct Candidates : btBroadphaseRayCallback {
        std::vector<const btBroadphaseProxy*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            found.push_back(proxy);
            return true;
        }
    } candidates;
    for (int i = 0; i < 3; ++i) {
        const float d = dir[i];
        candidates.m_rayDirectionInverse[i] = d == 0.0f ? BT_LARGE_FLOAT : 1.0f / d;
        candidates.m_signs[i] = candidates.m_rayDirectionInverse[i] < 0.0f;
    }
    candidates.m_lambda_max = max_distance;
    bt_->world.getBroadphase()->rayTest(from, to, candidates);
    btTransform from_t = btTransform::getIdentity(), to_t = btTransform::getIdentity();
    from_t.setOrigin(from);
    to_t.setOrigin(to);
    for (const btBroadphaseProxy* proxy : candidates.found) {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) continue;
        const btCollisionShape* shape = obj->getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::rayTestSingle(from_t, to_t, obj, shape, obj->getWorldTransform(), cb);
            continue;
        }
        btScalar fraction = 0.0f;
        btVector3 normal;
        if (detail::ray_meets_box(static_cast<const btBoxShape&>(*shape), obj->getWorldTransform(),
                                  from, to, fraction, normal) &&
            fraction < cb.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult r(obj, nullptr, normal, fraction);
            cb.addSingleResult(r, true);
        }
    }
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit = hit_on(cb.m_collisionObject, cb.child);
    if (hit.collider && !hit.rigidbody) hit.rigidbody = body_of(*hit.collider);
    hit.point = from_bt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(from_bt(cb.m_hitNormalWorld));
    hit.distance = static_cast<float>(cb.m_closestHitFraction) * max_distance;
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                                    float max_distance,
                                                    const RaycastOptions& options) {
    refresh();
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !(max_distance > 0.0f) || !std::isfinite(max_distance) ||
        !(radius > 0.0f) || !std::isfinite(radius))
        return std::nullopt;
    const Vec3 dir = direction / len;
    const btTransform from(btQuaternion::getIdentity(), to_bt(origin));
    const btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * max_distance));

    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        Callback(const btVector3& f, const btVector3& t, const RaycastOptions& o, const void* skip)
            : ClosestConvexResultCallback(f, t), options(o), ignore(skip) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ClosestConvexResultCallback::needsCollision(proxy) &&
                   query_may_hit(proxy, options, ignore);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                                 bool normal_in_world) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
        }
        const RaycastOptions& options;
        const void* ignore;
        int child = -1;
    };
    const void* skip = options.ignore ? static_cast<const void*>(options.ignore->proxy_) : nullptr;
    Callback cb(from.getOrigin(), to.getOrigin(), options, skip);
    btSphereShape sphere(radius);
    bt_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit() || !cb.m_hitCollisionObject) return std::nullopt;
    RaycastHit hit = hit_on(cb.m_hitCollisionObject, cb.child);
    if (hit.collider && !hit.rigidbody) hit.rigidbody = body_of(*hit.collider);
    hit.point = from_bt(cb.m_hitPointWorld);
    const Vec3 n = from_bt(cb.m_hitNormalWorld);
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : -dir;
    hit.distance = static_cast<float>(cb.m_closestHitFraction) * max_distance;
    return hit;
}

}  // namespace engine
