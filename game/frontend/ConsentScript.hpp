#pragma once
// The consent dialog: asks once for consent to personalised advertising,
// starts the ad service with the answer and, once it is up, the analytics
// check. Its object survives every scene load, inactive, so the handlers it
// subscribed stay in place.
#include <string>

#include "engine/core/component.hpp"

namespace game {

class ConsentScript : public engine::Component {
public:
    std::string PrivacyPolicyLink;
    std::string TermConditionsLink;
    bool EnableRewarded = true;

    // Start-up runs in the frame the splash activates this object, before the
    // scene change asked in that frame: on creation.
    void on_create() override;

    void Yes();
    void No();
    void openPrivacyPolicy();
    void openTermPolicy();
    void StartAdService(bool consent);
    void InitilizedSDKs(bool consent);

    // Ad-service handlers.
    void OnAdServiceInitialized();
    void onInterstitialAdShown(int placement);
    void onInterstitialAdFailedToShow(int placement);
    void onInterstitialAdClosedEvent();
    void onInterstitialAdClickedEvent();
    void onBannerAdShownEvent();
    void onBannerAdFailToShowEvent();
    void onBannerAdClickEvent();
    void onBannerAdRefreshEvent();
    void onNativeAdShownEvent();
    void onNativeAdFailedToShownEvent();
    void onNativeAdClickEvent();

    void fields(engine::Fields& f) override;

private:
    void answer(bool yes);
    engine::Ref<engine::GameObject> dialog;
};

}  // namespace game
