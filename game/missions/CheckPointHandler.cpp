/*
 * A trigger that reacts to colliders tagged "Park": the entry handler pays at once, and a routine
 * handles the sound, the timed text and the removal.
 */
#include "game/missions/CheckPointHandler.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/links.hpp"

namespace game {

void CheckPointHandler::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Park")) return;
    passed = true;
    missions::add_coins(engine(), missions::kCheckpointCoins,
                        "CheckPointHandler " + game_object().path());
    start_routine(DelayedOff());
}

engine::Routine CheckPointHandler::DelayedOff() {
    if (Gameplay_Script_Handler* gp = level_controller()) {
        if (engine::AudioSource* sound = gp->CheckPoint.get()) sound->play();
        missions::set_active(gp->TextCheckPoint, true);
    }
    co_await engine::wait_realtime(1.0f);
    // Fetched again because the controller may have gone during the wait; a pointer kept across it
    // could dangle.
    if (Gameplay_Script_Handler* gp = level_controller())
        missions::set_active(gp->TextCheckPoint, false);
    // Comes last, since this component and its routine belong to the object being destroyed.
    engine().destroy(game_object());
}

}  // namespace game
