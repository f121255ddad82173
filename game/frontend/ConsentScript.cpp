/*
 * Gates the start of the ad service on the player's stored or fresh consent answer. At creation a
 * stored answer starts the service straight away; otherwise the dialog stays up until Yes or No
 * goes through answer, which stores the choice and starts the service. StartAdService subscribes
 * the handlers and initialises, and the success event then loads adverts and begins the analytics
 * check. Most of the remaining handlers only write a log line.
 */
#include "game/frontend/ConsentScript.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/services/ad_service.hpp"
#include "engine/services/analytics_service.hpp"
#include "engine/store/store.hpp"
#include "game/ads/AdsUtility.hpp"
#include "game/core/analytics.hpp"
#include "game/core/runtime.hpp"
#include "game/core/settings.hpp"
#include "game/progress/keys.hpp"

namespace game {

void ConsentScript::on_create() {
    // Links authored in the scene win; the settings fill in only the empty ones.
    if (PrivacyPolicyLink.empty()) PrivacyPolicyLink = GameSettings::current().privacy_policy_url;
    if (TermConditionsLink.empty()) TermConditionsLink = GameSettings::current().terms_url;
    engine().keep_across_loads(game_object());
    // The dialog is taken to be the first child, so the order of children in the scene matters.
    // Without a child it is null, and each later use checks for that.
    dialog = transform().child_count() > 0 ? &transform().child(0).game_object() : nullptr;
    // No answer yet: the object stays active with its dialog showing, and the ad service is not
    // started until answer runs.
    if (Runtime::store().get_int(keys::ConsentAccepted, 0) == 0) {
        if (dialog) dialog->set_active(true);
        return;
    }
    if (dialog) dialog->set_active(false);
    game_object().set_active(false);
    // The service starts although the object has just been deactivated. The subscriptions are made
    // here and not in an enable hook, so being inactive does not remove them.
    StartAdService(Runtime::store().get_int(keys::ConsentValue, 0) != 0);
}

// ConsentAccepted records that the question was answered, even with No, and stops the dialog from
// returning on the next run. ConsentValue holds the answer itself, which on_create reads back as
// the consent to start with.
void ConsentScript::answer(bool yes) {
    Runtime::store().set_int(keys::ConsentAccepted, 1);
    StartAdService(yes);
    Runtime::store().set_int(keys::ConsentValue, yes ? 1 : 0);
    if (dialog) dialog->set_active(false);
    game_object().set_active(false);
}

void ConsentScript::Yes() {
    answer(true);
}
void ConsentScript::No() {
    answer(false);
}

void ConsentScript::openPrivacyPolicy() {
    if (auto* p = engine().get<engine::Platform>()) p->open_url(PrivacyPolicyLink);
}

void ConsentScript::openTermPolicy() {
    if (auto* p = engine().get<engine::Platform>()) p->open_url(TermConditionsLink);
}

void ConsentScript::InitilizedSDKs(bool consent) {
    StartAdService(consent);
}

void ConsentScript::StartAdService(bool consent) {
    engine::AdService* ads = engine().get<engine::AdService>();
    // Without an ad service the analytics check does not run either, because it is started only
    // from OnAdServiceInitialized.
    if (!ads) {
        AdsUtility::log("No ad service in this run; adverts are off");
        return;
    }
    // Every handler before initialising, so that the initialisation event
    // cannot be missed. Nothing unsubscribes them: the object lives for the run.
    ads->initialization_succeeded.subscribe(*this, [this] { OnAdServiceInitialized(); });
    ads->interstitial_shown.subscribe(*this, [this](int p) { onInterstitialAdShown(p); });
    ads->interstitial_failed_to_show.subscribe(*this,
                                               [this](int p) { onInterstitialAdFailedToShow(p); });
    // The closed and clicked handlers drop the placement number; the shown and failed ones pass it
    // on for the log.
    ads->interstitial_closed.subscribe(*this, [this](int) { onInterstitialAdClosedEvent(); });
    ads->interstitial_clicked.subscribe(*this, [this](int) { onInterstitialAdClickedEvent(); });
    ads->banner_shown.subscribe(*this, [this](engine::BannerView) { onBannerAdShownEvent(); });
    ads->banner_failed.subscribe(*this,
                                 [this](engine::BannerView) { onBannerAdFailToShowEvent(); });
    ads->banner_clicked.subscribe(*this, [this](engine::BannerView) { onBannerAdClickEvent(); });
    ads->banner_refreshed.subscribe(*this,
                                    [this](engine::BannerView) { onBannerAdRefreshEvent(); });
    ads->native_shown.subscribe(*this, [this] { onNativeAdShownEvent(); });
    ads->native_failed.subscribe(*this, [this] { onNativeAdFailedToShownEvent(); });
    ads->native_clicked.subscribe(*this, [this] { onNativeAdClickEvent(); });
    // Consent goes in with the initialisation call, so the answer has to be known before this
    // method is called.
    ads->initialize(consent);
    AdsUtility::initBannerObjects();
    AdsUtility::log(std::string("Ad service started with consent: ") +
                    (consent ? "True" : "False"));
}

// Reached through the ad service's own event, so the service is used without a null check. The
// analytics part comes last because it returns early when that service is absent.
void ConsentScript::OnAdServiceInitialized() {
    engine::AdService* ads = engine().get<engine::AdService>();
    if (EnableRewarded) ads->load_rewarded();
    if (ads->is_interstitial_available(static_cast<int>(PlaceholderName::Default)))
        ads->load_interstitial();
    AdsUtility::log("Ad service is initiated.");
    auto* analytics = engine().get<engine::AnalyticsService>();
    if (!analytics) {
        AdsUtility::log("No analytics service in this run");
        return;
    }
    // Completes on the service's worker thread: only the atomic flag and a log line.
    analytics->check_dependencies([](int status) {
        // Status 0 is the only value that counts as available; any other turns the flag off and
        // logs the number.
        if (status == 0) {
            AnalyticsWrapper::analyticsReady = true;
            AdsUtility::log("Analytics dependencies are available; analytics may be used.");
        } else {
            AdsUtility::log("Analytics dependencies are not available, status " +
                            std::to_string(status));
            AnalyticsWrapper::analyticsReady = false;
        }
    });
}

// The service reports the placement as an integer; placement_name turns it into readable text for
// the log.
void ConsentScript::onInterstitialAdShown(int placement) {
    engine::log_line(std::string("Sample: onInterstitialAdShown called for scene : ") +
                     placement_name(placement));
}
void ConsentScript::onInterstitialAdFailedToShow(int placement) {
    engine::log_line(std::string("Sample: onInterstitialAdFailedToShow called for scene : ") +
                     placement_name(placement));
}
// From here down the handlers only log; they change no state and load no new advert.
void ConsentScript::onInterstitialAdClosedEvent() {
    AdsUtility::log("onInterstitialAdClosedEvent");
}
void ConsentScript::onInterstitialAdClickedEvent() {
    AdsUtility::log("onInterstitialAdClickedEvent");
}
void ConsentScript::onBannerAdShownEvent() {
    AdsUtility::log("onBannerAdShownEvent");
}
void ConsentScript::onBannerAdFailToShowEvent() {
    AdsUtility::log("onBannerAdFailToShowEvent");
}
void ConsentScript::onBannerAdClickEvent() {
    AdsUtility::log("onBannerAdClickEvent");
}
void ConsentScript::onBannerAdRefreshEvent() {
    AdsUtility::log("onBannerAdRefreshEvent");
}
void ConsentScript::onNativeAdShownEvent() {
    AdsUtility::log("onNativeAdShownEvent");
}
void ConsentScript::onNativeAdFailedToShownEvent() {
    AdsUtility::log("onNativeAdFailedToLoadEvent");
}
void ConsentScript::onNativeAdClickEvent() {
    AdsUtility::log("onNativeAdClickEvent");
}

// The dialog reference is left out because on_create finds it from the children.
void ConsentScript::fields(engine::Fields& f) {
    f("PrivacyPolicyLink", PrivacyPolicyLink);
    f("TermConditionsLink", TermConditionsLink);
    f("EnableRewarded", EnableRewarded);
}

}  // namespace game
