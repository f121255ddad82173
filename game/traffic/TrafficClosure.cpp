/*
 * Switches listed traffic cars off and on with its own enable and disable, finding each by scene
 * path every time instead of keeping references.
 */
#include "game/traffic/TrafficClosure.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace game {

void TrafficClosure::on_enable() {
    set_cars_active(false);
}

void TrafficClosure::on_disable() {
    set_cars_active(true);
}

void TrafficClosure::set_cars_active(bool on) {
    for (const std::string& path : closed) {
        // A path that finds nothing skips only that entry, so the remaining cars are still
        // switched; the miss is logged only when closing.
        engine::GameObject* car = engine().find(path);
        if (!car) {
            // Switching back on at a scene's end may find the cars already gone.
            if (on) continue;
            engine::log_line("TrafficClosure " + game_object().path() + ": no traffic car " + path +
                             "; its street stays open");
            continue;
        }
        car->set_active(on);
    }
}

void TrafficClosure::fields(engine::Fields& f) {
    f("closed", closed);
}

}  // namespace game
