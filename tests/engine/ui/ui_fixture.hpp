#pragma once
// An engine with input and a UI at 1280 x 720, and helpers that build UI
// objects in code.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/scene_loader.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/engine_fixture.hpp"

namespace ui_test {

struct UiFixture : testing_support::EngineFixture {
    engine::Input input{eng};
    engine::UiSystem ui{eng, &input};

    UiFixture() { engine::register_ui_components(eng.registry()); }

    // A screen-overlay canvas scaled from 1280 x 720.
    engine::Canvas& canvas(const std::string& name, int sort_order = 0) {
        auto& o = eng.create_object(name);
        auto& c = o.add_component<engine::Canvas>();
        c.sort_order = sort_order;
        c.reference_resolution = {1280.0f, 720.0f};
        c.match_width_or_height = 0.5f;
        return c;
    }

    // An element under `parent`, anchored at the parent's centre, pivot centred.
    engine::RectTransform& element(engine::GameObject& parent, const std::string& name,
                                   engine::Vec2 size, engine::Vec2 pos = {0.0f, 0.0f}) {
        auto& o = eng.create_object(name);
        o.transform().set_parent(&parent.transform(), false);
        auto& r = o.add_component<engine::RectTransform>();
        r.size_delta = size;
        r.anchored_position = pos;
        return r;
    }

    engine::Button& button(engine::GameObject& parent, const std::string& name, engine::Vec2 size,
                           engine::Vec2 pos = {0.0f, 0.0f}) {
        auto& r = element(parent, name, size, pos);
        r.game_object().add_component<engine::Image>();
        return r.game_object().add_component<engine::Button>();
    }

    // Loads `scene` (a scene file's JSON) as scene 1 through the scene loader.
    bool load(const nlohmann::json& scene, std::string& error) {
        loader_scene = scene;
        eng.build_list().resize(1);
        eng.build_list().push_back({"Ui", [this](engine::Scene& s, std::string& e) {
                                        return loader.build_scene_json(s, loader_scene, "ui.json",
                                                                       e);
                                    }});
        const bool ok = eng.load_scene_now(1);
        if (!ok && eng.load_error()) error = *eng.load_error();
        return ok;
    }

    engine::SceneLoader loader{eng, "."};
    nlohmann::json loader_scene;
};

}  // namespace ui_test
