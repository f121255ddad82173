// One physics step of a city block: the player's car on raycast wheels, 40
// kinematic traffic cars moved every step, 200 static buildings and 100 trigger
// volumes at the crossings. BM_PhysicsWorldStep goes through PhysicsWorld (sync,
// step, pair tracking, callbacks); BM_BareBulletStep builds the same world
// straight on Bullet and only steps it. Each reports the median step in
// microseconds as the counter median_us (and the quickest as min_us).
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

constexpr float kDt = 0.02f;
constexpr int kTraffic = 40;
constexpr int kColumns = 10;  // buildings along x
constexpr int kRows = 20;     // buildings along z
constexpr float kBlock = 20.0f;
constexpr float kTrafficSpeed = 10.0f;  // m/s

// Traffic car i drives along x on the street between rows, wrapping round.
engine::Vec3 traffic_position(int i, int step) {
    const int lane = i % kRows;
    const float start = static_cast<float>(i / kRows) * 0.5f * kBlock * kColumns;
    float x = start + kTrafficSpeed * kDt * static_cast<float>(step);
    x = std::fmod(x, kBlock * kColumns);
    return engine::Vec3(x, 0.75f, kBlock * static_cast<float>(lane) + 0.5f * kBlock);
}
engine::Vec3 building_position(int i) {
    return engine::Vec3(kBlock * static_cast<float>(i % kColumns), 5.0f,
                        kBlock * static_cast<float>(i / kColumns));
}
engine::Vec3 volume_position(int i) {
    return engine::Vec3(kBlock * static_cast<float>(i % kColumns) + 0.5f * kBlock, 1.5f,
                        kBlock * static_cast<float>(i / kColumns) + 0.5f * kBlock);
}
constexpr float kPlayerLaneX = 0.5f * kBlock;
constexpr float kPlayerEndZ = kBlock * (kRows - 1);

class Counter : public engine::Component {
public:
    long* hits = nullptr;
    void on_trigger_enter(engine::Collider&) override { ++*hits; }
    void on_trigger_stay(engine::Collider&) override { ++*hits; }
    void on_trigger_exit(engine::Collider&) override { ++*hits; }
};

class NullClock final : public engine::Clock {
public:
    double now() override { return 0.0; }
    std::chrono::system_clock::time_point wall_now() override { return {}; }
};

// The quickest step: the least disturbed by other work on a shared machine.
double min_us(const std::vector<double>& samples) {
    return samples.empty() ? 0.0 : *std::min_element(samples.begin(), samples.end());
}

double median_us(std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

void BM_PhysicsWorldStep(benchmark::State& state) {
    NullClock clock;
    engine::Engine eng({&clock});
    eng.build_list().push_back({"City", [](engine::Scene&, std::string&) { return true; }});
    eng.load_scene_now(0);
    engine::PhysicsWorld physics(eng);
    long hits = 0;

    eng.create_object("Road").add_component<engine::PlaneCollider>();
    for (int i = 0; i < kColumns * kRows; ++i) {
        engine::GameObject& b = eng.create_object("Building");
        b.transform().set_position(building_position(i));
        b.add_component<engine::BoxCollider>().size = engine::Vec3(12.0f, 10.0f, 12.0f);
    }
    for (int i = 0; i < 100; ++i) {
        engine::GameObject& v = eng.create_object("Stop");
        v.transform().set_position(volume_position(i));
        auto& box = v.add_component<engine::BoxCollider>();
        box.size = engine::Vec3(4.0f, 3.0f, 4.0f);
        box.is_trigger = true;
        v.add_component<Counter>().hits = &hits;
    }
    std::vector<engine::GameObject*> traffic;
    for (int i = 0; i < kTraffic; ++i) {
        engine::GameObject& t = eng.create_object("Traffic");
        t.transform().set_position(traffic_position(i, 0));
        t.transform().set_euler_angles(engine::Vec3(0.0f, 90.0f, 0.0f));
        t.add_component<engine::Rigidbody>().is_kinematic = true;
        t.add_component<engine::BoxCollider>().size = engine::Vec3(1.8f, 1.5f, 4.5f);
        traffic.push_back(&t);
    }
    engine::GameObject& car = eng.create_object("Player");
    car.transform().set_position(engine::Vec3(kPlayerLaneX, 0.65f, 0.0f));
    car.add_component<engine::Rigidbody>().mass = 1200.0f;
    engine::GameObject& chassis = eng.create_object("Chassis");
    chassis.transform().set_parent(&car.transform(), false);
    engine::GameObject& park = eng.create_object("Park");
    park.transform().set_parent(&chassis.transform(), false);
    auto& body_box = park.add_component<engine::BoxCollider>();
    body_box.size = engine::Vec3(1.8f, 1.3f, 4.5f);
    body_box.center = engine::Vec3(0.0f, 0.25f, 0.0f);
    auto& controller = car.add_component<engine::CarController>();
    controller.can_control = true;
    controller.pedal_throttle = 0.6f;

    int step = 0;
    auto one_step = [&] {
        ++step;
        for (int i = 0; i < kTraffic; ++i)
            traffic[static_cast<std::size_t>(i)]->transform().set_position(
                traffic_position(i, step));
        if (car.transform().position().z > kPlayerEndZ)
            car.transform().set_position(engine::Vec3(kPlayerLaneX, 0.65f, 0.0f));
        controller.on_fixed_update();
        physics.fixed_step(kDt);
    };
    for (int i = 0; i < 50; ++i)
        one_step();

    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        one_step();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.counters["median_us"] = median_us(samples);
    state.counters["min_us"] = min_us(samples);
    state.counters["events_per_step"] =
        static_cast<double>(hits) / static_cast<double>(std::max(1, step));
    state.counters["bodies"] = static_cast<double>(physics.body_count());
    state.counters["colliders"] = static_cast<double>(physics.collider_count());
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same world written directly on Bullet, with the same broadphase groups.
void BM_BareBulletStep(benchmark::State& state) {
    enum : int { kDyn = 1, kKin = 2, kStatic = 4, kTrig = 8 };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet tuned as PhysicsWorld tunes it.
    world.setForceUpdateAllAabbs(false);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    auto add_static = [&](btCollisionShape* shape, const btVector3& at, int group, int mask,
                          bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(o.get(), group, mask);
        objects.push_back(std::move(o));
    };
    shapes.push_back(std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f));
    add_static(shapes.back().get(), btVector3(0, 0, 0), kStatic, kDyn | kTrig, false);
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(6, 5, 6)));
    btCollisionShape* building = shapes.back().get();
    for (int i = 0; i < kColumns * kRows; ++i) {
        const engine::Vec3 p = building_position(i);
        add_static(building, btVector3(p.x, p.y, p.z), kStatic, kDyn, false);
    }
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(2, 1.5f, 2)));
    btCollisionShape* volume = shapes.back().get();
    for (int i = 0; i < 100; ++i) {
        const engine::Vec3 p = volume_position(i);
        add_static(volume, btVector3(p.x, p.y, p.z), kTrig, kDyn | kKin, true);
    }
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.75f, 2.25f)));
    btCollisionShape* traffic_box = shapes.back().get();
    std::vector<btRigidBody*> traffic;
    const btQuaternion side(btVector3(0, 1, 0), SIMD_HALF_PI);
    for (int i = 0; i < kTraffic; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, traffic_box);
        auto b = std::make_unique<btRigidBody>(info);
        const engine::Vec3 p = traffic_position(i, 0);
        b->setWorldTransform(btTransform(side, btVector3(p.x, p.y, p.z)));
        b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b.get(), kKin, kDyn | kTrig);
        traffic.push_back(b.get());
        bodies.push_back(std::move(b));
    }
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.65f, 2.25f)));
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.25f, 0)),
                            shapes.back().get());
    btVector3 inertia;
    compound->calculateLocalInertia(1200.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1200.0f, nullptr, compound.get(), inertia);
    auto chassis = std::make_unique<btRigidBody>(info);
    chassis->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(kPlayerLaneX, 0.65f, 0.0f)));
    chassis->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(chassis.get(), kDyn, kDyn | kKin | kStatic | kTrig);

    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = 30.0f;
    tuning.m_frictionSlip = 1.6f;
    btRaycastVehicle vehicle(tuning, chassis.get(), &raycaster);
    vehicle.setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0) ? -0.78f : 0.78f;
        const float z = i < 2 ? 1.35f : -1.35f;
        vehicle.addWheel(btVector3(x, 0, z), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.35f, 0.35f,
                         tuning, i < 2);
    }
    world.addAction(&vehicle);

    int step = 0;
    auto one_step = [&] {
        ++step;
        for (int i = 0; i < kTraffic; ++i) {
            const engine::Vec3 p = traffic_position(i, step);
            const btTransform t(side, btVector3(p.x, p.y, p.z));
            traffic[static_cast<std::size_t>(i)]->setWorldTransform(t);
            traffic[static_cast<std::size_t>(i)]->setInterpolationWorldTransform(t);
        }
        if (chassis->getWorldTransform().getOrigin().z() > kPlayerEndZ)
            chassis->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(kPlayerLaneX, 0.65f, 0.0f)));
        for (int w = 0; w < 4; ++w)
            vehicle.applyEngineForce(900.0f, w);
        world.stepSimulation(kDt, 0, kDt);
    };
    for (int i = 0; i < 50; ++i)
        one_step();

    std::vector<double> samples;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        one_step();
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.counters["median_us"] = median_us(samples);
    state.counters["min_us"] = min_us(samples);
    world.removeAction(&vehicle);
    world.removeRigidBody(chassis.get());
    for (auto& b : bodies)
        world.removeRigidBody(b.get());
    for (auto& o : objects)
        world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
