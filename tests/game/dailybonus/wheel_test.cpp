// The daily wheel dialog (spin, the prize drawn and shown, collect, the extra
// spin for a rewarded video, the celebration, close) and the stand-alone
// wheel, on a dialog built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/math/math.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/dailybonus/SCDailyLoginSpin.hpp"
#include "game/dailybonus/SpinWheel.hpp"
#include "game/progress/GameConstants.hpp"
#include "tests/game/dailybonus/daily_scene.hpp"

namespace {

using game::Constants;
using game::SCDailyLoginSpin;

// Degrees a and b name the same direction.
float turn_between(float a, float b) {
    // fmod leaves a value strictly between -360 and 360, so one correction either way brings it
    // into -180 to 180. For 170 and -170 the difference of 340 becomes -20, and the result is 20
    // degrees.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return std::fabs(d);
}

// Builds the dialog by hand, with the menu handler beside it because coins are paid through the
// menu. The raw pointers refer to objects that the engine in f holds, so they are usable only
// while f lives and those objects exist.
struct Wheel : ::testing::Test {
    testing_support::GameFixture f;
    SCDailyLoginSpin* dialog = nullptr;
    engine::GameObject* wheel = nullptr;
    engine::Image* icon = nullptr;
    engine::GameObject* collect = nullptr;
    engine::Button* close = nullptr;
    engine::Button* spin = nullptr;
    engine::GameObject* video = nullptr;
    engine::GameObject* fireworks = nullptr;
    engine::AudioSource* cheer = nullptr;

    engine::GameObject& child(engine::GameObject& parent, const char* name) {
        auto& o = f.eng.create_object(name);
        o.transform().set_parent(&parent.transform(), false);
        o.add_component<engine::RectTransform>();
        return o;
    }

    // The collect button, the video button and the fireworks start inactive, so a test that finds
    // one active knows the dialog turned it on. The balance of 100 is the base of the coin sums
    // below. The frame at the end runs only after the fields are wired, so the components' first
    // update finds them set.
    Wheel() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        f.clock.set_wall_start(std::chrono::sys_days{std::chrono::year{2026} / 12 / 23});
        f.eng.create_object("Menu").add_component<game::Menus_Script_Handler>();
        auto& root = f.eng.create_object("SpinWheelDialog");
        root.add_component<engine::AudioSource>();
        dialog = &root.add_component<SCDailyLoginSpin>();
        wheel = &child(root, "Wheel");
        dialog->colorBg_ = &wheel->add_component<engine::Image>();
        icon = &child(root, "Icon").add_component<engine::Image>();
        dialog->RewardeditemIcon_ = icon;
        dialog->itemsNode_ = {{"Coins500"},  {"Coins1000"},  {"Coins3000"},
                              {"Coins5000"}, {"Coins10000"}, {"Coins1500"}};
        collect = &child(root, "Collect");
        collect->set_active(false);
        dialog->RewardButton = collect;
        auto& close_object = child(root, "Close");
        close = &close_object.add_component<engine::Button>();
        dialog->closeBtn_ = close;
        auto& spin_object = child(root, "Spin");
        spin_object.add_component<engine::Image>();
        spin = &spin_object.add_component<engine::Button>();
        dialog->spinButton = spin;
        dialog->spinButn = &spin_object;
        video = &child(root, "WatchVideo");
        video->set_active(false);
        dialog->WatchVideoButn = video;
        fireworks = &child(root, "Fireworks");
        fireworks->set_active(false);
        dialog->fireworks = fireworks;
        cheer = &child(root, "Cheer").add_component<engine::AudioSource>();
        dialog->shurliEffect = cheer;
        dialog->PopupGUI = &root;
        game::GameConstants::setCoins(100);
        f.step();
    }

    // Spin pressed, then the 26 steps and the 4.5 s slowing down.
    void spin_to_the_end() {
        dialog->startAction();
        f.run_real(5.0);
    }
    // Raises the completion event directly, as if a rewarded video had just finished. The dialog
    // and the menu can both react to it, and which one does depends on whether the dialog asked
    // for the video.
    void watched_video() {
        f.ads.rewarded_completed.raise(static_cast<int>(game::PlaceholderName::onReward));
    }
    float wheel_angle() {
        return SCDailyLoginSpin::plane_angle(wheel->transform().local_rotation());
    }
};

// Spins follow one another without a collection, so a new spin must be accepted over an
// uncollected prize and draw again. Repeating it sixteen times gives both prizes room to turn up,
// and the set would expose any third index.
TEST_F(Wheel, EverySpinDrawsPrizeZeroOrOneAndRestsWithItsSectorUnderTheArrow) {
    std::set<int> drawn;
    for (int i = 0; i < 16; ++i) {
        spin_to_the_end();
        ASSERT_FALSE(dialog->spinning());
        drawn.insert(dialog->rewardedIndex);
        // Prize 0 at the table's -20 degrees, prize 1 a 60-degree sector on.
        EXPECT_LT(turn_between(wheel_angle(), dialog->rewardedIndex == 0 ? -20.0f : -80.0f), 0.01f)
            << "spin " << i;
        EXPECT_EQ(icon->sprite.name, dialog->itemsNode_[dialog->rewardedIndex].name)
            << "the icon shown is the prize drawn";
    }
    EXPECT_EQ(drawn, (std::set<int>{0, 1}));
}

TEST_F(Wheel, TheWheelTurnsAndSlowsDownFromAnyStartingAngle) {
    // The angles cover both signs and one beyond a full turn: 400 degrees is the same direction as
    // 40. The resting place must depend on the prize alone, not on where the wheel began.
    for (float start : {0.0f, 90.0f, -170.0f, 400.0f}) {
        SCOPED_TRACE(start);
        wheel->transform().set_local_rotation(engine::euler(0.0f, 0.0f, start));
        dialog->startAction();
        // Sample the turn frame by frame through the slowing down.
        f.run_real(1.0);
        float previous = wheel_angle();
        float early = 0.0f, late = 0.0f;
        for (int frame = 0; frame < 200; ++frame) {
            f.step();
            const float moved = turn_between(wheel_angle(), previous);
            previous = wheel_angle();
            // Compares the distance covered in the first 20 sampled frames with that of the last
            // 20 out of 200. turn_between drops the sign, so this measures speed and says nothing
            // about the direction of the turn.
            if (frame < 20) early += moved;
            if (frame >= 180) late += moved;
        }
        EXPECT_GT(early, 10.0f * late) << "fast at first, slow at the end";
        EXPECT_GT(early, 20.0f) << "it turns";
        f.run_real(1.0);
        EXPECT_LT(turn_between(wheel_angle(), SCDailyLoginSpin::rest_angle(dialog->rewardedIndex)),
                  0.01f);
        dialog->CollectReward();
    }
}

TEST(WheelAngle, TheTurnInThePlaneIsReadFromTheRotation) {
    for (float deg : {0.0f, 20.0f, -20.0f, 90.0f, 179.0f, -179.0f, 340.0f}) {
        // The angle comes back in the range above -180 up to and including 180, so 340 is read as
        // -20. Comparing through turn_between accepts that as the same direction.
        const float read = SCDailyLoginSpin::plane_angle(engine::euler(0.0f, 0.0f, deg));
        EXPECT_LT(turn_between(read, deg), 1e-3f) << deg;
        EXPECT_GT(read, -180.0f);
        EXPECT_LE(read, 180.0f);
    }
}

TEST_F(Wheel, CollectPaysThroughTheMenuOnceAndStoresTheTime) {
    spin_to_the_end();
    ASSERT_TRUE(collect->active_self());
    EXPECT_FALSE(close->enabled()) << "the close button waits for the collection";
    const int prize = SCDailyLoginSpin::kPrizes[dialog->rewardedIndex].coins;
    // Taken with no frame between it and the collection, so the stored text can be compared
    // exactly instead of within a tolerance.
    const auto at = f.clock.wall_now();
    dialog->CollectReward();
    dialog->CollectReward();  // a second press in the same frame
    f.run_real(1.5);
    // The sum is checked after 1.5 s so that a delayed payment has arrived. Had both presses paid,
    // it would be 100 plus twice the prize.
    EXPECT_EQ(game::GameConstants::getCoins(), 100 + prize);
    EXPECT_EQ(Constants::GetDailyBonusDontShowAgain(), 0);
    EXPECT_EQ(Constants::GetDailyBonusLastTime(), game::stored_date::encode(at));
    EXPECT_FALSE(collect->active_self());
    EXPECT_TRUE(close->enabled());
    dialog->CollectReward();
    f.step();
    EXPECT_EQ(game::GameConstants::getCoins(), 100 + prize) << "paid once";
}

// Presses collect once before any spin and once 2 s into one. The whole run lasts 3.5 s, less than
// the 4.5 s of slowing down alone, so no prize can have become due by the time the balance is
// checked.
TEST_F(Wheel, NothingIsPaidBeforeASpinEnds) {
    dialog->CollectReward();
    dialog->startAction();
    f.run_real(2.0);
    dialog->CollectReward();
    f.run_real(1.5);
    EXPECT_EQ(game::GameConstants::getCoins(), 100);
    EXPECT_FALSE(f.store.has(Constants::DAILY_BONUS_LAST_TIME));
}

// Follows the balance through both spins: 100, plus the first prize, plus 250 for the unrequested
// video, plus the second prize. The same completion event pays the menu's coins before
// CallWatchVideo and starts a spin after it, so the order of these calls is what the test is
// about.
TEST_F(Wheel, TheExtraSpinIsOfferedOnceAndStartsWhenTheVideoEnds) {
    spin_to_the_end();
    const int first = SCDailyLoginSpin::kPrizes[dialog->rewardedIndex].coins;
    dialog->CollectReward();
    ASSERT_TRUE(video->active_self()) << "offered after the first prize";
    // Lets the first payment land and moves the clock on, so that the second collection is stored
    // with a different time.
    f.run_real(1.0);
    const std::string first_time = Constants::GetDailyBonusLastTime();

    watched_video();  // a video the dialog did not ask for: the menu's free coins (250)
    f.step();
    EXPECT_FALSE(dialog->spinning());
    EXPECT_EQ(game::GameConstants::getCoins(), 100 + first + 250);

    dialog->CallWatchVideo();
    EXPECT_TRUE(f.ads.saw("show_rewarded " +
                          std::to_string(static_cast<int>(game::PlaceholderName::onReward))));
    EXPECT_FALSE(video->active_self());
    f.step();
    watched_video();
    EXPECT_TRUE(dialog->spinning());
    EXPECT_FALSE(close->enabled());
    watched_video();  // a second notification does not start a second spin
    f.run_real(5.0);
    EXPECT_FALSE(video->active_self()) << "not offered a second time";
    const int second = SCDailyLoginSpin::kPrizes[dialog->rewardedIndex].coins;
    dialog->CollectReward();
    f.run_real(1.5);
    EXPECT_EQ(game::GameConstants::getCoins(), 100 + first + 250 + second)
        << "the wheel's own video pays only the extra spin's prize";
    EXPECT_NE(Constants::GetDailyBonusLastTime(), first_time) << "the second moment is stored";
}

// The extra spin gives up the uncollected prize: the balance ends at 100 plus the second prize
// only. The press while the wheel turns must neither pay the old prize nor use up the new one.
TEST_F(Wheel, AVideoBeforeCollectingReplacesTheFirstPrize) {
    spin_to_the_end();
    dialog->CallWatchVideo();
    watched_video();
    EXPECT_FALSE(collect->active_self()) << "the first prize cannot be taken mid-spin";
    dialog->CollectReward();
    f.run_real(5.0);
    const int second = SCDailyLoginSpin::kPrizes[dialog->rewardedIndex].coins;
    dialog->CollectReward();
    f.run_real(1.5);
    EXPECT_EQ(game::GameConstants::getCoins(), 100 + second);
}

TEST_F(Wheel, ARefusedSpinLeavesTheDialogClosable) {
    dialog->freeBonusAchieved_ = true;
    dialog->startAction();
    // Runs as long as a full spin takes, so a spin started in spite of the flag would have reached
    // its end and shown the collect button.
    f.run_real(5.0);
    EXPECT_FALSE(spin->enabled());
    EXPECT_FALSE(collect->active_self()) << "no prize";
    EXPECT_TRUE(close->enabled()) << "the player can still leave";
}

TEST_F(Wheel, ClosingDuringTheCelebrationEndsItAtOnce) {
    // The fixture gives the cheer source no clip, so one is registered and assigned here to let
    // is_playing tell a running sound from a stopped one.
    f.add_clip("cheer");
    cheer->clip = {"cheer"};
    spin_to_the_end();
    dialog->CollectReward();
    f.step();
    ASSERT_TRUE(fireworks->active_self());
    EXPECT_TRUE(cheer->is_playing());
    dialog->removePopUp();
    EXPECT_FALSE(fireworks->active_self());
    EXPECT_FALSE(cheer->is_playing());
}

TEST_F(Wheel, TheCelebrationEndsAfterFiveSeconds) {
    spin_to_the_end();
    dialog->CollectReward();
    // The two checks fall at 4.8 s and 5.2 s, on either side of the five-second end.
    f.run_real(4.8);
    EXPECT_TRUE(fireworks->active_self());
    f.run_real(0.4);
    EXPECT_FALSE(fireworks->active_self());
}

// Starts the routine directly with a chosen item and number of turns, so the result does not hang
// on a random draw. Four prizes give 360 / 4 = 90 degrees each, and 3 * 90 + 2 * 360 = 990, which
// is two full turns and a rest at 270. The checks at 9.5 s and 10.1 s bracket the 10 s duration,
// and index 3 is the prize 40.
TEST(StandAloneWheel, FourPrizesIndexThreeTwoTurnsRestsAt990Degrees) {
    testing_support::GameFixture f;
    engine::LogCapture log;
    auto& o = f.eng.create_object("PrizeWheel");
    auto& w = o.add_component<game::SpinWheel>();
    w.prize = {10, 20, 30, 40};
    w.animationCurves = {static_cast<int>(engine::Ease::OutCubic)};
    f.step();
    EXPECT_FLOAT_EQ(w.anglePerItem, 90.0f);
    w.itemNumber = 3;
    w.randomTime = 2;
    w.start_routine(w.SpinTheWheel(10.0f, 3 * 90.0f + 2 * 360.0f));
    f.run_real(9.5);
    EXPECT_TRUE(w.spinning);
    f.run_real(0.6);
    EXPECT_FALSE(w.spinning);
    EXPECT_LT(turn_between(o.transform().euler_angles().z, 270.0f), 0.01f);
    EXPECT_TRUE(log.contains("Prize: 40"));
}

TEST(StandAloneWheel, SpaceSpinsOnceAndSevenPrizesSit51DegreesApart) {
    testing_support::GameFixture f;
    auto& o = f.eng.create_object("PrizeWheel");
    auto& w = o.add_component<game::SpinWheel>();
    w.prize = {1, 2, 3, 4, 5, 6, 7};
    w.animationCurves = {1, 9};
    f.step();
    // 360 / 7 is about 51.43, but the angle is cut to a whole 51. Seven sectors therefore cover
    // 357 degrees, and item 3, for example, rests at 153.
    EXPECT_FLOAT_EQ(w.anglePerItem, 51.0f);
    f.input.press_key("space");
    f.step();
    ASSERT_TRUE(w.spinning);
    // The key press picks the turns and the item itself, so both are read back once the spin has
    // begun and used to work out its length and resting angle.
    const int turns = w.randomTime;
    const int item = w.itemNumber;
    f.input.press_key("space");  // ignored while it turns
    f.step();
    EXPECT_EQ(w.itemNumber, item);
    // A spin takes 5 s per turn; the extra 0.2 s carries the run just past its end.
    f.run_real(5.0 * turns + 0.2);
    EXPECT_FALSE(w.spinning);
    EXPECT_LT(turn_between(o.transform().euler_angles().z, 51.0f * static_cast<float>(item)),
              0.01f);
}

TEST(StandAloneWheel, AnEmptyListIsReportedAndNothingTurns) {
    testing_support::GameFixture f;
    engine::LogCapture log;
    auto& w = f.eng.create_object("PrizeWheel").add_component<game::SpinWheel>();
    // The prize list is filled, so the missing curves are the only reason for refusing the spin.
    // The log line names both the object and the field, which tells which wheel to correct.
    w.prize = {5};
    f.step();
    f.input.press_key("space");
    f.step();
    EXPECT_FALSE(w.spinning);
    EXPECT_TRUE(log.contains("PrizeWheel: animationCurves: needs at least one curve"));
}

}  // namespace
