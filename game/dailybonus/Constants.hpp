#pragma once
// The daily bonus's three persistent keys and the stored date form of its
// collection time.
//
// Stored date form: the decimal text of a signed 64-bit integer. The top two
// bits hold the kind marker 0b10 (local time); the lower 62 bits count the
// instant in UTC as 100-nanosecond ticks since 0001-01-01 00:00:00. Bit 63 is
// set, so the text is negative (UTC ticks minus 2^63). Another build of this
// game reads the same text back to the same moment.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class Constants {
public:
    // Key names. The flag's name says the opposite of its use: 1 means the
    // wheel is to be shown.
    static const std::string DAILY_BONUS_DONT_SHOW_AGAIN;  // int, default 1
    static const std::string DAILY_BONUS_NUMBER;           // int, default 0
    static const std::string DAILY_BONUS_LAST_TIME;        // text, default ""

    static void SetDailyBonusDontShowAgain(std::int32_t value);
    static std::int32_t GetDailyBonusDontShowAgain();
    static void SetDailyBonusNumber(std::int32_t value);
    static std::int32_t GetDailyBonusNumber();
    static void SetDailyBonusLastTime(const std::string& value);
    static std::string GetDailyBonusLastTime();
};

namespace stored_date {

using Clock = std::chrono::system_clock;
// 100-nanosecond ticks.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// Ticks from 0001-01-01 00:00:00 to 1970-01-01 00:00:00 (UTC).
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The lower 62 bits: the tick count.
inline constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;
// The kind marker 0b10 (local) in the top two bits.
inline constexpr std::uint64_t kLocalKind = std::uint64_t{2} << 62;
// One whole day in ticks.
inline constexpr std::int64_t kDayTicks = 864'000'000'000;

// The stored integer of a UTC instant (ticks since 0001-01-01, which must
// lie in 0 .. 2^62 - 1).
std::int64_t to_stored(std::int64_t utc_ticks);
// The UTC ticks of a stored integer (its lower 62 bits).
std::int64_t utc_ticks_of(std::int64_t stored);
// The top two bits of a stored integer (2 for a value this game writes).
int kind_of(std::int64_t stored);

// Ticks since 0001-01-01 of an instant. Everything after stays in ticks: the
// stored range (to year 14614) is far wider than the clock's nanoseconds.
std::int64_t ticks_of(Clock::time_point utc);

// The text written for the instant `utc`.
std::string encode(Clock::time_point utc);
// The UTC ticks of a stored text; nullopt when it is not a whole decimal
// 64-bit integer (blanks, trailing characters, out of range).
std::optional<std::int64_t> decode(std::string_view text);

// The device's local wall-clock reading of the UTC instant `utc_ticks` (plus
// the zone's offset in force at that instant), in ticks since 0001-01-01.
std::int64_t local_ticks(std::int64_t utc_ticks);

// Whole days of a span, truncated toward zero (23 h 59 min is 0, -25 h is -1).
std::int64_t whole_days(std::int64_t span_ticks);

}  // namespace stored_date

}  // namespace game
