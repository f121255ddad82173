#pragma once
// The authored field names a component reports through its fields() visitor,
// in order: nested structs and arrays by their own name, then their fields
// (once, as for an element). Asset fields can carry their kind ("clip:clip").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fields.hpp"

namespace testing_support {

struct FieldNameCollector : engine::Fields {
    std::vector<std::string> names;
    bool with_asset_kinds = false;

    void add(std::string_view n) { names.emplace_back(n); }
    void value(std::string_view n, bool&) override { add(n); }
    void value(std::string_view n, std::int32_t&) override { add(n); }
    void value(std::string_view n, std::int64_t&) override { add(n); }
    void value(std::string_view n, float&) override { add(n); }
    void value(std::string_view n, double&) override { add(n); }
    void value(std::string_view n, std::string&) override { add(n); }
    void value(std::string_view n, engine::Vec2&) override { add(n); }
    void value(std::string_view n, engine::Vec3&) override { add(n); }
    void value(std::string_view n, engine::Vec4&) override { add(n); }
    void value(std::string_view n, engine::Quat&) override { add(n); }
    void reference(std::string_view n, engine::RefSlot&) override { add(n); }
    void asset(std::string_view n, const char* kind, std::string&) override {
        add(with_asset_kinds ? std::string(n) + ":" + kind : std::string(n));
    }
    bool begin_struct(std::string_view n) override {
        add(n);
        return true;
    }
    void end_struct() override {}
    std::size_t begin_array(std::string_view n, std::size_t size) override {
        add(n);
        return size;
    }
    void begin_element(std::size_t) override {}
    void end_element() override {}
    void end_array() override {}
};

// The names of a default-made T.
template <class T>
std::vector<std::string> field_names(bool with_asset_kinds = false) {
    T component;
    FieldNameCollector c;
    c.with_asset_kinds = with_asset_kinds;
    component.fields(c);
    return c.names;
}

}  // namespace testing_support
