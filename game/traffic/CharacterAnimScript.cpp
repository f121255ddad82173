/*
 * Turns the first qualifying body that enters a pedestrian's trigger into a knock-down.
 * on_trigger_enter filters and counts the hit and starts the effects; the Removal routine then
 * finishes over time. The count sits on the level controller, so separate pedestrians add to one
 * total.
 */
#include "game/traffic/CharacterAnimScript.hpp"

#include "engine/anim/animator.hpp"
#include "engine/anim/path_mover.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/audio/SoundManager_Script.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"
#include "game/progress/GameConstants.hpp"

namespace game {

void CharacterAnimScript::fields(engine::Fields& f) {
    f("once", once);
    f("pathMover", pathMover);
}

void CharacterAnimScript::on_enable() {
    pathMover.reset(game_object().get_component<engine::PathMover>());
}

bool CharacterAnimScript::knocks_down(const engine::Collider& other) {
    if (other.is_trigger || !other.attached_rigidbody()) return false;
    const engine::Rigidbody* body = other.attached_rigidbody();
    // The collider may sit on a child of the body's object, so a "Traffic" tag on either one is
    // enough to rule it out.
    if (other.game_object().compare_tag("Traffic") || body->game_object().compare_tag("Traffic"))
        return false;
    return true;
}

void CharacterAnimScript::on_trigger_enter(engine::Collider& other) {
    if (!game_object().compare_tag("Passenger") || once) return;
    if (!knocks_down(other)) return;
    // Set before any effect and not cleared here, so a second entry during the delay can't count
    // again or start another Removal.
    once = true;
    if (GameConstants::currentChapter == 0) {
        if (Gameplay_Script_Handler* gp = level_controller()) {
            gp->civilainCasualityCount += 1;
            gp->ShowScoreAnim();
        }
    }
    if (auto* anim = game_object().get_component<engine::LegacyAnimation>()) anim->play("death");
    if (SoundManager_Script* sm = SoundManager_Script::_instance.get()) sm->DeathSoundEffect();
    start_routine(Removal());
}

engine::Routine CharacterAnimScript::Removal() {
    if (engine::PathMover* m = pathMover.get()) m->stop();
    co_await engine::wait_seconds(kRemoveDelay);
    // Looked up again and read after the wait, so later hits are included: from zero, hits at 0, 1
    // and 2 seconds make the first removal, at 2.5 seconds, see 3.
    if (Gameplay_Script_Handler* gp = level_controller();
        gp && gp->civilainCasualityCount >= kFatalCasualties)
        gp->level_fail_dailoug();
    game_object().set_active(false);
}

}  // namespace game
