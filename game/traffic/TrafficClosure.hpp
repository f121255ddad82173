#pragma once
// A street closed to traffic while its owner is active: the listed traffic cars
// are switched off when it is enabled and back on when it is disabled. A dusk
// run puts one on its level's environment for the loops that cross its ramps,
// so no car drives through a ramp or knocks a stunt zone's coins in before the
// player gets there.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace game {

class TrafficClosure : public engine::Component {
public:
    std::vector<std::string> closed;  // scene paths of the traffic cars kept off

    void on_enable() override;
    void on_disable() override;
    void fields(engine::Fields& f) override;

private:
    void set_cars_active(bool on);
};

}  // namespace game
