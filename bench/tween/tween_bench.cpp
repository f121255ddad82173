// Tween costs: 5,000 running tweens advanced in one frame (target: at most
// 0.5 ms). Run: build/<dir>/bench/tween/bench_tween
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/tween/tween.hpp"

namespace {

constexpr int kTweens = 5000;

struct Holder : engine::Component {
    float value = 0.0f;
};

struct Setup {
    engine::ManualClock clock;
    engine::Engine eng{{&clock}};
    engine::TweenSystem tweens{eng};
    std::vector<engine::Vec2> anchored;

    Setup() {
        eng.build_list().push_back({"Bench", [](engine::Scene&, std::string&) { return true; }});
        eng.load_scene_now(0);
        anchored.resize(kTweens);
    }

    // A mix like a busy menu: floats on components, transform moves and
    // scales, anchored positions through lambdas; eased, looping for ever.
    void fill() {
        for (int i = 0; i < kTweens; ++i) {
            auto& go = eng.create_object("t" + std::to_string(i));
            engine::Tween t;
            switch (i % 4) {
                case 0: {
                    auto& h = go.add_component<Holder>();
                    t = tweens.to(&h, std::function<float()>([&h] { return h.value; }),
                                  std::function<void(float)>([&h](float v) { h.value = v; }), 1.0f,
                                  1.0f);
                    break;
                }
                case 1:
                    t = tweens.local_move(go.transform(), engine::Vec3(1, 2, 3), 1.5f);
                    break;
                case 2:
                    t = tweens.scale(go.transform(), 1.2f, 0.75f);
                    break;
                default: {
                    engine::Vec2* p = &anchored[static_cast<std::size_t>(i)];
                    t = tweens.to(
                        &go, std::function<engine::Vec2()>([p] { return *p; }),
                        std::function<void(engine::Vec2)>([p](engine::Vec2 v) { *p = v; }),
                        engine::Vec2(200, -800), 2.0f);
                    t.set_unscaled();
                    break;
                }
            }
            t.set_ease(static_cast<engine::Ease>(2 + i % 30)).set_loops(-1, engine::LoopType::Yoyo);
        }
    }
};

// The tween step alone: what the animate step of one frame costs.
void BM_Advance5000Tweens(benchmark::State& state) {
    Setup s;
    s.fill();
    s.tweens.advance(0.016, 0.016);  // start values taken outside the timing
    for (auto _ : state) {
        s.tweens.advance(1.0 / 60.0, 1.0 / 60.0);
        benchmark::ClobberMemory();
    }
    state.counters["tweens"] = static_cast<double>(s.tweens.count());
}
BENCHMARK(BM_Advance5000Tweens)->Unit(benchmark::kMicrosecond);

// A whole engine frame with the same tweens (the frame's fixed costs included).
void BM_Frame5000Tweens(benchmark::State& state) {
    Setup s;
    s.fill();
    for (auto _ : state) {
        s.clock.advance(1.0 / 60.0);
        s.eng.frame();
    }
    state.counters["tweens"] = static_cast<double>(s.tweens.count());
}
BENCHMARK(BM_Frame5000Tweens)->Unit(benchmark::kMicrosecond);

// Making and finishing short tweens: 5,000 made, run to their end and freed.
void BM_Make5000ShortTweens(benchmark::State& state) {
    Setup s;
    auto& go = s.eng.create_object("target");
    auto& h = go.add_component<Holder>();
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            s.tweens.to(&h, std::function<float()>([&h] { return h.value; }),
                        std::function<void(float)>([&h](float v) { h.value = v; }), 1.0f, 0.01f);
        }
        s.tweens.advance(0.02, 0.02);
        benchmark::DoNotOptimize(h.value);
    }
}
BENCHMARK(BM_Make5000ShortTweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
