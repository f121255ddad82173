#include "game/dailybonus/TimeManagement.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/store/store.hpp"
#include "game/core/runtime.hpp"
#include "game/dailybonus/Constants.hpp"
#include "game/progress/keys.hpp"

namespace game {

engine::Ref<TimeManagement> TimeManagement::instance;

void TimeManagement::on_create() {
    if (!instance) {
        Runtime::store().set_int(keys::COMING_FROM_GAMEPLAY, 0);
        instance = this;
        engine().keep_across_loads(game_object());
    } else if (instance.get() != this) {
        engine().destroy(game_object());
    }
    GetTheTimeDifference();
}

void TimeManagement::on_destroy() {
    if (instance.get() == this) instance = {};
}

void TimeManagement::GetTheTimeDifference() {
    currentDate = stored_date::local_ticks(stored_date::ticks_of(engine().clock().wall_now()));
    std::int64_t collected = currentDate;
    if (Runtime::store().has(Constants::DAILY_BONUS_LAST_TIME)) {
        const std::string text = Constants::GetDailyBonusLastTime();
        if (auto utc = stored_date::decode(text)) {
            collected = stored_date::local_ticks(*utc);
        } else {
            // Never collected: the offer is armed (else a flag of 0 beside an
            // unreadable time would hide the wheel for good). The text is left
            // in place, so nothing is lost; the next collection overwrites it.
            engine::log_line("TimeManagement: stored " + Constants::DAILY_BONUS_LAST_TIME + " '" +
                             engine::printable(text, 64, false) +
                             "' is not a whole 64-bit number; the prize counts as never collected");
            Constants::SetDailyBonusDontShowAgain(1);
        }
    }
    bonusTimeDifference = currentDate - collected;
    if (stored_date::whole_days(bonusTimeDifference) >= 1) Constants::SetDailyBonusDontShowAgain(1);
}

}  // namespace game
