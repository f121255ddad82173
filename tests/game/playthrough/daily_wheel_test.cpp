// The daily wheel as a player meets it in the shipped menu scene: the first
// start opens it, a spin pays through the coin labels, a start 23 hours later
// shows nothing and one 25 hours after the collection shows it again.
#include <chrono>
#include <cmath>
#include <string>

#include "game/dailybonus/SpinWheel.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "game/progress/GameConstants.hpp"
#include "tests/game/playthrough/menu_run.hpp"

namespace playthrough {
namespace {

using namespace std::chrono;

class DailyWheelRun : public MenuRun {
protected:
    // The menu scene started on its own, the wall clock `later` after the first start.
    ::testing::AssertionResult start_menu(system_clock::duration later) {
        game.reset();
        app::GameOptions o;
        o.headless = true;
        o.dt = dt;
        o.data_dir = data;
        o.scene = 1;
        o.now = first_start + later;
        o.assets = fs::path(ROADWING_SOURCE_DIR) / "assets";
        o.events = (data / "events.jsonl").string();
        game = std::make_unique<app::GameApp>(o);
        std::string error;
        if (game->start(error) != 0) return ::testing::AssertionFailure() << "start: " << error;
        return ::testing::AssertionSuccess();
    }

    const system_clock::time_point first_start = sys_days{year{2026} / 12 / 23} + hours{8};
    const std::string dialog = "Canvas/SpinWheelDialog";
};

TEST_F(DailyWheelRun, TheWheelOpensOnceADayAndPaysThroughTheCoinLabels) {
    ASSERT_TRUE(start_menu({}));
    ASSERT_TRUE(
        script("wait 3.3\nexpect inactive " + dialog + "\nwait 0.4\nexpect active " + dialog));
    ASSERT_TRUE(script("press startAction\nwait 2\nexpect inactive " + dialog +
                       "/Panel/CollectButton\nwait 3\nexpect active " + dialog +
                       "/Panel/CollectButton\nexpect active " + dialog +
                       "/Panel/WatchVideoButton"));
    ASSERT_TRUE(script("press CollectReward\nwait 0.5"));
    const std::int32_t paid = game::GameConstants::getCoins();
    EXPECT_TRUE(paid == 500 || paid == 1000) << paid;
    const std::string counting = menus().Coins.at(0)->text;
    EXPECT_NE(counting, "0");
    EXPECT_NE(counting, game::Menus_Script_Handler::grouped(paid)) << "still counting up";
    ASSERT_TRUE(script("wait 1.0\nexpect text Canvas/CoinsBar/Amount " +
                       game::Menus_Script_Handler::grouped(paid) +
                       "\nexpect store DAILY_BONUS_DONT_SHOW_AGAIN 0\npress removePopUp\n"
                       "expect inactive " +
                       dialog));

    // The same day, 23 hours on: no wheel.
    ASSERT_TRUE(start_menu(hours{23}));
    ASSERT_TRUE(script("wait 8\nexpect inactive " + dialog));
    // 25 hours after the collection: the wheel again.
    ASSERT_TRUE(start_menu(hours{25}));
    ASSERT_TRUE(script("wait 3.7\nexpect active " + dialog + "\nexpect store XPCoins " +
                       std::to_string(paid)));
}

// The lucky wheel behind the main menu's button: Space turns it (a second Space
// while it turns neither restarts it nor closes the dialog), it rests with the
// number it names under the pointer, and Spin turns it again; no coins move.
TEST_F(DailyWheelRun, TheLuckyWheelRestsOnTheNumberItShowsAndPaysNothing) {
    ASSERT_TRUE(start_menu({}));
    const std::string lucky = "Canvas/LuckyWheelDialog";
    ASSERT_TRUE(script("wait 3.7\nexpect active " + dialog +
                       "\npress removePopUp\nwait 0.5\n"
                       "click LuckyWheelButton\nexpect active " +
                       lucky + "\nkey space\nframes 2\nkey space\nframes 2\nexpect active " +
                       lucky));
    engine::GameObject* wheel_object = game->engine().find(lucky + "/Panel/Wheel");
    ASSERT_NE(wheel_object, nullptr);
    auto* wheel = wheel_object->get_component<game::SpinWheel>();
    ASSERT_NE(wheel, nullptr);
    for (const std::string spin : {"", "press Spin\nframes 2\n"}) {
        ASSERT_TRUE(script(spin + "wait 0.1"));
        ASSERT_TRUE(wheel->spinning) << "spin " << (spin.empty() ? "by Space" : "by the button");
        ASSERT_TRUE(script("wait 15.5"));
        ASSERT_FALSE(wheel->spinning);
        const int item = wheel->itemNumber;
        ASSERT_GE(item, 0);
        ASSERT_LT(item, static_cast<int>(wheel->prize.size()));
        const float rest = std::fmod(wheel_object->transform().euler_angles().z + 720.0f, 360.0f);
        const float want = wheel->anglePerItem * static_cast<float>(item);
        EXPECT_LT(std::abs(std::remainder(rest - want, 360.0f)), 0.5f) << rest << " vs " << want;
        EXPECT_TRUE(script("expect text " + lucky + "/Panel/Result Landed on " +
                           std::to_string(wheel->prize[static_cast<std::size_t>(item)])));
    }
    EXPECT_EQ(game::GameConstants::getCoins(), 0);
    EXPECT_TRUE(script("click " + lucky + "/Panel/CloseButton\nexpect inactive " + lucky));
}

}  // namespace
}  // namespace playthrough
