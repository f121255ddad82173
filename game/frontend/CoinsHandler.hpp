#pragma once
// A label that shows the stored coin balance each time it is enabled (the
// panels that open over the menu).
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class CoinsHandler : public engine::Component {
public:
    engine::Ref<engine::Text> CurrentCoinstxt;

    void on_enable() override;
    void fields(engine::Fields& f) override { f("CurrentCoinstxt", CurrentCoinstxt); }
};

}  // namespace game
