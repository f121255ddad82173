/*
 * Hands design events to the engine's analytics gate, first copying the game's ready flag into it
 * so that the send goes by the current value.
 */
#include "game/core/analytics.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/services/analytics_service.hpp"
#include "game/core/runtime.hpp"

namespace game {

std::atomic<bool> AnalyticsWrapper::analyticsReady{false};

void AnalyticsWrapper::designEvent(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    engine::AnalyticsGate* gate =
        Runtime::engine ? Runtime::engine->get<engine::AnalyticsGate>() : nullptr;
    // With no engine or no gate the event is only logged, under its rewritten name.
    if (!gate) {
        engine::log_line("Analytics service missing; design event not sent: " + name);
        return;
    }
    // The gate records what was sent or dropped; the flag is ours.
    gate->ready.store(analyticsReady.load());
    if (gate->send(name))
        engine::log_line("Design event sent: " + name);
}

}  // namespace game
