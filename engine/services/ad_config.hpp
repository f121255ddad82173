#pragma once
// Settings of the local ad service, read from assets/config/ads.json. Fill
// rates and load times per format let a run try good fill, no fill, slow fill
// and an offline service.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AdFormatConfig {
    double fill = 1.0;          // chance, 0..1, that a load brings an advert
    double load_seconds = 1.0;  // real seconds from a load request to its result
    bool auto_load = true;      // load at initialisation and again after each show (banners
                                // load when shown and ignore it)
};

struct AdConfig {
    bool offline = false;       // no network: initialisation never succeeds
    double init_seconds = 0.5;  // real seconds from initialize to "succeeded"

    AdFormatConfig interstitial;
    double close_after_seconds = 2.0;  // real seconds before the close button works

    AdFormatConfig rewarded;
    double watch_seconds = 5.0;  // real seconds a rewarded video runs

    AdFormatConfig banner;
    double banner_refresh_seconds = 30.0;  // 0: never refresh
    // Placements at which a view of kind Normal is laid out as the rectangle.
    std::vector<int> rectangle_placements;

    std::string rate_us_url;
    std::string more_apps_url;
    std::string support_address;
};

// `source` names the text in error messages (usually the file's path).
bool parse_ad_config(std::string_view text, std::string_view source, AdConfig& out,
                     std::string& error);
bool load_ad_config(const std::filesystem::path& path, AdConfig& out, std::string& error);

// Address rules shared with callers that open them: http or https URLs with a
// host and no spaces or control characters; e-mail addresses of the plain
// local@domain form, safe to put into a mailto: URL as they are.
bool is_web_url(std::string_view url);
bool is_plain_email(std::string_view address);

}  // namespace engine
