#include "engine/ui/key_shortcuts.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void KeyShortcuts::on_update() {
    Input* input = engine().get<Input>();
    UiSystem* ui = UiSystem::of(engine());
    if (!input || !ui) return;
    // One press of a key presses one button: the first entry for that key
    // whose button shows (so "back" can mean resume while paused, else pause).
    std::vector<std::string_view> handled;
    for (const KeyShortcut& s : shortcuts) {
        if (!input->key_down(s.key)) continue;
        if (std::find(handled.begin(), handled.end(), s.key) != handled.end()) continue;
        auto buttons = UiSystem::find_buttons_bound_to(engine(), s.operation);
        if (buttons.empty()) continue;
        handled.push_back(s.key);
        ui->press(*buttons.front());
    }
}

}  // namespace engine
