#pragma once
// The one random generator of a run: every draw of the game comes from it, so a
// seed replays a run exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    // Integer in [min, max) like the usual game-engine range draw; min when max <= min.
    int range(int min, int max) {
        if (max <= min)
            return min;
        return std::uniform_int_distribution<int>(min, max - 1)(gen_);
    }
    // Float in [min, max].
    float range(float min, float max) {
        if (max <= min)
            return min;
        return std::uniform_real_distribution<float>(min, max)(gen_);
    }
    float value() { return range(0.0f, 1.0f); }
    std::mt19937_64& generator() { return gen_; }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
