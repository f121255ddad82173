/*
 * Binds the daily bonus components, and the methods offered as named operations, to the registry,
 * and clears the static state they share.
 */
#include "game/dailybonus/register.hpp"

#include "game/dailybonus/DailyBonus.hpp"
#include "game/dailybonus/SCDailyLoginSpin.hpp"
#include "game/dailybonus/SpinWheel.hpp"
#include "game/dailybonus/TimeManagement.hpp"

namespace game {

void register_dailybonus_components(engine::ComponentRegistry& registry) {
    registry.add<TimeManagement>("TimeManagement")
        .op("GetTheTimeDifference", &TimeManagement::GetTheTimeDifference);
    registry.add<DailyBonus>("DailyBonus").op("ResetDailyBonus", &DailyBonus::ResetDailyBonus);
    SCDailyLoginSpin::register_type(registry);
    registry.add<SpinWheel>("SpinWheel").op("Spin", &SpinWheel::Spin);
}

// Drops only the reference to the surviving TimeManagement; its object is not destroyed here.
void reset_dailybonus_statics() {
    TimeManagement::reset_statics();
}

}  // namespace game
