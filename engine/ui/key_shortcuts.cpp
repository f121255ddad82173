#include "engine/ui/key_shortcuts.hpp"

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void KeyShortcuts::on_update() {
    Input* input = engine().get<Input>();
    UiSystem* ui = UiSystem::of(engine());
    if (!input || !ui) return;
    for (const KeyShortcut& s : shortcuts) {
        if (!input->key_down(s.key)) continue;
        auto buttons = UiSystem::find_buttons_bound_to(engine(), s.operation);
        if (!buttons.empty()) ui->press(*buttons.front());
    }
}

}  // namespace engine
