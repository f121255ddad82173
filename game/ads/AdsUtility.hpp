#pragma once
// Every advert request of the game passes through this static facade: full-
// screen adverts at numbered placements (every third one goes out at the exit
// placement), the two banner views, rewarded videos, and the store-page and
// feedback-mail actions.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/services/ad_service.hpp"

namespace game {

// Placement numbers sent with every request; fixed by the ad configuration.
enum class PlaceholderName : int {
    MainMenu = 1,
    SelectionScene = 2,
    FinalScene = 3,
    OnSuccess = 4,
    OnFailure = 5,
    OnPause = 6,
    StoreScene = 7,
    Gameplay = 8,
    MidScene1 = 9,
    MidScene2 = 10,
    MidScene3 = 11,
    AppExit = 12,
    LoadingScene1 = 13,
    LoadingScene2 = 14,
    onReward = 15,
    Default = 27,
};

const char* placement_name(PlaceholderName p);
const char* placement_name(int number);

using BannerView = engine::BannerView;

class AdsUtility {
public:
    static std::optional<BannerView> BannerViewNormal;
    static std::optional<BannerView> BannerViewRectangle;
    static std::int32_t ad_Counter;

    static void initBannerObjects();
    static void showAd(PlaceholderName placement);
    static void showBanner(const std::optional<BannerView>& view, PlaceholderName placement);
    static void hideBanner(const std::optional<BannerView>& view);
    static void showRewardedVideo(PlaceholderName placement);
    static void openRateApp();
    static void sendFeedbackEmail(const std::string& supportAddress);
    static std::string MyEscapeURL(const std::string& text);
    static void log(const std::string& message);

    // The ad-mediation service of this run (nullptr when none is set up).
    static engine::AdService* service();
    static void reset_statics();
};

}  // namespace game
