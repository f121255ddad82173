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

    int sounds_of(const std::string& clip) {
        int n = 0;
        for (const auto& r : records("sound"))
            n += r.value("clip", "") == clip;
        return n;
    }
};

}  // namespace playthrough
