/*
 * Reads JSON settings strictly: fields that are missing, of the wrong type, out of range or
 * unknown become one readable error. Text from read_config_text goes through ConfigObject::parse,
 * and a ConfigObject around the result then serves typed reads, each of which goes through find.
 * find notes the keys asked for, and refuse_unknown compares them with the keys present, so it has
 * to be called last. Nested objects share the parent's error string, where the first failure
 * stays.
 */
#include "engine/services/config_file.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/json_text.hpp"
#include "engine/core/log.hpp"

namespace engine {

// On failure `text` is left alone. Binary mode keeps the bytes as stored, so parser offsets match
// the file.
bool read_config_text(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot read (missing or not readable)";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    // The input stream is tested, not `buf`: an empty file sets the fail bit on `buf`, yet counts
    // as read and yields empty text.
    if (in.bad()) {
        error = path.string() + ": cannot read (I/O error)";
        return false;
    }
    text = buf.str();
    return true;
}

ConfigObject::ConfigObject(const nlohmann::json& object, std::string source, std::string prefix,
                           std::string* error)
    : object_(object), source_(std::move(source)), prefix_(std::move(prefix)), error_(error) {}

std::optional<nlohmann::json> ConfigObject::parse(std::string_view text, std::string_view source,
                                                  std::string& error) {
    // The parser reports a byte offset; turn it into a line for people.
    auto line_of = [&](std::size_t at) {
        at = std::min(at, text.size());
        return std::to_string(1 +
                              std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    };
    std::size_t deep_at = 0;
    // Checked before parsing, so text nested too deeply is never built into a value.
    if (json_nesting_depth(text, max_json_depth, deep_at) > max_json_depth) {
        error = std::string(source) + ": line " + line_of(deep_at) + ": nested deeper than " +
                std::to_string(max_json_depth) + " arrays and objects";
        return std::nullopt;
    }
    nlohmann::json j;
    try {
        // parse_error derives from the library's general exception, so its handler must come
        // first; it alone carries a byte offset.
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string(source) + ": line " + line_of(e.byte) + ": not valid JSON";
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // A number out of range (1e999): the library gives no position.
        error = std::string(source) + ": not valid JSON (" + printable(e.what(), 120, false) + ")";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = std::string(source) + ": the top level must be a JSON object";
        return std::nullopt;
    }
    return j;
}

std::string ConfigObject::path(std::string_view key) const {
    // With prefix "banner" the key "fill" becomes "banner.fill"; at the root it stays "fill".
    return prefix_.empty() ? std::string(key) : prefix_ + "." + std::string(key);
}

void ConfigObject::fail(std::string_view key, std::string_view what) {
    // Later failures are dropped, which lets callers read every field without testing after each
    // one.
    if (error_->empty()) *error_ = source_ + ": " + path(key) + " " + std::string(what);
}

const nlohmann::json* ConfigObject::find(std::string_view key, const char* expected) {
    // Noted even when the lookup or a later type check fails, so a known field with a bad value is
    // not also treated as unknown.
    seen_.emplace(key);
    if (!object_.is_object()) return nullptr;  // the parent already failed
    auto it = object_.find(key);
    if (it == object_.end()) {
        fail(key, std::string("is missing (expected ") + expected + ")");
        return nullptr;
    }
    return &*it;
}

// Both limits are allowed, and whole numbers are accepted too. On any failure `out` keeps its
// earlier value, as in the other readers.
void ConfigObject::number(std::string_view key, double min, double max, double& out) {
    const auto* v = find(key, "a number");
    if (!v) return;
    if (!v->is_number()) {
        fail(key, "must be a number, not " + json_brief(*v));
        return;
    }
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
        std::ostringstream what;
        what << "must be from " << min << " to " << max << ", not " << json_brief(*v);
        fail(key, what.str());
        return;
    }
    out = d;
}

void ConfigObject::integer(std::string_view key, long long min, long long max, int& out) {
    const auto* v = find(key, "an integer");
    if (!v) return;
    // The stored type decides, not the value: 5 is accepted, 5.0 is refused.
    if (!v->is_number_integer()) {
        fail(key, "must be an integer, not " + json_brief(*v));
        return;
    }
    const long long i = v->get<long long>();
    if (i < min || i > max) {
        fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                      json_brief(*v));
        return;
    }
    // The cast keeps the value only if the caller's limits themselves fit in an int.
    out = static_cast<int>(i);
}

void ConfigObject::boolean(std::string_view key, bool& out) {
    const auto* v = find(key, "true or false");
    if (!v) return;
    if (!v->is_boolean()) {
        fail(key, "must be true or false, not " + json_brief(*v));
        return;
    }
    out = v->get<bool>();
}

void ConfigObject::string(std::string_view key, std::string& out) {
    const auto* v = find(key, "a string");
    if (!v) return;
    if (!v->is_string()) {
        fail(key, "must be a string, not " + json_brief(*v));
        return;
    }
    out = v->get<std::string>();
}

void ConfigObject::integer_list(std::string_view key, long long min, long long max,
                                std::vector<int>& out) {
    const auto* v = find(key, "a list of integers");
    if (!v) return;
    if (!v->is_array()) {
        fail(key, "must be a list of integers, not " + json_brief(*v));
        return;
    }
    // Elements collect in a local list, so one bad entry leaves `out` untouched. The error names
    // the entry, for example "rectangle_placements[2]" for the third. An empty array is valid and
    // gives an empty list.
    std::vector<int> list;
    for (std::size_t i = 0; i < v->size(); ++i) {
        const auto& e = (*v)[i];
        const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
        if (!e.is_number_integer() || e.get<long long>() < min || e.get<long long>() > max) {
            fail(at, "must be an integer from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not " + json_brief(e));
            return;
        }
        list.push_back(static_cast<int>(e.get<long long>()));
    }
    out = std::move(list);
}

// Returns a usable reader even when the field is missing or of the wrong type: it wraps a null
// value, on which reads and refuse_unknown do nothing, so only the original failure is reported.
ConfigObject ConfigObject::object(std::string_view key) {
    static const nlohmann::json missing;  // null: every read below it is skipped
    const auto* v = find(key, "an object");
    if (v && !v->is_object()) {
        fail(key, "must be an object, not " + json_brief(*v));
        v = nullptr;
    }
    return ConfigObject(v ? *v : missing, source_, path(key), error_);
}

// Covers this level only; each nested object needs its own call. It stops at the first unknown
// key, since only one error is kept.
void ConfigObject::refuse_unknown() {
    if (!object_.is_object()) return;
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (!seen_.contains(it.key())) {
            fail(printable(it.key(), 60, false), "is not a known field");
            return;
        }
    }
}

}  // namespace engine
