// Engine core costs: per-frame dispatch against a plain loop, and waiting
// routines. Run: build/default/bench/core/bench_core
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace {

constexpr int kCount = 10000;

// The same small piece of work in both variants: integrate a position.
struct Mover : engine::Component {
    float x = 0, v = 1;
    void on_update() override {
        v = v * 0.999f + 0.001f;
        x += v * 0.016f;
    }
};

struct Setup {
    engine::ManualClock clock;
    engine::Engine eng{{&clock}};
    Setup() {
        eng.build_list().push_back({"Bench", [](engine::Scene&, std::string&) { return true; }});
        eng.load_scene_now(0);
    }
    void frame() {
        clock.advance(1.0 / 60.0);
        eng.frame();
    }
};

// A whole engine frame with 10,000 updating components (dispatch plus the
// frame's fixed costs).
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    Setup s;
    for (int i = 0; i < kCount; ++i)
        s.eng.create_object("m").add_component<Mover>();
    s.frame();  // starts
    for (auto _ : state)
        s.frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameWithUpdatingComponents);

// The plain loop doing the same work on the same component objects, calling
// the member directly (no dispatch list, no virtual call): what dispatch costs
// is the difference between this and the frame above.
void BM_PlainLoopSameWork(benchmark::State& state) {
    Setup s;
    std::vector<Mover*> list;
    for (int i = 0; i < kCount; ++i)
        list.push_back(&s.eng.create_object("m").add_component<Mover>());
    for (auto _ : state) {
        for (Mover* m : list)
            m->Mover::on_update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoopSameWork);

// A typical small per-frame component: a rotor turning its transform.
struct Rotor : engine::Component {
    float degree = 0, speed = 720;
    void on_update() override {
        degree = std::fmod(degree + speed * engine().time().delta, 360.0f);
        transform().set_local_euler_angles({0, degree, 0});
    }
};

void BM_FrameWithRotors(benchmark::State& state) {
    Setup s;
    for (int i = 0; i < kCount; ++i)
        s.eng.create_object("r").add_component<Rotor>();
    s.frame();
    for (auto _ : state)
        s.frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameWithRotors);

void BM_PlainLoopRotors(benchmark::State& state) {
    Setup s;
    std::vector<Rotor*> list;
    for (int i = 0; i < kCount; ++i)
        list.push_back(&s.eng.create_object("r").add_component<Rotor>());
    for (auto _ : state) {
        s.clock.advance(1.0 / 60.0);
        for (Rotor* r : list)
            r->Rotor::on_update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoopRotors);

struct Waiter : engine::Component {
    engine::Routine wait_long() { co_await engine::wait_seconds(1e9f); }
};

// A frame with 10,000 routines each waiting on scaled time (none ready).
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    Setup s;
    auto& o = s.eng.create_object("w");
    auto& w = o.add_component<Waiter>();
    for (int i = 0; i < kCount; ++i)
        w.start_routine(w.wait_long());
    s.frame();
    for (auto _ : state)
        s.frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameWithWaitingRoutines);

// Looking a component type up on every object, as the UI does for canvases
// and scroll views after the scene's structure changed: a final type is
// matched by its exact type, any other by a cast that searches the class
// tree. One object in a hundred has it. Each iteration first deactivates or
// reactivates one object (an object with no components), so the engine's
// kept list is stale and the lookup walks all 10,000 objects.
struct Plain : engine::Component {};
struct FinalMark final : engine::Component {};
struct OpenMark : engine::Component {};
template <class T>
void fill_marked(Setup& s) {
    for (int i = 0; i < kCount; ++i) {
        auto& o = s.eng.create_object("o");
        o.add_component<Plain>();
        o.add_component<Mover>();
        if (i % 100 == 0) o.add_component<T>();
    }
}
template <class T>
void BM_FindObjectsOfType(benchmark::State& state) {
    Setup s;
    fill_marked<T>(s);
    auto& toggled = s.eng.create_object("toggled");
    for (auto _ : state) {
        toggled.set_active(!toggled.active_self());
        benchmark::DoNotOptimize(s.eng.find_objects_of_type<T>());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FindObjectsOfType<FinalMark>);
BENCHMARK(BM_FindObjectsOfType<OpenMark>);

// The same lookup with nothing changed since the last: the kept list of the
// 100 found is handed back (a copy of 100 pointers), no walk.
void BM_FindObjectsOfTypeKept(benchmark::State& state) {
    Setup s;
    fill_marked<FinalMark>(s);
    benchmark::DoNotOptimize(s.eng.find_objects_of_type<FinalMark>());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.eng.find_objects_of_type<FinalMark>());
}
BENCHMARK(BM_FindObjectsOfTypeKept);

// Deactivating or reactivating an object alone, to subtract from the walks.
void BM_ToggleOneObject(benchmark::State& state) {
    Setup s;
    fill_marked<FinalMark>(s);
    auto& toggled = s.eng.create_object("toggled");
    for (auto _ : state)
        toggled.set_active(!toggled.active_self());
}
BENCHMARK(BM_ToggleOneObject);

// The empty frame, to subtract from the two above.
void BM_EmptyFrame(benchmark::State& state) {
    Setup s;
    for (auto _ : state)
        s.frame();
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

BENCHMARK_MAIN();
