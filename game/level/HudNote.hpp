#pragma once
// A HUD line that says something for a moment: the camera mode's name after a
// switch, the skip hint while the opening cutscene plays. It sits on an object
// that stays active with a Text beside it; while it says nothing the text is
// empty and fully transparent. Timing is real time, so slow motion and the
// pause (time scale near 0) neither hold nor hurry it.
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace engine {
class Engine;
class Text;
}  // namespace engine

namespace game {

class HudNote : public engine::Component {
public:
    float fade_seconds = 0.5f;  // the last part of a timed note, fading to nothing

    // Shows `text` at full strength, then fades it out so it is gone `seconds`
    // (real time) later. A new note replaces the one showing.
    void say_for(std::string text, float seconds);
    // Shows `text` until hide().
    void say(std::string text);
    void hide();
    bool showing() const { return showing_; }

    // The note on the active object named `name`, or nullptr.
    static HudNote* named(const engine::Engine& eng, std::string_view name);

    void on_create() override;
    void on_update() override;
    void fields(engine::Fields& f) override;

private:
    engine::Text* text() const;
    void set(std::string text, float alpha);

    bool showing_ = false;
    bool timed_ = false;
    double until_ = 0.0;  // real seconds when a timed note is gone
    float alpha_ = 1.0f;  // the text colour's own alpha, restored when shown
};

}  // namespace game
