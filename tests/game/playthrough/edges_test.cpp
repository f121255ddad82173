// What only the shipped gameplay scene shows at the ends of a chapter: no way on
// after its last level, a stored level index the chapter does not have, and the
// vehicle of a level whose opening cutscene outlasts the 2 s hand-over.
#include <string>

#include "engine/ui/ui_system.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {
namespace {

using Edges = Playthrough;

TEST_F(Edges, TheLastLevelOfAChapterOffersNoNextLevel) {
    dt = 1.0 / 30.0;
    for (int chapter : {1, 5}) {
        SCOPED_TRACE("chapter " + std::to_string(chapter));
        ASSERT_TRUE(prepare_store("store-set Selected_level int 9\nstore-set unlockLevel" +
                                  std::to_string(chapter) + " int 10"));
        ASSERT_TRUE(launch(2, chapter));
        complete_level(chapter, 9);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(
            script("expect inactive Gameplay_Script_Handler.nextLevelButton\n"
                   "expect store unlockLevel" +
                   std::to_string(chapter) + " 10"));
        // Nothing on screen leads to a next level, nor will once a panel opens:
        // the next-level dialog's buttons and the one opening it are hidden too.
        for (const char* op : {"next_button_pressed", "NextForRandomCar", "next_dialogue_fun"}) {
            EXPECT_TRUE(engine::UiSystem::find_buttons_bound_to(game->engine(), op).empty()) << op;
            const engine::ConsoleResult r = game->console().execute(std::string("press ") + op);
            EXPECT_EQ(r.status, 2) << r.message;
        }
        controller().next_dialogue_fun();
        ASSERT_TRUE(script("frames 1\nexpect active next_dialogue"));
        for (const char* op : {"next_button_pressed", "NextForRandomCar"})
            EXPECT_TRUE(engine::UiSystem::find_buttons_bound_to(game->engine(), op).empty()) << op;
        // The operation itself, reached anyway, goes to the menu and stores nothing.
        controller().next_button_pressed();
        ASSERT_TRUE(script("frames 2\nexpect scene Menu"));
        EXPECT_EQ(game->store().get_int("Selected_level", -1), 9);
    }
}

struct OutOfRange {
    int chapter;
    int stored;
};

TEST_F(Edges, AStoredLevelOutsideTheChapterGoesBackToTheMenu) {
    for (const OutOfRange c :
         {OutOfRange{0, 10}, OutOfRange{1, 25}, OutOfRange{3, 10}, OutOfRange{5, -1}}) {
        SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " stored level " +
                     std::to_string(c.stored));
        ASSERT_TRUE(prepare_store("store-set Selected_level int " + std::to_string(c.stored)));
        ASSERT_TRUE(launch(2, c.chapter));
        for (int i = 0; i < 10; ++i) {
            if (auto* o = controller().level_object(c.chapter, i)) {
                EXPECT_FALSE(o->active_self()) << "level " << i;
            }
        }
        ASSERT_TRUE(script("frames 3\nexpect scene Menu"));
        EXPECT_EQ(game->engine().find_with_tag("Player"), nullptr);
        EXPECT_EQ(game->engine().time().time_scale, 1.0f) << "no objective dialog slowed time";
        // A level that does not exist is not announced, and makes no menu advert due.
        EXPECT_EQ(design_events(), std::vector<std::string>{});
        EXPECT_EQ(game->store().get_int("ChartBoastPart", -1), -1);
    }
}

// Level 1 of chapter 0 opens with all three cutscene parts (10 s): the vehicle
// is placed after them and, as in a level without one, drives 2 s later.
TEST_F(Edges, AVehiclePlacedAfterTheOpeningCutsceneDrivesTwoSecondsLater) {
    ASSERT_TRUE(prepare_store("store-set Selected_level int 0"));
    ASSERT_TRUE(launch(2, 0));
    game::LevelHandler& lh = level(0, 0);
    ASSERT_TRUE(lh.hasCutScene && lh.limoPart && lh.girlPart && lh.sittingPart);
    ASSERT_TRUE(script("wait 1.1\npress Ok_dailoug_pressed\nwait 9.9"));
    EXPECT_EQ(game->engine().find_with_tag("Player"), nullptr);
    ASSERT_TRUE(script("wait 0.2\nexpect active #Player"));
    auto* cc = game->engine().find_with_tag("Player")->get_component<engine::CarController>();
    ASSERT_NE(cc, nullptr);
    ASSERT_TRUE(script("wait 1.7"));
    EXPECT_FALSE(cc->can_control);
    ASSERT_TRUE(script("wait 0.3"));
    EXPECT_TRUE(cc->can_control);
    EXPECT_EQ(controller().carObject.get(), &cc->game_object());
}

}  // namespace
}  // namespace playthrough
