/*
 * Checks command-line values and turns them into numbers, a time point or a usable directory. Each
 * function returns false with a message in error that names the flag and quotes the value, cut and
 * escaped. The parsers write out only on success, so a default the caller put there survives a bad
 * value. They require the whole text to be consumed, so trailing characters fail.
 */
#include "app/flags.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/core/log.hpp"

namespace app {

namespace {

// The value as it may be quoted back: cut and escaped.
std::string shown(std::string_view text) {
    return "'" + engine::printable(text, 60, true) + "'";
}

// Shortest decimal text of a limit (0.0001, 86400, 1e+06), never 309 digits.
std::string limit_text(double v) {
    // Six significant digits with sign and exponent fit easily, as in -1.79769e+308.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Empty text fails, which also refuses a lone "-" once parse_whole_flag has cut its sign.
bool plain_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool parse_whole_flag(std::string_view flag, std::string_view text, std::int64_t min,
                      std::int64_t max, std::int64_t& out, std::string& error) {
    std::int64_t v = 0;
    // The sign is cut for the digit check only; from_chars reads it with the number, so the lowest
    // 64-bit value parses without overflowing.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!plain_digits(digits) || ec != std::errc() || end != text.data() + text.size() || v < min ||
        v > max) {
        error = std::string(flag) + " must be a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not " + shown(text);
        return false;
    }
    out = v;
    return true;
}

bool parse_unsigned_flag(std::string_view flag, std::string_view text, std::uint64_t max,
                         std::uint64_t& out, std::string& error) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!plain_digits(text) || ec != std::errc() || end != text.data() + text.size() || v > max) {
        error = std::string(flag) + " must be a whole number from 0 to " + std::to_string(max) +
                ", not " + shown(text);
        return false;
    }
    out = v;
    return true;
}

bool parse_number_flag(std::string_view flag, std::string_view text, double min, double max,
                       double& out, std::string& error) {
    double v = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars accepts "inf" and "nan", and NaN compares false with both limits, so the range
    // test alone would let it through.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(v) || v < min || v > max) {
        error = std::string(flag) + " must be a number from " + limit_text(min) + " to " +
                limit_text(max) + ", not " + shown(text);
        return false;
    }
    out = v;
    return true;
}

bool parse_local_time(std::string_view flag, std::string_view text,
                      std::chrono::system_clock::time_point& out, std::string& error) {
    // Set before any check so that every early return carries it; cleared on success.
    error = std::string(flag) + ": " + shown(text) +
            " is not an existing ISO 8601 local time like 2026-12-23T08:30:00";
    const std::string s(text);
    std::tm tm{};
    int consumed = 0;
    // %n stores how many characters were read and is not counted among the six fields. The length
    // test refuses shortened fields: 2026-1-23T08:30:00 reads fully but has 18 characters.
    if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) != 6 ||
        consumed != static_cast<int>(s.size()) || s.size() != 19) {
        return false;
    }
    // Month and year are still as typed here. The day has no upper limit because the comparison
    // after mktime catches days the month lacks.
    if (tm.tm_year < 1970 || tm.tm_year > 9999 || tm.tm_mon < 1 || tm.tm_mon > 12 ||
        tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59) {
        return false;
    }
    // Copied first because mktime normalises tm in place.
    const std::tm wanted = tm;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // Negative lets mktime work out whether daylight saving applies at that time.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // mktime moves a day past the month's end (02-30 to 03-02) or a skipped
    // hour on: the time must come back as it was given.
    if (tm.tm_year + 1900 != wanted.tm_year || tm.tm_mon + 1 != wanted.tm_mon ||
        tm.tm_mday != wanted.tm_mday || tm.tm_hour != wanted.tm_hour ||
        tm.tm_min != wanted.tm_min || tm.tm_sec != wanted.tm_sec) {
        return false;
    }
    error.clear();
    out = std::chrono::system_clock::from_time_t(t);
    return true;
}

}  // namespace app

namespace app {

bool check_data_dir(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    if (dir.empty()) {
        error = "--data-dir must name a directory, not an empty string";
        return false;
    }
    std::error_code ec;
    // The error_code overload does not throw; a failed lookup counts as not existing and falls
    // through to create_directories, which reports its own error.
    const auto st = fs::status(dir, ec);
    if (fs::exists(st)) {
        if (fs::is_directory(st)) return true;
        error = "--data-dir " + shown(dir) + " is not a directory";
        return false;
    }
    // Makes missing parents too, so a successful check can leave new directories on disk.
    fs::create_directories(dir, ec);
    if (ec) {
        error = "--data-dir " + shown(dir) + " cannot be made: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace app
