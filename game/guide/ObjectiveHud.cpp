/*
 * Turns the current mission target into a line of text and reacts only when that text changes.
 * show_line then updates the panel and label and restarts the highlight, which fade_freshness runs
 * down every frame.
 */
#include "game/guide/ObjectiveHud.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/engine.hpp"
#include "game/level/level_links.hpp"
#include "game/missions/MissionTarget.hpp"

namespace game {

void ObjectiveHud::on_late_update() {
    const auto target = current_mission_target(engine());
    show_line(target ? objective_line(*target) : std::string());
    fade_freshness();
}

void ObjectiveHud::show_line(std::string line) {
    // Without this return the highlight would be refilled every frame and never fade.
    if (line == line_) return;
    line_ = std::move(line);
    show(panel, !line_.empty());
    if (engine::Text* text = label.get()) text->set_text(line_);
    fresh_left_ = line_.empty() ? 0.0f : fresh_seconds;
}

void ObjectiveHud::fade_freshness() {
    engine::Text* text = label.get();
    if (!text) return;
    // Real time: the objective dialog slows the world almost to a stop.
    fresh_left_ = std::max(0.0f, fresh_left_ - engine().time().unscaled_delta);
    // Share of the highlight left: 1.25 of 2.5 seconds gives 0.5, halfway between the colours. A
    // duration of 0 avoids the division and shows the plain colour.
    const float k =
        fresh_seconds > 0.0f ? std::clamp(fresh_left_ / fresh_seconds, 0.0f, 1.0f) : 0.0f;
    text->color = colour + (fresh_colour - colour) * k;
}

void ObjectiveHud::fields(engine::Fields& f) {
    f("panel", panel);
    f("label", label);
    f("colour", colour);
    f("fresh_colour", fresh_colour);
    f("fresh_seconds", fresh_seconds);
}

}  // namespace game
