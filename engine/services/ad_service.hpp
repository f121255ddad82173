#pragma once
// The ad-mediation service as the game sees it: initialisation with a consent
// flag, interstitials, banners and rewarded videos at numbered placements, and
// the configured rate-us, more-apps and support addresses. The local service
// (local_ad_service.hpp) ships with the game; a network service on a phone
// plugs in behind the same interface.
//
// Every event is raised on the engine's main thread, during a frame or inside
// the call that caused it.
#include <string>

#include "engine/core/event.hpp"

namespace engine {

// How a banner view is laid out: a strip along the bottom edge or a rectangle
// in a corner. The numbers are the kinds a view is created with.
enum class BannerKind : int { Normal = 0, Rectangle = 1 };

// A banner handle: its identifier is unique among the views of one service.
struct BannerView {
    int id = 0;
    BannerKind kind = BannerKind::Normal;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const BannerView&, const BannerView&) = default;
};

class AdService {
public:
    virtual ~AdService() = default;

    // Starts the service; `initialization_succeeded` follows once it is ready
    // (possibly never, when it cannot reach its networks).
    virtual void initialize(bool consent) = 0;
    virtual bool initialized() const = 0;

    // Full-screen adverts. Showing with nothing loaded shows nothing and raises
    // `interstitial_failed_to_show`; the caller simply goes on.
    virtual void load_interstitial() = 0;
    virtual bool is_interstitial_available(int placement) = 0;
    virtual void show_interstitial(int placement) = 0;

    // Banners.
    virtual BannerView create_banner_view(int kind) = 0;
    virtual void show_banner(const BannerView& view, int placement) = 0;
    virtual void hide_banner(const BannerView& view) = 0;

    // Rewarded videos: `rewarded_completed` is raised only for a video watched
    // to the end; that is where the caller grants the reward.
    virtual bool is_rewarded_available(int placement) = 0;
    virtual void show_rewarded(int placement) = 0;
    virtual void load_rewarded() = 0;

    // Configured addresses: http(s) URLs and a plain e-mail address.
    virtual std::string rate_us_url() const = 0;
    virtual std::string more_apps_url() const = 0;
    virtual std::string support_address() const = 0;

    Event<> initialization_succeeded;

    Event<> interstitial_loaded;
    Event<> interstitial_load_failed;
    Event<int> interstitial_shown;           // placement
    Event<int> interstitial_failed_to_show;  // placement
    Event<int> interstitial_closed;          // placement
    Event<int> interstitial_clicked;         // placement

    Event<BannerView> banner_shown;
    Event<BannerView> banner_failed;
    Event<BannerView> banner_clicked;
    Event<BannerView> banner_refreshed;

    // Native adverts: part of the interface for network services; the local
    // service has no native format and never raises these.
    Event<> native_shown;
    Event<> native_failed;
    Event<> native_clicked;

    Event<> rewarded_loaded;
    Event<> rewarded_load_failed;
    Event<int> rewarded_shown;           // placement
    Event<int> rewarded_failed_to_show;  // placement
    Event<int> rewarded_completed;       // placement; watched to the end
    Event<int> rewarded_closed;          // placement; after completed, or early
};

}  // namespace engine
