#pragma once
// Coin count-up on a text label: 0, 10, 20 ... up to the largest multiple of 10
// not above the amount, one value per frame, a coin sound per value, the label
// enlarged to 1.2 while it counts.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/ui.hpp"

namespace game {

class LetterTyping : public engine::Component {
public:
    engine::Ref<engine::Text> MyText;

    // Starts the count-up to `temp` on this component.
    void startPrinting(std::int32_t temp);
    // The count-up routine. A negative amount leaves the label's text alone.
    engine::Routine StartTextAnimation(std::int32_t loopLength);

    void fields(engine::Fields& f) override;
};

}  // namespace game
