// One physics step of a city block: the player's car on raycast wheels, 40
// kinematic traffic cars moved every step, 200 static buildings and 100 trigger
// volumes at the crossings. BM_PhysicsWorldStep goes through PhysicsWorld (sync,
// step, pair tracking, callbacks); BM_BareBulletStep builds the same world
// straight on Bullet and only steps it; BM_SideBySide steps both in turn and
// reports the ratio of their medians. Per-step medians and minima are the
// counters *median_us and min_us, in microseconds.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/vehicle/car_controller.hpp"

namespace {

// Step length in seconds for both cities. With kTrafficSpeed it moves a traffic car 10 * 0.02 =
// 0.2 m per step.
constexpr float kDt = 0.02f;
constexpr int kTraffic = 40;
constexpr int kColumns = 10;  // buildings along x
constexpr int kRows = 20;     // buildings along z
constexpr float kBlock = 20.0f;
constexpr float kTrafficSpeed = 10.0f;  // m/s

// Traffic car i drives along x on the street between rows, wrapping round.
engine::Vec3 traffic_position(int i, int step) {
    // Twenty streets share the 40 cars, so cars i and i + 20 drive on the same street, 100 m
    // apart. Car 25 at step 600 has lane 5 and start 100, so x = 100 + 120 = 220, which wraps to
    // 20, and z = 110.
    const int lane = i % kRows;
    const float start = static_cast<float>(i / kRows) * 0.5f * kBlock * kColumns;
    float x = start + kTrafficSpeed * kDt * static_cast<float>(step);
    x = std::fmod(x, kBlock * kColumns);
    return engine::Vec3(x, 0.75f, kBlock * static_cast<float>(lane) + 0.5f * kBlock);
}
// Fills the grid row by row: building 37 is column 7, row 3, at x = 140, z = 60. The centre height
// of 5 is half the 10 m box, so it stands on the road plane.
engine::Vec3 building_position(int i) {
    return engine::Vec3(kBlock * static_cast<float>(i % kColumns), 5.0f,
                        kBlock * static_cast<float>(i / kColumns));
}
// Half a block off the building grid in x and z, which puts a volume on both the traffic's street
// and, in column 0, the player's lane at x = 10. The 100 volumes in use fill rows 0 to 9 of the
// 20.
engine::Vec3 volume_position(int i) {
    return engine::Vec3(kBlock * static_cast<float>(i % kColumns) + 0.5f * kBlock, 1.5f,
                        kBlock * static_cast<float>(i / kColumns) + 0.5f * kBlock);
}
// The player drives along +z midway between building columns 0 and 1. Their 12 m boxes end at x =
// 6 and begin at x = 14, leaving 8 m of street.
constexpr float kPlayerLaneX = 0.5f * kBlock;
constexpr float kPlayerEndZ = kBlock * (kRows - 1);

class Counter : public engine::Component {
public:
    // Must be set before the first physics step, since the callbacks dereference it unchecked. The
    // volumes share one total, with enter, stay and exit events counted alike.
    long* hits = nullptr;
    void on_trigger_enter(engine::Collider&) override { ++*hits; }
    void on_trigger_stay(engine::Collider&) override { ++*hits; }
    void on_trigger_exit(engine::Collider&) override { ++*hits; }
};

// Holds the engine's clock at zero; the physics step takes its length from kDt instead.
class NullClock final : public engine::Clock {
public:
    double now() override { return 0.0; }
    std::chrono::system_clock::time_point wall_now() override { return {}; }
};

// The quickest step: the least disturbed by other work on a shared machine.
double min_us(const std::vector<double>& samples) {
    return samples.empty() ? 0.0 : *std::min_element(samples.begin(), samples.end());
}

// Reorders the caller's samples in place, which is why the reference is not const. An even count
// gives the upper of the two middle values: with 4 samples, index 2, the third smallest.
double median_us(std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// The city through PhysicsWorld, with a CarController on the player's car.
class EngineCity {
public:
    EngineCity() {
        // The scene loader adds nothing and reports success. The entry must be in the list before
        // scene 0 is loaded, and the objects are then created directly below.
        eng_.build_list().push_back({"City", [](engine::Scene&, std::string&) { return true; }});
        eng_.load_scene_now(0);
        physics_ = std::make_unique<engine::PhysicsWorld>(eng_);
        eng_.create_object("Road").add_component<engine::PlaneCollider>();
        for (int i = 0; i < kColumns * kRows; ++i) {
            engine::GameObject& b = eng_.create_object("Building");
            b.transform().set_position(building_position(i));
            b.add_component<engine::BoxCollider>().size = engine::Vec3(12.0f, 10.0f, 12.0f);
        }
        for (int i = 0; i < 100; ++i) {
            engine::GameObject& v = eng_.create_object("Stop");
            v.transform().set_position(volume_position(i));
            auto& box = v.add_component<engine::BoxCollider>();
            box.size = engine::Vec3(4.0f, 3.0f, 4.0f);
            box.is_trigger = true;
            v.add_component<Counter>().hits = &hits_;
        }
        for (int i = 0; i < kTraffic; ++i) {
            engine::GameObject& t = eng_.create_object("Traffic");
            t.transform().set_position(traffic_position(i, 0));
            // The box is 4.5 m long in its own z, so a quarter turn about y lays it along x, the
            // way the traffic drives. BareCity does the same with side_.
            t.transform().set_euler_angles(engine::Vec3(0.0f, 90.0f, 0.0f));
            t.add_component<engine::Rigidbody>().is_kinematic = true;
            t.add_component<engine::BoxCollider>().size = engine::Vec3(1.8f, 1.5f, 4.5f);
            traffic_.push_back(&t);
        }
        car_ = &eng_.create_object("Player");
        car_->transform().set_position(engine::Vec3(kPlayerLaneX, 0.65f, 0.0f));
        car_->add_component<engine::Rigidbody>().mass = 1200.0f;
        // The car's box hangs two objects below its Rigidbody. BareCity's counterpart is a
        // compound shape whose one child has the same 0.25 m offset.
        engine::GameObject& chassis = eng_.create_object("Chassis");
        chassis.transform().set_parent(&car_->transform(), false);
        engine::GameObject& park = eng_.create_object("Park");
        park.transform().set_parent(&chassis.transform(), false);
        auto& body_box = park.add_component<engine::BoxCollider>();
        body_box.size = engine::Vec3(1.8f, 1.3f, 4.5f);
        // With the car at y = 0.65 the box centre is at 0.9 and its underside at 0.9 - 0.65 =
        // 0.25, so the chassis starts clear of the road and the wheels can carry it.
        body_box.center = engine::Vec3(0.0f, 0.25f, 0.0f);
        controller_ = &car_->add_component<engine::CarController>();
        controller_->can_control = true;
        controller_->pedal_throttle = 0.6f;
        // One simulated second (50 * 0.02) before any timing, so the first samples are not those
        // of a car just dropped into place. These steps also count in steps_ and hits_.
        for (int i = 0; i < 50; ++i)
            step();
    }

    // What the game does each physics step: traffic moved, the car's own
    // physics-step callback, then the world's step with its callbacks.
    void step() {
        // Counted before the traffic is placed: the constructor used step 0, so the first call
        // moves the cars on to step 1.
        ++steps_;
        for (int i = 0; i < kTraffic; ++i)
            traffic_[static_cast<std::size_t>(i)]->transform().set_position(
                traffic_position(i, steps_));
        if (car_->transform().position().z > kPlayerEndZ)
            car_->transform().set_position(engine::Vec3(kPlayerLaneX, 0.65f, 0.0f));
        controller_->on_fixed_update();
        physics_->fixed_step(kDt);
    }

    // An average over the city's whole life, warm-up included, not just the timed steps.
    double events_per_step() const {
        return static_cast<double>(hits_) / static_cast<double>(std::max(1, steps_));
    }
    const engine::PhysicsWorld& physics() const { return *physics_; }
    engine::PhysicsWorld& physics() { return *physics_; }

private:
    // Declaration order matters: eng_ is given a pointer to clock_ and physics_ a reference to
    // eng_, so they must be built in this order and destroyed in reverse.
    NullClock clock_;
    engine::Engine eng_{{&clock_}};
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::vector<engine::GameObject*> traffic_;
    engine::GameObject* car_ = nullptr;
    engine::CarController* controller_ = nullptr;
    // Written through the pointers held by the Counter components, so an EngineCity must stay at
    // one address while it is stepped.
    long hits_ = 0;
    int steps_ = 0;
};

// The same world written directly on Bullet, with the same broadphase groups.
class BareCity {
public:
    BareCity() {
        // Bullet tuned as PhysicsWorld tunes it: bounds updated only for what is
        // awake, and the broadphase's boxes around moving objects reaching a
        // half-extent ahead (so a traffic car is not re-inserted every step).
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
        broadphase_.m_prediction = 1.0f;
        shapes_.push_back(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f));
        add_static(shapes_.back().get(), btVector3(0, 0, 0), kStatic, kDyn | kTrig, false);
        // btBoxShape takes half extents: (6, 5, 6) is the 12 x 10 x 12 building of EngineCity. One
        // shape serves all 200 buildings, and the raw pointer stays good when shapes_ grows
        // because only the unique_ptrs move.
        shapes_.push_back(std::make_unique<btBoxShape>(btVector3(6, 5, 6)));
        btCollisionShape* building = shapes_.back().get();
        for (int i = 0; i < kColumns * kRows; ++i) {
            const engine::Vec3 p = building_position(i);
            add_static(building, btVector3(p.x, p.y, p.z), kStatic, kDyn, false);
        }
        shapes_.push_back(std::make_unique<btBoxShape>(btVector3(2, 1.5f, 2)));
        btCollisionShape* volume = shapes_.back().get();
        for (int i = 0; i < 100; ++i) {
            const engine::Vec3 p = volume_position(i);
            add_static(volume, btVector3(p.x, p.y, p.z), kTrig, kDyn | kKin, true);
        }
        shapes_.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.75f, 2.25f)));
        btCollisionShape* traffic_box = shapes_.back().get();
        for (int i = 0; i < kTraffic; ++i) {
            // Zero mass means Bullet never moves the body by forces. There is no motion state
            // either, so step() writes the world transform itself.
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, traffic_box);
            auto b = std::make_unique<btRigidBody>(info);
            const engine::Vec3 p = traffic_position(i, 0);
            b->setWorldTransform(btTransform(side_, btVector3(p.x, p.y, p.z)));
            b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Setting a transform does not wake a body, and bounds are refreshed only for active
            // ones. A traffic car that fell asleep would drive on with its broadphase box left
            // behind.
            b->setActivationState(DISABLE_DEACTIVATION);
            world_.addRigidBody(b.get(), kKin, kDyn | kTrig);
            traffic_.push_back(b.get());
            bodies_.push_back(std::move(b));
        }
        shapes_.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.65f, 2.25f)));
        // The child has to be in the compound before calculateLocalInertia below, which works from
        // the compound's bounds.
        compound_.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0)),
                                shapes_.back().get());
        btVector3 inertia;
        compound_.calculateLocalInertia(1200.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1200.0f, nullptr, &compound_, inertia);
        chassis_ = std::make_unique<btRigidBody>(info);
        chassis_->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(kPlayerLaneX, 0.65f, 0.0f)));
        chassis_->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(chassis_.get(), kDyn, kDyn | kKin | kStatic | kTrig);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 30.0f;
        tuning.m_frictionSlip = 1.6f;
        vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis_.get(), &raycaster_);
        // Axis indices for right, up and forward: x, y and z.
        vehicle_->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            const float x = (i % 2 == 0) ? -0.78f : 0.78f;
            const float z = i < 2 ? 1.35f : -1.35f;
            // Wheels 0 and 1 are the front pair, 2 and 3 the rear, with even numbers at negative
            // x. A wheel's ray reaches rest length plus radius, 0.35 + 0.35 = 0.70 m, from a mount
            // 0.65 m above the road, so the suspension starts 0.05 m compressed.
            vehicle_->addWheel(btVector3(x, 0, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.35f,
                               0.35f, tuning, i < 2);
        }
        // As an action the vehicle is updated inside stepSimulation, so its wheel rays and
        // suspension are part of the timed step.
        world_.addAction(vehicle_.get());
        for (int i = 0; i < 50; ++i)
            step();
    }

    // The world keeps raw pointers, and the bodies, objects and vehicle are declared after it, so
    // they are destroyed first. Taking them out here keeps the world's own destructor from
    // touching freed memory.
    ~BareCity() {
        world_.removeAction(vehicle_.get());
        world_.removeRigidBody(chassis_.get());
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        for (auto& o : objects_)
            world_.removeCollisionObject(o.get());
    }

    void step() {
        ++steps_;
        for (int i = 0; i < kTraffic; ++i) {
            const engine::Vec3 p = traffic_position(i, steps_);
            const btTransform t(side_, btVector3(p.x, p.y, p.z));
            traffic_[static_cast<std::size_t>(i)]->setWorldTransform(t);
        }
        // Only the transform is reset; the chassis keeps its velocity and drives on from the start
        // of the lane at speed.
        if (chassis_->getWorldTransform().getOrigin().z() > kPlayerEndZ)
            chassis_->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(kPlayerLaneX, 0.65f, 0.0f)));
        // Drives all four wheels: 4 * 900 = 3600 N on 1200 kg, nominally 3 m/s² while the tyres
        // grip.
        for (int w = 0; w < 4; ++w)
            vehicle_->applyEngineForce(900.0f, w);
        // Zero substeps makes Bullet take exactly one step of kDt per call. With a substep limit
        // it would accumulate time, and a sample could cover no step or several.
        world_.stepSimulation(kDt, 0, kDt);
    }

private:
    // One bit each, since they are combined into masks. Bullet pairs two objects only if each
    // one's mask holds the other's group: traffic and volumes name each other and are paired,
    // while traffic and buildings do not, which saves those pairs.
    enum : int { kDyn = 1, kKin = 2, kStatic = 4, kTrig = 8 };

    void add_static(btCollisionShape* shape, const btVector3& at, int group, int mask,
                    bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // A trigger still produces overlaps, but CF_NO_CONTACT_RESPONSE keeps the solver from
        // pushing anything out of it.
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // Asleep, the object is skipped when bounds are refreshed each step. Its bounds are
        // computed on insertion, so the transform has to be set before addCollisionObject.
        o->setActivationState(ISLAND_SLEEPING);
        world_.addCollisionObject(o.get(), group, mask);
        objects_.push_back(std::move(o));
    }

    // The same small pools as PhysicsWorld's (Bullet's default makes 4,096 of each).
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    // The world is built from pointers to the four members above it, so they must be declared
    // first and outlive it. Likewise shapes_ comes before the objects and bodies that use the
    // shapes.
    btDefaultCollisionConfiguration config_{pool_sizes()};
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btDefaultVehicleRaycaster raycaster_{&world_};
    btCompoundShape compound_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<btRigidBody*> traffic_;
    std::unique_ptr<btRigidBody> chassis_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    const btQuaternion side_{btVector3(0, 1, 0), SIMD_HALF_PI};
    int steps_ = 0;
};

// Works for any type with a step() method. Only that call lies between the two clock readings, so
// growing the sample vector is left out of the samples, though not out of the framework's own
// time.
template <class City>
double timed_step(City& city) {
    const auto t0 = std::chrono::steady_clock::now();
    city.step();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// The city is built and warmed up before the loop, outside the measured time. The framework may
// call this function several times to reach its minimum time, and each call starts with a new city
// and no samples.
void BM_PhysicsWorldStep(benchmark::State& state) {
    EngineCity city;
    std::vector<double> samples;
    for (auto _ : state)
        samples.push_back(timed_step(city));
    state.counters["median_us"] = median_us(samples);
    state.counters["min_us"] = min_us(samples);
    state.counters["events_per_step"] = city.events_per_step();
    state.counters["bodies"] = static_cast<double>(city.physics().body_count());
    state.counters["colliders"] = static_cast<double>(city.physics().collider_count());
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BareBulletStep(benchmark::State& state) {
    BareCity city;
    std::vector<double> samples;
    for (auto _ : state)
        samples.push_back(timed_step(city));
    state.counters["median_us"] = median_us(samples);
    state.counters["min_us"] = min_us(samples);
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A chase camera's or a content check's query: a ray at bonnet height across
// the block, alternating along and across the streets (buildings, traffic and
// the trigger volumes it skips in its way). Per ray, in microseconds.
void BM_Raycast(benchmark::State& state) {
    // The city is never stepped in the loop, so the rays meet a world frozen after its warm-up.
    EngineCity city;
    engine::PhysicsWorld& world = city.physics();
    long hits = 0;
    int k = 0;
    for (auto _ : state) {
        // Offsets run from 0 to 192 m in steps of 2. As 97 is odd, each offset comes up in both
        // directions over 194 rays: k = 5 casts along x at z = 10, and k = 102 casts along z at x
        // = 10.
        const float along = static_cast<float>(k % 97) * 2.0f;
        const bool across = k % 2 == 1;
        const engine::Vec3 from =
            across ? engine::Vec3(-5.0f, 0.8f, along) : engine::Vec3(along, 0.8f, -5.0f);
        const engine::Vec3 dir = across ? engine::Vec3(1, 0, 0) : engine::Vec3(0, 0, 1);
        hits += world.raycast(from, dir, 200.0f).has_value();
        ++k;
    }
    state.counters["hit_share"] = static_cast<double>(hits) / std::max(1, k);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Both worlds stepped in turn, so a busy machine slows both alike: the ratio of
// their medians is the cost of the engine layer.
void BM_SideBySide(benchmark::State& state) {
    EngineCity ours;
    BareCity bare;
    std::vector<double> a;
    std::vector<double> b;
    for (auto _ : state) {
        // Both cities have the same warm-up behind them and advance together, so their traffic is
        // at the same positions in each pair of samples. The framework's own time covers the two
        // steps together; the counters tell them apart.
        a.push_back(timed_step(ours));
        b.push_back(timed_step(bare));
    }
    const double ma = median_us(a);
    const double mb = median_us(b);
    state.counters["world_median_us"] = ma;
    state.counters["bare_median_us"] = mb;
    // Above 1 means the PhysicsWorld step is slower than bare Bullet, so 1.5 would be half as much
    // again. A bare median of zero reports 0 instead of dividing by it.
    state.counters["ratio"] = mb > 0.0 ? ma / mb : 0.0;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
