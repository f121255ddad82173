// The daily wheel as a player meets it in the shipped menu scene: the first
// start opens it, a spin pays through the coin labels, a start 23 hours later
// shows nothing and one 25 hours after the collection shows it again.
#include <chrono>
#include <string>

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

}  // namespace
}  // namespace playthrough
