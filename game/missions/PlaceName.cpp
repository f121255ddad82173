#include "game/missions/PlaceName.hpp"

namespace game {

void PlaceName::fields(engine::Fields& f) {
    f("text", text);
}

}  // namespace game
