/*
 * Writes the stored coin total, or 0 when none is stored, into its label on every enable.
 */
#include "game/frontend/CoinsHandler.hpp"

#include <string>

#include "engine/store/store.hpp"
#include "game/core/runtime.hpp"
#include "game/progress/keys.hpp"

namespace game {

void CoinsHandler::on_enable() {
    if (CurrentCoinstxt)
        CurrentCoinstxt->set_text(std::to_string(Runtime::store().get_int(keys::XPCoins, 0)));
}

}  // namespace game
