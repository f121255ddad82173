#include "game/hazards/uiCameraOff.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "game/level/level_links.hpp"

namespace game {

void uiCameraOff::fields(engine::Fields& f) {
    f("cameraUI", cameraUI);
}

void uiCameraOff::on_enable() {
    show(cameraUI, false);
    // find() sees active objects only, so a hit is an active end camera.
    if (engine::GameObject* end = engine().find("End_Camera"))
        end->set_active(false);
    else
        engine::log_line("uiCameraOff " + game_object().path() +
                         ": no active \"End_Camera\"; only the HUD camera is switched off");
}

}  // namespace game
