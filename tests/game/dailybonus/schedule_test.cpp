// The once-a-day schedule on the injected wall clock: when the menu opens, the
// wheel shows (and when), or not, from the stored flag and collection time.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "tests/game/dailybonus/daily_scene.hpp"

namespace {

using game::Constants;

// What the store holds before the menu opens. An empty field leaves its key unwritten, so a case
// with {} is a player with nothing stored. The text is written after the time worked out from
// hours_ago, so it would win if a case set both.
struct Stored {
    std::optional<double> hours_ago = {};  // collection moment before now
    std::optional<int> flag = {};          // DAILY_BONUS_DONT_SHOW_AGAIN
    std::optional<std::string> text = {};  // a raw DAILY_BONUS_LAST_TIME_ instead
};

// What must hold once the 8 s watch is over. An empty wheel_after means the wheel stayed hidden
// throughout. time_kept is false after a reset but also on a first launch, where number staying 3
// shows that nothing was reset.
struct Expected {
    std::optional<double> wheel_after;  // seconds after the menu opens
    int flag;
    int number;
    bool time_kept;
};

// The outcome turns on whole days since the collection, cut toward zero: 23 h 59 min is day 0 and
// shows nothing, 24 h and 47 h are day 1 and show the wheel, 48 h is day 2 and also zeroes the
// number and drops the stored time. A clock moved back gives 0 or -1, which shows nothing.
struct Case {
    const char* name;
    Stored stored;
    Expected expected;
};

// 3.5 s: 1 s of scaled time, then 2.5 s of real time; a reset adds its own
// 1 s wait before the same 2.5 s.
const Case kCases[] = {
    {"first launch", {}, {3.5, 1, 3, false}},
    {"23 h 59 min after collecting", {23.0 + 59.0 / 60.0, 0}, {std::nullopt, 0, 3, true}},
    {"24 h after collecting", {24.0, 0}, {3.5, 1, 3, true}},
    {"47 h after collecting", {47.0, 0}, {3.5, 1, 3, true}},
    {"48 h after collecting", {48.0, 0}, {4.5, 1, 0, false}},
    {"ten days after collecting", {240.0, 0}, {4.5, 1, 0, false}},
    {"clock moved back before the collection", {-1.0, 0}, {std::nullopt, 0, 3, true}},
    {"clock moved back 25 h, flag still armed", {-25.0, 1}, {std::nullopt, 1, 3, true}},
    {"stored time not a number", {std::nullopt, 0, "yesterday"}, {3.5, 1, 3, true}},
};

TEST(DailySchedule, TheWheelShowsWhenItIsDue) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        daily_testing::DailyScene d;
        // Seeded with 3 so that a reset to 0 can be told from a number left alone.
        d.store().set_int(Constants::DAILY_BONUS_NUMBER, 3);
        if (c.stored.hours_ago) d.collected_hours_ago(*c.stored.hours_ago);
        if (c.stored.text) d.store().set_string(Constants::DAILY_BONUS_LAST_TIME, *c.stored.text);
        if (c.stored.flag)
            d.store().set_int(Constants::DAILY_BONUS_DONT_SHOW_AGAIN, *c.stored.flag);
        const std::string before = Constants::GetDailyBonusLastTime();

        d.open_menu();
        const std::optional<double> shown = d.seconds_until_wheel(8.0);
        if (c.expected.wheel_after) {
            ASSERT_TRUE(shown.has_value()) << "the wheel never showed";
            // The measured time grows by whole frames, so a few frames of slack are allowed.
            EXPECT_NEAR(*shown, *c.expected.wheel_after, 4.0 * d.f.dt);
        } else {
            EXPECT_FALSE(shown.has_value()) << "shown after " << shown.value_or(0) << " s";
        }
        EXPECT_EQ(Constants::GetDailyBonusDontShowAgain(), c.expected.flag);
        EXPECT_EQ(Constants::GetDailyBonusNumber(), c.expected.number);
        EXPECT_EQ(d.store().has(Constants::DAILY_BONUS_LAST_TIME), c.expected.time_kept);
        if (c.expected.time_kept) {
            EXPECT_EQ(Constants::GetDailyBonusLastTime(), before) << "the stored time is untouched";
        }
    }
}

TEST(DailySchedule, AnUnreadableStoredTimeIsLoggedAndOffersTheWheelOnce) {
    daily_testing::DailyScene d;
    engine::LogCapture log;
    d.store().set_string(Constants::DAILY_BONUS_LAST_TIME, "12:30 yesterday");
    d.store().set_int(Constants::DAILY_BONUS_DONT_SHOW_AGAIN, 0);
    d.open_menu();
    ASSERT_TRUE(d.seconds_until_wheel(4.0).has_value());
    // seconds_until_wheel returns 0 at once for a wheel already showing, so the wheel must be
    // hidden before the second watch can tell anything.
    d.wheel()->set_active(false);  // closed without collecting
    EXPECT_FALSE(d.seconds_until_wheel(8.0).has_value()) << "offered twice in one visit";
    EXPECT_TRUE(log.contains("DAILY_BONUS_LAST_TIME_ '12:30 yesterday' is not a whole 64-bit"))
        << "the log names the key and the unreadable value";
    EXPECT_EQ(Constants::GetDailyBonusLastTime(), "12:30 yesterday") << "nothing is lost";
}

TEST(DailySchedule, StayingPastTheDayReArmsButShowsTheWheelOnlyOnTheNextLaunch) {
    daily_testing::DailyScene d;
    d.collected_hours_ago(23.0);
    d.store().set_int(Constants::DAILY_BONUS_DONT_SHOW_AGAIN, 0);
    d.open_menu();
    EXPECT_FALSE(d.seconds_until_wheel(5.0).has_value());
    // Two hours of play later the player is back in the menu.
    d.f.clock.set_wall_start(d.f.clock.wall_now() + std::chrono::hours{2} -
                             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                 std::chrono::duration<double>(d.f.clock.now())));
    // The running time was subtracted above because the wall reading adds it to the start, so the
    // clock jumps by two hours and the collection is now a little over 25 h old. The surviving
    // instance still holds the difference measured at 23 h, which is day 0, so the wheel stays
    // hidden although the flag is set again.
    d.open_menu();
    EXPECT_FALSE(d.seconds_until_wheel(8.0).has_value())
        << "the age read is the one measured at the start of the run";
    EXPECT_EQ(Constants::GetDailyBonusDontShowAgain(), 1) << "re-armed by the new time manager";
    ASSERT_NE(game::TimeManagement::instance.get(), nullptr);
    EXPECT_EQ(game::stored_date::whole_days(game::TimeManagement::instance->bonusTimeDifference),
              0);
}

TEST(DailySchedule, ClosingWithoutCollectingOffersTheWheelAtTheNextMenuLoad) {
    daily_testing::DailyScene d;
    d.open_menu();
    ASSERT_TRUE(d.seconds_until_wheel(4.0).has_value());
    d.wheel()->set_active(false);
    d.open_menu();
    const std::optional<double> again = d.seconds_until_wheel(8.0);
    ASSERT_TRUE(again.has_value());
    EXPECT_NEAR(*again, 3.5, 4.0 * d.f.dt);
}

TEST(DailySchedule, OneTimeManagerSurvivesLoadsAndCopiesRemoveThemselves) {
    daily_testing::DailyScene d;
    d.open_menu();
    game::TimeManagement* first = game::TimeManagement::instance.get();
    ASSERT_NE(first, nullptr);
    // The default of -1 tells a key written as 0 from a key that is absent.
    EXPECT_EQ(d.store().get_int("COMING_FROM_GAMEPLAY", -1), 0);
    d.open_menu();
    // One frame runs before the count so that the copy built by the second load can remove itself.
    d.f.step();
    EXPECT_EQ(game::TimeManagement::instance.get(), first);
    EXPECT_EQ(d.f.eng.find_objects_of_type<game::TimeManagement>().size(), 1u);
}

}  // namespace
