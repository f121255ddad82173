#include "game/level/Hint_Populate_Data.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui.hpp"

namespace game {

bool Hint_Populate_Data::enableHints = false;

void Hint_Populate_Data::on_start() {
    if (!enableHints) return;
    previousHint = -1;
    start_routine(showHint());
}

engine::Routine Hint_Populate_Data::showHint() {
    for (;;) {
        // The last entry is never drawn.
        const int drawable = static_cast<int>(hint_data.size()) - 1;
        if (drawable < 1 && hint_data.size() != 1) {
            // Empty list: the label keeps its authored text.
            if (hint_data.empty())
                engine::log_line("Hint_Populate_Data " + game_object().path() +
                                 ": no hints; the label keeps its text");
            co_return;
        }
        // One entry: it is the only hint there is. Two: only entry 0 may be drawn.
        display_hintNumber = drawable < 1 ? 0 : engine().random().range(0, drawable);
        if (display_hintNumber == previousHint) {
            // No other hint can follow: keep the one on screen instead of
            // drawing again without end.
            if (drawable <= 1) co_return;
            continue;  // draw again at once
        }
        if (auto* label = get_component<engine::Text>()) {
            label->set_text("Hint: " + hint_data[static_cast<std::size_t>(display_hintNumber)]);
        } else {
            engine::log_line("Hint_Populate_Data " + game_object().path() +
                             ": no text label on this object");
            co_return;
        }
        previousHint = display_hintNumber;
        co_await engine::wait_seconds(2.0f);
    }
}

void Hint_Populate_Data::fields(engine::Fields& f) {
    f("hint_data", hint_data);
    f("display_hintNumber", display_hintNumber);
    f("previousHint", previousHint);
}

void Hint_Populate_Data::reset_statics() {
    enableHints = false;
}

}  // namespace game
