/*
 * Reads and writes the daily bonus values through the run's store, and converts instants to and
 * from the stored date text. Writing goes from clock time to ticks, then to the marked integer and
 * its decimal text; decoding reverses this as far as UTC ticks. The store accessors need a run to
 * be set up, while the date functions touch no store.
 */
#include "game/dailybonus/Constants.hpp"

#include <charconv>
#include <ctime>

#include "engine/store/store.hpp"
#include "game/core/runtime.hpp"
#include "game/progress/keys.hpp"

namespace game {

const std::string Constants::DAILY_BONUS_DONT_SHOW_AGAIN = keys::DAILY_BONUS_DONT_SHOW_AGAIN;
const std::string Constants::DAILY_BONUS_NUMBER = keys::DAILY_BONUS_NUMBER_;
const std::string Constants::DAILY_BONUS_LAST_TIME = keys::DAILY_BONUS_LAST_TIME_;

void Constants::SetDailyBonusDontShowAgain(std::int32_t value) {
    Runtime::store().set_int(DAILY_BONUS_DONT_SHOW_AGAIN, value);
}

std::int32_t Constants::GetDailyBonusDontShowAgain() {
    return Runtime::store().get_int(DAILY_BONUS_DONT_SHOW_AGAIN, 1);
}

void Constants::SetDailyBonusNumber(std::int32_t value) {
    Runtime::store().set_int(DAILY_BONUS_NUMBER, value);
}

std::int32_t Constants::GetDailyBonusNumber() {
    return Runtime::store().get_int(DAILY_BONUS_NUMBER, 0);
}

void Constants::SetDailyBonusLastTime(const std::string& value) {
    Runtime::store().set_string(DAILY_BONUS_LAST_TIME, value);
}

std::string Constants::GetDailyBonusLastTime() {
    return Runtime::store().get_string(DAILY_BONUS_LAST_TIME, "");
}

namespace stored_date {

// Masking first clears the top two bits, so the marker can simply be OR-ed in: 0 ticks becomes
// -2^63, and 5 ticks becomes -2^63 + 5.
std::int64_t to_stored(std::int64_t utc_ticks) {
    // Two's complement: setting bit 63 is subtracting 2^63.
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(utc_ticks) & kTicksMask) |
                                     kLocalKind);
}

std::int64_t utc_ticks_of(std::int64_t stored) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(stored) & kTicksMask);
}

// The unsigned cast makes the shift bring in zeros; shifting the negative value itself would give
// -2 instead of 2.
int kind_of(std::int64_t stored) {
    return static_cast<int>(static_cast<std::uint64_t>(stored) >> 62);
}

std::int64_t ticks_of(Clock::time_point utc) {
    return std::chrono::duration_cast<Ticks>(utc.time_since_epoch()).count() + kUnixEpochTicks;
}

std::string encode(Clock::time_point utc) {
    return std::to_string(to_stored(ticks_of(utc)));
}

std::optional<std::int64_t> decode(std::string_view text) {
    std::int64_t stored = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, stored);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is refused
    // only by the end check. The kind marker is not checked: "5" decodes to 5 ticks.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return utc_ticks_of(stored);
}

std::int64_t local_ticks(std::int64_t utc_ticks) {
    // Floor division, so instants before 1970 take the offset of their own second.
    std::int64_t since_epoch = utc_ticks - kUnixEpochTicks;
    std::int64_t seconds = since_epoch / 10'000'000;
    // One tick before 1970 gives -1 / 10,000,000 = 0 with remainder -1, so the second becomes -1.
    if (since_epoch % 10'000'000 < 0) --seconds;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    long offset = 0;
    // If the conversion fails, the offset stays 0 and the result is the UTC reading.
    if (localtime_r(&t, &tm)) offset = tm.tm_gmtoff;
    return utc_ticks + static_cast<std::int64_t>(offset) * 10'000'000;
}

std::int64_t whole_days(std::int64_t span_ticks) {
    return span_ticks / kDayTicks;  // integer division truncates toward zero
}

}  // namespace stored_date

}  // namespace game
