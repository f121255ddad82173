/*
 * Turns a component's fields into JSON and back through one visitor interface: component.fields()
 * names each field, and the visitor either writes or reads it. Writer builds nested values on a
 * stack. Reader looks each name up in the current object, leaves a field alone when its key is
 * absent, and keeps the first error. A key that no field asked for is an error too. Reading fills
 * the component as it goes, so after a failure some fields may already hold new values.
 */
#include "engine/core/serialize.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"

namespace engine {

using nlohmann::json;

namespace {

// v must point at n floats in a row; callers pass the address of a vector's x, relying on its
// components being adjacent.
json vec_json(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(v[i]);
    return a;
}

// The bottom of stack_ is the result, and each open struct or array adds one value above it.
// names_ holds the key under which each of those will be stored, so it is always one shorter than
// stack_.
class Writer final : public Fields {
public:
    explicit Writer(const RefWriter& refs) : refs_(refs) { stack_.push_back(json::object()); }
    // Call it once, after every begin has had its end: it moves the bottom value out.
    json take() { return std::move(stack_.front()); }

    void value(std::string_view n, bool& v) override { put(n, v); }
    void value(std::string_view n, std::int32_t& v) override { put(n, v); }
    void value(std::string_view n, std::int64_t& v) override { put(n, v); }
    void value(std::string_view n, float& v) override { put(n, v); }
    void value(std::string_view n, double& v) override { put(n, v); }
    void value(std::string_view n, std::string& v) override { put(n, v); }
    void value(std::string_view n, Vec2& v) override { put(n, vec_json(&v.x, 2)); }
    void value(std::string_view n, Vec3& v) override { put(n, vec_json(&v.x, 3)); }
    void value(std::string_view n, Vec4& v) override { put(n, vec_json(&v.x, 4)); }
    void value(std::string_view n, Quat& v) override {
        // Rotations are stored as three Euler angles, which Reader turns back with euler().
        Vec3 e = to_euler(v);
        put(n, vec_json(&e.x, 3));
    }
    void reference(std::string_view n, RefSlot& slot) override {
        put(n, refs_(slot.target_object()));
    }
    void asset(std::string_view n, const char*, std::string& asset_name) override {
        put(n, asset_name);
    }

    bool begin_struct(std::string_view n) override {
        names_.emplace_back(n);
        stack_.push_back(json::object());
        return true;
    }
    void end_struct() override { pop_into(); }
    std::size_t begin_array(std::string_view n, std::size_t size) override {
        names_.emplace_back(n);
        stack_.push_back(json::array());
        return size;
    }
    // Elements need no bookkeeping: whatever is put while an array is on top of the stack is
    // appended to it.
    void begin_element(std::size_t) override {}
    void end_element() override {}
    void end_array() override { pop_into(); }

private:
    // The name matters only inside an object; in an array the position takes its place.
    void put(std::string_view n, json v) {
        json& top = stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
        } else {
            top[std::string(n)] = std::move(v);
        }
    }
    // Value and name come off the stacks before put(), so that it sees the enclosing container.
    // Closing an array "points" of [1, 2] leaves the object on top, which then gets "points": [1,
    // 2].
    void pop_into() {
        json v = std::move(stack_.back());
        stack_.pop_back();
        std::string n = std::move(names_.back());
        names_.pop_back();
        put(n, std::move(v));
    }
    const RefWriter& refs_;
    std::vector<json> stack_;
    std::vector<std::string> names_;
};

// levels_ has one entry for each open JSON object and arrays_ one for each open array. element_
// points at the array element being read, which fields with an empty name take as their value. The
// JSON and the reference reader are not copied and must outlive this object.
class Reader final : public Fields {
public:
    Reader(const json& data, const RefReader& refs) : refs_(refs) { push(&data, ""); }

    bool finish(std::string& error) {
        // Covers the outermost object; nested ones are checked when they are popped.
        check_unknown();
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        return true;
    }

    void value(std::string_view n, bool& v) override {
        if (const json* j = get(n)) {
            if (j->is_boolean()) {
                v = j->get<bool>();
            } else {
                fail(n, "expected true or false");
            }
        }
    }
    void value(std::string_view n, std::int32_t& v) override { integer(n, v); }
    void value(std::string_view n, std::int64_t& v) override { integer(n, v); }
    void value(std::string_view n, float& v) override { number(n, v); }
    void value(std::string_view n, double& v) override { number(n, v); }
    void value(std::string_view n, std::string& v) override {
        if (const json* j = get(n)) {
            if (j->is_string()) {
                v = j->get<std::string>();
            } else {
                fail(n, "expected a string");
            }
        }
    }
    void value(std::string_view n, Vec2& v) override { vec(n, &v.x, 2); }
    void value(std::string_view n, Vec3& v) override { vec(n, &v.x, 3); }
    void value(std::string_view n, Vec4& v) override { vec(n, &v.x, 4); }
    void value(std::string_view n, Quat& v) override {
        Vec3 e{0.0f};
        // Asked without marking, as vec() marks the key itself. Without this test an absent key
        // would replace the rotation by the one for zero angles.
        bool present = get(n, false) != nullptr;
        vec(n, &e.x, 3);
        if (present) v = euler(e);
    }
    void reference(std::string_view n, RefSlot& slot) override {
        const json* j = get(n);
        if (!j) return;
        // An explicit null empties the reference, while an absent key, handled above, leaves it as
        // it was.
        if (j->is_null()) {
            slot.assign(nullptr);
            return;
        }
        GameObject* target = nullptr;
        std::string why;
        if (!refs_(*j, target, why)) {
            fail(n, why);
            return;
        }
        if (!slot.assign(target)) {
            fail(n, "'" + target->path() + "' has no " + std::string(slot.wanted()) + " component");
        }
    }
    void asset(std::string_view n, const char* kind, std::string& asset_name) override {
        if (const json* j = get(n)) {
            if (j->is_string()) {
                asset_name = j->get<std::string>();
            } else {
                fail(n, std::string("expected the name of a ") + kind);
            }
        }
    }

    // On false no level has been pushed, so end_struct() may only follow a true result.
    bool begin_struct(std::string_view n) override {
        const json* j = get(n);
        if (!j) return false;
        if (!j->is_object()) {
            fail(n, "expected an object");
            return false;
        }
        push(j, n);
        return true;
    }
    void end_struct() override { pop(); }
    // Pushes an entry even when the key is absent or not an array, so end_array() has one to pop
    // in each case. The result is the number of elements to visit: with no key and 3 existing
    // elements it is 3, and each then reads nothing and keeps its value.
    std::size_t begin_array(std::string_view n, std::size_t size) override {
        const json* j = get(n);
        if (j && !j->is_array()) {
            fail(n, "expected an array");
            j = nullptr;
        }
        // The array's name is composed only for a message; an array in an
        // array element takes the element's name now, while it is current.
        arrays_.push_back({j, n, levels_.size() - 1, n.empty() ? qualified(n) : std::string(), 0});
        return j ? j->size() : size;
    }
    void begin_element(std::size_t i) override {
        auto& a = arrays_.back();
        // i must be below the count begin_array() returned; the JSON array is indexed without a
        // range check.
        element_ = a.data ? &(*a.data)[i] : nullptr;
        a.index = i;
        in_element_ = true;
        // Struct elements: the visitor calls begin_struct("") next.
    }
    void end_element() override {
        element_ = nullptr;
        in_element_ = false;
    }
    void end_array() override { arrays_.pop_back(); }

private:
    struct Level {
        const json* data;
        std::string prefix;
        // The values of the keys the component has read, to find a key it
        // has not: a handful each, so a list.
        std::vector<const json*> seen;
    };
    struct ArrayLevel {
        const json* data;
        // Only a view, so the name given to begin_array() must stay valid until end_array().
        std::string_view field;   // empty for an array in an array element
        std::size_t level;        // index of the level holding the field
        std::string nested_name;  // the array's name when FIELD is empty
        std::size_t index;        // the element being visited
    };
    std::string array_name(const ArrayLevel& a) const {
        if (a.field.empty()) return a.nested_name;
        const std::string& p = levels_[a.level].prefix;
        return p.empty() ? std::string(a.field) : p + "." + std::string(a.field);
    }

    void push(const json* j, std::string_view n) {
        // Worked out before the new level is added, because qualified() builds on the enclosing
        // one. For a struct at index 2 of "points" the prefix is "points[2]", and its field x is
        // reported as "points[2].x".
        std::string prefix = levels_.empty() ? "" : qualified(n);
        levels_.push_back({j, std::move(prefix), {}});
        levels_.back().seen.reserve(j->size());  // one allocation, not one per doubling
        // The struct's fields are looked up by name from here on, not in the element it came from.
        element_ = nullptr;
    }
    void pop() {
        // Must come before the pop, as it compares the level's keys with those that were read.
        check_unknown();
        levels_.pop_back();
    }
    // Finds a key that was never read, such as a misspelt one. Given {"speed": 2, "sped": 3} with
    // only speed read, the counts are 1 and 2, and the search reports "sped: no such field". After
    // an earlier error it does nothing, since that error is the one reported.
    void check_unknown() {
        if (levels_.empty() || !error_.empty()) return;
        Level& l = levels_.back();
        // A field visited twice is listed twice, so duplicates are dropped before the counts are
        // compared.
        std::sort(l.seen.begin(), l.seen.end());
        l.seen.erase(std::unique(l.seen.begin(), l.seen.end()), l.seen.end());
        if (l.seen.size() == l.data->size()) return;  // every key read
        for (auto it = l.data->begin(); it != l.data->end(); ++it) {
            if (!std::binary_search(l.seen.begin(), l.seen.end(), &it.value())) {
                error_ = (l.prefix.empty() ? "" : l.prefix + ".") + it.key() + ": no such field";
                return;
            }
        }
    }
    std::string qualified(std::string_view n) const {
        // An array element has no name of its own and is reported by its array and index, as in
        // "points[2]".
        if (n.empty() && in_element_) {
            const ArrayLevel& a = arrays_.back();
            return array_name(a) + "[" + std::to_string(a.index) + "]";
        }
        const std::string& p = levels_.back().prefix;
        return p.empty() ? std::string(n) : p + "." + std::string(n);
    }
    // The JSON for field `n` at the current level, or the current array element.
    const json* get(std::string_view n, bool mark = true) {
        if (n.empty()) {
            // An array element (a struct element enters begin_struct with "").
            const json* e = element_;
            return e;
        }
        Level& l = levels_.back();
        // get_ref throws on a value that is not an object; read_fields and begin_struct check that
        // before a level is pushed. The object's own find takes the view without making a string.
        const auto& members = l.data->get_ref<const json::object_t&>();
        const auto it = members.find(n);
        if (it == members.end()) return nullptr;
        // The address identifies the key for check_unknown(); it holds because the JSON is not
        // changed while being read.
        if (mark) l.seen.push_back(&it->second);
        return &it->second;
    }
    void fail(std::string_view n, const std::string& why) {
        // Only the first problem is kept.
        if (!error_.empty()) return;
        error_ = qualified(n) + ": " + why;
    }
    template <class I>
    void integer(std::string_view n, I& v) {
        const json* j = get(n);
        if (!j) return;
        // Whole numbers only, within the field's range: a float that is
        // whole (3.0) is taken, 1e300 or 2^40 for a 32-bit field is not.
        const double lo = static_cast<double>(std::numeric_limits<I>::min());
        const double hi = static_cast<double>(std::numeric_limits<I>::max());
        // Tested before the signed case, because is_number_integer() is also true for unsigned
        // values, and one above the signed 64-bit maximum would not survive being read as int64.
        if (j->is_number_unsigned()) {
            if (j->get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
                v = static_cast<I>(j->get<std::uint64_t>());
                return;
            }
        } else if (j->is_number_integer()) {
            const std::int64_t i = j->get<std::int64_t>();
            if (i >= std::numeric_limits<I>::min() && i <= std::numeric_limits<I>::max()) {
                v = static_cast<I>(i);
                return;
            }
        } else if (j->is_number_float() && j->get<double>() == std::floor(j->get<double>())) {
            const double d = j->get<double>();
            // hi of a 64-bit field rounds up to 2^63, itself out of range.
            if (d >= lo && d < hi) {
                v = static_cast<I>(d);
                return;
            }
        } else {
            fail(n, "expected a whole number");
            return;
        }
        // Reached by whole numbers outside the range, such as 3000000000 for a 32-bit field; 2.5
        // or a string has already been refused above.
        fail(n, "expected a whole number from " + std::to_string(std::numeric_limits<I>::min()) +
                    " to " + std::to_string(std::numeric_limits<I>::max()));
    }
    // Compared as a double before any narrowing, since converting a value beyond float's range is
    // undefined. With a float's maximum near 3.4e38, 1e39 is refused; infinities and NaN fail the
    // comparison too.
    static bool fits(const json& j, double max) {
        return j.is_number() && std::fabs(j.get<double>()) <= max;
    }
    template <class F>
    void number(std::string_view n, F& v) {
        if (const json* j = get(n)) {
            if (fits(*j, static_cast<double>(std::numeric_limits<F>::max()))) {
                v = j->get<F>();
            } else if (j->is_number()) {
                fail(n, "the number is beyond a float's range");
            } else {
                fail(n, "expected a number");
            }
        }
    }
    void vec(std::string_view n, float* v, int count) {
        if (const json* j = get(n)) {
            auto want = [count] {
                return "expected an array of " + std::to_string(count) + " numbers";
            };
            if (!j->is_array() || static_cast<int>(j->size()) != count) {
                fail(n, want());
                return;
            }
            // Every number is checked before the first is stored, so a bad third one does not
            // leave the vector half changed.
            for (int i = 0; i < count; ++i) {
                if (!(*j)[i].is_number()) {
                    fail(n, want());
                    return;
                }
                if (!fits((*j)[i], static_cast<double>(std::numeric_limits<float>::max()))) {
                    fail(n, want() + " within a float's range");
                    return;
                }
            }
            for (int i = 0; i < count; ++i)
                v[i] = (*j)[i].get<float>();
        }
    }

    const RefReader& refs_;
    std::vector<Level> levels_;
    std::vector<ArrayLevel> arrays_;
    const json* element_ = nullptr;
    bool in_element_ = false;  // between begin_element and end_element
    std::string error_;
};

}  // namespace

// The component is not const because the same fields() also serves reading; Writer only copies
// values out.
json write_fields(Component& component, const RefWriter& refs) {
    Writer w(refs);
    component.fields(w);
    return w.take();
}

bool read_fields(Component& component, const json& data, const RefReader& refs,
                 std::string& error) {
    // Reader needs an object at the top, as its lookups assume one.
    if (!data.is_object()) {
        error = "expected an object of fields";
        return false;
    }
    Reader r(data, refs);
    component.fields(r);
    // The error text is set only when this returns false.
    return r.finish(error);
}

}  // namespace engine
