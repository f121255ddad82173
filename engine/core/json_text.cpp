#include "engine/core/json_text.hpp"

#include <algorithm>

#include "engine/core/json_quick_parse.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {

// Line and column (both from 1) of byte offset AT.
std::string line_and_column(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return std::to_string(line) + ":" + std::to_string(col);
}

// The library's message without its "[json.exception.x.nnn] parse error at
// line 1, column 2: " preamble: the caller names the place itself.
std::string reason_of(const nlohmann::json::exception& e) {
    std::string what = e.what();
    const auto colon = what.rfind(": ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    const auto bracket = what.find("] ");
    if (what.starts_with("[json.exception") && bracket != std::string::npos)
        what = what.substr(bracket + 2);
    return printable(what, 200, false);
}

}  // namespace

int json_nesting_depth(std::string_view text, int limit, std::size_t& at) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) {
                at = i;
                return deepest;
            }
        } else if (c == ']' || c == '}') {
            depth = std::max(0, depth - 1);
        }
    }
    return deepest;
}

bool parse_json_text(std::string_view text, std::string_view source, nlohmann::json& out,
                     std::string& error) {
    // Well-formed text takes the quick reader; anything else is read again
    // by the library, which names what is wrong and where.
    if (parse_json_quick(text, out)) return true;
    std::size_t at = 0;
    if (json_nesting_depth(text, max_json_depth, at) > max_json_depth) {
        error = std::string(source) + ":" + line_and_column(text, at) + ": nested deeper than " +
                std::to_string(max_json_depth) + " arrays and objects";
        return false;
    }
    try {
        out = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string(source) + ":" + line_and_column(text, e.byte > 0 ? e.byte - 1 : 0) +
                ": malformed JSON: " + reason_of(e);
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number out of range (1e999) and the like: the library gives no
        // position for these.
        error = std::string(source) + ": malformed JSON: " + reason_of(e);
        return false;
    }
    return true;
}

std::string json_brief(const nlohmann::json& value, std::size_t max_bytes) {
    if (value.is_array()) return "an array of " + std::to_string(value.size());
    if (value.is_object()) return "an object of " + std::to_string(value.size()) + " fields";
    // A scalar: its text, cut. A long string is cut before it is quoted whole.
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        const nlohmann::json cut = s.substr(0, max_bytes + 1);
        std::string text = cut.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return printable(text, max_bytes, false);
    }
    return printable(value.dump(), max_bytes, false);
}

}  // namespace engine
