#pragma once
// The HUD's goal line: one line of text that always says what the level wants
// next ("Pick up the passenger by the stadium", "Drive through the
// checkpoint"), read from the mission's current target every frame, in every
// chapter. Its panel shows only while there is a goal (not before a level
// starts or once it ended). It is read after the frame's routines, so a
// level that ends in a routine clears the line in that frame. A new goal shows in `fresh_colour`
// for `fresh_seconds` of real time, so a player notices that it changed.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class ObjectiveHud : public engine::Component {
public:
    engine::Ref<engine::GameObject> panel;  // shown while there is a goal
    engine::Ref<engine::Text> label;        // the line itself
    engine::Vec4 colour{1.0f};
    engine::Vec4 fresh_colour{1.0f, 0.85f, 0.2f, 1.0f};
    float fresh_seconds = 2.5f;

    // The line on show now ("" while there is no goal).
    const std::string& line() const { return line_; }

    void on_late_update() override;
    void fields(engine::Fields& f) override;

private:
    void show_line(std::string line);
    void fade_freshness();

    std::string line_;
    float fresh_left_ = 0.0f;  // real seconds
};

}  // namespace game
