#pragma once
// The game's reach into the running engine for code that has no component to
// ask (the static classes: GameConstants, AdsUtility, ...). The app sets it once
// a run; tests set it through testing_support::GameFixture, which also resets
// every static of the game (game::reset_statics in game/game.hpp).
#include "engine/core/engine.hpp"

namespace engine {
class Store;
}

namespace game {

struct Runtime {
    static engine::Engine* engine;
    // The persistent store; never null while a run is set up.
    static engine::Store& store();
};

}  // namespace game
