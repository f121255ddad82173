/*
 * Spawns a vehicle model into a cutscene whenever the component is enabled. on_enable takes the
 * chosen number from GameConstants, has model() turn it into a template and instantiates that
 * under splineObject. The new copy then passes through two set-up steps, one for its wheels and
 * one for its animator. Both change the copy, so the template keeps its own state.
 */
#include "game/missions/CutsceneCarMatcher.hpp"

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/anim/path_mover.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/progress/GameConstants.hpp"
#include "game/vehicles/TyreRotator.hpp"

namespace game {

void CutsceneCarMatcher::on_enable() {
    // Replaces any value loaded through fields(), so model() works with the current choice.
    carNumber = GameConstants::carNumber;
    engine::GameObject* templ = model();
    if (!templ) return;
    if (!splineObject) {
        engine::log_line("CutsceneCarMatcher " + game_object().path() +
                         ": splineObject names no object; no vehicle is shown");
        return;
    }
    engine::GameObject& copy = engine().instantiate(*templ, &splineObject->transform());
    copy_.reset(&copy);
    turn_wheels_on_a_path(copy);
    animate_in_stunt_chapters(copy);
}

engine::GameObject* CutsceneCarMatcher::model() {
    // The sign test must come before the cast, which would turn -1 into a huge index. With three
    // templates, number 3 fails 3 < 3 and, like an empty slot, falls through to the search below.
    if (carNumber >= 0 && static_cast<std::size_t>(carNumber) < carTemplates.size())
        if (engine::GameObject* t = carTemplates[static_cast<std::size_t>(carNumber)].get())
            return t;
    engine::GameObject* first = nullptr;
    for (const auto& t : carTemplates) {
        if (t) {
            first = t.get();
            break;
        }
    }
    engine::log_line("CutsceneCarMatcher " + game_object().path() + ": carTemplates has no model " +
                     std::to_string(carNumber) +
                     (first ? "; the first one is shown" : " and no other; no vehicle is shown"));
    return first;
}

void CutsceneCarMatcher::turn_wheels_on_a_path(engine::GameObject& copy) {
    // on_enable has already returned if splineObject is empty, so it is used here unchecked.
    if (!splineObject->get_component<engine::PathMover>()) return;
    if (auto* wheels = copy.get_component_in_children<TyreRotator>(true))
        wheels->isRotating = true;
    else
        engine::log_line("CutsceneCarMatcher " + game_object().path() + ": the model " + copy.name +
                         " has no TyreRotator; its wheels stand still");
}

void CutsceneCarMatcher::animate_in_stunt_chapters(engine::GameObject& copy) {
    if (GameConstants::currentChapter != 3 && GameConstants::currentChapter != 5) return;
    if (auto* anim = copy.get_component_in_children<engine::Animator>(true))
        anim->set_enabled(true);
}

void CutsceneCarMatcher::fields(engine::Fields& f) {
    f("carNumber", carNumber);
    f("splineObject", splineObject);
    f("carTemplates", carTemplates);
}

}  // namespace game
