/*
 * Shows one line of text on the Text beside it and takes it away again. Both ways of showing a
 * note write it at the stored alpha and differ only in the timed flag, which on_update reads to
 * fade and end the note. on_create has to run first, because it stores that alpha before blanking
 * the label.
 */
#include "game/level/HudNote.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/ui.hpp"

namespace game {

engine::Text* HudNote::text() const {
    return game_object().get_component<engine::Text>();
}

void HudNote::on_create() {
    if (engine::Text* t = text()) {
        // A label authored fully transparent would keep notes invisible, so its alpha counts as 1.
        alpha_ = t->alpha() > 0.0f ? t->alpha() : 1.0f;
        set("", 0.0f);
    } else {
        engine::log_line("HudNote " + game_object().path() + ": no Text to show notes on");
    }
}

void HudNote::set(std::string s, float alpha) {
    if (engine::Text* t = text()) {
        t->set_text(std::move(s));
        t->set_alpha(alpha);
    }
}

void HudNote::say_for(std::string s, float seconds) {
    set(std::move(s), alpha_);
    showing_ = true;
    timed_ = true;
    until_ = engine().time().unscaled_time + std::max(0.0f, seconds);
}

void HudNote::say(std::string s) {
    set(std::move(s), alpha_);
    showing_ = true;
    timed_ = false;
}

void HudNote::hide() {
    set("", 0.0f);
    showing_ = false;
    timed_ = false;
}

void HudNote::on_update() {
    if (!showing_ || !timed_) return;
    const double left = until_ - engine().time().unscaled_time;
    if (left <= 0.0) {
        hide();
        return;
    }
    // With fade_seconds 0.5 and 0.25 s left the ratio is 0.5, half strength; earlier it exceeds 1
    // and is capped below. A zero fade_seconds keeps full strength until the end.
    const float fade = fade_seconds > 0.0f ? static_cast<float>(left) / fade_seconds : 1.0f;
    if (engine::Text* t = text()) t->set_alpha(alpha_ * std::min(1.0f, fade));
}

HudNote* HudNote::named(const engine::Engine& eng, std::string_view name) {
    engine::GameObject* o = eng.find(name);
    return o ? o->get_component<HudNote>() : nullptr;
}

void HudNote::fields(engine::Fields& f) {
    f("fade_seconds", fade_seconds);
}

}  // namespace game
