#pragma once
// The shipped menu scene as a player reaches it: a later run (consent already
// answered) from the first scene, the logo played, so the sound manager and
// the ad service are up; or the menu scene started on its own. Each test gets
// its own data directory (Playthrough).
#include <optional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/services/ad_service.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "tests/game/playthrough/playthrough.hpp"

namespace playthrough {

class MenuRun : public Playthrough {
protected:
    // Starts at build index `scene` with the device memory given.
    ::testing::AssertionResult launch_with(int scene, std::optional<int> chapter,
                                           std::optional<int> memory_mb) {
        return launch(scene, chapter, memory_mb);
    }

    // A later run up to the main menu: `store_lines` (console lines) stored
    // first, then the logo, the menu's 2 s loading overlay, the main menu.
    ::testing::AssertionResult open_menu(const std::string& store_lines = "",
                                         std::optional<int> memory_mb = std::nullopt) {
        auto ok = prepare_store("store-set ConsentAccepted int 1\nstore-set ConsentValue int 1\n" +
                                store_lines);
        if (!ok) return ok;
        ok = launch_with(0, std::nullopt, memory_mb);
        if (!ok) return ok;
        // Past the overlay and the 2.25 s in which the menu keeps its clicks silent.
        return script(
            "wait 2.6\nexpect scene Menu\nwait 2.3\nexpect inactive Canvas/LoadingScreen");
    }

    // Console lines from the open chapter list: chapter `chapter`, its level 1
    // (level 2 still locked), the garage with the chapter's vehicle 0, start,
    // until the gameplay scene runs.
    static std::string play_first_level(int chapter) {
        const std::string levels =
            "Canvas/LevelSelection/Chapter" + std::to_string(chapter) + "Levels";
        return "press SelectMode " + std::to_string(chapter) + "\nexpect active " + levels +
               "\nexpect active " + levels + "/Content/Level02/Lock\npress PlayLevel 0\n" +
               "expect active Canvas/Garage\nexpect active GarageDisplay/Chapter" +
               std::to_string(chapter) + "Vehicles/Vehicle0\n" +
               "wait 3.6\npress GameStart\nwait 3\nframes 2\nexpect scene Level1\n";
    }

    // Console lines from the objective dialog of the chapter's level 2: the
    // dialog read, paused, home, and the menu back on the chapter's level panel
    // with level 2 open and level 3 still locked.
    static std::string home_to_levels_from_level_two(int chapter) {
        const std::string levels =
            "Canvas/LevelSelection/Chapter" + std::to_string(chapter) + "Levels";
        return "wait 1.1\npress Ok_dailoug_pressed\nwait 2.5\npress pause_game_play\npress home\n"
               "wait 3\nframes 2\nexpect scene Menu\nwait 2.1\nexpect active " +
               levels + "\nexpect inactive " + levels + "/Content/Level02/Lock\nexpect active " +
               levels + "/Content/Level03/Lock\n";
    }

    game::Menus_Script_Handler& menus() {
        auto* m = game::Menus_Script_Handler::instance.get();
        if (!m) throw std::runtime_error("no menu controller in the running scene");
        return *m;
    }

    bool active(const std::string& path) {
        engine::GameObject* o = game->engine().find(path);
        return o && o->active_in_hierarchy();
    }

    // Completes a rewarded video as the ad service does at its end.
    void complete_rewarded_video() {
        engine::AdService* ads = game::AdsUtility::service();
        ASSERT_NE(ads, nullptr);
        ads->rewarded_completed.raise(static_cast<int>(game::PlaceholderName::onReward));
    }

    // Interstitial requests at `placement` so far.
    int interstitials_at(game::PlaceholderName placement) {
        int n = 0;
        for (const auto& r : records("ad")) {
            if (r.value("op", "") == "show_interstitial" &&
                r.value("placement", -1) == static_cast<int>(placement))
                ++n;
        }
        return n;
    }
};

}  // namespace playthrough
