/*
 * Keeps a record for each registered component class, with a factory and type-erased operations,
 * so that code holding only a name or a type_index can make a component and call its methods.
 * add() fills the record and returns it, and op() returns it again, which lets operations be
 * chained onto the registration. The registry owns the records; its two maps only point at them.
 */
#pragma once
// The component registry: type names, factories and bindable operations.
// Each component type is registered once, with the name scene files use:
//
//   registry.add<Door>("Door").op("Open", &Door::Open).op("SetSpeed", &Door::SetSpeed);
//
// Operations take no argument or one int, bool, float, string or object
// argument; buttons and sliders bind to them by "Type.Operation".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class GameObject;

enum class ArgKind { None, Int, Bool, Float, String, Object };
using OpArg = std::variant<std::monostate, int, bool, float, std::string, GameObject*>;

struct Operation {
    std::string name;
    ArgKind arg = ArgKind::None;
    // The component must really be of the class the operation was made from: the cast inside is an
    // unchecked static_cast.
    std::function<void(Component&, const OpArg&)> call;
};

struct ComponentType {
    std::string name;
    // std::type_index has no default constructor, so void stands in until add() sets the real
    // type.
    std::type_index type = typeid(void);
    std::uint8_t callbacks = 0;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<Operation> operations;

    const Operation* find_operation(std::string_view op) const;

    template <class T>
    ComponentType& op(std::string op_name, void (T::*fn)());
    template <class T, class A>
    ComponentType& op(std::string op_name, void (T::*fn)(A));
};

class ComponentRegistry {
public:
    template <class T>
    ComponentType& add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        // Held by unique_ptr so the record keeps its address when types_ grows; the maps and the
        // returned reference rely on that.
        auto t = std::make_unique<ComponentType>();
        t->name = std::move(name);
        t->type = typeid(T);
        t->callbacks = detail::callback_bits<T>();
        t->make = [] { return std::make_unique<T>(); };
        ComponentType& ref = *t;
        by_type_[ref.type] = &ref;
        by_name_[ref.name] = &ref;
        types_.push_back(std::move(t));
        return ref;
    }
    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index type) const;
    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::type_index, ComponentType*> by_type_;
    std::unordered_map<std::string, ComponentType*> by_name_;
};

template <class T>
ComponentType& ComponentType::op(std::string op_name, void (T::*fn)()) {
    operations.push_back({std::move(op_name), ArgKind::None,
                          [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
}

template <class T, class A>
ComponentType& ComponentType::op(std::string op_name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    // Chosen from the parameter type without const and reference, so a method taking const
    // std::string& counts as String.
    ArgKind kind;
    if constexpr (std::is_same_v<Arg, int>) {
        kind = ArgKind::Int;
    } else if constexpr (std::is_same_v<Arg, bool>) {
        kind = ArgKind::Bool;
    } else if constexpr (std::is_same_v<Arg, float>) {
        kind = ArgKind::Float;
    } else if constexpr (std::is_same_v<Arg, std::string>) {
        kind = ArgKind::String;
    } else if constexpr (std::is_same_v<Arg, GameObject*>) {
        kind = ArgKind::Object;
    } else {
        // The condition depends on Arg, so it fails only when an unsupported type really reaches
        // this branch.
        static_assert(sizeof(Arg) == 0, "unsupported operation argument type");
    }
    operations.push_back({std::move(op_name), kind, [fn](Component& c, const OpArg& a) {
                              // Arguments are not converted: an operation taking float that is
                              // given the int 3 runs with 0.0f. The other defaults are 0, false,
                              // an empty string and nullptr.
                              if (const Arg* v = std::get_if<Arg>(&a)) {
                                  (static_cast<T&>(c).*fn)(*v);
                              } else {
                                  (static_cast<T&>(c).*fn)(Arg{});
                              }
                          }});
    return *this;
}

}  // namespace engine
