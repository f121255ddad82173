/*
 * Gives the chase camera a fixed distance and height when a collider tagged Player enters the
 * trigger. The values stay after the player leaves, until something else sets them.
 */
#include "game/hazards/CameraTriger.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"

namespace game {

void CameraTriger::fields(engine::Fields& f) {
    f("camera", camera);
}

void CameraTriger::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Player")) return;
    engine::CarCamera* cam = camera.get();
    if (!cam) {
        engine::log_line("CameraTriger " + game_object().path() + ": no chase camera set");
        return;
    }
    cam->distance = kDistance;
    cam->height = kHeight;
}

}  // namespace game
