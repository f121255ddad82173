#include "game/game.hpp"

#include "game/ads/AdsUtility.hpp"
#include "game/ads/BigBannerShowHide.hpp"
#include "game/ads/CrossPromoCards.hpp"
#include "game/core/analytics.hpp"
#include "game/progress/GameConstants.hpp"

namespace game {

void register_game_components(engine::ComponentRegistry& registry) {
    registry.add<BigBannerShowHide>("BigBannerShowHide");
    registry.add<CrossPromoCards>("CrossPromoCards")
        .op("CrosPromoSpecificButton", &CrossPromoCards::CrosPromoSpecificButton);
}

void reset_statics() {
    GameConstants::reset_statics();
    AdsUtility::reset_statics();
    AnalyticsWrapper::analyticsReady = false;
}

}  // namespace game
