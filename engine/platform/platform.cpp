/*
 * Holds the platform code shared between systems: it parses memory text, decides which addresses
 * may be opened and keeps the quality, vsync and anti-aliasing settings. An accepted setting is
 * stored, raises the revision and is reported as an event if an event log is attached. Vibrating
 * and opening an address are reported here too, while the system's own part is left to do_vibrate
 * and do_open_url.
 */
#include "engine/platform/platform.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

namespace engine {

std::string_view build_platform_name() {
#if defined(__ANDROID__)
    return "Android";  // before __linux__, which Android defines too
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unknown";
#endif
}

namespace {

// Bytes of outside text (a URL, a word of /proc/meminfo) a log line shows;
// URLs are ASCII, so any other byte is shown escaped.
constexpr std::size_t kShownBytes = 200;

bool iequals(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool is_hex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// A host name, IPv4 address or bracketed IPv6 address, with an optional port.
bool valid_authority(std::string_view auth, std::string& why) {
    // User information ends at the last '@' and is cut off first, or a colon inside it would be
    // taken for the start of the port.
    if (auto at = auth.rfind('@'); at != std::string_view::npos) auth.remove_prefix(at + 1);
    std::string_view host = auth;
    std::string_view port;
    // Brackets keep the colons of an IPv6 host apart from the port's: "[::1]:8080" gives host
    // "::1" and port "8080".
    if (!auth.empty() && auth.front() == '[') {
        auto close = auth.find(']');
        if (close == std::string_view::npos) {
            why = "unclosed '[' in the host";
            return false;
        }
        host = auth.substr(1, close - 1);
        std::string_view rest = auth.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                why = "text after the bracketed host";
                return false;
            }
            port = rest.substr(1);
        }
        // The empty test is needed because all_of is true for an empty range, which would let "[]"
        // through.
        if (host.empty() || !std::all_of(host.begin(), host.end(), [](char c) {
                return is_hex(c) || c == ':' || c == '.';
            })) {
            why = "bad IPv6 host";
            return false;
        }
    } else {
        // The first colon splits, so in "a:1:2" the port becomes "1:2" and fails the digit test
        // below.
        if (auto colon = auth.find(':'); colon != std::string_view::npos) {
            host = auth.substr(0, colon);
            port = auth.substr(colon + 1);
        }
        if (host.empty()) {
            why = "no host";
            return false;
        }
        for (char c : host) {
            // '%' may stand here because is_openable_url has already checked that two hex digits
            // follow it.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                  c == '%')) {
                why = "bad character in the host";
                return false;
            }
        }
        if (host.front() == '-' || host.front() == '.') {
            why = "the host starts with '" + std::string(1, host.front()) + "'";
            return false;
        }
    }
    // An empty port is accepted, as in "host:", which URL syntax allows.
    if (!port.empty() &&
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        why = "the port is not a number";
        return false;
    }
    return true;
}

}  // namespace

// Looks line by line for the total and returns it in whole megabytes, rounded down: "MemTotal:
// 16314200 kB" gives 15931. On failure the result is empty and error says why; on success error is
// left untouched.
std::optional<int> parse_meminfo_total_mb(std::string_view text, std::string& error) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack a newline. pos then lands past the end of the text, which ends
        // the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        constexpr std::string_view kField = "MemTotal:";
        if (line.substr(0, kField.size()) != kField) continue;
        line.remove_prefix(kField.size());
        // from_chars does not skip white space, so the padding before the number must go first.
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
        unsigned long long kb = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
        // Tested before the general failure below, so that an overflowing number gets its own
        // message.
        if (ec == std::errc::result_out_of_range) {
            error = "MemTotal is too large";
            return std::nullopt;
        }
        if (ec != std::errc() || ptr == line.data()) {
            error = "MemTotal has no number";
            return std::nullopt;
        }
        std::string_view unit(ptr, static_cast<std::size_t>(line.data() + line.size() - ptr));
        while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) {
            unit.remove_prefix(1);
        }
        while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r'))
            unit.remove_suffix(1);
        if (unit != "kB") {
            error = "MemTotal is not in kB (unit '" + printable(unit, kShownBytes, true) + "')";
            return std::nullopt;
        }
        const unsigned long long mb = kb / 1024;
        // Zero must not come out as a valid size, since LinuxPlatform::device_memory_mb returns 0
        // for unknown.
        if (mb == 0) {
            error = "MemTotal is below one megabyte";
            return std::nullopt;
        }
        // Checked while still unsigned long long, because the cast to int below could not hold a
        // larger value.
        if (mb > static_cast<unsigned long long>(INT32_MAX)) {
            error = "MemTotal is too large";
            return std::nullopt;
        }
        return static_cast<int>(mb);
    }
    error = "no MemTotal line";
    return std::nullopt;
}

// Checks every byte before splitting the address, so the scheme and host code below meets only
// printable ASCII and complete escapes. why is set only on refusal.
bool is_openable_url(std::string_view url, std::string& why) {
    constexpr std::size_t kMaxLength = 4096;
    if (url.empty()) {
        why = "empty address";
        return false;
    }
    if (url.size() > kMaxLength) {
        why = "address longer than " + std::to_string(kMaxLength) + " characters";
        return false;
    }
    // Printable ASCII only, without the characters a URL never holds bare.
    constexpr std::string_view kNever = " \"<>\\^`{|}";
    for (std::size_t i = 0; i < url.size(); ++i) {
        // As unsigned char, bytes from 0x80 up compare as large values and fail the 0x7f test on
        // every platform, whether char is signed or not.
        auto c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c >= 0x7f || kNever.find(static_cast<char>(c)) != std::string_view::npos) {
            why = c == ' ' ? "space in the address" : "character not allowed in an address";
            return false;
        }
        // The length test comes first so the two reads stay inside the text: "%4" at the end has i
        // + 2 equal to the size and is refused.
        if (c == '%' && (i + 2 >= url.size() || !is_hex(url[i + 1]) || !is_hex(url[i + 2]))) {
            why = "bad %-escape";
            return false;
        }
    }
    // The first colon ends the scheme, so "localhost:80" is read as scheme "localhost" and
    // refused.
    auto colon = url.find(':');
    if (colon == std::string_view::npos) {
        why = "no scheme";
        return false;
    }
    std::string_view scheme = url.substr(0, colon);
    std::string_view rest = url.substr(colon + 1);
    if (iequals(scheme, "http") || iequals(scheme, "https")) {
        if (rest.substr(0, 2) != "//") {
            why = "no '//' after the scheme";
            return false;
        }
        rest.remove_prefix(2);
        std::string_view auth = rest.substr(0, rest.find_first_of("/?#"));
        return valid_authority(auth, why);
    }
    if (iequals(scheme, "mailto")) {
        // Only the part before '?' counts: "mailto:?cc=a@b" has no recipient there and is refused.
        std::string_view to = rest.substr(0, rest.find('?'));
        if (to.empty() || to.find('@') == std::string_view::npos) {
            why = "no mail address";
            return false;
        }
        return true;
    }
    why = "scheme '" + printable(scheme, kShownBytes, true) + "' is not http, https or mailto";
    return false;
}

Platform::Platform(PlatformOptions options) : options_(options) {
    // At least one level must exist before the clamp, whose upper bound would otherwise fall below
    // its lower one. With 0 levels and an initial quality of 5, this gives 1 level and quality 0.
    options_.quality_levels = std::max(1, options_.quality_levels);
    quality_ = std::clamp(options_.initial_quality, 0, options_.quality_levels - 1);
}

void Platform::emit(std::string_view kind, const char* field, const std::string& value,
                    std::optional<bool> ok) {
    if (!events_) return;
    nlohmann::json fields = nlohmann::json::object();
    if (field) fields[field] = value;
    // Tests whether ok was given, not its value, so a false result is still written to the event.
    if (ok) fields["ok"] = *ok;
    events_->emit(kind, std::move(fields));
}

void Platform::set_quality_level(int level, bool apply_expensive) {
    // Out-of-range levels are pulled to the nearest end: with 3 levels, 5 becomes 2 and -1 becomes
    // 0. The revision rises even when the level stays the same.
    int clamped = std::clamp(level, 0, options_.quality_levels - 1);
    if (clamped != level) {
        log_line("platform: quality level " + std::to_string(level) + " is out of range 0.." +
                 std::to_string(options_.quality_levels - 1) + "; using " +
                 std::to_string(clamped));
    }
    quality_ = clamped;
    apply_expensive_ = apply_expensive;
    ++revision_;
    if (events_)
        events_->emit("quality", {{"level", clamped}, {"apply_expensive", apply_expensive}});
}

void Platform::set_vsync(int count) {
    // Unlike the quality level, a bad count is refused outright: the old value stays, the revision
    // does not move and no event is sent.
    if (count < 0 || count > 4) {
        log_line("platform: vsync count " + std::to_string(count) + " is not 0 to 4; keeping " +
                 std::to_string(vsync_));
        return;
    }
    vsync_ = count;
    ++revision_;
    if (events_) events_->emit("vsync", {{"count", count}});
}

void Platform::set_anti_aliasing(int samples) {
    if (samples != 0 && samples != 2 && samples != 4 && samples != 8) {
        log_line("platform: anti-aliasing " + std::to_string(samples) +
                 " is not 0, 2, 4 or 8; keeping " + std::to_string(anti_aliasing_));
        return;
    }
    anti_aliasing_ = samples;
    ++revision_;
    if (events_) events_->emit("anti_aliasing", {{"samples", samples}});
}

void Platform::vibrate() {
    emit("vibrate");
    do_vibrate();
}

bool Platform::open_url(std::string_view url) {
    std::string text(url);
    std::string why;
    if (!is_openable_url(url, why)) {
        // The log shows a shortened, escaped form, while the event and url_refused get the whole
        // text.
        log_line("platform: refused to open '" + printable(url, kShownBytes, true) + "': " + why);
        emit("url", "url", text, false);
        url_refused(text);
        return false;
    }
    // The event comes after the attempt because it carries the result.
    bool ok = do_open_url(text);
    emit("url", "url", text, ok);
    return ok;
}

void Platform::quit() {
    // The flag is set before the event and the handler, so a handler that checks it already sees
    // the request. The process is not ended here.
    quit_requested_ = true;
    emit("quit");
    if (quit_handler_) quit_handler_();
}

}  // namespace engine
