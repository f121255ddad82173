#include "game/level/by_name.hpp"

#include <optional>
#include <string>

#include "engine/core/engine.hpp"

namespace game::by_name {

namespace {

// Visits the component's fields and touches only the top-level one named
// `target` of the wanted kind; nested structs and arrays are skipped.
class OneField final : public engine::Fields {
public:
    enum class Kind { ReadBool, WriteBool, WriteFloat, WriteRef };
    OneField(std::string_view target, Kind kind) : target_(target), kind_(kind) {}

    bool found = false;
    bool bool_value = false;
    float float_value = 0.0f;
    engine::GameObject* ref_value = nullptr;

    void value(std::string_view name, bool& v) override {
        if (!here(name)) return;
        if (kind_ == Kind::ReadBool) {
            bool_value = v;
            found = true;
        } else if (kind_ == Kind::WriteBool) {
            v = bool_value;
            found = true;
        }
    }
    void value(std::string_view, std::int32_t&) override {}
    void value(std::string_view, std::int64_t&) override {}
    void value(std::string_view name, float& v) override {
        if (here(name) && kind_ == Kind::WriteFloat) {
            v = float_value;
            found = true;
        }
    }
    void value(std::string_view, double&) override {}
    void value(std::string_view, std::string&) override {}
    void value(std::string_view, engine::Vec2&) override {}
    void value(std::string_view, engine::Vec3&) override {}
    void value(std::string_view, engine::Vec4&) override {}
    void value(std::string_view, engine::Quat&) override {}
    void reference(std::string_view name, engine::RefSlot& slot) override {
        if (here(name) && kind_ == Kind::WriteRef) found = slot.assign(ref_value);
    }
    void asset(std::string_view, const char*, std::string&) override {}
    bool begin_struct(std::string_view) override { return false; }
    void end_struct() override {}
    std::size_t begin_array(std::string_view, std::size_t current_size) override {
        ++depth_;
        return current_size;
    }
    void begin_element(std::size_t) override {}
    void end_element() override {}
    void end_array() override { --depth_; }

private:
    bool here(std::string_view name) const { return depth_ == 0 && name == target_; }
    std::string_view target_;
    Kind kind_;
    int depth_ = 0;
};

}  // namespace

engine::Component* component(const engine::GameObject* object, std::string_view type_name) {
    if (!object) return nullptr;
    for (const auto& c : object->components()) {
        if (c && !c->type_name().empty() && c->type_name() == type_name && c->alive())
            return c.get();
    }
    return nullptr;
}

bool call(engine::Component& c, std::string_view operation) {
    const engine::ComponentType* type = c.engine().registry().find(c.type_name());
    const engine::Operation* op = type ? type->find_operation(operation) : nullptr;
    if (!op || op->arg != engine::ArgKind::None) return false;
    op->call(c, engine::OpArg{});
    return true;
}

bool read_bool(engine::Component& c, std::string_view field, bool& out) {
    OneField f(field, OneField::Kind::ReadBool);
    c.fields(f);
    if (f.found) out = f.bool_value;
    return f.found;
}

bool write_bool(engine::Component& c, std::string_view field, bool value) {
    OneField f(field, OneField::Kind::WriteBool);
    f.bool_value = value;
    c.fields(f);
    return f.found;
}

bool write_float(engine::Component& c, std::string_view field, float value) {
    OneField f(field, OneField::Kind::WriteFloat);
    f.float_value = value;
    c.fields(f);
    return f.found;
}

bool write_ref(engine::Component& c, std::string_view field, engine::GameObject* target) {
    OneField f(field, OneField::Kind::WriteRef);
    f.ref_value = target;
    c.fields(f);
    return f.found;
}

}  // namespace game::by_name
