#pragma once
// Small animation helpers on the tweening library. Each call starts its tween
// and returns at once; the tween keeps its own state (the label, the text, the
// running counter), so calls run side by side. The tweens are tied to what they
// change and die with it. A missing label, image or object, or an engine with
// no tween system, is logged and nothing starts.
#include <string>

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class TweenWrapper {
public:
    TweenWrapper() = delete;

    // Reveals `endVal` one text unit at a time (16-bit units, as the text is
    // measured for display) over 1/`speed` seconds of scaled time. The label
    // keeps its old text until the tween's first update. `speed` must be above 0.
    static void TypeWriter(engine::Text* textComponent, const std::string& endVal, int speed);
    // Counts from `startingVal` to `endVal` in whole numbers over 1/`speed`
    // seconds of scaled time.
    static void TypeWriter(engine::Text* textComponent, int endVal, int startingVal, int speed);
    // Activates (endVal) or deactivates `obj` after `duration` seconds of scaled time.
    static void Toggle(engine::GameObject* obj, bool endVal, float duration);
    // Sets the alpha to `startVal` now and tweens it to `endVal` over `speed`
    // seconds of scaled time (the colour is kept).
    static void Fade(engine::Image* imageComponent, float endVal, float startVal, int speed);
    static void Fade(engine::Text* textComponent, float endVal, float startVal, int speed);
};

// Text measured in 16-bit units: a character outside the basic plane counts
// two. Bytes that are not UTF-8 count one each and are kept as they are.
int text_units(const std::string& text);
// The first `units` units of `text`, never splitting a character (a character
// of two units only shows once both fit).
std::string first_text_units(const std::string& text, int units);

}  // namespace game
