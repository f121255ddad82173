/*
 * Turns the ad settings JSON into a checked AdConfig and holds the address rules that the parser
 * applies. load_ad_config reads the text and hands it to parse_ad_config, which walks the root
 * object and one nested object per advert format, with read_format taking the fields the formats
 * share. All those objects write to one error string, so reading goes on after a failure and the
 * verdict falls at the end. The caller's AdConfig is replaced only when everything passed.
 */
#include "engine/services/ad_config.hpp"

#include <cctype>

#include "engine/services/config_file.hpp"

namespace engine {

namespace {

// Banners load when shown, so they have no auto_load field.
void read_format(ConfigObject& obj, AdFormatConfig& f, bool with_auto_load, const char* extra_key,
                 double& extra, double extra_max) {
    obj.number("fill", 0.0, 1.0, f.fill);
    obj.number("load_seconds", 0.0, 600.0, f.load_seconds);
    // A banner's "auto_load" is never looked up, so the later refuse_unknown call reports it as an
    // unknown field.
    if (with_auto_load)
        obj.boolean("auto_load", f.auto_load);
    else
        f.auto_load = false;
    obj.number(extra_key, 0.0, extra_max, extra);
}

}  // namespace

bool is_web_url(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == ':')
        return false;  // no host
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '<' || c == '>')
            return false;
    }
    return true;
}

bool is_plain_email(std::string_view address) {
    const auto at = address.find('@');
    // After this test there is exactly one '@' with text on both sides, so front() and back() on
    // the domain below are valid.
    if (at == std::string_view::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    const auto local = address.substr(0, at);
    const auto domain = address.substr(at + 1);
    for (unsigned char c : local) {
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '+')
            return false;
    }
    for (unsigned char c : domain) {
        if (!std::isalnum(c) && c != '.' && c != '-')
            return false;
    }
    return domain.find('.') != std::string_view::npos && domain.front() != '.' &&
           domain.back() != '.';
}

bool parse_ad_config(std::string_view text, std::string_view source, AdConfig& out,
                     std::string& error) {
    error.clear();
    auto json = ConfigObject::parse(text, source, error);
    if (!json)
        return false;
    AdConfig c;
    ConfigObject root(*json, std::string(source), "", &error);
    root.boolean("offline", c.offline);
    root.number("init_seconds", 0.0, 600.0, c.init_seconds);

    {
        ConfigObject o = root.object("interstitial");
        read_format(o, c.interstitial, true, "close_after_seconds", c.close_after_seconds, 60.0);
        // Must follow the reads of this object, because a key counts as known only once it has
        // been looked up.
        o.refuse_unknown();
    }
    {
        ConfigObject o = root.object("rewarded");
        read_format(o, c.rewarded, true, "watch_seconds", c.watch_seconds, 600.0);
        o.refuse_unknown();
        // The range check in read_format includes its lower bound of 0, so a zero length is
        // refused here.
        if (o.ok() && c.watch_seconds <= 0.0)
            o.fail("watch_seconds", "must be above 0");
    }
    {
        ConfigObject o = root.object("banner");
        read_format(o, c.banner, false, "refresh_seconds", c.banner_refresh_seconds, 3600.0);
        o.integer_list("rectangle_placements", 0, 1000000, c.rectangle_placements);
        o.refuse_unknown();
    }

    root.string("rate_us_url", c.rate_us_url);
    root.string("more_apps_url", c.more_apps_url);
    root.string("support_address", c.support_address);
    if (root.ok() && !is_web_url(c.rate_us_url))
        root.fail("rate_us_url", "must be an http or https address, not \"" + c.rate_us_url + "\"");
    if (root.ok() && !is_web_url(c.more_apps_url))
        root.fail("more_apps_url",
                  "must be an http or https address, not \"" + c.more_apps_url + "\"");
    if (root.ok() && !is_plain_email(c.support_address))
        root.fail("support_address", "must be a plain e-mail address (name@domain), not \"" +
                                         c.support_address + "\"");
    root.refuse_unknown();
    if (!root.ok())
        return false;
    // Reached only without errors; a failed parse leaves the caller's settings as they were.
    out = std::move(c);
    return true;
}

bool load_ad_config(const std::filesystem::path& path, AdConfig& out, std::string& error) {
    std::string text;
    if (!read_config_text(path, text, error))
        return false;
    return parse_ad_config(text, path.string(), out, error);
}

}  // namespace engine
