#pragma once
#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// A repetition that cannot run (no window, no level) is reported as skipped.
// Google Benchmark requires every repetition of a benchmark to report the
// same number of iterations, so the loop still runs (empty, as a skipped
// state's loop does): returning before it would abort the whole program.
inline void skip_repetition(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
}

}  // namespace bench
