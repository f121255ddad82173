/*
 * Elapsed seconds come from the steady clock, which changes to the system date cannot disturb;
 * dates are computed separately.
 */
#include "engine/core/time.hpp"

namespace engine {

double SystemClock::now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::chrono::system_clock::time_point SystemClock::wall_now() {
    return std::chrono::system_clock::now() + wall_shift_;
}

std::chrono::system_clock::time_point ManualClock::wall_now() {
    // Chrono needs the explicit cast from fractional seconds to whole clock ticks.
    return wall_start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             std::chrono::duration<double>(seconds_));
}

}  // namespace engine
