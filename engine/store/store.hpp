#pragma once
// The persistent key-value store: string keys holding a 32-bit integer, a
// 32-bit float or a string. Every read passes the value to return when the key
// is absent or holds another type. Keys and values are arbitrary byte strings.
//
// Writes are acknowledged only once they are committed (see SqliteStore); a
// write that fails returns false and logs one line naming the key. Stores are
// used from the main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class EventLog;

enum class StoreType : std::uint8_t { Int = 0, Float = 1, String = 2 };

// "int", "float" or "string".
std::string_view store_type_name(StoreType type);

using StoreValue = std::variant<std::int32_t, float, std::string>;

StoreType store_value_type(const StoreValue& value);
// Decimal text of an integer, the shortest text that reads back as the same
// float, or the string itself.
std::string store_value_text(const StoreValue& value);

// One change, given to the listener after it is committed.
struct StoreChange {
    std::string op;  // "set" or "delete"
    std::string key;
    std::string type;   // "int", "float", "string"; for a delete the type removed, "" if absent
    std::string value;  // the value as text (store_value_text); "" for a delete
};

using StoreListener = std::function<void(const StoreChange&)>;

class Store {
public:
    virtual ~Store() = default;

    bool set_int(std::string_view key, std::int32_t value) { return set(key, StoreValue{value}); }
    bool set_float(std::string_view key, float value) { return set(key, StoreValue{value}); }
    bool set_string(std::string_view key, std::string value) {
        return set(key, StoreValue{std::move(value)});
    }
    bool set_value(std::string_view key, StoreValue value) { return set(key, std::move(value)); }

    std::int32_t get_int(std::string_view key, std::int32_t fallback) const;
    float get_float(std::string_view key, float fallback) const;
    std::string get_string(std::string_view key, std::string fallback) const;

    bool has(std::string_view key) const { return type_of(key).has_value(); }
    // The value under KEY, whatever its type; nullopt when absent.
    std::optional<StoreValue> get(std::string_view key) const { return read_value(key); }
    // Removes the key. True when nothing is left under it (also when it was absent).
    bool remove(std::string_view key);

    // The type stored under KEY, if any.
    virtual std::optional<StoreType> type_of(std::string_view key) const = 0;
    // False when the store lives in memory only (nothing survives the run).
    virtual bool persistent() const = 0;

    // Called after each committed set and after each remove call. One listener;
    // setting another replaces it, an empty function removes it.
    void set_listener(StoreListener listener) { listener_ = std::move(listener); }

protected:
    // Backend operations. write_value commits before it returns true.
    virtual bool write_value(std::string_view key, const StoreValue& value) = 0;
    virtual std::optional<StoreValue> read_value(std::string_view key) const = 0;
    // Returns the type removed (nullopt when the key was absent); sets ok false on failure.
    virtual std::optional<StoreType> erase_value(std::string_view key, bool& ok) = 0;

private:
    bool set(std::string_view key, StoreValue value);
    StoreListener listener_;
};

// A store in memory with the same semantics; used by tests and as the fallback
// when the data directory cannot be written.
class MemoryStore final : public Store {
public:
    std::optional<StoreType> type_of(std::string_view key) const override;
    bool persistent() const override { return false; }
    std::size_t size() const { return values_.size(); }

protected:
    bool write_value(std::string_view key, const StoreValue& value) override;
    std::optional<StoreValue> read_value(std::string_view key) const override;
    std::optional<StoreType> erase_value(std::string_view key, bool& ok) override;

private:
    std::map<std::string, StoreValue, std::less<>> values_;
};

// Sends every change of STORE to LOG as a "store" record with op, key, type and
// value (an integer or float as a JSON number, a string as a string, null for a
// delete). Replaces the store's listener. LOG must outlive the store's use.
void record_store_events(Store& store, EventLog& log);

}  // namespace engine
