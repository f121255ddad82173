/*
 * Turns physics callbacks into lines of text that tests can count and compare in order. A test
 * places objects, attaches a recorder to those it wants to hear from, steps the engine and reads
 * the shared event list. Every recorder attached through the fixture appends to that one list, so
 * the order of callbacks across objects is kept.
 */
#pragma once
// A small physics scene for tests: one engine, one world, one physics step per
// frame (frames of exactly the fixed step).
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "tests/support/engine_fixture.hpp"

namespace physics_test {

// Writes "<event>:<self>/<other>" for every trigger and contact callback.
class Recorder : public engine::Component {
public:
    // Not owned; while null, events are dropped, though the last collisions are still stored.
    std::vector<std::string>* out = nullptr;
    engine::Collision last_start;
    engine::Collision last_end;

    void on_trigger_enter(engine::Collider& o) override { add("enter", o); }
    void on_trigger_stay(engine::Collider& o) override { add("stay", o); }
    void on_trigger_exit(engine::Collider& o) override { add("exit", o); }
    void on_contact_start(const engine::Collision& c) override {
        last_start = c;
        add("start", *c.collider);
    }
    void on_contact_end(const engine::Collision& c) override {
        last_end = c;
        add("end", *c.collider);
    }

private:
    void add(const char* what, engine::Collider& other) {
        if (out)
            out->push_back(std::string(what) + ":" + game_object().name + "/" +
                           other.game_object().name);
    }
};

struct PhysicsFixture : testing_support::EngineFixture {
    // Built from the base class's engine, which is constructed before this member.
    engine::PhysicsWorld physics{eng};
    std::vector<std::string> events;

    // At 0.02 s a frame, 250 steps simulate 5 s.
    PhysicsFixture() { dt = 0.02; }

    engine::GameObject& object(const std::string& name, engine::Vec3 position) {
        engine::GameObject& o = eng.create_object(name);
        o.transform().set_position(position);
        return o;
    }
    Recorder& record(engine::GameObject& o) {
        auto& r = o.add_component<Recorder>();
        r.out = &events;
        return r;
    }
    // Matches whole lines, so "enter:Volume/Mover" does not count "enter:Mover/Volume".
    std::size_t count(const std::string& line) const {
        std::size_t n = 0;
        for (auto& e : events)
            n += e == line;
        return n;
    }
};

}  // namespace physics_test
