#pragma once
// What the progress record and the level controller tell each other: the
// pedestrian casualties of the level being paid (the level module sets the
// reader when it is linked in; without a live controller it reads 0), and
// each new coin balance, for the HUD's coin panel (the level controller
// listens while it lives; without a listener nobody is told).
#include <cstdint>

namespace game {

using CasualtyReader = std::int32_t (*)();
void set_casualty_reader(CasualtyReader reader);
std::int32_t level_casualties();

using CoinsListener = void (*)(std::int32_t balance);
void set_coins_listener(CoinsListener listener);
// Called by every writer of the balance, after the write.
void coins_changed(std::int32_t balance);

}  // namespace game
