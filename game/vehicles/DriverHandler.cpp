#include "game/vehicles/DriverHandler.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/LevelHandler.hpp"
#include "game/level/level_links.hpp"

namespace game {

void DriverHandler::on_enable() {
    const Gameplay_Script_Handler* gp = level_controller();
    const LevelHandler* level = gp ? gp->levelHandler.get() : nullptr;
    if (!level) {
        // Outside a level (the garage's showroom): the figure is left as authored.
        engine::log_line("DriverHandler " + game_object().path() +
                         ": no current level; the driver figure is left as it is");
        return;
    }
    if (!level->isDriver) game_object().set_active(false);
}

}  // namespace game
