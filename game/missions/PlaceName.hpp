#pragma once
// A named place on the map (a landmark): objectives name the nearest one, and
// the minimap draws it as a label at its object's position.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"

namespace game {

class PlaceName : public engine::Component {
public:
    std::string text;  // as objectives say it: "the stadium"

    void fields(engine::Fields& f) override;
};

}  // namespace game
