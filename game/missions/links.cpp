#include "game/missions/links.hpp"

#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/store.hpp"
#include "game/level/Gameplay_Script_Handler.hpp"
#include "game/progress/keys.hpp"

namespace game::missions {

namespace {

// Visits a component's fields and keeps the target of one top-level object
// reference. Arrays and structs are walked without being resized or changed.
class ObjectFieldReader final : public engine::Fields {
public:
    explicit ObjectFieldReader(std::string_view wanted) : wanted_(wanted) {}
    engine::GameObject* found = nullptr;
    bool seen = false;

    void value(std::string_view, bool&) override {}
    void value(std::string_view, std::int32_t&) override {}
    void value(std::string_view, std::int64_t&) override {}
    void value(std::string_view, float&) override {}
    void value(std::string_view, double&) override {}
    void value(std::string_view, std::string&) override {}
    void value(std::string_view, engine::Vec2&) override {}
    void value(std::string_view, engine::Vec3&) override {}
    void value(std::string_view, engine::Vec4&) override {}
    void value(std::string_view, engine::Quat&) override {}
    void reference(std::string_view name, engine::RefSlot& slot) override {
        if (depth_ == 0 && !seen && name == wanted_) {
            seen = true;
            found = slot.target_object();
        }
    }
    void asset(std::string_view, const char*, std::string&) override {}
    bool begin_struct(std::string_view) override {
        ++depth_;
        return true;
    }
    void end_struct() override { --depth_; }
    std::size_t begin_array(std::string_view, std::size_t current_size) override {
        ++depth_;
        return current_size;
    }
    void begin_element(std::size_t) override {}
    void end_element() override {}
    void end_array() override { --depth_; }

private:
    std::string_view wanted_;
    int depth_ = 0;
};

}  // namespace

Gameplay_Script_Handler* controller() {
    return Gameplay_Script_Handler::_instance.get();
}

void set_active(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->set_active(active);
}

bool call_int_operation(engine::Component& c, std::string_view operation, int arg) {
    const engine::ComponentType* type = c.engine().registry().find(typeid(c));
    const engine::Operation* op = type ? type->find_operation(operation) : nullptr;
    if (!op || op->arg != engine::ArgKind::Int) {
        engine::log_line("missions: " + (type ? type->name : std::string("component")) +
                         " has no operation " + std::string(operation) + "(int)");
        return false;
    }
    op->call(c, engine::OpArg{arg});
    return true;
}

engine::GameObject* read_object_field(engine::Component& c, std::string_view field) {
    ObjectFieldReader reader(field);
    c.fields(reader);
    return reader.found;
}

engine::Component* find_component_of_type(const engine::Engine& engine,
                                          std::string_view type_name) {
    engine::Component* found = nullptr;
    engine.for_each_active_object([&](engine::GameObject& o) {
        found = o.get_component(type_name);
        return found == nullptr;
    });
    return found;
}

void add_coins(engine::Engine& engine, std::int32_t coins, std::string_view who) {
    engine::Store* store = engine.get<engine::Store>();
    if (!store) {
        engine::log_line(std::string(who) + ": no progress store in this run; " +
                         std::to_string(coins) + " coins not paid");
        return;
    }
    store->set_int(keys::XPCoins, store->get_int(keys::XPCoins, 0) + coins);
}

void make_vehicle_kinematic() {
    Gameplay_Script_Handler* gp = controller();
    engine::GameObject* car = gp ? gp->carObject.get() : nullptr;
    if (!car) return;
    if (auto* body = car->get_component<engine::Rigidbody>()) body->is_kinematic = true;
}

}  // namespace game::missions
