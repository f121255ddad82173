#pragma once
// On a panel that wants the rectangle banner while it is shown.
#include "engine/core/component.hpp"

namespace game {

class BigBannerShowHide : public engine::Component {
public:
    void on_enable() override;
    void on_disable() override;
};

}  // namespace game
