/*
 * Starts one-off tweens for typing text, counting numbers, fading and delayed switching, and
 * measures text for the typing. Each entry point checks its target first, since the engine is
 * reached through it, then the tween system, and only then changes anything. Typing, counting and
 * switching run on a counter held outside the call; a fade drives the graphic's colour directly.
 */
#include "game/uianim/TweenWrapper.hpp"

#include <memory>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"

namespace game {

namespace {

// The length in bytes and in 16-bit units of the character starting at `i`.
struct CharSize {
    std::size_t bytes;
    int units;
};

// Reads the length from the first byte, then confirms it from the bytes that follow; what fails
// counts as a single byte and unit, so a loop over the text always moves on. E2 82 AC gives 3
// bytes and 1 unit, F0 9F 98 80 gives 4 and 2, a lone 80 gives 1 and 1. The caller keeps i inside
// the text.
CharSize char_at(const std::string& s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (b >= 0xF0 && b <= 0xF4)
        len = 4;
    else if (b >= 0xE0)
        len = b <= 0xEF ? 3 : 1;
    else if (b >= 0xC2)
        len = 2;
    if (len == 1 || i + len > s.size()) return {1, 1};
    for (std::size_t k = 1; k < len; ++k) {
        // Every byte after the first must have the bit form 10xxxxxx.
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
    }
    // Four-byte characters lie above U+FFFF and take a surrogate pair in UTF-16, hence two units.
    return {len, len == 4 ? 2 : 1};
}

// The tween system for `what`, or nullptr after a log line naming `op`.
engine::TweenSystem* tweens(const engine::Engine& eng, std::string_view op) {
    engine::TweenSystem* ts = engine::TweenSystem::of(eng);
    if (!ts)
        engine::log_line("TweenWrapper." + std::string(op) +
                         ": no tween system runs in this engine; nothing animates");
    return ts;
}

bool present(const void* target, std::string_view op, std::string_view what) {
    if (target) return true;
    engine::log_line("TweenWrapper." + std::string(op) + ": no " + std::string(what) +
                     " given; nothing animates");
    return false;
}

// The speed becomes the time scale of a one-second tween: 4 finishes in a quarter of a second,
// while 0 would never advance.
bool speed_ok(int speed, const engine::Component& label, std::string_view op) {
    if (speed > 0) return true;
    engine::log_line("TweenWrapper." + std::string(op) + " on '" + label.game_object().path() +
                     "': speed is " + std::to_string(speed) +
                     ", it must be above 0; the label is left as it is");
    return false;
}

// An integer tween of a counter shared with the tween, tied to `target`.
engine::Tween count(engine::TweenSystem& ts, const engine::Object* target,
                    const std::shared_ptr<int>& n, int end, float duration) {
    return ts.to(
        target, [n] { return *n; }, [n](int v) { *n = v; }, end, duration);
}

// Here speed is a duration: 3 means three seconds, not three times as fast.
template <class Graphic>
void fade(Graphic* graphic, float endVal, float startVal, int speed, std::string_view what) {
    if (!present(graphic, "Fade", what)) return;
    engine::TweenSystem* ts = tweens(graphic->engine(), "Fade");
    if (!ts) return;
    graphic->set_alpha(startVal);
    ts->alpha_to(
          graphic, [graphic] { return graphic->color; },
          [graphic](engine::Vec4 c) { graphic->color = c; }, endVal, static_cast<float>(speed))
        .play();
}

}  // namespace

int text_units(const std::string& text) {
    int units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CharSize c = char_at(text, i);
        units += c.units;
        i += c.bytes;
    }
    return units;
}

std::string first_text_units(const std::string& text, int units) {
    std::size_t i = 0;
    int taken = 0;
    while (i < text.size()) {
        const CharSize c = char_at(text, i);
        // Stops before a character that would pass the limit: for 'a' followed by a two-unit
        // character, a limit of 2 gives just 'a' and a limit of 3 gives both. A limit of 0 or less
        // gives an empty string.
        if (taken + c.units > units) break;
        taken += c.units;
        i += c.bytes;
    }
    return text.substr(0, i);
}

void TweenWrapper::TypeWriter(engine::Text* textComponent, const std::string& endVal, int speed) {
    if (!present(textComponent, "TypeWriter", "label")) return;
    engine::TweenSystem* ts = tweens(textComponent->engine(), "TypeWriter");
    if (!ts || !speed_ok(speed, *textComponent, "TypeWriter")) return;
    // The tween outlives this call, so the closures that read, write and show the counter own it
    // jointly, and the text is copied into the callback.
    auto n = std::make_shared<int>(0);
    engine::Ref<engine::Text> label(textComponent);
    count(*ts, textComponent, n, text_units(endVal), 1.0f)
        .set_time_scale(static_cast<float>(speed))
        .on_update([label, text = endVal, n] {
            if (label) label->set_text(first_text_units(text, *n));
        })
        .play();
}

void TweenWrapper::TypeWriter(engine::Text* textComponent, int endVal, int startingVal, int speed) {
    if (!present(textComponent, "TypeWriter", "label")) return;
    engine::TweenSystem* ts = tweens(textComponent->engine(), "TypeWriter");
    if (!ts || !speed_ok(speed, *textComponent, "TypeWriter")) return;
    auto n = std::make_shared<int>(startingVal);
    engine::Ref<engine::Text> label(textComponent);
    count(*ts, textComponent, n, endVal, 1.0f)
        .set_time_scale(static_cast<float>(speed))
        .on_update([label, n] {
            if (label) label->set_text(std::to_string(*n));
        })
        .play();
}

void TweenWrapper::Toggle(engine::GameObject* obj, bool endVal, float duration) {
    if (!present(obj, "Toggle", "object")) return;
    engine::TweenSystem* ts = tweens(obj->engine(), "Toggle");
    if (!ts) return;
    auto n = std::make_shared<int>(0);
    engine::Ref<engine::GameObject> target(obj);
    // The counter's value is not used here: a tween of zero length, held back by the delay, serves
    // as a timer whose completion does the switching.
    count(*ts, obj, n, 1, 0.0f)
        .set_delay(duration)
        .on_complete([target, endVal] {
            if (target) target->set_active(endVal);
        })
        .play();
}

void TweenWrapper::Fade(engine::Image* imageComponent, float endVal, float startVal, int speed) {
    fade(imageComponent, endVal, startVal, speed, "image");
}

void TweenWrapper::Fade(engine::Text* textComponent, float endVal, float startVal, int speed) {
    fade(textComponent, endVal, startVal, speed, "label");
}

}  // namespace game
