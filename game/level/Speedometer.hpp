#pragma once
// The HUD's speed readout: the player's vehicle's ground speed in whole km/h
// ("47 km/h"), written to its label when the shown number changes. While no
// car is in the player's hands (dialogs, cutscenes, the helicopter) the label
// is empty and the backdrop panel, if any, hidden.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class Speedometer : public engine::Component {
public:
    engine::Ref<engine::Text> label;        // when unset, the Text on this object
    engine::Ref<engine::GameObject> car;    // when unset, the level's current vehicle
    engine::Ref<engine::GameObject> panel;  // optional backdrop, shown while driving

    // "0 km/h", "47 km/h": rounded to the nearest whole km/h.
    static std::string reading(float kmh);

    void on_update() override;
    void fields(engine::Fields& f) override;

private:
    void show(const std::string& text);
    std::string shown_;
    bool written_ = false;
};

}  // namespace game
