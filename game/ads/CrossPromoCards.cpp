/*
 * Records a press as an analytics event named "CP_" plus the URL, then opens that URL if a
 * platform service exists.
 */
#include "game/ads/CrossPromoCards.hpp"

#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "game/core/analytics.hpp"

namespace game {

void CrossPromoCards::CrosPromoSpecificButton() {
    AnalyticsWrapper::designEvent("CP_" + URL);
    if (auto* p = engine().get<engine::Platform>())
        p->open_url(URL);
}

}  // namespace game
