#pragma once
// Time as the game sees it. All durations are seconds.
#include <chrono>
#include <cstdint>

namespace engine {

// The source of real time and of the wall-clock date. Tests and headless runs
// inject a ManualClock so that every run is the same.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since some fixed start, monotonic.
    virtual double now() = 0;
    // The wall clock, for dates (daily bonus and the like).
    virtual std::chrono::system_clock::time_point wall_now() = 0;
};

class SystemClock final : public Clock {
public:
    // `wall_shift` moves the wall clock (a window run given a start date);
    // real time is untouched.
    explicit SystemClock(std::chrono::system_clock::duration wall_shift = {})
        : wall_shift_(wall_shift) {}
    double now() override;
    std::chrono::system_clock::time_point wall_now() override;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::system_clock::duration wall_shift_{};
};

// Advances only when told to. The wall clock moves with real time from its start.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point wall_start = {})
        : wall_start_(wall_start) {}
    double now() override { return seconds_; }
    std::chrono::system_clock::time_point wall_now() override;
    void advance(double seconds) { seconds_ += seconds; }
    void set_wall_start(std::chrono::system_clock::time_point t) { wall_start_ = t; }

private:
    double seconds_ = 0.0;
    std::chrono::system_clock::time_point wall_start_;
};

struct Time {
    // Authored settings.
    float time_scale = 1.0f;
    float fixed_delta = 0.02f;          // physics step, seconds of scaled time
    float maximum_delta = 1.0f / 3.0f;  // cap on one frame's scaled time

    // Per frame, set by the engine at the start of each frame.
    float delta = 0.0f;           // scaled frame time
    float unscaled_delta = 0.0f;  // real frame time
    double time = 0.0;            // scaled seconds since start
    double unscaled_time = 0.0;   // real seconds since start
    std::int64_t frame = 0;       // frames begun since start
    bool in_fixed_step = false;   // true while physics-step callbacks run
};

}  // namespace engine
