/*
 * Keeps one function pointer for each direction, so a later setter call replaces the earlier one,
 * and null restores the silent default: zero casualties, no notice.
 */
#include "game/progress/level_controller_link.hpp"

namespace game {

namespace {
CasualtyReader g_reader = nullptr;
CoinsListener g_coins_listener = nullptr;
}  // namespace

void set_casualty_reader(CasualtyReader reader) {
    g_reader = reader;
}
std::int32_t level_casualties() {
    return g_reader ? g_reader() : 0;
}

void set_coins_listener(CoinsListener listener) {
    g_coins_listener = listener;
}
void coins_changed(std::int32_t balance) {
    if (g_coins_listener) g_coins_listener(balance);
}

}  // namespace game
