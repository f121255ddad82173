#pragma once
// A cross-promotion card: its button opens another game's store page.
#include <string>

#include "engine/core/component.hpp"

namespace game {

class CrossPromoCards : public engine::Component {
public:
    std::string URL;

    void CrosPromoSpecificButton();
    void fields(engine::Fields& f) override { f("URL", URL); }
};

}  // namespace game
