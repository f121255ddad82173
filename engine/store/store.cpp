/*
 * Puts the typed interface over a store's raw reads, writes and deletes, and gives a version of it
 * that lives in memory. Getters fall back when the value is absent or of another type. Changes go
 * to the backend first, and the listener hears of them only after it reports success. The last
 * function uses that listener to turn changes into event log entries, parsing the value's text
 * back into JSON.
 */
#include "engine/store/store.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/event_log.hpp"
#include "engine/core/log.hpp"

namespace engine {

std::string_view store_type_name(StoreType type) {
    switch (type) {
        case StoreType::Int:
            return "int";
        case StoreType::Float:
            return "float";
        case StoreType::String:
            return "string";
    }
    // Reached by a number outside the enum, which a cast can produce.
    return "unknown";
}

// The variant's alternatives must stay in the order of StoreType's numbers. SqliteStore saves
// these numbers, so reordering would make existing files read wrongly.
StoreType store_value_type(const StoreValue& value) {
    return static_cast<StoreType>(value.index());
}

std::string store_value_text(const StoreValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value)) {
        char buf[32];
        // Writes the shortest text that reads back as the same float, such as "0.4", with no
        // terminating zero; the length comes from res.ptr.
        auto res = std::to_chars(buf, buf + sizeof buf, *f);
        return std::string(buf, res.ptr);
    }
    return std::get<std::string>(value);
}

std::int32_t Store::get_int(std::string_view key, std::int32_t fallback) const {
    auto v = read_value(key);
    // Nothing is converted: a key holding the float 3.0 gives the fallback here.
    if (v && std::holds_alternative<std::int32_t>(*v)) return std::get<std::int32_t>(*v);
    return fallback;
}

float Store::get_float(std::string_view key, float fallback) const {
    auto v = read_value(key);
    if (v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
    return fallback;
}

std::string Store::get_string(std::string_view key, std::string fallback) const {
    auto v = read_value(key);
    if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(std::move(*v));
    return fallback;
}

bool Store::set(std::string_view key, StoreValue value) {
    // NaN has no stable stored form (the database keeps it as NULL) and no
    // caller means it; refuse it rather than store something that reads back
    // differently.
    if (const auto* f = std::get_if<float>(&value); f && std::isnan(*f)) {
        log_line("store: refused to store NaN under key '" + std::string(key) + "'");
        return false;
    }
    // False also covers a value that SavingStore keeps in memory, so the listener is not told of
    // that write.
    if (!write_value(key, value)) return false;
    if (listener_) {
        listener_(StoreChange{"set", std::string(key),
                              std::string(store_type_name(store_value_type(value))),
                              store_value_text(value)});
    }
    return true;
}

bool Store::remove(std::string_view key) {
    bool ok = true;
    auto removed = erase_value(key, ok);
    if (!ok) return false;
    // Deleting an absent key succeeds as well, and is announced with an empty type.
    if (listener_) {
        listener_(StoreChange{"delete", std::string(key),
                              removed ? std::string(store_type_name(*removed)) : std::string(),
                              std::string()});
    }
    return true;
}

std::optional<StoreType> MemoryStore::type_of(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return store_value_type(it->second);
}

bool MemoryStore::write_value(std::string_view key, const StoreValue& value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        // The key is copied into a string just when it is new; an overwrite reuses the stored one.
        values_.emplace(std::string(key), value);
    } else {
        it->second = value;
    }
    return true;
}

std::optional<StoreValue> MemoryStore::read_value(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<StoreType> MemoryStore::erase_value(std::string_view key, bool& ok) {
    ok = true;
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // Taken before the erase, which destroys the value.
    StoreType t = store_value_type(it->second);
    values_.erase(it);
    return t;
}

void record_store_events(Store& store, EventLog& log) {
    // The listener holds LOG by reference, so LOG must outlive its use by the store.
    store.set_listener([&log](const StoreChange& c) {
        nlohmann::json value;  // null for a delete
        if (c.op == "set") {
            if (c.type == "int") {
                value = std::stoll(c.value);
            } else if (c.type == "float") {
                // The shortest text of the float, read as a double, prints as
                // that same short text (0.4, not 0.4000000059604645).
                double d = std::strtod(c.value.c_str(), nullptr);
                // JSON has no infinity, so such a value is logged as its text, "inf" or "-inf".
                if (std::isfinite(d)) {
                    value = d;
                } else {
                    value = c.value;
                }
            } else {
                value = c.value;
            }
        }
        log.emit("store", {{"op", c.op}, {"key", c.key}, {"type", c.type}, {"value", value}});
    });
}

}  // namespace engine
