#pragma once
// The ad service the game ships with. It really shows what it is asked for, as
// state the renderer draws and the console clicks: a full-screen interstitial
// whose close button works after a few seconds of real time, a rewarded video
// with a real-time countdown that raises "completed", and banner strips. Fill
// and load times come from AdConfig and draw from the engine's random, so a
// run can try no fill, slow fill or an offline service. An advert never blocks
// play: with nothing loaded nothing shows and the caller goes on.
//
// Every call and every event is written to the event log as kind "ad" with an
// "op" field ("show_interstitial", "interstitial_shown", ...).
//
// All timing is in real (unscaled) seconds, so adverts run normally while the
// game's time scale is near zero.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/services/ad_config.hpp"
#include "engine/services/ad_service.hpp"

namespace engine {

// A full-screen advert on screen.
struct AdOverlay {
    enum class Kind { Interstitial, Rewarded };
    Kind kind = Kind::Interstitial;
    int placement = 0;
    double opened_at = 0.0;  // real seconds (engine unscaled time)
    // Interstitial: when its close button starts to work. Rewarded: when the
    // countdown ends and the video completes.
    double ends_at = 0.0;
};

// A rectangle on screen in pixels, origin bottom left like touches.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct ShownBanner {
    BannerView view;
    int placement = 0;
    BannerKind layout = BannerKind::Normal;  // how it is drawn at this placement
};

class LocalAdService final : public AdService, public System {
public:
    LocalAdService(Engine& engine, AdConfig config);
    ~LocalAdService() override;
    LocalAdService(const LocalAdService&) = delete;
    LocalAdService& operator=(const LocalAdService&) = delete;

    void initialize(bool consent) override;
    bool initialized() const override { return initialized_; }
    bool consent() const { return consent_; }

    void load_interstitial() override;
    bool is_interstitial_available(int placement) override;
    void show_interstitial(int placement) override;

    BannerView create_banner_view(int kind) override;
    void show_banner(const BannerView& view, int placement) override;
    void hide_banner(const BannerView& view) override;

    bool is_rewarded_available(int placement) override;
    void show_rewarded(int placement) override;
    void load_rewarded() override;

    std::string rate_us_url() const override { return config_.rate_us_url; }
    std::string more_apps_url() const override { return config_.more_apps_url; }
    std::string support_address() const override { return config_.support_address; }

    // The overlay's buttons. Close is refused (false) while the interstitial's
    // close delay runs; closing a rewarded video early grants nothing.
    bool close_interstitial();
    bool close_rewarded();
    void click_interstitial();
    void click_banner(const BannerView& view);

    // What is on screen.
    const std::optional<AdOverlay>& overlay() const { return overlay_; }
    bool interstitial_close_available() const;
    double rewarded_seconds_left() const;  // 0 when no rewarded video is up
    std::vector<ShownBanner> visible_banners() const;
    bool banner_visible(const BannerView& view) const;
    // Banners keep to a strip along the bottom of the screen: kBannerStrip
    // pixels high on a 1280 x 720 screen, scaled by min(w / 1280, h / 720),
    // which is how a canvas of that reference size in Expand mode scales (the
    // whole reference always fits), so in such a canvas's units the strip is
    // always kBannerStrip high. Layouts keep every control above it (the
    // gameplay HUD and dialogs: tools/content/level1/hud.py, BANNER_STRIP; the
    // menu: make_menu.py, BOTTOM). The normal banner fills the strip; the
    // rectangle takes its left part, kBannerRectangleWidth wide at 1280 x 720.
    static constexpr float kBannerStrip = 100.0f;
    static constexpr float kBannerRectangleWidth = 600.0f;
    static float banner_strip_height(float screen_width, float screen_height);
    static ScreenRect banner_rect(BannerKind layout, float screen_width, float screen_height);

    // Game audio is paused while a full-screen advert is up; the audio module
    // (or the game) listens here.
    bool audio_paused() const { return audio_paused_; }
    std::function<void(bool paused)> on_audio_pause;

    const AdConfig& config() const { return config_; }

    // Advances initialisation, loads, banners and the rewarded countdown.
    void input() override;

private:
    struct Slot {
        enum class State { Empty, Loading, Ready } state = State::Empty;
        double due = 0.0;
        bool fills = false;
    };
    struct Banner {
        BannerView view;
        int placement = 0;
        enum class State { Hidden, Loading, Visible } state = State::Hidden;
        double due = 0.0;         // Loading: when the load ends
        bool fills = false;       // Loading: whether it brings an advert
        double refresh_at = 0.0;  // Visible: next refresh, 0 for none
    };

    double now() const;
    void note(const char* op, nlohmann::json fields = nlohmann::json::object());
    bool draw_fill(const AdFormatConfig& format);
    void start_load(Slot& slot, const AdFormatConfig& format, const char* format_name,
                    Event<>& failed);
    void finish_load(Slot& slot, const char* format_name, Event<>& loaded, Event<>& failed);
    void set_audio_paused(bool paused);
    Banner* find_banner(const BannerView& view);
    const Banner* find_banner(const BannerView& view) const;
    BannerKind layout_of(const Banner& b) const;
    static nlohmann::json view_json(const BannerView& view);

    Engine& engine_;
    AdConfig config_;
    bool consent_ = false;
    bool init_requested_ = false;
    bool initialized_ = false;
    double init_due_ = 0.0;
    Slot interstitial_;
    Slot rewarded_;
    std::vector<Banner> banners_;
    int next_view_id_ = 1;
    std::optional<AdOverlay> overlay_;
    bool audio_paused_ = false;
};

}  // namespace engine
