/*
 * Decides in one coroutine whether the daily wheel is due and opens it from a second one. The
 * decision reads the stored flag first, then the collection time, then the measured age; a reset
 * clears the stored progress and runs the decision again.
 */
#include "game/dailybonus/DailyBonus.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "game/core/runtime.hpp"
#include "game/dailybonus/Constants.hpp"
#include "game/dailybonus/TimeManagement.hpp"
#include "game/frontend/Menus_Script_Handler.hpp"

namespace game {

namespace {

constexpr float kDecideDelay = 1.0f;  // scaled seconds after the menu starts
constexpr float kWheelDelay = 2.5f;   // real seconds before the dialog opens

}  // namespace

void DailyBonus::on_start() {
    start_routine(StartTheProcess());
}

bool DailyBonus::never_collected() {
    if (!Runtime::store().has(Constants::DAILY_BONUS_LAST_TIME)) return true;
    // An unreadable time is logged by TimeManagement and offers the wheel.
    return !stored_date::decode(Constants::GetDailyBonusLastTime()).has_value();
}

engine::Routine DailyBonus::StartTheProcess() {
    co_await engine::wait_seconds(kDecideDelay);
    // Collecting a prize stores 0 here, which ends the schedule until the flag is 1 again.
    if (Constants::GetDailyBonusDontShowAgain() != 1) co_return;
    if (never_collected()) {
        SetupBonus(0);
        co_return;
    }
    TimeManagement* time = TimeManagement::instance.get();
    if (!time) {
        engine::log_line("DailyBonus: no TimeManagement in the run; no wheel");
        co_return;
    }
    // Ages of 24 to just under 48 hours give 1 and show the wheel; 48 hours gives 2 and resets.
    // Zero or negative days do nothing.
    const std::int64_t days = stored_date::whole_days(time->bonusTimeDifference);
    if (days == 1) {
        SetupBonus(Constants::GetDailyBonusNumber());
    } else if (days >= 2) {
        ResetDailyBonus();
    }
}

void DailyBonus::SetupBonus(std::int32_t) {
    start_routine(DelayedSpinWheel());
}

// The menu is looked up after the wait, so one that has gone by then is skipped.
engine::Routine DailyBonus::DelayedSpinWheel() {
    co_await engine::wait_realtime(kWheelDelay);
    if (Menus_Script_Handler* menu = Menus_Script_Handler::instance.get()) {
        if (engine::GameObject* wheel = menu->spinWheel.get()) wheel->set_active(true);
    }
}

void DailyBonus::ResetDailyBonus() {
    Constants::SetDailyBonusNumber(0);
    // Removing the time sends the restarted decision down the never-collected path; if it stayed,
    // the age would cause another reset.
    Runtime::store().remove(Constants::DAILY_BONUS_LAST_TIME);
    start_routine(StartTheProcess());
}

void DailyBonus::fields(engine::Fields& f) {
    f("dailyBonusUIObject", dailyBonusUIObject);
    f("dailyBonuses", dailyBonuses);
    f("currentBonus", currentBonus);
}

}  // namespace game
