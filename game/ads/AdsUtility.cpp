/*
 * Turns the game's advert, store-page and mail requests into calls on services looked up through
 * Runtime::engine each time. Without an engine or the needed service a request ends early, at most
 * counted or logged. The two banner views are shared statics that initBannerObjects has to fill
 * before showBanner and hideBanner can act on them. showAd also keeps a running count, which
 * redirects every third request to another placement.
 */
#include "game/ads/AdsUtility.hpp"

#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "game/core/runtime.hpp"
#include "game/core/settings.hpp"

namespace game {

std::optional<BannerView> AdsUtility::BannerViewNormal;
std::optional<BannerView> AdsUtility::BannerViewRectangle;
std::int32_t AdsUtility::ad_Counter = 0;

const char* placement_name(PlaceholderName p) {
    switch (p) {
        case PlaceholderName::MainMenu:
            return "MainMenu";
        case PlaceholderName::SelectionScene:
            return "SelectionScene";
        case PlaceholderName::FinalScene:
            return "FinalScene";
        case PlaceholderName::OnSuccess:
            return "OnSuccess";
        case PlaceholderName::OnFailure:
            return "OnFailure";
        case PlaceholderName::OnPause:
            return "OnPause";
        case PlaceholderName::StoreScene:
            return "StoreScene";
        case PlaceholderName::Gameplay:
            return "Gameplay";
        case PlaceholderName::MidScene1:
            return "MidScene1";
        case PlaceholderName::MidScene2:
            return "MidScene2";
        case PlaceholderName::MidScene3:
            return "MidScene3";
        case PlaceholderName::AppExit:
            return "AppExit";
        case PlaceholderName::LoadingScene1:
            return "LoadingScene1";
        case PlaceholderName::LoadingScene2:
            return "LoadingScene2";
        case PlaceholderName::onReward:
            return "onReward";
        case PlaceholderName::Default:
            return "Default";
    }
    return "?";
}

const char* placement_name(int number) {
    // Only 1 to 15 and 27 are enumerators, so 16 or 0 gives "?". A new placement has to be let
    // through here as well as added to the switch above.
    if ((number >= 1 && number <= 15) || number == 27)
        return placement_name(static_cast<PlaceholderName>(number));
    return "?";
}

engine::AdService* AdsUtility::service() {
    // Looked up on every call and not cached, so a changed or cleared Runtime::engine takes effect
    // at once; callers test for null.
    return Runtime::engine ? Runtime::engine->get<engine::AdService>() : nullptr;
}

void AdsUtility::initBannerObjects() {
    engine::AdService* s = service();
    // A view that already exists is kept, so repeated calls create nothing new, and one left empty
    // for want of a service can be filled by a later call.
    if (!BannerViewNormal && s) BannerViewNormal = s->create_banner_view(0);
    if (!BannerViewRectangle && s) BannerViewRectangle = s->create_banner_view(0);
    log("Banner Views are Initiated.");
}

void AdsUtility::showAd(PlaceholderName placement) {
    engine::AdService* s = service();
    // Counted before the service is tested, so requests made without one still move the cycle on.
    ++ad_Counter;
    int number = static_cast<int>(placement);
    // Three requests for MainMenu send 1, 1 and 12: the count reaches 3 on the last, which goes
    // out as AppExit, and starts again from 0.
    if (ad_Counter == 3) {
        number = static_cast<int>(PlaceholderName::AppExit);
        ad_Counter = 0;
    }
    if (!s) return;
    s->show_interstitial(number);
    // Showing uses up the loaded advert, so the next one is requested right away.
    s->load_interstitial();
}

void AdsUtility::showBanner(const std::optional<BannerView>& view, PlaceholderName placement) {
    engine::AdService* s = service();
    // Both tests come before the view is dereferenced below; an empty optional means
    // initBannerObjects has not filled it.
    if (!view || !s) {
        log("Banner Object is Null, Cannot show BannerAds. ");
        return;
    }
    s->show_banner(*view, static_cast<int>(placement));
}

void AdsUtility::hideBanner(const std::optional<BannerView>& view) {
    log("Hiding Banner in Utils.");
    engine::AdService* s = service();
    if (!view || !s) {
        log("Cannot Hide Banner, Object is Null");
        return;
    }
    s->hide_banner(*view);
}

void AdsUtility::showRewardedVideo(PlaceholderName placement) {
    log("Rewarded Button Clicked... showRewardedVideo");
    engine::AdService* s = service();
    if (!s) return;
    const int number = static_cast<int>(placement);
    if (s->is_rewarded_available(number)) {
        s->show_rewarded(number);
        s->load_rewarded();
        log("Rewarded Button Clicked... IsRewardedVideoAvailable 4");
    } else {
        // Nothing is shown for this press; the load is for a later one.
        s->load_rewarded();
        log("Rewarded Button Clicked... NotRewardedVideoAvailable 4");
    }
}

namespace {
void open_url(const std::string& url) {
    engine::Platform* p = Runtime::engine ? Runtime::engine->get<engine::Platform>() : nullptr;
    if (p) {
        p->open_url(url);
    } else {
        engine::log_line("No platform to open " + url);
    }
}
}  // namespace

void AdsUtility::openRateApp() {
    const GameSettings& s = GameSettings::current();
    // The two parts are joined as they are, so the prefix has to end with whatever must stand
    // before the package id.
    open_url(s.store_page_prefix + s.package_id);
}

void AdsUtility::sendFeedbackEmail(const std::string& supportAddress) {
    const GameSettings& s = GameSettings::current();
    // The platform layer names itself, so each platform's build says its own.
    engine::Platform* p = Runtime::engine ? Runtime::engine->get<engine::Platform>() : nullptr;
    const std::string platform = p ? p->name() : std::string(engine::build_platform_name());
    const std::string subject = "Issues With: " + s.product_name + " Platform: " + platform;
    const std::string body = "Please Type Your Feedback Below";
    // Subject and body are escaped because a space or '&' in them, for example from the product
    // name, would break the link or start another field. The address goes in unchanged.
    open_url("mailto:" + supportAddress + "?subject=" + MyEscapeURL(subject) +
             "&body=" + MyEscapeURL(body));
}

// "a b+c" becomes "a+b%2Bc" in the first pass and "a%20b%2Bc" in the second.
std::string AdsUtility::MyEscapeURL(const std::string& text) {
    // Form escaping (unreserved bytes kept, spaces as '+', the rest as %XX),
    // then every '+' becomes "%20"; a '+' of the input was already %2B.
    std::string escaped;
    // Read as unsigned so that bytes above 127 stay positive and print as two hex digits: the
    // UTF-8 bytes C3 A9 give "%C3%A9".
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                                c == '~';
        if (unreserved) {
            escaped += static_cast<char>(c);
        } else if (c == ' ') {
            escaped += '+';
        } else {
            // Room for '%', two hex digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            escaped += buf;
        }
    }
    std::string out;
    for (char c : escaped) {
        if (c == '+') {
            out += "%20";
        } else {
            out += c;
        }
    }
    return out;
}

void AdsUtility::log(const std::string& message) {
    engine::log_line(message);
}

// These statics outlive any one engine. The views must be emptied for initBannerObjects to create
// new ones, as it skips those already set, and the cycle of three starts over.
void AdsUtility::reset_statics() {
    BannerViewNormal.reset();
    BannerViewRectangle.reset();
    ad_Counter = 0;
}

}  // namespace game
