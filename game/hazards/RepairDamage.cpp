/*
 * Handles a repair pickup from the first tagged entry to its removal. The entry handler latches
 * `collected_`, refills the damage bar, hides the pickup and shows the effect, then leaves
 * destruction to a coroutine so the effect has time to be seen.
 */
#include "game/hazards/RepairDamage.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/ui.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"

namespace game {

void RepairDamage::fields(engine::Fields& f) {
    f("OnCollidePartice", OnCollidePartice);
    f("RepairSoundPickUp", RepairSoundPickUp);
}

void RepairDamage::on_trigger_enter(engine::Collider& other) {
    engine::log_line("InCOllider of Enter " + other.game_object().name);
    // Its collider is off once collected, but a second tagged collider may
    // already have entered in the same step.
    if (collected_ || !other.game_object().compare_tag("Park")) return;
    collected_ = true;
    refill();
    hide();
    show(OnCollidePartice, true);
    if (engine::AudioSource* sound = RepairSoundPickUp.get()) sound->play();
    start_routine(DelayedDestroy());
}

void RepairDamage::refill() {
    Gameplay_Script_Handler* gp = level_controller();
    engine::Image* bar = gp ? gp->hitDamageimg.get() : nullptr;
    // Without a bar the pickup is still used up: the caller goes on to hide and destroy it.
    if (!bar) {
        engine::log_line("InCOllider OF Player (no damage bar)");
        return;
    }
    engine::log_line("InCOllider OF Player " + bar->game_object().path());
    // The loop needs set_fill_amount to update fill_amount. From 0.95 it goes to 0.97, 0.99 and
    // then min(1, 1.01) = 1; the clamp makes the last step land on 1 and ends the loop.
    while (bar->fill_amount < 1.0f)
        bar->set_fill_amount(std::min(1.0f, bar->fill_amount + kFillStep));
}

void RepairDamage::hide() {
    if (auto* box = get_component<engine::BoxCollider>()) box->set_enabled(false);
    if (auto* mesh = get_component<engine::MeshRenderer>()) mesh->set_enabled(false);
    // The pickup's icon parts go with it; the effect is what stays.
    engine::GameObject& self = game_object();
    // Stops at the first null child, which marks the end of the list.
    for (std::size_t i = 0; engine::GameObject* child = self.child(i); ++i)
        if (child != OnCollidePartice.get()) child->set_active(false);
}

engine::Routine RepairDamage::DelayedDestroy() {
    co_await engine::wait_realtime(kDestroyAfter);
    engine().destroy(game_object());
}

}  // namespace game
