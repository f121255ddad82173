#pragma once
// The physics world: rigid bodies, colliders, trigger volumes and contacts on
// Bullet. One PhysicsWorld per Engine; it steps in the engine's fixed steps
// (0.02 s of scaled time) and, after each step, tells components what their
// colliders started, kept or stopped touching.
//
// What components hear, after every physics step, in this order:
//   1. exits owed by colliders disabled or deactivated since the last step,
//   2. trigger exits, 3. trigger enters, 4. trigger stays (every step a pair
//      overlaps, the step it entered included),
//   5. contact ends, 6. contact starts.
// A trigger pair is a trigger collider and any other collider whose shapes
// really overlap (not just their bounding boxes); at least one of the two must
// belong to a rigid body (dynamic or kinematic). A contact pair is two solid
// colliders touching, at least one of them on a dynamic body.
// Each event goes to the enabled components of both colliders' objects and, for
// a collider on a child of a rigid body, of that body's object too; each hears
// the OTHER collider. Inactive objects hear nothing.
// A collider that is disabled, or whose object is deactivated, while touching
// gets its pairs closed: the other side hears exit / contact end at the next
// step. A collider destroyed while touching closes its pairs silently: neither
// side hears anything (the destroyed side is gone by the next step).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/math/math.hpp"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionObject;
class btActionInterface;
class btPersistentManifold;

namespace engine {

class Collider;
class Rigidbody;

namespace detail {
struct ColliderProxy;
struct BodyProxy;
struct PhysicsInternals;
}  // namespace detail

// What a contact handler is told about the other side of the contact.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body, if any
    GameObject* game_object = nullptr;  // the other collider's object
    Vec3 point{0.0f};                   // world contact point (the deepest one)
    Vec3 normal{0.0f};                  // unit, pointing from the other side towards this one
    Vec3 relative_velocity{0.0f};       // this side's velocity minus the other's, at the point
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  // metres from the origin along the direction
};

struct RaycastOptions {
    bool hit_triggers = false;
    const Rigidbody* ignore = nullptr;  // skip this body's colliders (a car's own chassis)
    // Only colliders with no rigid body: what is built, not what moves or can be
    // knocked over.
    bool static_only = false;
};

class PhysicsWorld final : public System {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of `engine`, or nullptr when it has none.
    static PhysicsWorld* of(const Engine& engine);

    Engine& engine() const { return engine_; }
    Vec3 gravity() const { return gravity_; }
    void set_gravity(Vec3 g);

    // Closest hit along `direction` (need not be unit) within max_distance metres.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance,
                                      const RaycastOptions& options = {});
    // A sphere of `radius` metres swept from `origin` along `direction`: the first
    // thing it touches within max_distance metres. The hit's distance is how far
    // the sphere's centre travelled, its point where it touched. Start it clear of
    // everything: a shape the sphere already overlaps at the start may go unreported.
    std::optional<RaycastHit> sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                          float max_distance, const RaycastOptions& options = {});

    void fixed_step(float dt) override;

    // Counters for tests and the console.
    std::size_t body_count() const;
    std::size_t collider_count() const;
    std::int64_t steps() const { return steps_; }

    // For the vehicle module and benchmarks: Bullet itself. Changes made through
    // these must keep to what PhysicsWorld expects (no removing its objects).
    btDiscreteDynamicsWorld& bullet_world();
    // The Bullet body of `body` after bringing the world up to date, or nullptr
    // when it has none (disabled, or no world). `serial` changes each time the
    // Bullet body is made anew, so holders know to rebind.
    btRigidBody* bullet_body(Rigidbody& body, std::uint64_t* serial = nullptr);
    void add_action(btActionInterface& action);
    void remove_action(btActionInterface& action);
    // Brings Bullet objects up to date with components enabled, disabled or
    // changed since the last step (runs at the start of every step anyway).
    void refresh();

    // Bookkeeping called by the components.
    // owe_exits false: the component is going away; its pairs close silently.
    void collider_enabled(Collider& c);
    void collider_disabled(Collider& c, bool owe_exits = true);
    void body_enabled(Rigidbody& b);
    void body_disabled(Rigidbody& b);
    void body_impulse(Rigidbody& b, Vec3 linear, Vec3 angular);
    void body_set_velocity(Rigidbody& b, const Vec3* linear, const Vec3* angular);
    void body_wake(Rigidbody& b);

private:
    struct Pair;
    struct Touch;
    struct ManifoldMemo;
    struct Event;
    void build_collider(detail::ColliderProxy& p, detail::BodyProxy* owner);
    void teardown_collider(detail::ColliderProxy& p);
    void rebuild_body(detail::BodyProxy& b);
    void apply_body_settings(detail::BodyProxy& b, bool force);
    void sync_in(float dt);
    void sync_out();
    void record_revisions(detail::BodyProxy& b);
    void watch_while_asleep(detail::BodyProxy& b, bool asleep);
    void collect_pairs();
    bool touch_of(const btPersistentManifold& m, Touch& touch) const;
    void dispatch();
    void check_changes();
    void rebuild_edited_colliders();
    void follow_moved_statics();
    detail::BodyProxy* owner_of(const Collider& c) const;

    Engine& engine_;
    std::unique_ptr<detail::PhysicsInternals> bt_;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<std::unique_ptr<detail::ColliderProxy>> colliders_;
    std::vector<std::unique_ptr<detail::BodyProxy>> bodies_;
    std::vector<Pair> pairs_;       // open pairs, sorted by key
    std::vector<Pair> owed_exits_;  // closed by disable / deactivate
    // This step's touching pairs in the dispatcher's manifold order, the keys of
    // the last step's in that order, and the indices of its first touch of each
    // key in key order (sorted again only when the keys changed).
    std::vector<Touch> touches_;
    // The last step's touches and what each manifold gave then: a manifold
    // between two objects at rest gives the same again while no Bullet object
    // was added, removed or rebuilt (layout_revision_) and no watched one moved.
    std::vector<Touch> last_touches_;
    std::vector<ManifoldMemo> manifold_memo_;
    std::uint64_t layout_revision_ = 0;
    std::uint64_t memo_layout_ = ~std::uint64_t{0};
    std::vector<std::uint64_t> touch_keys_;
    std::vector<std::uint32_t> touch_order_;
    std::vector<Pair> spare_pairs_;  // the last step's pairs' storage, reused
    std::vector<Event> events_;      // storage for one step's events, reused
    std::uint32_t next_id_ = 1;
    std::uint64_t next_serial_ = 1;
    std::int64_t steps_ = 0;
    bool dirty_ = false;
    std::uint64_t seen_watched_moves_ = 0;
    std::uint64_t seen_authored_writes_ = ~std::uint64_t{0};  // authored_writes() at the last step
    bool watched_moved_ = true;  // in this step: a watched transform moved since the last  //
                                 // Transform::watched_moves() at the last step
};

}  // namespace engine
