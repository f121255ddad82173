// Cost of the store's calls on a real file. The write figure is one committed
// set_int; the per-call median is reported as the "median_us" counter
// (target: at most 50 microseconds). The store file goes in
// $ROADWING_BENCH_DIR, else in the current directory (not /tmp, which may be
// in memory and flatter the figure).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/log.hpp"
#include "engine/store/sqlite_store.hpp"

namespace {

namespace fs = std::filesystem;

class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("ROADWING_BENCH_DIR");
        fs::path root = base ? fs::path(base) : fs::current_path();
        std::string tmpl = (root / "roadwing-store-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            path_ = tmpl;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Times each call on its own and reports the median and 99th percentile.
template <class Fn>
void timed_calls(benchmark::State& state, Fn&& call) {
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        call();
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_SqliteSetInt(benchmark::State& state) {
    engine::set_log_quiet(true);
    BenchDir dir;
    auto r = engine::open_store(dir.path());
    if (!r.persistent) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    std::int32_t i = 0;
    bool ok = true;
    timed_calls(state, [&] { ok = r.store->set_int("XPCoins", ++i) && ok; });
    if (!ok)
        state.SkipWithError("a write failed");
    if (r.store->get_int("XPCoins", -1) != i)
        state.SkipWithError("last write not read back");
}
BENCHMARK(BM_SqliteSetInt)->UseRealTime();

// Many distinct keys, as a real save holds (unlock flags per chapter and vehicle).
void BM_SqliteSetIntManyKeys(benchmark::State& state) {
    engine::set_log_quiet(true);
    BenchDir dir;
    auto r = engine::open_store(dir.path());
    if (!r.persistent) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    std::vector<std::string> keys;
    for (int c = 0; c < 8; ++c) {
        for (int v = 0; v < 16; ++v) {
            keys.push_back("unlockedCars_" + std::to_string(c) + "_" + std::to_string(v));
        }
    }
    std::size_t k = 0;
    timed_calls(state, [&] { r.store->set_int(keys[k++ % keys.size()], 1); });
}
BENCHMARK(BM_SqliteSetIntManyKeys)->UseRealTime();

void BM_SqliteGetInt(benchmark::State& state) {
    engine::set_log_quiet(true);
    BenchDir dir;
    auto r = engine::open_store(dir.path());
    if (!r.persistent) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    r.store->set_int("XPCoins", 500);
    std::int32_t sum = 0;
    timed_calls(state, [&] { sum += r.store->get_int("XPCoins", 0); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SqliteGetInt)->UseRealTime();

void BM_SqliteSetString(benchmark::State& state) {
    engine::set_log_quiet(true);
    BenchDir dir;
    auto r = engine::open_store(dir.path());
    if (!r.persistent) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    timed_calls(state,
                [&] { r.store->set_string("DAILY_BONUS_LAST_TIME_", "638400000000000000"); });
}
BENCHMARK(BM_SqliteSetString)->UseRealTime();

void BM_OpenStore(benchmark::State& state) {
    engine::set_log_quiet(true);
    BenchDir dir;
    { engine::open_store(dir.path()).store->set_int("XPCoins", 1); }
    timed_calls(state, [&] { benchmark::DoNotOptimize(engine::open_store(dir.path())); });
}
BENCHMARK(BM_OpenStore)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
