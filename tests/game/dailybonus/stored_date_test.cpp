// The stored date form against values worked out by hand: ticks of 100 ns
// since 0001-01-01 UTC in the lower 62 bits, the kind marker 0b10 on top, so
// the decimal text is the tick count minus 2^63.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "game/dailybonus/Constants.hpp"

namespace {

namespace sd = game::stored_date;
using namespace std::chrono;

sys_seconds utc(int y, unsigned m, unsigned d, int h = 0, int min = 0, int s = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s};
}

TEST(StoredDate, KnownMomentsEncodeToTheirWorkedOutText) {
    struct Case {
        sys_seconds moment;
        std::int64_t ticks;
        const char* text;
    };
    const Case cases[] = {
        {utc(1970, 1, 1), 621'355'968'000'000'000, "-8602016068854775808"},
        {utc(2000, 1, 1), 630'822'816'000'000'000, "-8592549220854775808"},
        {utc(2026, 12, 23, 8, 30), 639'336'114'000'000'000, "-8584035922854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sd::ticks_of(c.moment), c.ticks);
        EXPECT_EQ(sd::encode(c.moment), c.text);
        EXPECT_EQ(sd::decode(c.text), c.ticks) << "reads back to the same moment";
    }
}

TEST(StoredDate, TheKindMarkerSitsInTheTopTwoBits) {
    for (std::int64_t ticks : {std::int64_t{0}, std::int64_t{639'336'114'000'000'000},
                               std::int64_t{(std::int64_t{1} << 62) - 1}}) {
        const std::int64_t stored = sd::to_stored(ticks);
        EXPECT_EQ(sd::kind_of(stored), 2) << ticks;
        EXPECT_LT(stored, 0) << "bit 63 set: the text is negative";
        EXPECT_EQ(sd::utc_ticks_of(stored), ticks);
    }
    EXPECT_EQ(sd::to_stored(0), std::numeric_limits<std::int64_t>::min())
        << "0001-01-01 is exactly -2^63";
}

TEST(StoredDate, NegativeAndFarFutureValuesKeepTheirTicks) {
    // The last second of year 9999, beyond the nanosecond clock's range.
    EXPECT_EQ(sd::decode("-6067993060864775808"), 3'155'378'975'990'000'000);
    // -1 is all bits set: kind 3 and the largest tick count.
    EXPECT_EQ(sd::decode("-1"), (std::int64_t{1} << 62) - 1);
    EXPECT_EQ(sd::kind_of(-1), 3);
    // A positive value (kind 0, written by a form without the marker) is its ticks.
    EXPECT_EQ(sd::decode("621355968000000000"), 621'355'968'000'000'000);
    EXPECT_EQ(sd::decode("-9223372036854775808"), 0);
}

TEST(StoredDate, TextThatIsNotAWhole64BitNumberIsRefused) {
    for (const char* text : {"", "abc", " -1", "-1 ", "12x", "1e5", "--1", "+5",
                             "9223372036854775808", "-9223372036854775809", "2026-12-23"}) {
        EXPECT_FALSE(sd::decode(text).has_value()) << "'" << text << "'";
    }
}

TEST(StoredDate, WholeDaysTruncateTowardZero) {
    struct Case {
        double hours;
        std::int64_t days;
    };
    const Case cases[] = {
        {23.0 + 59.0 / 60.0, 0}, {24.0, 1}, {47.0, 1}, {48.0, 2}, {-1.0, 0}, {-25.0, -1}};
    for (const Case& c : cases) {
        const auto ticks = static_cast<std::int64_t>(c.hours * 36'000'000'000.0);
        EXPECT_EQ(sd::whole_days(ticks), c.days) << c.hours << " h";
    }
}

TEST(StoredDate, LocalTimeAddsTheZoneOffsetOfThatInstant) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    const std::int64_t noon = sd::ticks_of(utc(2026, 7, 1, 12));
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    EXPECT_EQ(sd::local_ticks(noon), noon);
    // Two hours east of UTC, and a zone with summer time (+1 h from late March
    // to late October), read in winter and in summer.
    ::setenv("TZ", "XST-2", 1);
    ::tzset();
    EXPECT_EQ(sd::local_ticks(noon), noon + 2 * 36'000'000'000);
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    EXPECT_EQ(sd::local_ticks(noon), noon + 2 * 36'000'000'000);
    const std::int64_t winter = sd::ticks_of(utc(2026, 1, 15, 12));
    EXPECT_EQ(sd::local_ticks(winter), winter + 36'000'000'000);
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
