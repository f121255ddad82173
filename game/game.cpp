#include "game/game.hpp"

#include "game/progress/GameConstants.hpp"

namespace game {

void register_game_components(engine::ComponentRegistry& /*registry*/) {}

void reset_statics() {
    GameConstants::reset_statics();
}

}  // namespace game
