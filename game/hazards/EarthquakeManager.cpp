/*
 * Runs a one-shot quake from a trigger entry: the handler latches `once`, then a coroutine drives
 * the shake, the sound and the rocks.
 */
#include "game/hazards/EarthquakeManager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"

namespace game {

void EarthquakeManager::fields(engine::Fields& f) {
    f("earthQuake", earthQuake);
    f("earthquakeSoundEffect", earthquakeSoundEffect);
    f("rocks", rocks);
    f("once", once);
}

void EarthquakeManager::on_enable() {
    // Replaces whatever fields() loaded with the audio source on this object.
    earthquakeSoundEffect.reset(get_component<engine::AudioSource>());
}

void EarthquakeManager::on_trigger_enter(engine::Collider& other) {
    if (once || !other.game_object().compare_tag("Player")) return;
    // Latched before the routine starts, so a second tagged collider entering later cannot start
    // another quake.
    once = true;
    start_routine(Quake());
}

engine::Routine EarthquakeManager::Quake() {
    engine::CameraShake* shake = earthQuake.get();
    if (shake)
        shake->set_enabled(true);
    else
        engine::log_line("EarthquakeManager " + game_object().path() +
                         ": no screen shake set; the quake does not shake the view");
    if (engine::AudioSource* sound = earthquakeSoundEffect.get()) sound->play();
    for (const engine::Ref<engine::GameObject>& rock : rocks)
        if (engine::GameObject* r = rock.get()) r->set_active(true);
    co_await engine::wait_realtime(kShakeSeconds);
    // Looked up again because the shake may have been destroyed during the wait.
    if ((shake = earthQuake.get())) shake->set_enabled(false);
}

}  // namespace game
