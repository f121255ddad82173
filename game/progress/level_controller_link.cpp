#include "game/progress/level_controller_link.hpp"

namespace game {

namespace {
CasualtyReader g_reader = nullptr;
}

void set_casualty_reader(CasualtyReader reader) {
    g_reader = reader;
}
std::int32_t level_casualties() {
    return g_reader ? g_reader() : 0;
}

}  // namespace game
