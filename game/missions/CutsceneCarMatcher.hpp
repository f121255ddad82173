#pragma once
// Puts the player's chosen vehicle into a cutscene: each time this component is
// enabled (its cutscene part shown) it copies the cutscene model of the chosen
// vehicle number under `splineObject`, the object the cutscene moves. On a
// `splineObject` that carries a path mover the copy's wheels turn (its
// TyreRotator); in the stunt chapters (3 and 5) the copy's first animator is
// switched on.
//
// A vehicle number without a model takes the first model (as the level set-up
// spawns the first vehicle then), logged; with no model at all, or no
// `splineObject`, nothing is spawned (logged).
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace game {

class CutsceneCarMatcher : public engine::Component {
public:
    std::int32_t carNumber = 0;                    // the chosen vehicle number, taken when enabled
    engine::Ref<engine::GameObject> splineObject;  // what the cutscene moves; the copy's parent
    std::vector<engine::Ref<engine::GameObject>> carTemplates;  // a model per vehicle number

    void on_enable() override;
    void fields(engine::Fields& f) override;

    // The copy the last enabling made (empty before, or when none could be made).
    engine::GameObject* last_copy() const { return copy_.get(); }

private:
    // The model for carNumber, or the first one (logged), or nullptr (logged).
    engine::GameObject* model();
    // The copy's wheels turn when the cutscene moves it along a path.
    void turn_wheels_on_a_path(engine::GameObject& copy);
    // Stunt chapters: the copy's own animation plays.
    void animate_in_stunt_chapters(engine::GameObject& copy);

    engine::Ref<engine::GameObject> copy_;
};

}  // namespace game
