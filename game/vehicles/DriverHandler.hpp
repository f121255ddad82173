#pragma once
// A driver figure in a vehicle model: hidden whenever it becomes enabled in a
// level without a driver (the level's `isDriver`: chapter 0 with one of the
// first four vehicles).
#include "engine/core/component.hpp"

namespace game {

class DriverHandler : public engine::Component {
public:
    void on_enable() override;
};

}  // namespace game
