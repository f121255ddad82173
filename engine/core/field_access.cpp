/*
 * Reaches a single field by running the component's own fields() with a visitor that ignores all
 * but one name. The variant's held alternative selects the field type, so name and type must both
 * match. Reads and writes share that visitor, while operations are looked up in the engine's
 * registry and called only when the argument kind fits.
 */
#include "engine/core/field_access.hpp"

#include "engine/core/engine.hpp"

namespace engine {

namespace {

class OneField final : public Fields {
public:
    // Exactly one of read and write is non-null, and that pointer sets the direction.
    OneField(std::string_view name, FieldValue* read, const FieldValue* write)
        : name_(name), read_(read), write_(write) {}
    bool found = false;

    void value(std::string_view n, bool& v) override { visit(n, v); }
    void value(std::string_view n, std::int32_t& v) override { visit(n, v); }
    // Types that FieldValue cannot hold are passed over, so asking for one by name ends as not
    // found.
    void value(std::string_view, std::int64_t&) override {}
    void value(std::string_view n, float& v) override { visit(n, v); }
    void value(std::string_view, double&) override {}
    void value(std::string_view n, std::string& v) override { visit(n, v); }
    void value(std::string_view, Vec2&) override {}
    void value(std::string_view, Vec3&) override {}
    void value(std::string_view, Vec4&) override {}
    void value(std::string_view, Quat&) override {}
    void reference(std::string_view n, RefSlot& slot) override {
        if (!here(n)) return;
        if (read_ && std::holds_alternative<GameObject*>(*read_)) {
            *read_ = slot.target_object();
            found = true;
        } else if (write_ && std::holds_alternative<GameObject*>(*write_)) {
            // A refused object leaves found false, which write_field returns to its caller.
            found = slot.assign(std::get<GameObject*>(*write_));
        }
    }
    void asset(std::string_view, const char*, std::string&) override {}
    // False makes Fields::visit skip the struct's members and the end_struct call.
    bool begin_struct(std::string_view) override { return false; }
    void end_struct() override {}
    // Returning the size unchanged keeps visit from resizing the vector. The depth stops elements,
    // which are visited under an empty name, from matching.
    std::size_t begin_array(std::string_view, std::size_t size) override {
        ++depth_;
        return size;
    }
    void begin_element(std::size_t) override {}
    void end_element() override {}
    void end_array() override { --depth_; }

private:
    bool here(std::string_view n) const { return depth_ == 0 && !found && n == name_; }
    template <class T>
    void visit(std::string_view n, T& v) {
        if (!here(n)) return;
        // No conversion between kinds: an int32_t value does not match a float field. Enums arrive
        // here as int32_t.
        if (read_ && std::holds_alternative<T>(*read_)) {
            *read_ = v;
            found = true;
        } else if (write_ && std::holds_alternative<T>(*write_)) {
            v = std::get<T>(*write_);
            found = true;
        }
    }
    std::string_view name_;
    FieldValue* read_;
    const FieldValue* write_;
    int depth_ = 0;
};

// The case numbers follow the order of OpArg's alternatives, so the two must change together.
ArgKind kind_of(const OpArg& arg) {
    switch (arg.index()) {
        case 1:
            return ArgKind::Int;
        case 2:
            return ArgKind::Bool;
        case 3:
            return ArgKind::Float;
        case 4:
            return ArgKind::String;
        case 5:
            return ArgKind::Object;
        default:
            return ArgKind::None;
    }
}

}  // namespace

bool read_field(Component& component, std::string_view name, FieldValue& out) {
    // The copy carries the wanted kind: with out holding 0.0f, only a float field can match.
    FieldValue value = out;
    OneField f(name, &value, nullptr);
    component.fields(f);
    if (f.found) out = value;
    return f.found;
}

bool write_field(Component& component, std::string_view name, const FieldValue& value) {
    OneField f(name, nullptr, &value);
    component.fields(f);
    return f.found;
}

bool call_operation(Component& component, std::string_view name, const OpArg& arg) {
    // typeid on the reference gives the component's dynamic type, not Component.
    const ComponentType* type = component.engine().registry().find(typeid(component));
    const Operation* op = type ? type->find_operation(name) : nullptr;
    if (!op || op->arg != kind_of(arg)) return false;
    op->call(component, arg);
    return true;
}

}  // namespace engine
