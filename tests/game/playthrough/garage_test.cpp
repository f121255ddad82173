// The shipped menu's garage and coins: prices, buying, the lent vehicle, the
// start of a level, the garage shortcut, counted-up coins and the rewarded
// videos' grants.
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/progress/GameConstants.hpp"
#include "tests/game/playthrough/menu_run.hpp"

namespace playthrough {
namespace {

using game::Menus_Script_Handler;
using game::PlaceholderName;

class Garage : public MenuRun {
protected:
    // From the main menu into chapter `chapter`'s garage through its first level,
    // past the loading overlay, then `next` presses of the next-vehicle button.
    ::testing::AssertionResult enter(int chapter, int next = 0) {
        std::string lines = "press Play\npress SelectMode " + std::to_string(chapter) +
                            "\npress PlayLevel 0\nwait 3.6\nexpect inactive Canvas/LoadingScreen\n";
        for (int i = 0; i < next; ++i)
            lines += "press nextCar\n";
        return script(lines);
    }
    std::string label(const std::string& path) {
        return game->console().resolve(path, true).get_component<engine::Text>()->text;
    }
    std::string owned_key(int chapter, int number) {
        return game::GameConstants::carKey(chapter, number);
    }
};

TEST(GaragePrices, TheTableByVehicleNumberAndTheLastPriceForOthers) {
    Menus_Script_Handler m;
    EXPECT_EQ(m.DecidePrice(0), 0) << "nothing priced yet";
    const int table[] = {1500, 3000,  4500,  5500,  6500,  8000,
                         9500, 12000, 13000, 14000, 14500, 15000};
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(m.DecidePrice(n), table[n - 1]) << n;
        EXPECT_EQ(m.carPrice, table[n - 1]);
    }
    // 0, 13 and beyond have no price of their own: the last one stands.
    for (int n : {13, 0, 40, -1})
        EXPECT_EQ(m.DecidePrice(n), 15000) << n;
    EXPECT_EQ(m.DecidePrice(4), 5500);
    EXPECT_EQ(m.DecidePrice(13), 5500);
}

TEST(CoinCount, DigitGroupsAreSeparatedByCommas) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},          {999, "999"},        {1000, "1,000"},
        {12500, "12,500"}, {100000, "100,000"}, {1234567, "1,234,567"},
        {-1500, "-1,500"}, {-999, "-999"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Menus_Script_Handler::grouped(value), text);
}

TEST_F(Garage, OpeningShowsTheFreeVehicleAndBrowsingPricesTheLockedOnes) {
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(enter(0));
    const std::string g = "Canvas/Garage/";
    EXPECT_TRUE(active("GarageDisplay/Chapter0Vehicles/Vehicle0"));
    EXPECT_FALSE(active(g + "PreviousCar"));
    EXPECT_TRUE(active(g + "NextCar"));
    EXPECT_FALSE(active(g + "LockedPanel")) << "vehicle 0 is always owned";
    EXPECT_EQ(label(g + "LockedPanel/BuyButton/CostText"), "0") << "nothing priced yet";
    EXPECT_FALSE(active("Showroom/ShowroomCar")) << "the garage's vehicle takes its place";
    ASSERT_TRUE(script("press nextCar\npress nextCar\npress nextCar\npress nextCar"));
    EXPECT_TRUE(active("GarageDisplay/Chapter0Vehicles/Vehicle4"));
    EXPECT_FALSE(active("GarageDisplay/Chapter0Vehicles/Vehicle3"));
    EXPECT_EQ(label(g + "LockedPanel/Price"), "5500");
    ASSERT_TRUE(script("press nextCar\nexpect inactive " + g + "NextCar\npress previousCar"));
    EXPECT_EQ(label(g + "LockedPanel/Price"), "5500 coins") << "browsing backwards adds the word";
    EXPECT_EQ(label(g + "LockedPanel/BuyButton/CostText"), "5500");
    ASSERT_TRUE(
        script("press previousCar\npress previousCar\npress previousCar\npress "
               "previousCar\nexpect inactive " +
               g + "PreviousCar\nexpect inactive " + g + "LockedPanel"));
}

TEST_F(Garage, BuyingPaysTheShownPriceOnceAndNeverGoesBelowZero) {
    struct Case {
        const char* name;
        int coins, vehicle;
        bool bought;
        int left;
    };
    const Case cases[] = {
        {"enough", 6000, 4, true, 500},
        {"too few", 6000, 5, false, 6000},
        {"exactly the price", 1500, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open_menu("store-set XPCoins int " + std::to_string(c.coins)));
        ASSERT_TRUE(enter(0, c.vehicle));
        ASSERT_TRUE(script("expect active Canvas/Garage/LockedPanel\npress buyingCar"));
        EXPECT_EQ(coins(), c.left);
        EXPECT_EQ(game->store().get_int(owned_key(0, c.vehicle), 0), c.bought ? 1 : 0);
        EXPECT_EQ(active("Canvas/Garage/LockedPanel"), !c.bought);
        EXPECT_EQ(active("Canvas/NotEnoughCoins"), !c.bought);
        EXPECT_EQ(active("GarageDisplay/Fireworks"), c.bought);
        EXPECT_EQ(label("Canvas/CoinsBar/Amount"), std::to_string(c.left));
        ASSERT_TRUE(
            script("wait 4.1\nexpect inactive Canvas/NotEnoughCoins\nexpect inactive "
                   "GarageDisplay/Fireworks"));
        // Bought is bought: the start takes it.
        ASSERT_TRUE(script("press GameStart"));
        EXPECT_EQ(active("Canvas/LoadingScreen"), c.bought);
    }
}

TEST_F(Garage, ThePriceComparedIsThePricePaid) {
    // The balance once was compared with the last priced vehicle's price and
    // then charged the shown one's: with 2000 coins after vehicle 1 (1500) was
    // priced, vehicle 5 (6500) was "bought" for a balance of -4500.
    ASSERT_TRUE(open_menu("store-set XPCoins int 2000"));
    ASSERT_TRUE(enter(0, 1));
    ASSERT_EQ(menus().carPrice, 1500);
    menus().carNumber = 5;  // shown without being priced
    menus().buyingCar();
    EXPECT_EQ(coins(), 2000);
    EXPECT_EQ(game->store().get_int(owned_key(0, 5), 0), 0);
    EXPECT_TRUE(active("Canvas/NotEnoughCoins"));
}

TEST_F(Garage, AVehicleAlreadyOwnedIsNotPaidForAgain) {
    ASSERT_TRUE(open_menu("store-set XPCoins int 4000"));
    ASSERT_TRUE(enter(0, 1));
    menus().buyingCar();
    ASSERT_EQ(coins(), 2500);
    menus().buyingCar();  // a second press arriving before the panel went
    EXPECT_EQ(coins(), 2500);
    EXPECT_FALSE(active("Canvas/NotEnoughCoins"));
    // And browsing back to it shows it owned.
    ASSERT_TRUE(
        script("press nextCar\npress previousCar\nexpect inactive Canvas/Garage/LockedPanel"));
}

TEST_F(Garage, TheLentVehicleStartsInEveryChapterWhileItsCountLasts) {
    struct Case {
        int chapter, count;
    };
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{3, 1}, Case{5, 2}, Case{0, 0}, Case{5, 0}}) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " count " + std::to_string(c.count));
        ASSERT_TRUE(
            open_menu("store-set REWARDED_VEHICLE int 3\nstore-set REWARDED_VEHICLE_COUNT int " +
                      std::to_string(c.count)));
        ASSERT_TRUE(enter(c.chapter, 3));
        const bool lent = c.count > 0;
        EXPECT_EQ(active("Canvas/Garage/LockedPanel"), !lent);
        ASSERT_TRUE(script("press GameStart"));
        EXPECT_EQ(active("Canvas/LoadingScreen"), lent);
        if (!lent) continue;
        EXPECT_EQ(game::GameConstants::carNumber, 3);
        ASSERT_TRUE(script("wait 3\nframes 2\nexpect scene Level1"));
        EXPECT_EQ(game->store().get_int("REWARDED_VEHICLE_COUNT", 0), c.count - 1)
            << "the level start used one of the lent starts";
    }
}

TEST_F(Garage, AnAcceptedStartCoversTheScreenAtOnceAndLoadsTheLevelThreeSecondsLater) {
    ASSERT_TRUE(open_menu());
    ASSERT_TRUE(enter(1));
    const int before = interstitials_at(PlaceholderName::MidScene1);
    ASSERT_TRUE(script("press GameStart"));
    EXPECT_TRUE(active("Canvas/LoadingScreen"));
    EXPECT_EQ(interstitials_at(PlaceholderName::MidScene1) - before, 1);
    // A second press while it loads asks for nothing more.
    ASSERT_TRUE(script("press GameStart\nwait 2.9\nexpect scene Menu"));
    EXPECT_EQ(interstitials_at(PlaceholderName::MidScene1) - before, 1);
    ASSERT_TRUE(script("wait 0.15\nexpect scene Level1"));
    EXPECT_EQ(game::GameConstants::currentChapter, 1);
    EXPECT_EQ(controller().selectedLevel_Prefs, 0);
}

TEST_F(Garage, TheShortcutSelectsAPlayableLevelAndLeadsBackToTheMainMenu) {
    struct Case {
        int unlocked;
        int selected;  // with every level open the last one, not one past it
    };
    for (const Case c : {Case{3, 3}, Case{10, 9}, Case{25, 9}}) {
        SCOPED_TRACE(c.unlocked);
        ASSERT_TRUE(open_menu("store-set unlockLevel0 int " + std::to_string(c.unlocked)));
        ASSERT_TRUE(script("click Canvas/MainMenu/GarageButton\nexpect active Canvas/Garage"));
        EXPECT_EQ(game->store().get_int("Selected_level", -1), c.selected);
        EXPECT_TRUE(menus().isDirectGarage);
        ASSERT_TRUE(
            script("wait 1.1\npress carSelection false\nexpect active "
                   "Canvas/MainMenu\nexpect inactive Canvas/LevelSelection"));
    }
    // With every level open the start leads to the last level, not back to the menu.
    ASSERT_TRUE(
        script("click Canvas/MainMenu/GarageButton\nwait 1.1\npress GameStart\nwait "
               "3\nframes 2\nexpect scene Level1\nwait 1.5\nexpect scene Level1"));
    EXPECT_EQ(controller().selectedLevel_Prefs, 9);
}

TEST_F(Garage, LeavingTheMenuWhileItsClicksAreSilencedLeavesTheSoundsOn) {
    // The garage shortcut silences clicks for 3.5 s; a start within that time
    // loads the level after 3 s, before the silence would end.
    ASSERT_TRUE(open_menu());
    menus().ShowGarage();
    auto* sm = game::SoundManager_Script::_instance.get();
    ASSERT_NE(sm, nullptr);
    auto* fx = sm->transform()
                   .child(game::SoundManager_Script::kEffectsChild)
                   .game_object()
                   .get_component<engine::AudioSource>();
    EXPECT_TRUE(fx->mute);
    menus().GameStart();
    ASSERT_TRUE(script("wait 3\nframes 2\nexpect scene Level1"));
    EXPECT_FALSE(fx->mute) << "the level's sounds would stay silent for the rest of the run";
}

TEST_F(Garage, AddedCoinsAreStoredAFrameLaterAndCountUpWithSixTicks) {
    ASSERT_TRUE(open_menu("store-set XPCoins int 11500"));
    const int ticks = sounds_of("coin_tick");
    menus().AddCoins(1000);
    EXPECT_EQ(coins(), 11500) << "not before the next frame";
    game->run_frames(1);
    EXPECT_EQ(coins(), 12500);
    ASSERT_TRUE(script("wait 0.5"));
    const std::string midway = label("Canvas/CoinsBar/Amount");
    EXPECT_NE(midway, "12,500");
    EXPECT_NE(midway, "11500");
    ASSERT_TRUE(script("wait 0.6\nexpect text Canvas/CoinsBar/Amount 12,500"));
    EXPECT_EQ(sounds_of("coin_tick") - ticks, 6);

    // Two in one frame: both are added, the second from the first's balance.
    menus().AddCoins(100);
    menus().AddCoins(250);
    game->run_frames(1);
    EXPECT_EQ(coins(), 12850);
    ASSERT_TRUE(script("wait 1.1\nexpect text Canvas/CoinsBar/Amount 12,850"));
}

TEST_F(Garage, EachRewardedVideoGrantsItsRewardOnce) {
    ASSERT_TRUE(open_menu("store-set XPCoins int 1000"));
    // Coins: 250 at once, plain on every label.
    ASSERT_TRUE(script("press CoinsRewardedVideo"));
    complete_rewarded_video();
    EXPECT_EQ(coins(), 1250);
    EXPECT_EQ(label("Canvas/CoinsBar/Amount"), "1250");
    // One more level: with no stored count, levels 0 and 1 open.
    ASSERT_TRUE(script("press Play\npress SelectMode 1\npress UnlockLevelRewardedVideo"));
    complete_rewarded_video();
    EXPECT_EQ(game->store().get_int("unlockLevel1", 0), 2);
    EXPECT_FALSE(active("Canvas/LevelSelection/Chapter1Levels/Content/Level02/Lock"));
    EXPECT_EQ(coins(), 1250);
    // A vehicle: lent for two level starts, and the start takes it at once.
    ASSERT_TRUE(
        script("press PlayLevel 1\nwait 3.6\npress nextCar\npress nextCar\npress "
               "VehicleRewardedVideo"));
    complete_rewarded_video();
    EXPECT_EQ(game->store().get_int("REWARDED_VEHICLE", 0), 2);
    EXPECT_EQ(game->store().get_int("REWARDED_VEHICLE_COUNT", 0), 2);
    EXPECT_TRUE(active("Canvas/VehicleLentDialog"));
    ASSERT_TRUE(script("press Cancel\nexpect inactive Canvas/VehicleLentDialog\npress GameStart"));
    EXPECT_TRUE(active("Canvas/LoadingScreen"));
    EXPECT_EQ(coins(), 1250);
}

}  // namespace
}  // namespace playthrough
