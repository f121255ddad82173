#pragma once
// A small menu scene for the daily bonus: a time manager, a menu controller
// whose `spinWheel` is an inactive object, and the DailyBonus schedule. The
// wall clock starts at 2026-12-23 08:30 UTC with the zone set to UTC, and
// stored times are written relative to the clock's reading.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "game/dailybonus/Constants.hpp"
#include "game/dailybonus/DailyBonus.hpp"
#include "game/dailybonus/TimeManagement.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"
#include "tests/support/game_fixture.hpp"

namespace daily_testing {

using namespace std::chrono;

inline constexpr int kMenuScene = 1;

struct DailyScene {
    testing_support::GameFixture f;
    // Extra objects a test puts into each menu load.
    std::function<void(engine::Scene&, engine::GameObject& wheel)> extra;

    DailyScene() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        f.clock.set_wall_start(sys_days{year{2026} / 12 / 23} + hours{8} + minutes{30});
        f.eng.build_list()[kMenuScene].build = [this](engine::Scene& s, std::string&) {
            s.create_object("TimeManager").add_component<game::TimeManagement>();
            auto& wheel = s.create_object("SpinWheelDialog");
            wheel.set_active(false);
            auto& menu = s.create_object("Menu").add_component<game::Menus_Script_Handler>();
            menu.spinWheel = &wheel;
            s.create_object("DailyBonus").add_component<game::DailyBonus>();
            if (extra) extra(s, wheel);
            return true;
        };
    }

    engine::Store& store() { return f.store; }

    // The stored collection moment `h` hours before the clock's reading now.
    void collected_hours_ago(double h) {
        const auto at = f.clock.wall_now() - duration_cast<system_clock::duration>(
                                                 duration<double, std::ratio<3600>>(h));
        store().set_string(game::Constants::DAILY_BONUS_LAST_TIME, game::stored_date::encode(at));
    }

    void open_menu() { f.eng.load_scene_now(kMenuScene); }

    engine::GameObject* wheel() {
        game::Menus_Script_Handler* m = game::Menus_Script_Handler::instance.get();
        return m ? m->spinWheel.get() : nullptr;
    }
    bool wheel_shown() {
        engine::GameObject* w = wheel();
        return w && w->active_self();
    }
    // Real seconds from now until the wheel shows, or nullopt within `limit`.
    std::optional<double> seconds_until_wheel(double limit) {
        double t = 0.0;
        while (t < limit) {
            if (wheel_shown()) return t;
            f.step();
            t += f.dt;
        }
        return std::nullopt;
    }
};

}  // namespace daily_testing
