#pragma once
// The window, level and renderer a benchmark draws with, made by its first
// repetition and kept for the others. Google Benchmark aborts the whole run
// when the repetitions of one benchmark report different iteration counts,
// as a repetition that returns before its loop does; with one rig for all of
// them, a window that cannot be opened skips every repetition alike, with
// the reason as the error.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace bench {

// Rig: default-constructible, with `bool build()` and `std::string error`.
template <typename Rig>
class KeptRig {
public:
    // The rig for the benchmark `key` (its name and arguments); nullptr,
    // with the repetition marked skipped, when it could not be made.
    Rig* get(benchmark::State& state, const std::string& key) {
        if (key != key_) {
            rig_.reset();
            key_ = key;
            auto rig = std::make_unique<Rig>();
            if (rig->build()) {
                rig_ = std::move(rig);
                failure_.clear();
            } else {
                failure_ = rig->error.empty() ? "the rig could not be made" : rig->error;
            }
        }
        if (!rig_) state.SkipWithError(failure_.c_str());
        return rig_.get();
    }
    // Ends the last rig (before the program's own end, while SDL is up).
    void release() {
        rig_.reset();
        key_.clear();
    }

private:
    std::string key_;
    std::string failure_;
    std::unique_ptr<Rig> rig_;
};

}  // namespace bench
