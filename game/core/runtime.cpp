/*
 * Looks the store up afresh on each call and throws std::logic_error when the engine or store is
 * missing.
 */
#include "game/core/runtime.hpp"

#include <stdexcept>

#include "engine/store/store.hpp"

namespace game {

engine::Engine* Runtime::engine = nullptr;

engine::Store& Runtime::store() {
    engine::Store* s = engine ? engine->get<engine::Store>() : nullptr;
    if (!s)
        throw std::logic_error("the game's store is used before a run was set up");
    return *s;
}

}  // namespace game
