#pragma once
// Coins flying to the coin counter. AddCurrency (bound to a control) puts
// currencyAmount copies of the coin template under this object, then, after
// one second of real time, sends every coin spawned since the component was
// enabled towards the counter, one coin per frame, each over a random 0.25 to
// 0.5 seconds of scaled time. The coins stay where they land and stay in the
// pool: the next AddCurrency sends them again with the new ones.
//
// The flight ends at the counter's anchored position, snapped to whole pixels of
// the canvas that holds this component, taken as a world point at depth 0.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "engine/math/math.hpp"
#include "engine/ui/ui.hpp"

namespace engine {
class GameObject;
}

namespace game {

class CurrencyTweener : public engine::Component {
public:
    engine::Ref<engine::RectTransform> targetTransform;  // the coin counter
    engine::Ref<engine::GameObject> currencyTemplate;    // the coin
    int currencyAmount = 50;                             // coins per request

    void AddCurrency();
    // One second of real time, then one coin per frame.
    engine::Routine FlyAway();

    // The coins spawned since the component was last enabled, in spawn order.
    const std::vector<engine::Ref<engine::RectTransform>>& pool() const { return currencyPool; }

    void on_enable() override;
    void fields(engine::Fields& f) override;

private:
    // `point` (canvas units) rounded to whole pixels of the canvas holding this
    // component; unchanged when there is no screen canvas above it.
    engine::Vec2 pixel_adjust(engine::Vec2 point) const;

    std::vector<engine::Ref<engine::RectTransform>> currencyPool;
};

}  // namespace game
