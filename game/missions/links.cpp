/*
 * Helpers the mission triggers use to reach objects, components, the coin store and the player's
 * vehicle without checking for absence themselves. A missing target makes each call do nothing or
 * return nullptr, and an unpaid coin reward is also logged.
 */
#include "game/missions/links.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/store.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/level/level_links.hpp"
#include "game/progress/keys.hpp"
#include "game/progress/level_controller_link.hpp"

namespace game::missions {

void set_active(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->set_active(active);
}

engine::Component* find_component_of_type(const engine::Engine& engine,
                                          std::string_view type_name) {
    engine::Component* found = nullptr;
    // Returning true carries the walk on to the next object and false stops it. found is
    // overwritten per object, so stopping at the first hit is what preserves it.
    engine.for_each_active_object([&](engine::GameObject& o) {
        found = o.get_component(type_name);
        return found == nullptr;
    });
    return found;
}

void add_coins(engine::Engine& engine, std::int32_t coins, std::string_view who) {
    engine::Store* store = engine.get<engine::Store>();
    if (!store) {
        engine::log_line(std::string(who) + ": no progress store in this run; " +
                         std::to_string(coins) + " coins not paid");
        return;
    }
    const std::int32_t balance = store->get_int(keys::XPCoins, 0) + coins;
    store->set_int(keys::XPCoins, balance);
    // Listeners get the new total, not the amount added, and only after it is stored.
    coins_changed(balance);
}

void make_vehicle_kinematic() {
    Gameplay_Script_Handler* gp = level_controller();
    engine::GameObject* car = gp ? gp->carObject.get() : nullptr;
    if (!car) return;
    if (auto* body = car->get_component<engine::Rigidbody>()) body->is_kinematic = true;
}

}  // namespace game::missions
