/*
 * Swaps the shared banners: enabling hides the normal one and shows the rectangle at MainMenu, and
 * disabling does the reverse, with the normal one at AppExit.
 */
#include "game/ads/BigBannerShowHide.hpp"

#include "game/ads/AdsUtility.hpp"

namespace game {

void BigBannerShowHide::on_enable() {
    AdsUtility::hideBanner(AdsUtility::BannerViewNormal);
    AdsUtility::showBanner(AdsUtility::BannerViewRectangle, PlaceholderName::MainMenu);
}

void BigBannerShowHide::on_disable() {
    AdsUtility::showBanner(AdsUtility::BannerViewNormal, PlaceholderName::AppExit);
    AdsUtility::hideBanner(AdsUtility::BannerViewRectangle);
}

}  // namespace game
