// A system clock given a wall shift (a window run started with a date) reads
// the wall clock that far on and keeps real time as it is.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/time.hpp"

namespace {

using namespace std::chrono;

TEST(SystemClockShift, TheWallClockReadsTheShiftOnAndRealTimeStays) {
    const auto shift = duration_cast<system_clock::duration>(hours{25});
    engine::SystemClock plain;
    engine::SystemClock shifted(shift);
    const auto before = system_clock::now();
    const auto read = shifted.wall_now();
    const auto after = system_clock::now();
    EXPECT_GE(read, before + shift);
    EXPECT_LE(read, after + shift);
    const auto plain_read = plain.wall_now();
    const auto plain_after = system_clock::now();
    EXPECT_GE(plain_read, after);
    EXPECT_LE(plain_read, plain_after) << "no shift given, none applied";
    EXPECT_LT(shifted.now(), 60.0) << "seconds since the clock was made, not the date";
}

}  // namespace
