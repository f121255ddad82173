#pragma once
// The one number the progress record needs from the level controller (the
// pedestrian casualties of the level being paid). The level module sets the
// function when it is linked in; without a live controller it reads 0.
#include <cstdint>

namespace game {

using CasualtyReader = std::int32_t (*)();
void set_casualty_reader(CasualtyReader reader);
std::int32_t level_casualties();

}  // namespace game
