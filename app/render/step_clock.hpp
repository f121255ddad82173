#pragma once
// Where a frame's time goes on the calling thread, step by step: its own CPU
// time and the wall-clock time, whose difference is time spent waiting (for
// the driver, which under software GL draws a framebuffer's pixels only once
// it has been handed all of it, or for the scheduler).
#include <time.h>

#include <chrono>

namespace render {

struct StepTime {
    float cpu_ms = 0.0f;
    float wall_ms = 0.0f;
};

class StepClock {
public:
    void start() { last_ = now(); }
    // The time since start() or the last lap(), added to `into`.
    void lap(StepTime& into) {
        const Reading r = now();
        into.cpu_ms += static_cast<float>(r.cpu_ms - last_.cpu_ms);
        into.wall_ms += static_cast<float>(r.wall_ms - last_.wall_ms);
        last_ = r;
    }

private:
    struct Reading {
        double cpu_ms = 0.0, wall_ms = 0.0;
    };
    static Reading now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6,
                std::chrono::duration<double, std::milli>(wall).count()};
    }
    Reading last_;
};

}  // namespace render
