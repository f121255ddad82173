#pragma once
// The daily bonus's components: the schedule (Constants' keys, TimeManagement,
// DailyBonus) and the prize wheels (SCDailyLoginSpin, SpinWheel).
#include "engine/core/registry.hpp"

namespace game {

void register_dailybonus_components(engine::ComponentRegistry& registry);
void reset_dailybonus_statics();

}  // namespace game
